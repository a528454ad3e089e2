#include "common/half_even_rounding.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qv {

double round_half_even(double x) {
  // Ties to even, as the default rounding mode does.
  double r = std::nearbyint(x);
  return r;
}

double round_half_even(double x, int ndigits) {
  if (!std::isfinite(x) || ndigits > 308) return x;
  if (ndigits >= 0) {
    // printf rounds the exact binary value correctly (ties to even), as
    // Python's dtoa-based rounding does; reading the text back gives the
    // nearest double, which is what Python returns.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", ndigits, x);
    double r = std::strtod(buf, nullptr);
    if (r == 0.0) return std::copysign(0.0, x);
    return r;
  }
  double pow10 = std::pow(10.0, -ndigits);
  double y = x / pow10;
  double z = std::nearbyint(y);
  if (std::fabs(y - z) == 0.5) z = 2.0 * std::nearbyint(y / 2.0);
  double r = z * pow10;
  if (r == 0.0) return std::copysign(0.0, x);
  return r;
}

std::string format_fixed(double x, int decimals, bool plus) {
  char buf[512];
  int n = std::snprintf(buf, sizeof buf, plus ? "%+.*f" : "%.*f", decimals, x);
  if (std::isnan(x)) return plus ? "+nan" : "nan";
  if (std::isinf(x)) return x > 0 ? (plus ? "+inf" : "inf") : "-inf";
  return std::string(buf, static_cast<size_t>(n));
}

}  // namespace qv
