// The extension module service.watchers: the two producer threads that follow
// the game client's logs and put typed event dictionaries on the host's queue.
//
//   Watcher(watch_dir, out_queue)  tails the per-match game logs
//   MtgoLogWatcher(out_queue)      tails the text log, after replaying the
//                                  current draft, deck and game state
//
// The names bound from the sibling modules and the tunable constants are
// module attributes read again at each use, so the host and tests can replace
// them. Time and sleep come from the interpreter's `time` module at each use.
#include <pybind11/pybind11.h>

#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/python/calls.h"
#include "common/python/daemon_exit.h"
#include "common/python/dict_access.h"
#include "common/python/held_module.h"
#include "common/python/equality_numbering.h"
#include "common/python/guarded_step.h"
#include "common/python/module_constants.h"
#include "common/python/new_reference.h"
#include "common/python/os_files.h"
#include "common/python/print.h"
#include "common/python/values.h"
#include "common/python/text.h"
#include "common/python/sibling_import.h"
#include "common/python/signed_function.h"
#include "common/python/standard_modules.h"
#include "common/python/thread_class.h"
#include "common/python/wall_clock.h"
#include "watchers/file_name_wildcard.h"
#include "watchers/draft_replay.h"
#include "watchers/file_probe.h"
#include "watchers/last_usable_line.h"
#include "watchers/line_breaks.h"
#include "watchers/line_sieve.h"
#include "watchers/match_end.h"
#include "watchers/match_roster.h"
#include "watchers/log_listing.h"
#include "watchers/pattern_texts.h"
#include "watchers/replay_emission.h"
#include "watchers/replay_window.h"
#include "watchers/tail_keeping.h"
#include "watchers/text_log_tail.h"

namespace py = pybind11;
using namespace qv::watchers;

namespace {

qv::ModuleAttrs g_attrs;  // this module's constants and sibling names

using qv::steal_or_throw;

// ---------------------------------------------------------------- shared helpers

void print_tagged(const char* tag, const py::handle value) { qv::print_line(py::str(tag) + py::str(value)); }

// What the watchers' cycles use, imported with the module (threading: the
// watchers' base class). re brings its private parser, which the patterns'
// required texts are read with where it is there (pattern_texts.cc): it is
// not asked for by name, so an interpreter without it still loads the module.
constexpr const char* kStandardModules[] = {"glob", "json", "os.path", "re", "threading", "time"};

constinit qv::HeldModule kTimeModule("time"), kJsonModule("json");

void sleep_poll_interval() { qv::call_method(kTimeModule.get(), "sleep", g_attrs.get("POLL_INTERVAL")); }

void put_event(py::handle watcher, const py::object& event) { qv::call_method(watcher.attr("queue"), "put", event); }

py::dict event_of(const char* kind) {
  py::dict event;
  event["kind"] = kind;
  return event;
}

// ---------------------------------------------------------------- match-log watcher

constexpr const char* kMatchLogError = "watcher error: ";

py::object uuid_from_path(py::handle path) {
  py::object text = path.is_none() ? py::str("") : py::reinterpret_borrow<py::object>(path);
  py::object found = g_attrs.get("_MATCH_UUID_RE").attr("search")(text);
  if (found.is_none()) return py::str("");
  return found.attr("group")(1);
}

py::float_ mtime_or_zero(py::handle path) { return py::float_(file_mtime(qv::path_bytes(path)).value_or(0.0)); }

// The per-match logs of one listing. A listed name joined to `prefix_fs` is
// the log's path as file-system bytes; its text (the listing's own form of the
// path) is made only for the logs the cycle keeps.
struct Listing {
  std::vector<ListedLog> logs;
  std::string prefix_fs;
  py::object prefix;              // the text before the name; null: none
  std::vector<py::object> paths;  // the texts, when glob listed the logs

  std::string fs_of(std::size_t i) const { return prefix_fs + logs[i].name; }

