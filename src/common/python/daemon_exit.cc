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
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

namespace py = pybind11;

namespace qv {

namespace {

// How long exit waits for the calls under way to end: loops check once a
// cycle, sliced waits once a slice, so the wait is short unless a call runs
// long or the machine is so busy that a thread waits seconds for its turn.
constexpr auto kExitWait = std::chrono::seconds(10);

// What the exit needs to know of one thread.
struct ThreadRecord {
  int depth = 0;            // nesting of sections
  bool under_way = false;   // its outermost section began before the exit: the exit waits for it
  int away = 0;             // nesting of its times away (without_gil, a join, stopped for good)
  int module_locks = 0;     // HeldLocks held
};

// The sections of the whole process. Every extension module links its own
// copy of this file, and a page's call may pass through several modules (the
// bridge calls the sign-in), so the first module to need it makes the state
// and the others find it among pybind11's shared data.
//
// A thread changes a count before it reads `exiting`, and the exit handler
// sets `exiting` before it reads the counts, so of a thread and the handler
// at least one sees the other (both sequentially consistent). The mutex only
// pairs the waits with the notifications.
struct ExitState {
  std::atomic<bool> exiting{false};
  std::atomic<bool> waited{false};  // the handler's wait is over: the door is open
  std::atomic<int> under_way{0};    // threads in a call under way as the exit began
  std::atomic<int> away{0};         // of those, away from the interpreter, waiting for another or stopped
  bool wait_ran_out = false;        // under `mutex`: the exit stopped waiting at its bound
  std::mutex mutex;
  std::condition_variable changed;
  std::thread::id exit_thread;      // under `mutex`: the thread running the exit
  bool handler_installed = false;   // under the GIL
  ThreadRecord& (*thread)() = nullptr;  // the calling thread's record
};

constexpr const char* kSharedName = "qv_daemon_exit_state";

thread_local ThreadRecord t_record;
ThreadRecord& thread_record() { return t_record; }

std::atomic<ExitState*> g_state{nullptr};

// The process's state. The first call on a thread is made with the GIL held
// (a section's start, save_thread, the handler's installation).
ExitState& state() {
  ExitState* s = g_state.load(std::memory_order_acquire);
  if (s) return *s;
  s = static_cast<ExitState*>(py::get_shared_data(kSharedName));
  if (!s) {
    s = new ExitState();  // lives as long as the process
    s->thread = &thread_record;
    py::set_shared_data(kSharedName, s);
  }
  g_state.store(s, std::memory_order_release);
  return *s;
}

bool on_exit_thread(ExitState& s) {
  std::lock_guard<std::mutex> lock(s.mutex);
  return std::this_thread::get_id() == s.exit_thread;
}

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

// Whether the interpreter has begun to finalize on another thread: taking the
// GIL back would end this one.
bool finalizing_elsewhere(ExitState& s) {
  if (!interpreter_finalizing()) return false;
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.exit_thread != std::thread::id() && s.exit_thread != std::this_thread::get_id();
}

[[noreturn]] void hang_forever() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
}

// A thread in a call under way counts once as away however its times away
// nest (a join's signal handler may sleep without the GIL).
void go_away(ExitState& s, ThreadRecord& t) {
  if (t.away++ > 0 || !t.under_way) return;
  ++s.away;
  if (s.exiting.load()) notify_exit(s);
}

void come_back(ExitState& s, ThreadRecord& t) {
  if (--t.away > 0 || !t.under_way) return;
  --s.away;
}

void leave_call_under_way(ExitState& s, ThreadRecord& t) {
  t.under_way = false;
  --s.under_way;
  if (s.exiting.load()) notify_exit(s);
}

// GIL held: a call that began after the exit did waits, the GIL released,
// until the exit's wait for the calls under way is over.
void wait_at_the_door(ExitState& s) {
  if (s.waited.load()) return;
  struct _ts* thread_state = save_thread();
  {
    std::unique_lock<std::mutex> lock(s.mutex);
    s.changed.wait(lock, [&s] { return s.waited.load(); });
  }
  restore_thread_or_hang(thread_state);
}

void wait_for_calls_under_way() {
  ExitState& s = state();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.exit_thread = std::this_thread::get_id();
  }
  s.exiting = true;
  const int own = s.thread().under_way ? 1 : 0;
  py::gil_scoped_release unlocked;  // the calls need the GIL to end
  std::unique_lock<std::mutex> lock(s.mutex);
  s.wait_ran_out = !s.changed.wait_for(lock, kExitWait, [&s, own] {
    // The count first: it only drops once the exit began, so a thread that
    // left between the two reads makes the answer late, never wrong.
    int under_way = s.under_way.load();
    return s.away.load() >= under_way - own;
  });
  s.waited = true;
  s.changed.notify_all();
}

