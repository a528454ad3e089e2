// Waiting in a Python section (daemon_exit.h) on what Python code waits on:
// a threading.Event, a thread's end. Needs the GIL.
#pragma once

#include <pybind11/pybind11.h>

#include "common/python/daemon_exit.h"

namespace qv {

// Waits up to `seconds` (0 or less: no wait) for `event`, as Event.wait()
// does, in short slices so that `loop` stops at its check between them once
// the process is exiting instead of holding the exit up. Returns whether the
// event is set when the wait ends. An error of event.wait() propagates.
bool wait_for_event(pybind11::handle event, double seconds, DaemonLoop& loop);

// thread.join(seconds), in slices as wait_for_event waits. The exit does not
// wait for the calling thread meanwhile: the thread it joins may be a loop
// stopped for good.
void join_thread(pybind11::handle thread, double seconds);

}  // namespace qv
