#include "common/python/daemon_exit.h"

#include <pybind11/pybind11.h>

#if defined(__linux__)
#include <unwind.h>
#endif
#if defined(__unix__)
#include <pthread.h>
#endif

#include <atomic>
#include <chrono>
#include <thread>

#include "common/python/thread_start.h"

namespace py = pybind11;

namespace qv {

namespace {

// The thread running the exit, noted by this module's atexit handler (every
// module links its own copy of this file). Until it is noted, a thread that
// comes back while finalizing is left to the personality routines below.
std::atomic<std::thread::id> g_exit_thread;
bool g_handler_installed = false;  // under the GIL

// The exit handler: it runs on the thread running the exit, before the
// interpreter finalizes.
void note_exit_thread() {
  g_exit_thread.store(std::this_thread::get_id());
  wait_for_thread_starts(kThreadStartsExitBound);
}

#if defined(__unix__)
// A child made by fork() has only the forking thread, and an exit of its own.
void forget_exit_thread_in_child() {
  g_exit_thread.store(std::thread::id());
  forget_thread_starts();
}
#endif

bool interpreter_finalizing() {
#if PY_VERSION_HEX >= 0x030D0000
  return Py_IsFinalizing();
#else
  return _Py_IsFinalizing();
#endif
}

// Whether the interpreter has begun to finalize on another thread: taking the
// GIL back would end this one.
bool finalizing_elsewhere() {
  if (!interpreter_finalizing()) return false;
  const std::thread::id exit_thread = g_exit_thread.load();
  return exit_thread != std::thread::id() && exit_thread != std::this_thread::get_id();
}

[[noreturn]] void hang_forever() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
}

}  // namespace

struct _ts* save_thread() { return PyEval_SaveThread(); }

void restore_thread_or_hang(struct _ts* thread_state) {
  if (finalizing_elsewhere()) hang_forever();  // the interpreter is no longer ours
  PyEval_RestoreThread(thread_state);
}

void install_daemon_exit_handler() {
  if (g_handler_installed) return;
  py::module_::import("atexit").attr("register")(py::cpp_function(&note_exit_thread));
#if defined(__unix__)
  pthread_atfork(nullptr, nullptr, &forget_exit_thread_in_child);
#endif
  g_handler_installed = true;
}

}  // namespace qv

#if defined(__linux__) && !defined(__ARM_EABI_UNWINDER__)
// Once the interpreter finalizes, it ends a thread that takes the GIL back
// (inside any call into Python: a host's listener, a mapping's method, an
// import, a lock's acquire) with pthread_exit, which glibc carries out as a
// forced unwind of the thread's stack. Every C++ frame of ours it passed would
// run its cleanups: destructors releasing Python objects and locks without the
// GIL, catch (...) blocks that do not rethrow. The personality routines of
// this module's frames (the link wraps them: the C++ one, and the C one that
// link-time optimization gives some C++ functions) stop such an unwind at the
// first of them, before any cleanup: the thread hangs there, the GIL not
// held, until the process ends. Any other unwind goes on as usual. Windows
// ends such threads without unwinding; ARM's own unwinder calls personality
// routines differently, and is not wrapped.
namespace {

using Personality = _Unwind_Reason_Code(int, _Unwind_Action, _Unwind_Exception_Class, struct _Unwind_Exception*,
                                        struct _Unwind_Context*);

_Unwind_Reason_Code unless_finalizing(Personality* personality, int version, _Unwind_Action actions,
                                      _Unwind_Exception_Class exception_class, struct _Unwind_Exception* exception,
                                      struct _Unwind_Context* context) {
  if ((actions & _UA_FORCE_UNWIND) && qv::interpreter_finalizing()) qv::hang_forever();
  return personality(version, actions, exception_class, exception, context);
}

}  // namespace

extern "C" {
Personality __real___gxx_personality_v0, __real___gcc_personality_v0;

__attribute__((visibility("hidden"))) _Unwind_Reason_Code __wrap___gxx_personality_v0(
    int version, _Unwind_Action actions, _Unwind_Exception_Class exception_class,
    struct _Unwind_Exception* exception, struct _Unwind_Context* context) {
  return unless_finalizing(__real___gxx_personality_v0, version, actions, exception_class, exception, context);
}

__attribute__((visibility("hidden"))) _Unwind_Reason_Code __wrap___gcc_personality_v0(
    int version, _Unwind_Action actions, _Unwind_Exception_Class exception_class,
    struct _Unwind_Exception* exception, struct _Unwind_Context* context) {
  return unless_finalizing(__real___gcc_personality_v0, version, actions, exception_class, exception, context);
}
}
#endif
