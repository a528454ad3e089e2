// The wall clock: the current time in seconds since the Unix epoch,
// fractional, for every time a module stores or compares with a stored one
// (flow deadlines, fetch times, the upload back-off and its signed stamp,
// the ages of files). Its one reading is Python's time.time(), looked up on
// the time module at each call, so that the host, or a test that replaces
// time.time, moves the clock of every module at once.
//
// Two other clocks stay, on purpose: waits and time-outs within the process
// (event_wait.h, the HTTP exchange) measure on std::chrono::steady_clock,
// which no change of the wall clock moves; and time text (time_text.h) reads
// the system clock directly, as datetime.now() does without time.time().
// Needs the GIL, and the time module imported (standard_modules.h).
#pragma once

#include <pybind11/pybind11.h>

namespace qv {

// What time.time() returned, as it returned it (a replacement may give an
// int). Its errors propagate.
pybind11::object wall_clock_reading();

// float(time.time()).
double wall_clock_now();

}  // namespace qv