  py::object path_of(std::size_t i) const {
    if (!paths.empty()) return paths[i];
    const std::string& name = logs[i].name;
    py::object decoded = steal_or_throw(
        PyUnicode_DecodeFSDefaultAndSize(name.data(), static_cast<Py_ssize_t>(name.size())));
    return prefix ? py::object(prefix + decoded) : decoded;
  }
};

bool has_wildcard(std::string_view text) { return text.find_first_of("*?[") != std::string_view::npos; }

// The logs matching PATTERN inside `dir`, as glob.glob(os.path.join(dir,
// PATTERN)) lists them. A plain directory with a wildcard of "*" and "?" is
// read here, without building a text per file; anything else goes to glob.
Listing list_logs(py::handle dir) {
  py::module_ os_path = py::module_::import("os.path");
  py::object pathname = os_path.attr("join")(dir, g_attrs.get("PATTERN"));
  Listing listing;
  if (PyUnicode_Check(pathname.ptr())) {
    py::tuple parts = os_path.attr("split")(pathname);
    py::object dirname = parts[0], basename = parts[1];
    std::optional<std::string_view> base_utf8 = qv::utf8_or_nothing(basename);
    std::string dir_fs = qv::path_bytes(dirname);
    std::optional<FileNameWildcard> wildcard;
    if (base_utf8 && has_wildcard(*base_utf8) && !has_wildcard(dir_fs)) wildcard = FileNameWildcard::parse(*base_utf8);
    if (wildcard) {
      listing.logs = qv::without_gil([&] { return list_matching_logs(dir_fs, *wildcard); });
      if (!dir_fs.empty()) {
        listing.prefix = os_path.attr("join")(dirname, "");
        listing.prefix_fs = qv::path_bytes(listing.prefix);
      }
      return listing;
    }
  }
  for (py::handle path : qv::call_method(py::module_::import("glob"), "glob", pathname)) {
    std::string fs = qv::path_bytes(path);
    std::optional<double> mtime = file_mtime(fs);
    listing.logs.push_back({std::move(fs), mtime});
    listing.paths.push_back(py::reinterpret_borrow<py::object>(path));
  }
  return listing;
}

TailLimits read_tail_limits() {
  TailLimits limits;
  for (const TailLimitName& setting : kTailLimitNames) limits.*setting.limit = g_attrs.number(setting.name);
  return limits;
}

py::dict match_event(const char* kind, const py::object& path) {
  py::dict event = event_of(kind);
  event["path"] = path;
  event["match_uuid"] = uuid_from_path(path);
  return event;
}

// The core's answer when the lower-cased result and the verbs are plain
// ASCII texts in a list or tuple; nullopt for anything else, whose answer
// (or error) Python's `in` gives.
std::optional<bool> plain_terminal_check(const py::object& text, const py::object& verbs) {
  const std::optional<std::string_view> lowered = PyUnicode_CheckExact(text.ptr()) ? qv::ascii_view(text) : std::nullopt;
  if (!lowered || !(PyList_CheckExact(verbs.ptr()) || PyTuple_CheckExact(verbs.ptr()))) return std::nullopt;
  // No Python code runs while the items are read, so the list cannot change.
  std::vector<std::string_view> plain;
  for (Py_ssize_t i = 0, n = PySequence_Fast_GET_SIZE(verbs.ptr()); i < n; ++i) {
    std::optional<std::string_view> verb = qv::ascii_view(PySequence_Fast_GET_ITEM(verbs.ptr(), i));
    if (!verb) return std::nullopt;
    plain.push_back(*verb);
  }
  return names_terminal_verb(*lowered, plain);
}

bool result_is_terminal(py::handle event) {
  py::object result = event.attr("get")("result");
  py::object text = (qv::is_truthy(result) ? result : py::str("")).attr("lower")();
  py::object verbs = g_attrs.get("_TERMINAL_END_VERBS");
  if (std::optional<bool> terminal = plain_terminal_check(text, verbs)) return *terminal;
  for (py::handle verb : verbs) {
    const int found = PySequence_Contains(text.ptr(), verb.ptr());
    if (found < 0) throw py::error_already_set();
    if (found) return true;
  }
  return false;
}

// Stamps one event read from a log with the log's match and flags the end of
// the match, then queues it.
void handle_match_event(py::handle self, const py::object& path, const std::string& fs,
                        const py::object& uuid, py::object event) {
  if (PyDict_Check(event.ptr())) {
    if (qv::is_truthy(uuid) && !event.contains("match_uuid")) event["match_uuid"] = uuid;
    if (event.attr("get")("kind").equal(py::str("end")) && result_is_terminal(event)) {
      py::object ended = self.attr("_ended_info");
      if (!ended.contains(path)) {
        py::object flagged_at = qv::wall_clock_reading();
        ended[path] = py::make_tuple(flagged_at, file_size(fs).value_or(0));
      }
    }
  }
  put_event(self, std::move(event));
}

void drain_tail(py::handle self, const py::object& path, const std::string& fs) {
  py::object tail = self.attr("tails").attr("get")(path);
  if (tail.is_none()) return;
  py::object uuid = uuid_from_path(path);
  py::object events;
  qv::run_guarded(kMatchLogError, [&] { events = py::iter(qv::call_method(tail, "poll")); });
  if (!events) return;
  for (;;) {
    py::object event;
    bool failed = true;
    qv::run_guarded(kMatchLogError, [&] {
      PyObject* next = PyIter_Next(events.ptr());
      if (!next && PyErr_Occurred()) throw py::error_already_set();
      if (next) event = py::reinterpret_steal<py::object>(next);
      failed = false;
    });
    if (failed || !event) return;  // a failing poll loses only this log's rest
    qv::run_guarded(kMatchLogError, [&] { handle_match_event(self, path, fs, uuid, event); });
  }
}

// The watcher's books as its Python attributes: `tails` (path -> tail),
// `_announced` (paths), `_ended_info` (path -> (flagged at, size then)) and
// `_tail_opened_at` (path -> time), keyed by the listing's path texts.
class WatcherBooks final : public MatchBooks {
 public:
  // The attributes are read when the cycle first needs them, as a listing
  // that finds no log reads none.
  WatcherBooks(py::handle self, const Listing& listing) : self_(self), listing_(listing) {}

