// The interpreter's built-in sum() over ints and floats, starting at 0, for
// results that must equal it bit for bit. From CPython 3.12 on, sum() adds
// floats with Neumaier's compensated summation; before that, one after the
// other. Which of the two the running interpreter does is a fact of the
// build: extension modules pass PY_VERSION_HEX >= 0x030C0000.
#pragma once

#include <cmath>

namespace qv {

class NumberSum {
 public:
  explicit NumberSum(bool compensated) : compensated_(compensated) {}

  void add(long long value) {
    if (is_float_) {
      sum_ += static_cast<double>(value);  // ints are never compensated
    } else {
      int_sum_ += value;
    }
  }

  void add(double x) {
    if (!is_float_) {
      // The first float meets the int total as `int + float` does.
      is_float_ = true;
      sum_ = static_cast<double>(int_sum_) + x;
      return;
    }
    if (!compensated_) {
      sum_ += x;
      return;
    }
    double t = sum_ + x;
    if (std::fabs(sum_) >= std::fabs(x)) {
      compensation_ += (sum_ - t) + x;
    } else {
      compensation_ += (x - t) + sum_;
    }
    sum_ = t;
  }

  // Whether the result is a float (some float was added).
  bool is_float() const { return is_float_; }

  // The total as a double, whatever its type.
  double value() const {
    if (!is_float_) return static_cast<double>(int_sum_);
    if (compensation_ != 0.0 && std::isfinite(compensation_)) return sum_ + compensation_;
    return sum_;
  }

  long long int_value() const { return int_sum_; }

 private:
  bool compensated_;
  bool is_float_ = false;
  long long int_sum_ = 0;
  double sum_ = 0.0;
  double compensation_ = 0.0;
};

}  // namespace qv
