// Starting a thread of the module's own (a threading.Thread it made) so that
// no thread is born into a finalizing interpreter.
//
// Thread.start() on CPython before 3.11.6 (gh-108987; Debian 12 has 3.11.2)
// makes the new thread's thread state at once, but the new OS thread takes it
// up only when it first runs. A start made on a daemon thread while the main
// thread exits can leave that OS thread unrun until the interpreter has
// finalized and freed the state: it then crashes in its start-up, before any
// code of ours runs. So the module counts its starts under way, refuses a
// start once threading's shutdown has begun (as CPython 3.12 and later refuse
// one), and its exit handler (daemon_exit.h) waits, the GIL released, for the
// starts under way to end, for at most kThreadStartsExitBound. Once a start
// has ended, the new thread runs Python code, and the exit treats it as any
// other daemon thread.
//
// Every module links its own copy of this file: its exit handler waits for
// its own starts. Needs threading imported (standard_modules.h).
#pragma once

#include <pybind11/pybind11.h>

#include <chrono>

namespace qv {

inline constexpr std::chrono::milliseconds kThreadStartsExitBound{2000};

// thread.start(), counted as under way until it returns. Once the main thread
// has ended (threading's shutdown has begun), raises RuntimeError "can't
// create new thread at interpreter shutdown" and starts nothing, as a start
// that the system refuses; an error of start() propagates.
void start_thread(pybind11::handle thread);

// Waits, the GIL released, until no start is under way or `bound` has
// passed. Needs the GIL.
void wait_for_thread_starts(std::chrono::milliseconds bound);

// In a child made by fork(): only the forking thread lives on, so no start
// of another thread is under way.
void forget_thread_starts();

}  // namespace qv