  double now() override {
    now_raw_ = qv::wall_clock_reading();
    return qv::py_float_value(now_raw_);
  }
  TailLimits limits() override { return read_tail_limits(); }

  std::vector<std::optional<std::string>> tailed_paths() override {
    tails_ = self_.attr("tails");
    ended_ = self_.attr("_ended_info");
    opened_ = self_.attr("_tail_opened_at");
    std::vector<std::optional<std::string>> paths;
    for (py::handle key : tails_) {
      tailed_.push_back(py::reinterpret_borrow<py::object>(key));
      paths.push_back(PyUnicode_Check(key.ptr()) ? std::optional<std::string>(qv::path_bytes(key)) : std::nullopt);
    }
    return paths;
  }

  std::optional<double> size_now(std::size_t listed) override {
    if (auto size = file_size(listing_.fs_of(listed))) return static_cast<double>(*size);
    return std::nullopt;
  }
  std::optional<double> mtime_now(std::size_t listed) override { return file_mtime(listing_.fs_of(listed)); }

  std::optional<EndFlag> end_flag(std::size_t tailed) override {
    const py::object& path = tailed_[tailed];
    if (!ended_.contains(path)) return std::nullopt;
    py::object info = ended_[path];
    return EndFlag{qv::py_float_value(info[py::int_(0)]), qv::py_float_value(info[py::int_(1)])};
  }
  std::optional<double> opened_at(std::size_t tailed) override {
    const py::object& path = tailed_[tailed];
    if (!opened_.contains(path)) return std::nullopt;
    return qv::py_float_value(opened_[path]);
  }
  void clear_end_flag(std::size_t tailed) override { ended_.attr("pop")(tailed_[tailed], py::none()); }

  bool is_tailed(const KeptLog& log) override {
    announced();
    return tails_.contains(path_of(log));
  }
  bool open_tail(const KeptLog& log) override {
    const py::object& path = path_of(log);
    return qv::run_guarded(kMatchLogError, [&] {
      py::object tail = qv::call(g_attrs.get("Streamhook"), path);
      tails_[path] = tail;
      opened_[path] = now_raw_;
    });
  }
  bool is_announced(const KeptLog& log) override { return announced().contains(path_of(log)); }
  void announce(const KeptLog& log) override {
    const py::object& path = path_of(log);
    announced().attr("add")(path);
    put_event(self_, match_event("match_change", path));
  }

  std::size_t gather_stale(const std::vector<KeptLog>& kept) override {
    announced();
    py::set kept_paths;
    for (const KeptLog& log : kept) kept_paths.add(path_of(log));
    for (py::handle path : tails_)
      if (!kept_paths.contains(path)) stale_.push_back(py::reinterpret_borrow<py::object>(path));
    return stale_.size();
  }
  void forget_tail(std::size_t stale) override { tails_.attr("pop")(stale_[stale], py::none()); }
  void forget_opened_at(std::size_t stale) override { opened_.attr("pop")(stale_[stale], py::none()); }
  void forget_end_flag(std::size_t stale) override { ended_.attr("pop")(stale_[stale], py::none()); }
  void forget_announcement(std::size_t stale) override { announced().attr("discard")(stale_[stale]); }
  void queue_retired(std::size_t stale) override { put_event(self_, match_event("match_retired", stale_[stale])); }

  void drain(const KeptLog& log) override { drain_tail(self_, path_of(log), listing_.fs_of(log.listed)); }

 private:
  // A tailed log's path is its key in `tails`; a new log's is made once, from the listing.
  const py::object& path_of(const KeptLog& log) {
    if (log.tailed) return tailed_[*log.tailed];
    py::object& path = new_paths_[log.listed];
    if (!path) path = listing_.path_of(log.listed);
    return path;
  }

  py::object& announced() {
    if (!announced_) announced_ = self_.attr("_announced");
    return announced_;
  }

