// Python's rounding of floats, for results that must equal the interpreter's
// bit for bit: round(x) and round(x, n) round half to even on the exact binary
// value, and format(x, ".nf") rounds the same way.
#pragma once

#include <string>

namespace qv {

// round(x) for a finite x, as a double holding a whole number.
double round_half_even(double x);

// round(x, ndigits) for a finite x.
double round_half_even(double x, int ndigits);

// format(x, ".{decimals}f"), and with `plus` format(x, "+.{decimals}f").
std::string format_fixed(double x, int decimals, bool plus = false);

}  // namespace qv
