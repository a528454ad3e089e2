// The extension module service.telemetry: the opt-in event collector
// (`TelemetryCollector`). Events wait in a bounded deque, a flush thread
// uploads them in signed batches with back-off, what is left at shutdown goes
// to the pending-events file and comes back at the next start (the file keeps
// them until they are sent); crash reports go out on short-lived threads of
// their own. The collector's state is made of ordinary Python objects (a
// deque, a threading.Lock, attributes), so the host, the bridge and the tests
// see it as they would a Python class; this file moves events between them
// and calls the core for the signature, the batch size, the back-off, the
// crash report's cuts, the events document's form and what the pending-events
// file must still hold.
#include <pybind11/pybind11.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "common/atomic_file.h"
#include "common/finally.h"
#include "common/backend_address.h"
#include "common/python/argument_types.h"
#include "common/python/calls.h"
#include "common/python/daemon_exit.h"
#include "common/python/dict_access.h"
#include "common/python/guarded_step.h"
#include "common/python/held_lock.h"
#include "common/python/module_constants.h"
#include "common/python/new_reference.h"
#include "common/python/os_files.h"
#include "common/python/plain_class.h"
#include "common/python/http.h"
#include "common/python/print.h"
#include "common/python/values.h"
#include "common/python/text.h"
#include "common/python/sibling_import.h"
#include "common/python/signed_function.h"
#include "common/python/standard_modules.h"
#include "common/python/thread_start.h"
#include "common/time_text.h"
#include "common/python/wall_clock.h"
#include "telemetry/collector_defaults.h"
#include "telemetry/crash_report.h"
#include "telemetry/event_document.h"
#include "telemetry/event_id.h"
#include "telemetry/flush_batch.h"
#include "telemetry/pending_file.h"
#include "telemetry/retry_backoff.h"
#include "telemetry/signed_upload.h"

namespace py = pybind11;
using namespace qv::telemetry;