  py::handle self_;
  const Listing& listing_;
  py::object tails_, ended_, opened_, announced_;
  py::object now_raw_;
  std::vector<py::object> tailed_, stale_;
  std::unordered_map<std::size_t, py::object> new_paths_;
};

void match_log_cycle(py::handle self, py::object& logged_dir) {
  py::object live_dir = qv::call(g_attrs.get("find_active_watch_dir"));
  if (!qv::is_truthy(live_dir)) live_dir = self.attr("dir");
  if (live_dir.not_equal(logged_dir)) {
    print_tagged("[match-log] watching ", live_dir);
    logged_dir = live_dir;
  }
  Listing listing = list_logs(live_dir);
  WatcherBooks books(self, listing);
  run_match_cycle(listing.logs, listing.prefix_fs, books);
}

void watcher_init(py::object self, py::object watch_dir, py::object out_queue) {
  qv::init_daemon_thread(self);
  self.attr("dir") = std::move(watch_dir);
  self.attr("queue") = std::move(out_queue);
  self.attr("tails") = py::dict();
  self.attr("_announced") = py::set();
  self.attr("_ended_info") = py::dict();
  self.attr("_tail_opened_at") = py::dict();
}

void watcher_run(py::object self) {
  py::object logged_dir = self.attr("dir");
  for (;;) {
    qv::run_guarded(kMatchLogError, [&] { match_log_cycle(self, logged_dir); });
    sleep_poll_interval();
  }
}

// ---------------------------------------------------------------- text-log watcher

constexpr const char* kTextLogError = "[mtgo-log] watcher error: ";

py::object decode_line(std::string_view bytes, const LineSpan& span, bool with_break) {
  const std::size_t end = with_break ? span.end : span.text_end;
  return steal_or_throw(
      PyUnicode_DecodeUTF8(bytes.data() + span.begin, static_cast<Py_ssize_t>(end - span.begin), "replace"));
}

// `pattern.search(line)` when it matches, else null.
py::object search(const py::object& bound_search, const py::object& line) {
  py::object found = steal_or_throw(PyObject_CallOneArg(bound_search.ptr(), line.ptr()));
  return qv::is_truthy(found) ? found : py::object();
}

// The five line patterns, by the place they hold in the sieve's pattern bits.
enum LineKind : unsigned { kGameState, kDeckUsed, kDraftPack, kDraftPick, kDraftDone, kLineKinds };

constexpr const char* kPatternNames[kLineKinds] = {"GAME_STATE_RE", "DECK_USED_RE", "DRAFT_PACK_RE", "DRAFT_PICK_RE",
                                                   "DRAFT_DONE_RE"};

// The texts every match of the pattern in module attribute `kind` holds. A
// compiled pattern never changes, so they are derived again only when the
// attribute holds another object; the cache keeps its object alive, so its
// identity cannot pass to a new one meanwhile.
const std::optional<std::vector<std::string>>& texts_of(LineKind kind, const py::object& pattern) {
  struct Derived {
    PyObject* pattern = nullptr;  // a strong reference
    std::optional<std::vector<std::string>> texts;
  };
  static Derived* const cache = new Derived[kLineKinds];  // never freed: may outlive the interpreter's objects
  Derived& derived = cache[kind];
  if (derived.pattern != pattern.ptr()) {
    std::optional<std::vector<std::string>> texts = required_texts(pattern);
    Py_XDECREF(derived.pattern);
    derived.pattern = pattern.inc_ref().ptr();
    derived.texts = std::move(texts);
  }
  return derived.texts;
}

// The line patterns as read from the module for one pass over some lines,
// and the sieve made of their texts.
struct LinePatterns {
  std::array<py::object, kLineKinds> searches;  // bound `search`s
  LineSieve sieve;

  static LinePatterns load() {
    std::array<py::object, kLineKinds> searches;
    std::vector<std::optional<std::vector<std::string>>> texts;
    for (unsigned kind = 0; kind < kLineKinds; ++kind) {
      py::object pattern = g_attrs.get(kPatternNames[kind]);
      searches[kind] = pattern.attr("search");
      texts.push_back(texts_of(static_cast<LineKind>(kind), pattern));
    }
    return {std::move(searches), LineSieve(texts)};
  }

