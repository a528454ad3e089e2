#include "common/python/daemon_exit.h"

#include <pybind11/pybind11.h>

#if defined(__linux__)
#include <unwind.h>
#endif

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace py = pybind11;

namespace qv {

namespace {

// How long exit waits for the sections to park or end: loops check once a
// cycle, sliced waits once a slice, so the wait is short unless the machine
// is so busy that a thread waits seconds for its turn; the bound is for that.
constexpr auto kParkWait = std::chrono::seconds(10);

// The sections of the whole process. Every extension module links its own
// copy of this file, and a page's call may pass through several modules (the
// bridge calls the sign-in), so the first module to need it makes the state
// and the others find it among pybind11's shared data.
//
// Each count is changed before `exiting` is read, and the exit handler sets
// `exiting` before it reads the counts, so of a thread and the handler at
// least one sees the other (both sequentially consistent). The mutex only
// pairs the handler's wait with the notifications.
struct ExitState {
  std::atomic<bool> exiting{false};
  std::atomic<int> holding{0};  // threads in a section
  std::atomic<int> parked{0};   // of those, parked for good or away in without_gil
  std::mutex mutex;
  std::condition_variable changed;
  std::thread::id exit_thread;  // under `mutex`: the thread running the exit
  bool handler_installed = false;  // under the GIL
  int& (*depth)() = nullptr;  // the calling thread's nesting of sections
};

constexpr const char* kSharedName = "qv_daemon_exit_state";

thread_local int t_depth = 0;
int& thread_depth() { return t_depth; }

std::atomic<ExitState*> g_state{nullptr};

// The process's state. The first call on a thread is made with the GIL held
// (a section's start, save_thread, the handler's installation).
ExitState& state() {
  ExitState* s = g_state.load(std::memory_order_acquire);
  if (s) return *s;
  s = static_cast<ExitState*>(py::get_shared_data(kSharedName));
  if (!s) {
    s = new ExitState();  // lives as long as the process
    s->depth = &thread_depth;
    py::set_shared_data(kSharedName, s);
  }
  g_state.store(s, std::memory_order_release);
  return *s;
}

bool on_exit_thread(ExitState& s) {
  std::lock_guard<std::mutex> lock(s.mutex);
  return std::this_thread::get_id() == s.exit_thread;
}

// Whether the calling thread must park: the process is exiting and the exit
// is not this thread's.
bool must_park(ExitState& s) { return s.exiting.load() && !on_exit_thread(s); }

void notify_exit(ExitState& s) {
  std::lock_guard<std::mutex> lock(s.mutex);
  s.changed.notify_all();
}

bool interpreter_finalizing() {
#if PY_VERSION_HEX >= 0x030D0000
  return Py_IsFinalizing();
#else
  return _Py_IsFinalizing();
#endif
}

[[noreturn]] void hang_forever() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
}

// GIL held, in a section: lets the GIL go for good.
[[noreturn]] void park(ExitState& s) {
  ++s.parked;
  notify_exit(s);
  PyEval_SaveThread();  // never taken back
  hang_forever();
}

void wait_for_sections_to_park() {
  ExitState& s = state();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.exit_thread = std::this_thread::get_id();
  }
  s.exiting = true;
  const int own = s.depth() > 0 ? 1 : 0;
  py::gil_scoped_release unlocked;  // the sections need the GIL to reach their checks
  std::unique_lock<std::mutex> lock(s.mutex);
  s.changed.wait_for(lock, kParkWait, [&s, own] {
    // Parked first: a parked thread never leaves, so the count read after
    // it can only have dropped by threads that left.
    int parked = s.parked.load();
    return parked >= s.holding.load() - own;
  });
}

}  // namespace

struct _ts* save_thread() {
  ExitState& s = state();
  struct _ts* thread_state = PyEval_SaveThread();
  if (s.depth() > 0) {
    ++s.parked;
    if (s.exiting.load()) notify_exit(s);
  }
  return thread_state;
}

void restore_thread_or_hang(struct _ts* thread_state) {
  ExitState& s = state();
  if (s.depth() > 0) {
    --s.parked;
    if (must_park(s)) {
      ++s.parked;  // stays parked; the interpreter is no longer ours
      notify_exit(s);
      hang_forever();
    }
  }
  PyEval_RestoreThread(thread_state);
}

void install_daemon_exit_handler() {
  ExitState& s = state();
  if (s.handler_installed) return;
  py::module_::import("atexit").attr("register")(py::cpp_function(&wait_for_sections_to_park));
  s.handler_installed = true;
}

PythonSection::PythonSection() {
  ExitState& s = state();
  if (s.depth()++ == 0) ++s.holding;
  if (s.exiting.load()) park_if_exiting();
}

PythonSection::~PythonSection() {
  ExitState& s = state();
  if (--s.depth() > 0) return;
  --s.holding;
  if (s.exiting.load()) notify_exit(s);
}

void park_if_exiting() {
  ExitState& s = state();
  if (must_park(s)) park(s);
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
