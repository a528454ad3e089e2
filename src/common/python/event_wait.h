// Waiting in a Python section (daemon_exit.h) on what Python code waits on:
// a threading.Event, a thread's end. The wait ends the moment its object is
// ready, as Event.wait() and Thread.join() do (they release the GIL
// themselves), but runs in short slices so that the section parks at
// interpreter exit between them instead of waiting through the exit
// handler's bounded wait. Needs the GIL.
#pragma once

#include <pybind11/pybind11.h>

#include "common/python/daemon_exit.h"

namespace qv {

// Waits up to `seconds` (0 or less: no wait) for `event`. Returns whether the
// event is set when the wait ends. An error of event.wait() propagates; when
// the process is exiting the thread parks at `loop`'s check and never returns.
bool wait_for_event(pybind11::handle event, double seconds, DaemonLoop& loop);

// thread.join(seconds) in slices, in a section; parks as wait_for_event does.
void join_thread(pybind11::handle thread, double seconds);

}  // namespace qv