  // The match of pattern `kind` in a candidate line whose possible patterns
  // are `may_match`, or null. A pattern whose texts the line lacks cannot
  // match it and is not asked.
  py::object match(LineKind kind, const py::object& line, std::uint32_t may_match) const {
    if (!(may_match & (1u << kind))) return py::object();
    return search(searches[kind], line);
  }
};

py::object group(const py::object& match, int n) { return match.attr("group")(n); }

py::object json_value(const py::object& match, int n) {
  return qv::call_method(kJsonModule.get(), "loads", group(match, n));
}

// The tail loop's handling of one new line (without its line end).
void handle_tail_line(py::handle self, const LinePatterns& p, const py::object& line, std::uint32_t may_match) {
  // A broken snapshot is skipped silently.
  auto parsed_or_skip = [](const py::object& match, py::object& out) {
    return qv::run_quietly([&] { out = json_value(match, 3); });
  };
  if (py::object m = p.match(kGameState, line, may_match)) {
    py::object data;
    if (!parsed_or_skip(m, data)) return;
    py::dict event = event_of("game_state");
    event["game_id"] = qv::py_int(group(m, 1));
    event["match_id"] = qv::py_int(group(m, 2));
    event["data"] = data;
    return put_event(self, event);
  }
  for (auto [pattern, kind] : {std::pair{kDraftPack, "draft_pack"}, std::pair{kDraftPick, "draft_pick"}}) {
    if (py::object m = p.match(pattern, line, may_match)) {
      py::object data = qv::call(g_attrs.get("_parse_draft_json"), group(m, 1));
      if (data.is_none()) return;
      py::dict event = event_of(kind);
      event["data"] = data;
      return put_event(self, event);
    }
  }
  if (p.match(kDraftDone, line, may_match)) return put_event(self, event_of("draft_done"));
  if (py::object m = p.match(kDeckUsed, line, may_match)) {
    py::object deck;
    if (!parsed_or_skip(m, deck)) return;
    py::dict event = event_of("deck_used");
    event["username"] = group(m, 1);
    event["game_id"] = qv::py_int(group(m, 2));
    event["deck"] = deck;
    put_event(self, event);
  }
}

// The watcher's tail state, kept with the instance as a private attribute;
// `holder` keeps it alive while it is used, also without the GIL.
TextLogTail& log_tail(py::handle self, py::object& holder) {
  holder = py::getattr(self, "_log_tail", py::none());
  if (!PyCapsule_CheckExact(holder.ptr())) {
    holder = py::capsule(new TextLogTail(), [](void* tail) { delete static_cast<TextLogTail*>(tail); });
    self.attr("_log_tail") = holder;
  }
  return *static_cast<TextLogTail*>(py::reinterpret_borrow<py::capsule>(holder).get_pointer());
}

void text_log_cycle(py::handle self) {
  py::object latest = qv::call(g_attrs.get("find_active_mtgo_log"));
  if (qv::is_truthy(latest) && latest.not_equal(self.attr("_path"))) {
    self.attr("_path") = latest;
    qv::call_method(self, "_seek_to_end_of_existing", latest);
    print_tagged("[mtgo-log] tailing ", latest);
  }
  py::object path = self.attr("_path");
  if (!qv::is_truthy(path)) return;
  const std::optional<std::string> nameable = qv::nameable_path_bytes(path);
  if (!nameable) return;  // like os.path.exists: a path the os refuses names nothing
  const std::string& fs = *nameable;
  const std::optional<FileState> state = file_state(fs);
  if (!state) return;  // gone for now: wait for it with the same offset
  py::object tail_holder;
  TextLogTail& tail = log_tail(self, tail_holder);
  const TextLogTail::Plan plan = tail.plan(fs, qv::py_int_value(self.attr("_offset")), *state);
  if (plan.restart) self.attr("_offset") = 0;
  if (!plan.read_from) return;
  // Reading, and joining the bytes to the kept unfinished line, wait for no
  // Python. A last line the game client is still writing waits for its line end.
  std::string lines, error;
  bool replaced = false;
  error = qv::without_gil([&] {
    std::string chunk;
    FileIdentity read_identity;
    std::string failure = read_file_range(fs, *plan.read_from, std::nullopt, chunk, &read_identity);
    // Replaced between the look and the read: the next cycle reads the new file whole.
    replaced = failure.empty() && read_identity != state->identity;
    if (failure.empty() && !replaced) lines = tail.take(chunk);
    return failure;
  });
  if (!error.empty()) throw py::value_error(error);
  if (replaced) return;
  self.attr("_offset") = tail.shown_offset();
  const LinePatterns patterns = LinePatterns::load();
  const std::vector<CandidateLine> candidates =
      qv::without_gil([&] { return patterns.sieve.candidates(lines, false); });
  for (const CandidateLine& line : candidates) {
    qv::run_guarded(kTextLogError,
                    [&] { handle_tail_line(self, patterns, decode_line(lines, line.span, false), line.patterns); });
  }
}

void text_watcher_init(py::object self, py::object out_queue) {
  qv::init_daemon_thread(self);
  self.attr("queue") = std::move(out_queue);
  self.attr("_path") = py::str("");
  self.attr("_offset") = 0;
}

void text_watcher_run(py::object self) {
  for (;;) {
    qv::run_guarded(kTextLogError, [&] { text_log_cycle(self); });
    sleep_poll_interval();
  }
}

// ---------------------------------------------------------------- start-up replay

// The values of a line that `use` reads from its match, or nullopt when
// reading them fails as `except Exception` would catch (a broken snapshot).
template <typename Use>
std::optional<py::object> usable(const py::object& match, Use& use) {
  std::optional<py::object> values;
  qv::run_quietly([&] { values = use(match); });
  return values;
}

template <typename Use>
py::object last_usable(const LastUsableLine<py::object>& lines, std::string_view window,
                       const py::object& bound_search, Use use) {
  std::optional<py::object> values = lines.resolve(
      [&](const py::object& m) { return usable(m, use); },
      [&](const LineSpan& span) -> std::optional<py::object> {
        py::object m = search(bound_search, decode_line(window, span, true));
        return m ? std::optional<py::object>(m) : std::nullopt;
      });
  return values ? *values : py::object();
}

// The draft lines read into the draft's own terms: tokens numbered by Python
// equality (a dictionary keyed by token, as the picks are filed) and card
// ids numbered as they come, with the objects kept for the events. Values are
// read in the order the lines list them, so an error in a malformed line is
// raised where it always was.
class DraftLines {
 public:
  void pack_seen(const py::object& pack, std::int64_t pos) {
    last_pack_ = pack;
    py::object token = qv::get_or_none(pack, "DraftToken");
    std::optional<DraftToken> key;
    if (qv::is_truthy(token)) {
      last_token_ = token;
      key = token_of(token);
    }
    draft_.pack_seen(key, pos);
  }