namespace {

// The module's constants are read at each use: the host and the tests
// replace them.
qv::ModuleAttrs g_module;

// What the collector's calls use besides the HTTP code's modules, imported
// with the module (time: the wall clock; importlib: the crash report's
// sibling import).
constexpr const char* kStandardModules[] = {"collections", "importlib", "json", "os", "threading", "time"};

struct Keys {
  py::str event_id = qv::interned("event_id"), user_anon_id = qv::interned("user_anon_id"),
          type = qv::interned("type"), set = qv::interned("set"), timestamp = qv::interned("timestamp"),
          data = qv::interned("data"), error = qv::interned("error"), message = qv::interned("message"),
          stack = qv::interned("stack"), version = qv::interned("version"), events = qv::interned(kEventsMember),
          opt_in = qv::interned("telemetry_opt_in");
};

const Keys& keys() {
  static const Keys* k = new Keys();
  return *k;
}

// The collector's `_lock`, held for a scope.
qv::HeldLock collector_lock(py::handle collector) { return qv::HeldLock(collector.attr("_lock")); }

py::str now_iso() {
  auto now = std::chrono::floor<std::chrono::seconds>(qv::utc_now());
  return py::str(qv::format_utc(now));
}

bool is_enabled(py::object self) {
  return qv::is_truthy(qv::get_or_none(self.attr("config"), keys().opt_in));
}

// config.get("user_anon_id", "").
py::object anon_id_of(py::handle config) {
  if (!PyDict_CheckExact(config.ptr())) return config.attr("get")(keys().user_anon_id, py::str(""));
  py::object anon_id = qv::dict_lookup(config, keys().user_anon_id);
  return anon_id ? anon_id : py::str("");
}

// A TelemetryEvent, its keys in the order they are uploaded and persisted.
py::dict make_event(py::handle self, py::object type, py::object set_code, py::object data) {
  const Keys& k = keys();
  py::dict event;
  event[k.event_id] = py::str(random_uuid4());
  event[k.user_anon_id] = anon_id_of(self.attr("config"));
  event[k.type] = type;
  event[k.set] = set_code;
  event[k.timestamp] = qv::call(g_module.get("_now_iso"));
  event[k.data] = data;
  return event;
}

void init_collector(py::object self, py::object config, py::object save_config_fn) {
  qv::require_dict(config, "config", "a dict", qv::Subclasses::accepted);
  self.attr("config") = config;
  self.attr("save_config") = save_config_fn;
  py::module_ threading = py::module_::import("threading");
  py::object lock = threading.attr("Lock")();
  self.attr("_lock") = lock;
  py::object deque = py::module_::import("collections").attr("deque");
  self.attr("_buffer") = deque(py::arg("maxlen") = g_module.get("MAX_BUFFER"));
  self.attr("_stop") = false;
  self.attr("_retry_delay") = 0;
  self.attr("_last_flush_attempt") = 0.0;
  // stop() waits on these for an upload the flush thread has under way.
  self.attr("_flush_done") = threading.attr("Condition")(lock);
  self.attr("_flushing") = 0;
  // Batches that flushes took out of the buffer and have not yet sent or put
  // back: a shutdown writes them too, whatever their upload still does.
  self.attr("_in_flight") = py::list();
  // The events the pending-events file holds, in its order; empty while no
  // file of this collector's is on disk.
  self.attr("_on_disk") = py::list();

  if (!qv::is_truthy(qv::get_or_none(config, keys().user_anon_id))) {
    config[keys().user_anon_id] = py::str(random_uuid4());
    qv::call_method(self, "save_config", config);
  }
  qv::call_method(self, "_load_pending");
}

void set_enabled(py::object self, py::object enabled) {
  py::object config = self.attr("config");
  config[keys().opt_in] = py::bool_(qv::is_truthy(enabled));
  qv::call_method(self, "save_config", config);
}

void record(py::object self, py::object event_type, py::object set_code, py::object data) {
  qv::require_str(event_type, "event_type", "str", qv::Subclasses::accepted);
  qv::require_str(set_code, "set_code", "str", qv::Subclasses::accepted);
  qv::require_dict(data, "data", "a dict", qv::Subclasses::accepted);
  if (!qv::is_truthy(qv::call_method(self, "is_enabled"))) return;
  py::dict event = make_event(self, event_type, set_code.attr("upper")(), data);
  qv::HeldLock lock = collector_lock(self);
  self.attr("_buffer").attr("append")(event);
}

// The text of `text`'s characters that `cut` keeps.
py::str cut_text(py::handle text, TextCut cut) {
  return qv::steal_or_throw<py::str>(PyUnicode_Substring(text.ptr(), static_cast<Py_ssize_t>(cut.start),
                                                         static_cast<Py_ssize_t>(cut.start + cut.length)));
}

size_t char_count(py::handle text) { return static_cast<size_t>(PyUnicode_GET_LENGTH(text.ptr())); }

py::object app_version() {
  py::object version = py::str("?");
  qv::run_quietly([&] { version = qv::import_sibling(g_module.module(), "branding").attr("__version__"); });
  return version;
}

void record_crash(py::object self, py::object exc_type, py::object exc, py::object tb_text) {
  qv::require_str(tb_text, "tb_text", "str", qv::Subclasses::accepted);
  // A crash report carries the user's exception text and traceback: it is
  // sent only with their consent, like every other event.
  if (!qv::is_truthy(qv::call_method(self, "is_enabled"))) return;
  long long sent = qv::py_int_value(py::getattr(self, "_crashes_sent", py::int_(0)));
  if (sent >= kMaxCrashReports) return;
  self.attr("_crashes_sent") = sent + 1;

  const Keys& k = keys();
  py::object name = py::getattr(exc_type, "__name__", py::none());
  py::str message = py::str(exc);
  py::dict crash;
  crash[k.error] = name.is_none() ? py::str(exc_type) : name;
  crash[k.message] = cut_text(message, crash_message_cut(char_count(message)));
  crash[k.stack] = cut_text(tb_text, crash_stack_cut(char_count(tb_text)));
  crash[k.version] = app_version();
  py::dict event = make_event(self, py::str("crash"), py::str("APP"), crash);

  py::object thread = py::module_::import("threading").attr("Thread");
  qv::start_thread(thread(py::arg("target") = self.attr("_post_crash"), py::arg("args") = py::make_tuple(event),
                          py::arg("name") = "crash-report", py::arg("daemon") = true));
}

void start(py::object self) {
  py::object thread = py::module_::import("threading").attr("Thread");
  qv::start_thread(thread(py::arg("target") = self.attr("_flush_loop"), py::arg("daemon") = true));
}

[[noreturn]] void raise_server_status(long status) {
  PyErr_SetString(PyExc_RuntimeError, ("server returned " + std::to_string(status)).c_str());
  throw py::error_already_set();
}

// json.dumps(`document`) with `separators`, characters outside ASCII escaped.
py::object json_text(py::handle document, JsonSeparators separators) {
  py::object dumps = py::module_::import("json").attr("dumps");
  return dumps(document, py::arg("separators") = py::make_tuple(separators.item, separators.key));
}

// Reads nothing of the collector: crash-report threads call it beside the flush thread.
void post_batch(py::object /*self*/, py::object batch) {
  qv::require_list(batch, "batch", "a list", qv::Subclasses::refused);
  py::dict document;
  document[keys().events] = batch;
  py::object body = json_text(document, kUploadSeparators);
  auto stamp = static_cast<long long>(qv::wall_clock_now());
  qv::HttpRequest request = signed_upload_request(g_module.text("ENDPOINT_URL"), g_module.text("_BUNDLED_SECRET"),
                                                  stamp, qv::utf8(body), g_module.number("HTTP_TIMEOUT_S"));
  request.max_answer_bytes = g_module.integer(qv::kMaxAnswerBytesName);
  qv::HttpResponse response;
  try {
    response = qv::send_http(request);
  } catch (py::error_already_set& e) {
    py::object http_error = py::module_::import("urllib.error").attr("HTTPError");
    if (!e.matches(http_error)) throw;
    raise_server_status(qv::py_int_value(e.value().attr("code")));
  }
  // Redirects are not followed: the events did not reach the intake.
  if (response.status >= 300) raise_server_status(response.status);
}

void post_crash(py::object self, py::object event) {
  qv::require_dict(event, "evt", "a dict", qv::Subclasses::refused);
  qv::run_guarded("[telemetry] crash report failed: ", [&] {
    qv::call_method(self, "_post_batch", py::list(py::make_tuple(event)));
    qv::print_line("[telemetry] crash report sent");
  });
}

py::object read_json_file(py::handle path) {
  std::string file = qv::path_bytes(path);
  std::string bytes;
  qv::FileError error;
  std::string failure = qv::without_gil([&] { return qv::read_whole_file(file, bytes, &error); });
  if (!failure.empty()) qv::raise_file_error(error);
  return py::module_::import("json").attr("loads")(qv::to_text(bytes));
}

// Replaces the pending-events file at `path` with {"events": `events`}.
// Raises the OSError of a failed write, the file then being as it was, or the
// ValueError of a path holding a NUL, nothing then being written.
void write_pending_file(py::handle path, py::handle events) {
  py::dict document;
  document[keys().events] = events;
  std::string text = qv::utf8(json_text(document, kPendingFileSeparators));
  std::string file = qv::path_bytes(path);
  qv::FileError error;
  std::string failure = qv::without_gil([&] { return qv::write_file_atomically(file, text, &error); });
  if (!failure.empty()) qv::raise_file_error(error);
}

// Events by identity: the lists that hold them keep them alive meanwhile.
void add_keys(py::handle events, std::vector<EventKey>& keys) {
  for (py::handle event : events) keys.push_back(reinterpret_cast<EventKey>(event.ptr()));
}

// The events still in memory, buffered or in an upload under way, in the
// order a shutdown writes them: a batch whose upload is still under way is
// not sent yet, so it goes first, as it came from the front of the buffer;
// `_lock` held.
py::list events_in_file_order(py::handle self) {
  py::list events;
  for (py::handle batch : qv::list_snapshot(self.attr("_in_flight"))) events.attr("extend")(batch);
  events.attr("extend")(self.attr("_buffer"));
  return events;
}

std::vector<EventKey> waiting_keys(py::handle self) {
  std::vector<EventKey> keys;
  add_keys(events_in_file_order(self), keys);
  return keys;
}

std::unordered_set<EventKey> waiting_events(py::handle self) {
  std::vector<EventKey> keys = waiting_keys(self);
  return {keys.begin(), keys.end()};
}

// Makes the pending-events file at `path` what `kind` says, a write putting
// `written` in it, and records what it now holds; `_lock` held. Raises the
// OSError of a failed write or removal, the file and `_on_disk` then being as
// they were.
void change_pending_file(py::handle self, py::handle path, PendingFileChange::Kind kind, py::list written) {
  switch (kind) {
    case PendingFileChange::Kind::keep:
      return;
    case PendingFileChange::Kind::remove: {
      py::module_ os = py::module_::import("os");
      if (qv::is_truthy(os.attr("path").attr("exists")(path))) os.attr("remove")(path);
      written = py::list();
      break;
    }
    case PendingFileChange::Kind::rewrite:
    case PendingFileChange::Kind::replace:
      write_pending_file(path, written);
      break;
  }
  self.attr("_on_disk") = written;
}

// Shrinks the pending-events file at `path` to the events of it still in
// memory, or removes it when none is; `_lock` held. Raises as
// change_pending_file.
void settle_pending_file(py::handle self, py::handle path) {
  py::list on_disk = self.attr("_on_disk");
  if (on_disk.empty()) return;
  std::vector<EventKey> disk_keys;
  add_keys(on_disk, disk_keys);
  PendingFileChange change = pending_file_change(disk_keys, waiting_events(self));
  py::list kept;
  for (size_t position : change.kept) kept.append(on_disk[position]);
  change_pending_file(self, path, change.kind, kept);
}

constexpr const char* kPersistFailed = "[telemetry] persist failed: ";

// Takes the next batch from the front of the buffer and counts it as under
// way until settle_batch; empty when the buffer is.
py::list take_batch(py::handle self) {
  long long batch_size = g_module.integer("BATCH_SIZE");
  py::list batch;
  qv::HeldLock lock = collector_lock(self);
  py::object buffer = self.attr("_buffer");
  py::object take = buffer.attr("popleft");
  for (size_t count = batch_take_count(py::len(buffer), batch_size); count > 0; --count) batch.append(take());
  if (py::len(batch) > 0) self.attr("_in_flight").attr("append")(batch);
  return batch;
}

void forget_in_flight(py::handle self, py::handle batch) {
  py::list in_flight = self.attr("_in_flight");
  for (size_t i = 0; i < in_flight.size(); ++i) {
    if (in_flight[i].ptr() == batch.ptr()) {
      in_flight.attr("pop")(i);
      return;
    }
  }
}

// Ends a batch's upload in one hold of the lock, so that a persist finds each
// of its events under way, buffered or sent. A failed batch goes back at the
// front, in order (a buffer that filled meanwhile drops its newest); a sent
// one may leave the pending-events file holding events that went out.
void settle_batch(py::handle self, py::handle batch, bool sent) {
  qv::HeldLock lock = collector_lock(self);
  if (!sent) {
    py::object reversed = py::module_::import("builtins").attr("reversed")(batch);
    self.attr("_buffer").attr("extendleft")(reversed);
    forget_in_flight(self, batch);
    return;
  }
  forget_in_flight(self, batch);
  qv::run_guarded(kPersistFailed, [&] { settle_pending_file(self, g_module.get("PERSIST_PATH")); });
}

void flush_once(py::object self) {
  if (!qv::is_truthy(qv::call_method(self, "is_enabled"))) return;
  long long delay = qv::py_int_value(self.attr("_retry_delay"));
  double last_attempt = qv::py_float_value(self.attr("_last_flush_attempt"));
  if (retry_pending(delay, last_attempt, qv::wall_clock_now())) return;

  py::list batch = take_batch(self);
  if (py::len(batch) == 0) return;
  self.attr("_last_flush_attempt") = qv::wall_clock_now();

  bool sent = false;
  try {
    sent = qv::run_guarded("[telemetry] post failed: ", [&] { qv::call_method(self, "_post_batch", batch); });
  } catch (py::error_already_set&) {
    settle_batch(self, batch, false);  // a KeyboardInterrupt or SystemExit leaves no batch out of the buffer
    throw;
  }
  settle_batch(self, batch, sent);
  long long current = qv::py_int_value(self.attr("_retry_delay"));
  self.attr("_retry_delay") =
      retry_delay_after(sent, current, [] { return g_module.integer("MAX_RETRY_DELAY_S"); });
}

// A flush of the flush thread is counted for stop(), which waits for it to
// end, so a batch that flush took out of the buffer is either sent or back in
// the buffer before the buffer is persisted. Starts one unless the collector
// is stopping; false then.
bool begin_loop_flush(py::handle self) {
  qv::HeldLock lock = collector_lock(self);
  if (qv::is_truthy(self.attr("_stop"))) return false;
  self.attr("_flushing") = qv::py_int_value(self.attr("_flushing")) + 1;
  return true;
}

void end_loop_flush(py::handle self) {
  qv::HeldLock lock = collector_lock(self);
  self.attr("_flushing") = qv::py_int_value(self.attr("_flushing")) - 1;
  self.attr("_flush_done").attr("notify_all")();
}

void flush_loop(py::object self) {
  while (begin_loop_flush(self)) {
    qv::run_then_finally(
        [&] { qv::run_guarded("[telemetry] flush failed: ", [&] { qv::call_method(self, "_flush_once"); }); },
        [&] { qv::run_quietly([&] { end_loop_flush(self); }); });
    long long ticks = g_module.integer("FLUSH_INTERVAL_S");
    for (long long tick = 0; tick < ticks; ++tick) {
      if (qv::is_truthy(self.attr("_stop"))) return;
      qv::without_gil([] { std::this_thread::sleep_for(std::chrono::seconds(1)); });
    }
  }
}

// Waits, at most one request's time-out, for a flush the flush thread has
// under way.
void wait_for_loop_flush(py::handle self) {
  // A wait within the process, so measured on the steady clock.
  const auto start = std::chrono::steady_clock::now();
  const double timeout_s = g_module.number("HTTP_TIMEOUT_S");
  qv::HeldLock lock = collector_lock(self);
  py::object done = self.attr("_flush_done");
  while (qv::py_int_value(self.attr("_flushing")) > 0) {
    double left = timeout_s - std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (left <= 0) return;
    qv::call_method(done, "wait", left);
  }
}

// Whether the pending-events file holds exactly the events still in memory,
// in the order a shutdown writes them (no file of ours when none is); `_lock`
// held.
bool pending_file_current(py::handle self) {
  std::vector<EventKey> on_disk;
  add_keys(self.attr("_on_disk"), on_disk);
  return on_disk == waiting_keys(self);
}

// Writes the pending events at stop(), then lets `signal` leave: Ctrl+C or a
// SIGTERM handler's SystemExit that cut stop()'s wait for the lock, its last
// upload or its wait for the flush thread's short. The process is on its way
// out, and these events would leave with it: a signal's exception that cuts
// the write itself short, before the file holds them, gets the write done once
// more, then leaves in place of `signal`.
void save_pending_at_stop(py::handle self, std::optional<py::error_already_set> signal) {
  try {
    qv::call_method(self, "_save_pending");
  } catch (py::error_already_set& e) {
    if (qv::is_ordinary_error(e)) throw;
    bool written = false;
    {
      qv::HeldLock lock = collector_lock(self);
      written = pending_file_current(self);
    }
    if (!written) qv::call_method(self, "_save_pending");
    throw;
  }
  if (signal) throw *signal;
}

void stop(py::object self) {
  std::optional<py::error_already_set> signal;
  bool stopping = false;
  try {
    {
      qv::HeldLock lock = collector_lock(self);
      if (qv::is_truthy(self.attr("_stop"))) return;  // stopped already: the shutdown ran once
      self.attr("_stop") = true;
      stopping = true;
    }
    qv::call_method(self, "_flush_once");
    wait_for_loop_flush(self);
  } catch (py::error_already_set& e) {
    if (qv::is_ordinary_error(e)) throw;
    if (!stopping) {
      // The signal came while this stop waited for the lock: unless another
      // stop has begun the shutdown, this one does it.
      if (qv::is_truthy(self.attr("_stop"))) throw;
      self.attr("_stop") = true;
    }
    signal = e;
  }
  save_pending_at_stop(self, std::move(signal));
}

void load_pending(py::object self) {
  py::module_ os = py::module_::import("os");
  py::object path = g_module.get("PERSIST_PATH");
  if (!qv::is_truthy(os.attr("path").attr("exists")(path))) return;
  qv::run_guarded("[telemetry] could not restore pending: ", [&] {
    py::object document = read_json_file(path);
    py::list events = qv::items_or_none(document.attr("get")(keys().events));
    {
      qv::HeldLock lock = collector_lock(self);
      self.attr("_buffer").attr("extend")(events);
      // The file stays until these events are sent or written again, so a
      // process that dies before then loses none of them.
      self.attr("_on_disk") = events;
    }
    if (pending_file_at_restore(events.size()).kind == PendingFileChange::Kind::remove) os.attr("remove")(path);
    qv::print_line("[telemetry] restored " + std::to_string(events.size()) + " pending events");
  });
}

void save_pending(py::object self) {
  qv::HeldLock lock = collector_lock(self);
  py::object path = g_module.get("PERSIST_PATH");
  qv::run_guarded(kPersistFailed, [&] {
    py::list events = events_in_file_order(self);
    PendingFileChange::Kind kind = pending_file_at_shutdown(py::len(self.attr("_on_disk")), events.size()).kind;
    change_pending_file(self, path, kind, events);
    if (kind != PendingFileChange::Kind::replace) return;
    // The path as Python prints it, whatever characters its name holds.
    py::str line("[telemetry] persisted " + std::to_string(events.size()) + " pending events to ");
    qv::print_line(line + py::str(path));
  });
}

}  // namespace