#if defined(__unix__)
// In a child made by fork(), whose only thread is the forking one: the
// parent's other threads, their calls and any lock of ours they held are not
// there, and the child's exit is its own.
void reset_in_child() {
  ExitState* s = g_state.load(std::memory_order_acquire);
  if (!s) return;
  new (&s->mutex) std::mutex();
  new (&s->changed) std::condition_variable();
  s->exit_thread = std::thread::id();
  s->exiting = false;
  s->waited = false;
  s->wait_ran_out = false;
  const ThreadRecord& t = s->thread();
  s->under_way = t.under_way ? 1 : 0;
  s->away = t.under_way && t.away > 0 ? 1 : 0;
}
#endif

}  // namespace

struct _ts* save_thread() {
  ExitState& s = state();
  struct _ts* thread_state = PyEval_SaveThread();
  go_away(s, s.thread());
  return thread_state;
}

void restore_thread_or_hang(struct _ts* thread_state) {
  ExitState& s = state();
  come_back(s, s.thread());
  if (finalizing_elsewhere(s)) hang_forever();  // the interpreter is no longer ours
  PyEval_RestoreThread(thread_state);
}

void install_daemon_exit_handler() {
  ExitState& s = state();
  if (s.handler_installed) return;
  py::module_::import("atexit").attr("register")(py::cpp_function(&wait_for_calls_under_way));
#if defined(__unix__)
  pthread_atfork(nullptr, nullptr, &reset_in_child);
#endif
  s.handler_installed = true;
}

PythonSection::PythonSection() {
  ExitState& s = state();
  ThreadRecord& t = s.thread();
  if (t.depth++ > 0) return;
  t.under_way = true;
  ++s.under_way;
  if (!s.exiting.load()) return;
  // Begun after the exit: not a call the exit waits for.
  leave_call_under_way(s, t);
  wait_at_the_door(s);
}

PythonSection::~PythonSection() {
  ExitState& s = state();
  ThreadRecord& t = s.thread();
  if (--t.depth > 0 || !t.under_way) return;
  leave_call_under_way(s, t);
}

WaitingForAnotherThread::WaitingForAnotherThread() {
  ExitState& s = state();
  go_away(s, s.thread());
}

WaitingForAnotherThread::~WaitingForAnotherThread() {
  ExitState& s = state();
  come_back(s, s.thread());
}

void module_lock_taken() { ++state().thread().module_locks; }
void module_lock_released() { --state().thread().module_locks; }

void DaemonLoop::park_if_exiting() {
  ExitState& s = state();
  ThreadRecord& t = s.thread();
  if (!s.exiting.load() || t.module_locks > 0 || on_exit_thread(s)) return;
  go_away(s, t);  // tells the exit
  PyEval_SaveThread();  // never taken back
  hang_forever();
}

int calls_under_way() {
  ExitState& s = state();
  const ThreadRecord& t = s.thread();
  return s.under_way.load() - s.away.load() - (t.under_way && t.away == 0 ? 1 : 0);
}

bool exit_wait_ran_out() {
  ExitState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.wait_ran_out;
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