  void pick_seen(const py::object& pick) {
    py::object token = qv::get_or_none(pick, "DraftToken");
    if (!qv::is_truthy(token)) return;
    last_token_ = token;
    Pick line(*this, pick, token);
    draft_.pick_seen(line);
  }

  void done_seen(std::int64_t pos) { draft_.done_seen(pos); }

  // The picks filed under the last token a draft line named.
  py::list recent_picks() const {
    py::list out;
    if (last_token_.is_none()) return out;
    std::optional<DraftToken> key = tokens_.find(last_token_);
    if (!key) return out;
    for (CardId id : draft_.picks(*key)) out.append(cards_[id]);
    return out;
  }

  // The token object of the last draft line that named one, or None.
  const py::object& last_token() const { return last_token_; }
  const py::object& last_pack() const { return last_pack_; }
  std::size_t last_pack_picks() const { return draft_.last_pack_picks(); }

  const DraftReplay& draft() const { return draft_; }

  // The cards left in the last pack's pending pick.
  std::size_t cards_left() const {
    py::object pending = qv::get_or_none(last_pack_, "PendingPick");
    if (!qv::is_truthy(pending)) return 0;
    py::object available = qv::get_or_none(pending, "CardsAvailable");
    return qv::is_truthy(available) ? py::len(available) : 0;
  }

 private:
  DraftToken token_of(const py::object& token) { return tokens_.number(token); }

  CardId card_of(const py::object& id) {
    cards_.push_back(id);
    return cards_.size() - 1;
  }

  // A pick line's dictionary, read as the draft asks.
  class Pick final : public PickLine {
   public:
    Pick(DraftLines& lines, const py::object& pick, const py::object& token)
        : lines_(lines), pick_(pick), token_(token) {}

    bool has_history() override {
      history_ = qv::get_or_none(pick_, "PicksMade");
      return qv::is_truthy(history_);
    }
    std::vector<CardId> history_cards() override {
      std::vector<CardId> cards;
      for (py::handle entry : history_)
        for (py::handle selection : qv::items_or_none(qv::get_or_none(entry, "Selections")))
          if (std::optional<CardId> card = card_of(selection)) cards.push_back(*card);
      return cards;
    }
    DraftToken token() override { return lines_.token_of(token_); }
    std::size_t selections() override {
      selections_ = qv::items_or_none(qv::get_or_none(pick_, "Selections"));
      return selections_.size();
    }
    bool is_reservation(std::size_t i) override {
      return qv::is_truthy(qv::get_or_none(selection(i), "IsReservation"));
    }
    std::optional<CardId> card(std::size_t i) override { return card_of(selection(i)); }

   private:
    // A private snapshot: its items stay put whatever the reads run.
    py::object selection(std::size_t i) const { return selections_[i]; }

    std::optional<CardId> card_of(py::handle selection) {
      py::object id = qv::get_or_none(selection, "CatalogID");
      if (id.is_none()) return std::nullopt;
      return lines_.card_of(id);
    }

    DraftLines& lines_;
    const py::object& pick_;
    const py::object& token_;
    py::object history_;
    py::list selections_;
  };