PYBIND11_MODULE(telemetry, m) {
  g_module.bind(m);
  qv::import_standard_modules(kStandardModules);
  qv::import_standard_modules(qv::kHttpModules);
  qv::install_daemon_exit_handler();

  m.attr("ENDPOINT_URL") = std::string(qv::kBackendBase) + std::string(kEndpointPath);
  m.attr("_BUNDLED_SECRET") = std::string(kBundledSecret);
  m.attr("FLUSH_INTERVAL_S") = kFlushIntervalS;
  m.attr("BATCH_SIZE") = kBatchSize;
  m.attr("MAX_BUFFER") = kMaxBuffer;
  m.attr("HTTP_TIMEOUT_S") = kHttpTimeoutS;
  m.attr(qv::kMaxAnswerBytesName) = qv::kMaxAnswerBytes;
  m.attr("MAX_RETRY_DELAY_S") = kMaxRetryDelayS;
  py::object config_dir = qv::import_sibling(m, "paths").attr("_user_config_dir")();
  py::object join = py::module_::import("os").attr("path").attr("join");
  m.attr("PERSIST_PATH") = join(config_dir, std::string(kPendingFileName));

  qv::def_function(m, "_now_iso", "", "The current UTC time at whole seconds, ending in \"+00:00\".", &now_iso);

  py::dict ns;
  ns["__doc__"] = "Collects opted-in events and uploads them in signed batches.";
  ns["__init__"] = qv::make_method("__init__", "config, save_config_fn", &init_collector, py::arg("self"),
                                   py::arg("config"), py::arg("save_config_fn"));
  ns["is_enabled"] = qv::make_method("is_enabled", "", &is_enabled, py::arg("self"));
  ns["set_enabled"] = qv::make_method("set_enabled", "enabled", &set_enabled, py::arg("self"), py::arg("enabled"));
  ns["record"] = qv::make_method("record", "event_type, set_code, data", &record, py::arg("self"),
                                 py::arg("event_type"), py::arg("set_code"), py::arg("data"));
  ns["record_crash"] = qv::make_method("record_crash", "exc_type, exc, tb_text", &record_crash, py::arg("self"),
                                       py::arg("exc_type"), py::arg("exc"), py::arg("tb_text"));
  ns["start"] = qv::make_method("start", "", &start, py::arg("self"));
  ns["stop"] = qv::make_method("stop", "", &stop, py::arg("self"));
  ns["_flush_loop"] = qv::make_method("_flush_loop", "", &flush_loop, py::arg("self"));
  ns["_flush_once"] = qv::make_method("_flush_once", "", &flush_once, py::arg("self"));
  ns["_post_batch"] = qv::make_method("_post_batch", "batch", &post_batch, py::arg("self"), py::arg("batch"));
  ns["_post_crash"] = qv::make_method("_post_crash", "evt", &post_crash, py::arg("self"), py::arg("evt"));
  ns["_load_pending"] = qv::make_method("_load_pending", "", &load_pending, py::arg("self"));
  ns["_save_pending"] = qv::make_method("_save_pending", "", &save_pending, py::arg("self"));
  qv::make_plain_class(m, "TelemetryCollector", ns);
}
