#include "api/opponent_label.h"

#include <charconv>

#include "common/half_even_rounding.h"

namespace qv::api {

std::string opponent_label(std::string_view name, double confidence) {
  // + 0.0 turns a rounded -0.0 into 0, as Python's int result shows it.
  double percent = qv::round_half_even(confidence * 100.0) + 0.0;
  char digits[400];  // the longest whole double written out in full is 309 digits and a sign
  auto written = std::to_chars(digits, digits + sizeof digits, percent, std::chars_format::fixed, 0);
  std::string label(name);
  label += " (";
  label.append(digits, written.ptr);
  label += "%)";
  return label;
}

}  // namespace qv::api