  DraftReplay draft_;
  qv::EqualityNumbering tokens_;
  std::vector<py::object> cards_;  // by card number
  py::object last_token_ = py::none();
  py::object last_pack_;  // null: no pack line yet
};

std::size_t deck_entries(const py::object& deck) {
  if (PyDict_Check(deck.ptr()) || PyList_Check(deck.ptr())) return py::len(deck);
  return 0;  // a deck that is neither an object nor a list lists nothing
}

std::string decimal(const py::object& number) { return py::str(number).cast<std::string>(); }

// An event whose `keys` take the three values of `values`, in order.
py::dict event_of_triple(const char* kind, const std::array<const char*, 3>& keys, const py::object& values) {
  py::dict event = event_of(kind);
  for (int i = 0; i < 3; ++i) event[keys[i]] = values[py::int_(i)];
  return event;
}

// The replay's events and lines, made from what the scan kept.
class ReplayEvents final : public ReplayOutput {
 public:
  ReplayEvents(py::handle self, std::string_view window, const LinePatterns& patterns, const DraftLines& draft,
               const LastUsableLine<py::object>& deck_used, const LastUsableLine<py::object>& game_state)
      : self_(self),
        window_(window),
        patterns_(patterns),
        draft_(draft),
        deck_used_(deck_used),
        game_state_(game_state) {}

  std::size_t queue_recovered_picks() override {
    py::list recent = draft_.recent_picks();
    const std::size_t picks = py::len(recent);
    if (picks > 0) {
      py::dict event = event_of("draft_picks_only");
      event["token"] = draft_.last_token();
      event["picks"] = py::list(recent);
      put_event(self_, event);
    }
    return picks;
  }

  std::string token_head() override {
    py::object head = steal_or_throw(PySequence_GetSlice(qv::either(draft_.last_token(), py::str("?")).ptr(), 0, 8));
    return py::str(head).cast<std::string>();
  }

  std::optional<RecoveredDeck> queue_deck() override {
    py::object deck = last_usable(deck_used_, window_, patterns_.searches[kDeckUsed], [](const py::object& m) {
      py::object value = json_value(m, 3);
      return py::object(py::make_tuple(group(m, 1), qv::py_int(group(m, 2)), value));
    });
    if (!deck) return std::nullopt;
    put_event(self_, event_of_triple("deck_used", {"username", "game_id", "deck"}, deck));
    return RecoveredDeck{decimal(deck[py::int_(1)]), deck_entries(deck[py::int_(2)])};
  }

  std::optional<std::string> queue_game_state() override {
    py::object state = last_usable(game_state_, window_, patterns_.searches[kGameState], [](const py::object& m) {
      py::object value = json_value(m, 3);
      return py::object(py::make_tuple(qv::py_int(group(m, 1)), qv::py_int(group(m, 2)), value));
    });
    if (!state) return std::nullopt;
    put_event(self_, event_of_triple("game_state", {"game_id", "match_id", "data"}, state));
    return decimal(state[py::int_(0)]);
  }

  std::size_t cards_left() override { return draft_.cards_left(); }

  void queue_pack() override {
    py::dict event = event_of("draft_pack");
    event["data"] = draft_.last_pack();
    event["picks_count_hint"] = draft_.last_pack_picks();
    put_event(self_, event);
  }

  void queue_draft_done() override {
    py::dict event = event_of("draft_done");
    event["replayed"] = true;
    put_event(self_, event);
  }

  void print(const std::string& line) override { qv::print_line("[mtgo-log] " + line); }

