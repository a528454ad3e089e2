// Waiting on a threading.Event from a daemon loop written in C++. The wait
// ends the moment the event is set, as Event.wait() does (it releases the GIL
// itself), but runs in short slices so that the loop parks at interpreter exit
// between them (daemon_exit.h) instead of sleeping through the exit handler's
// bounded wait. Needs the GIL.
#pragma once

#include <pybind11/pybind11.h>

#include "common/daemon_exit.h"

namespace qv {

// Waits up to `seconds` (0 or less: no wait) for `event`. Returns whether the
// event is set when the wait ends. An error of event.wait() propagates; when
// the process is exiting the thread parks and never returns.
bool wait_for_event(pybind11::handle event, double seconds, DaemonLoop& loop);

}  // namespace qv
