// Waiting from C++ on what Python code waits on: a threading.Event, a
// thread's end. Needs the GIL.
#pragma once

#include <pybind11/pybind11.h>

namespace qv {

// Waits up to `seconds` (0 or less: no wait) for `event`, as Event.wait()
// does, in slices, so that any time-out, however large (a day, infinity),
// stays one Event.wait() accepts. Returns whether the event is set when the
// wait ends. An error of event.wait() propagates.
bool wait_for_event(pybind11::handle event, double seconds);

// thread.join(seconds), in slices as wait_for_event waits.
void join_thread(pybind11::handle thread, double seconds);

}  // namespace qv