 private:
  py::handle self_;
  std::string_view window_;
  const LinePatterns& patterns_;
  const DraftLines& draft_;
  const LastUsableLine<py::object>& deck_used_;
  const LastUsableLine<py::object>& game_state_;
};

void replay_window(py::handle self, std::string_view window) {
  const LinePatterns p = LinePatterns::load();
  py::object parse_draft = g_attrs.get("_parse_draft_json");
  LastUsableLine<py::object> game_state, deck_used;
  DraftLines draft;

  const std::vector<CandidateLine> candidates = qv::without_gil([&] { return p.sieve.candidates(window, true); });
  for (const CandidateLine& candidate : candidates) {
    const LineSpan& span = candidate.span;
    const std::uint32_t may = candidate.patterns;
    // A line only the game-state or only the deck pattern may match changes
    // nothing but that kind's last line: it is matched only if the choice of
    // the last usable line comes to it, which most never do.
    if (may == 1u << kGameState) {
      game_state.may_be(span);
      continue;
    }
    if (may == 1u << kDeckUsed) {
      deck_used.may_be(span);
      continue;
    }
    const auto line_start = static_cast<std::int64_t>(span.begin);
    py::object line = decode_line(window, span, true);
    if (py::object m = p.match(kGameState, line, may)) {
      game_state.seen(std::move(m), span);
    } else if (py::object m = p.match(kDeckUsed, line, may)) {
      deck_used.seen(std::move(m), span);
    } else if (py::object m = p.match(kDraftPack, line, may)) {
      py::object pack = qv::call(parse_draft, group(m, 1));
      if (!pack.is_none()) draft.pack_seen(pack, line_start);
    } else if (py::object m = p.match(kDraftPick, line, may)) {
      py::object pick = qv::call(parse_draft, group(m, 1));
      if (!pick.is_none()) draft.pick_seen(pick);
    } else if (p.match(kDraftDone, line, may)) {
      draft.done_seen(line_start);
    }
  }

  ReplayEvents events(self, window, p, draft, deck_used, game_state);
  emit_replay(draft.draft(), events);
}

void seek_to_end_of_existing(py::object self, py::object path) {
  const std::string fs = qv::path_bytes(path);
  const std::optional<FileState> state = file_state(fs);
  if (!state) {
    self.attr("_offset") = 0;
    return;
  }
  const std::int64_t size = state->size;
  self.attr("_offset") = size;
  py::object tail_holder;
  TextLogTail& tail = log_tail(self, tail_holder);
  tail.restart(fs, size, state->identity);
  qv::run_guarded("[mtgo-log] startup replay failed: ", [&] {
    const std::int64_t start = replay_window_start(size);
    std::string window, error;
    // The window ends at the size just read: what the game client appends
    // meanwhile is the tail loop's, so nothing is emitted twice.
    error = qv::without_gil([&] { return read_file_range(fs, start, size, window); });
    if (!error.empty()) throw py::value_error(error);
    const std::size_t scanned = replay_window_length(window, start);
    if (scanned < window.size()) {
      // The tail loop reads the unfinished last line from its start.
      window.resize(scanned);
      self.attr("_offset") = start + static_cast<std::int64_t>(scanned);
      tail.restart(fs, start + static_cast<std::int64_t>(scanned), state->identity);
    }
    replay_window(self, window);
  });
}

// ---------------------------------------------------------------- module

py::object static_method(py::object fn) {
  return py::module_::import("builtins").attr("staticmethod")(std::move(fn));
}

void bind_siblings(py::module_& m) {
  py::module_ paths = qv::import_sibling(m, "paths"), streamhook = qv::import_sibling(m, "streamhook"),
              linesift = qv::import_sibling(m, "linesift");
  for (const char* name : {"PATTERN", "POLL_INTERVAL", "find_active_watch_dir"}) m.attr(name) = paths.attr(name);
  m.attr("Streamhook") = streamhook.attr("Streamhook");
  for (const char* name : {"find_active_mtgo_log", "GAME_STATE_RE", "DRAFT_PACK_RE", "DRAFT_PICK_RE",
                           "DRAFT_DONE_RE", "DECK_USED_RE", "_parse_draft_json"})
    m.attr(name) = linesift.attr(name);
}

}  // namespace

PYBIND11_MODULE(watchers, m) {
  g_attrs.bind(m);
  qv::import_standard_modules(kStandardModules);
  bind_siblings(m);
  qv::install_daemon_exit_handler();

  const TailLimits defaults;
  for (const TailLimitName& setting : kTailLimitNames)
    m.attr(setting.name) = py::int_(static_cast<long long>(defaults.*setting.limit));
  py::tuple verbs(kTerminalEndVerbs.size());
  for (std::size_t i = 0; i < kTerminalEndVerbs.size(); ++i) verbs[i] = py::str(kTerminalEndVerbs[i].data(), kTerminalEndVerbs[i].size());
  m.attr("_TERMINAL_END_VERBS") = verbs;
  py::module_ re = py::module_::import("re");
  m.attr("_MATCH_UUID_RE") = re.attr("compile")(R"(Match_GameLog_([0-9a-fA-F-]+)\.dat)", re.attr("IGNORECASE"));

  m.def("_uuid_from_path", [](py::object path) { return uuid_from_path(path); }, py::arg("path"),
        "The match identifier in a per-match log's path, or \"\".");
  m.def("_mtime_or_zero", [](py::object path) { return mtime_or_zero(path); }, py::arg("path"),
        "The file's modification time, or 0.0 when it cannot be read.");

  py::dict watcher;
  watcher["__doc__"] = "Tails the game client's per-match game logs and queues their events.";
  watcher["__init__"] = qv::make_method("__init__", "watch_dir, out_queue", &watcher_init,
                                        py::arg("self"), py::arg("watch_dir"), py::arg("out_queue"));
  watcher["run"] = qv::make_method("run", "", &watcher_run);
  watcher["_mtime_or_zero"] = static_method(m.attr("_mtime_or_zero"));
  qv::make_thread_class(m, "Watcher", watcher);

  py::dict text_watcher;
  text_watcher["__doc__"] = "Tails the game client's text log and queues its draft, deck and game events.";
  text_watcher["__init__"] = qv::make_method("__init__", "out_queue", &text_watcher_init,
                                             py::arg("self"), py::arg("out_queue"));
  text_watcher["run"] = qv::make_method("run", "", &text_watcher_run);
  text_watcher["_seek_to_end_of_existing"] =
      qv::make_method("_seek_to_end_of_existing", "path", &seek_to_end_of_existing, py::arg("self"), py::arg("path"));
  qv::make_thread_class(m, "MtgoLogWatcher", text_watcher);
}
