// Test probe: exposes the shared binding helpers so the Python tests can
// check them against the interpreter's own behaviour.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "common/python/argument_types.h"
#include "common/python/daemon_exit.h"
#include "common/python/dict_access.h"
#include "common/python/fast_function.h"
#include "common/python/event_wait.h"
#include "common/python/guarded_step.h"
#include "common/python/held_lock.h"
#include "common/python/module_constants.h"
#include "common/python/os_files.h"
#include "common/python/plain_class.h"
#include "common/python/finite_json.h"
#include "common/python/http.h"
#include "common/python/print.h"
#include "common/half_even_rounding.h"
#include "common/python/values.h"
#include "common/python/text.h"
#include "common/python/sibling_import.h"
#include "common/python/signed_function.h"
#include "common/python/thread_class.h"
#include "common/python/thread_start.h"
#include "common/time_text.h"

namespace py = pybind11;

namespace {

// Holds no state: the Bridge class exposed below only carries the methods def_bridge_method adds
// to it.
struct Bridge {};

// The probe's attributes, bound in the module's init. The constant* functions read PROBE_CONSTANT
// through it at each call, so a test that assigns _qv_probe.PROBE_CONSTANT sees the new value.
qv::ModuleAttrs g_attrs;

// Maps the tests' boolean to the Subclasses mode the require_* helpers take.
qv::Subclasses subclasses(bool accepted) { return accepted ? qv::Subclasses::accepted : qv::Subclasses::refused; }

// Pairs as Python tuples, for comparing with list(d.items()).
py::list pairs(const std::vector<std::pair<py::object, py::object>>& items) {
  py::list out;
  for (const auto& [k, v] : items) out.append(py::make_tuple(k, v));
  return out;
}

// int(value) for add_one_parameter_function; the text "out of range" throws a plain
// C++ exception instead, to show how one reaches Python.
py::object direct_int(py::handle value) {
  // Only a str exactly equal to "out of range" raises the C++ exception; any other value goes to
  // py_int.
  if (PyUnicode_Check(value.ptr()) && qv::utf8(value) == "out of range") throw std::out_of_range("out of range");
  return qv::py_int(value);
}

}  // namespace

PYBIND11_MODULE(_qv_probe, m) {
  qv::install_daemon_exit_handler();
  // A loop's round: a GIL-free sleep, then Python code.
  m.def("away_then_call", [](double seconds, py::function then) {
    // The sleep runs with the GIL released, so other Python threads run meanwhile; `then` is
    // called only after the GIL is held again.
    qv::without_gil([&] { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); });
    then();
  });
  m.def("join_thread", &qv::join_thread);
  m.def("start_thread", &qv::start_thread);
  m.def("wait_for_event", &qv::wait_for_event);
  m.def("print_line", [](const std::string& line) { qv::print_line(line); });
  // Only Python exceptions (error_already_set) are caught; an fn that returns normally answers the
  // empty text.
  m.def("exception_text", [](py::function fn) -> py::str {
    try {
      fn();
    } catch (py::error_already_set& e) {
      return qv::exception_text(e);
    }
    return py::str("");
  });
  m.def("is_truthy", [](py::handle o) { return qv::is_truthy(o); });
  m.def("attr_or_none", [](py::handle o, const std::string& name) { return qv::attr_or_none(o, name.c_str()); });
  // The step's result is discarded, so a step that returns anything counts as finished.
  m.def("run_guarded", [](const std::string& line_start, py::function step) {
    return qv::run_guarded(line_start, [&] { step(); });
  });
  m.def("run_quietly", [](py::function step) { return qv::run_quietly([&] { step(); }); });
  // Runs `step`, whose answer must be an int: any other answer fails as a C++
  // cast error. Answers (finished, the failure's text or None, whether the
  // failure was a Python exception).
  m.def("run_or_recover", [](py::function step) {
    // These keep None and False when the recovery callback is not called.
    py::object text = py::none();
    bool python = false;
    // .cast<long>() turns a non-int answer into a C++ cast error, not a Python exception, so the
    // tuple's last item tells the two kinds of failure apart.
    bool finished = qv::run_or_recover([&] { step().cast<long>(); },
                                       [&](const qv::StepFailure& failure) {
                                         text = failure.text();
                                         python = failure.python_error() != nullptr;
                                       });
    return py::make_tuple(finished, text, python);
  });
  m.def("run_guarded_int", [](const std::string& line_start, py::function step) {
    // A non-int answer raises pybind11's cast error, which run_guarded catches as a std::exception
    // and prints with its what() text.
    return qv::run_guarded(line_start, [&] { step().cast<long>(); });
  });
  m.def("py_int", [](py::handle o) { return qv::py_int(o); });
  m.def("py_float", [](py::handle o) { return qv::py_float(o); });
  m.def("str_lower", [](py::handle o) { return qv::str_lower(o); });
  m.def("str_strip", [](py::handle o) { return qv::str_strip(o); });
  m.def("str_title", [](py::handle o) { return qv::str_title(o); });
  // A function of two parameters, the second with a default, called through
  // vectorcall: answers what each parameter was bound to.
  qv::add_fast_function(m, "bind_two", "first, second='default'", "",
                        [](PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) {
                          return qv::call_from_python([&] {
                            PyObject* a[2];
                            // The 1 is the count of required parameters. A null a[1] means
                            // `second` was not passed, and its default text is then made below.
                            qv::bind_arguments("bind_two", {"first", "second"}, 1, args, nargsf, kwnames, a);
                            return py::make_tuple(py::handle(a[0]), a[1] ? py::handle(a[1]) : py::str("default"));
                          });
                        });
  // A module function with a text signature; the functions defined after it
  // keep pybind11's own signatures.
  qv::def_function(m, "signed_pair", "first, second=''", "The two arguments as a tuple.",
                   [](py::object first, py::object second) { return py::make_tuple(first, second); },
                   py::arg("first"), py::arg("second") = "");
  // Rounding and formatting helpers exposed so that the tests can compare them with round(x),
  // round(x, n) and the formatting of fixed decimals.
  m.def("round0", [](double x) { return qv::round_half_even(x); });
  m.def("round_n", [](double x, int n) { return qv::round_half_even(x, n); });
  m.def("format_fixed", [](double x, int n, bool plus) { return qv::format_fixed(x, n, plus); });
  // The epoch microseconds arrive as a plain integer and are wrapped into UtcMicros here.
  m.def("format_utc_micros", [](long long micros) {
    return qv::format_utc(qv::UtcMicros{std::chrono::microseconds{micros}});
  });
  // Text that parse_utc refuses gives None; any other text gives the time since the epoch as an
  // int.
  m.def("parse_utc_micros", [](const std::string& text) -> py::object {
    auto t = qv::parse_utc(text);
    if (!t) return py::none();
    return py::int_(t->time_since_epoch().count());
  });

  // The request starts with no body, which is set only when bytes are passed; None leaves it
  // unset. Headers come back through pybind11's stl casters and the body as bytes.
  m.def("send_http", [](std::string method, std::string url, qv::HttpHeaders headers,
                        std::optional<py::bytes> body, double timeout_s, long long max_answer_bytes) {
    qv::HttpRequest request{std::move(method), std::move(url), std::move(headers), std::nullopt,
                            timeout_s, max_answer_bytes};
    if (body) request.body = std::string(*body);
    // error_from keeps its default of 400, so a 3xx answer is returned here, while a 4xx or 5xx
    // raises urllib.error.HTTPError.
    qv::HttpResponse response = qv::send_http(request);
    return py::make_tuple(response.status, response.reason, response.headers,
                          py::bytes(response.body));
  }, py::arg("method"), py::arg("url"), py::arg("headers"), py::arg("body"), py::arg("timeout_s"),
     py::arg("max_answer_bytes") = qv::kMaxAnswerBytes);
  // Refuses NaN, Infinity and overflowing floats with ValueError. parse_json_reading_null reads
  // the same values as None.
  m.def("parse_json_answer", [](py::object document) { return qv::parse_finite_json(document); });
  m.def("parse_json_reading_null", [](py::object document) {
    return qv::parse_finite_json(document, qv::NonFinite::read_as_null);
  });
  // Bound before PROBE_CONSTANT is set and before any constant function can run.
  g_attrs.bind(m);
  m.attr("PROBE_CONSTANT") = 1;
  m.def("constant", [] { return g_attrs.get("PROBE_CONSTANT"); });
  // Each reader applies its conversion to whatever PROBE_CONSTANT holds at call time. With the
  // initial 1, constant_int gives 1, constant_float gives 1.0, and constant_text raises TypeError
  // "PROBE_CONSTANT must be a str, not int".
  m.def("constant_int", [] { return g_attrs.integer("PROBE_CONSTANT"); });
  m.def("constant_float", [] { return g_attrs.number("PROBE_CONSTANT"); });
  m.def("constant_text", [] { return g_attrs.text("PROBE_CONSTANT"); });

  m.def("either", [](py::object a, py::object b) { return qv::either(a, b); });
  m.def("get_or_none", [](py::object d, py::object k) { return qv::get_or_none(d, k); });
  m.def("get_or", [](py::object d, py::object k, py::object f) { return qv::get_or(d, k, f); });
  m.def("need", [](py::object d, py::object k) { return qv::need(d, k); });
  m.def("float_value", [](py::object v) { return qv::py_float_value(v); });
  m.def("wrong_type_unnamed", [](py::object v, const std::string& subject, const std::string& expected) {
    qv::raise_wrong_type(subject, expected, v, qv::NameTheType::no);
  });
  // A null result means the key is absent. The "<missing>" text tells that apart from a key whose
  // value is None.
  m.def("dict_lookup", [](py::object d, py::object k) -> py::object {
    py::object v = qv::dict_lookup(d, k);
    return v ? v : py::str("<missing>");
  });
  m.def("is_interned", [](const std::string& text) {
    py::str a = qv::interned(text), b = qv::interned(text);
    // True when two interned() calls for the same text give the very same object, and that object
    // equals a fresh str of the text.
    return a.ptr() == b.ptr() && a.equal(py::str(text));
  });
  // Calls visit(key, value) for each item of a snapshot and returns what it saw.
  m.def("visit_items", [](py::object mapping, py::function visit) {
    // The items are gathered before visit is first called. The returned list is what was gathered,
    // even when visit changes the mapping.
    auto items = qv::items_snapshot(mapping);
    for (const auto& [k, v] : items) visit(k, v);
    return pairs(items);
  });
  m.def("visit_list", [](py::object seq, py::function visit) {
    py::list seen;
    // As with visit_items, the items are taken from list_snapshot before any visit runs, and
    // `seen` records them in that order.
    for (py::handle item : qv::list_snapshot(seq)) {
      visit(item);
      seen.append(item);
    }
    return seen;
  });
  m.def("items_or_none", [](py::object v) { return qv::items_or_none(v); });
  m.def("unpack", [](py::object v, std::size_t count) {
    py::list items;
    // Answers the items unpack produced for `count`, as a Python list.
    for (py::object& item : qv::unpack(v, count)) items.append(item);
    return items;
  });

  m.def("require", [](py::object v, const std::string& kind, const std::string& subject,
                      const std::string& expected, bool subclasses_ok) {
    // Dispatches on `kind`; a check that passes answers None, and an unknown kind raises
    // ValueError "unknown kind".
    const qv::Subclasses s = subclasses(subclasses_ok);
    if (kind == "list") qv::require_list(v, subject, expected, s);
    else if (kind == "dict") qv::require_dict(v, subject, expected, s);
    else if (kind == "dict_or_none") qv::require_dict_or_none(v, subject, expected, s);
    else if (kind == "str") qv::require_str(v, subject, expected, s);
    else if (kind == "int") qv::require_int(v, subject, expected, s);
    else throw py::value_error("unknown kind");
  });
  m.def("argument_subject", [](const std::string& f, const std::string& p) { return qv::argument_subject(f, p); });

  // `errors` is passed through as the decoding error mode, for example "strict" or "replace".
  m.def("to_text", [](py::bytes b, const char* errors) { return qv::to_text(std::string(b), errors); });
  m.def("text_list", [](std::vector<std::string> texts) { return qv::text_list(texts); });
  m.def("text_of", [](py::object v) { return py::bytes(qv::text_of(v)); });
  m.def("ascii_view", [](py::object v) -> py::object {
    auto view = qv::ascii_view(v);
    // None when ascii_view gives nothing; otherwise the viewed bytes, copied into a bytes object.
    return view ? py::object(py::bytes(view->data(), view->size())) : py::none();
  });
  m.def("path_bytes", [](py::handle path, bool keep_nul) {
    // keep_nul True selects NulInPath::kept, so a NUL comes back in the bytes instead of raising
    // ValueError.
    return py::bytes(qv::path_bytes(path, keep_nul ? qv::NulInPath::kept : qv::NulInPath::refused));
  });
  // On POSIX systems, raise_file_error(2, "x") raises FileNotFoundError naming "x", errno 2 being
  // ENOENT.
  m.def("raise_file_error", [](int number, const std::string& file) { qv::raise_file_error({number, file}); });
  m.def("utf8_or_nothing", [](py::object text) -> py::object {
    // None when utf8_or_nothing gives nothing; otherwise its UTF-8 bytes, copied.
    std::optional<std::string_view> utf8 = qv::utf8_or_nothing(text);
    if (!utf8) return py::none();
    return py::bytes(utf8->data(), utf8->size());
  });
  m.def("utf8_surrogatepass", [](py::object text) { return py::bytes(qv::utf8_surrogatepass(text)); });
  m.def("import_sibling", [](py::object module, const char* name) { return qv::import_sibling(module, name); });
  m.def("package_of", [](py::object module) { return qv::package_of(module); });
  // direct_int is passed as a template argument, so its C++ exception for "out of range" shows how
  // such an error reaches the Python caller.
  qv::add_one_parameter_function<&direct_int>(m, "direct_int", "value", "int(value), called without pybind11's dispatch.");

  py::dict plain;
  // Built with type(): __init__ stores label in the instance's __dict__, and shout reads it back
  // upper-cased, so ProbeRecord("a").shout() gives "A".
  plain["__init__"] = qv::make_method("__init__", "label", [](py::object self, py::object label) {
    self.attr("label") = label;
  });
  plain["shout"] = qv::make_method("shout", "", [](py::object self) { return self.attr("label").attr("upper")(); });
  qv::make_plain_class(m, "ProbeRecord", plain);

  py::class_<Bridge> bridge(m, "Bridge");
  bridge.def(py::init<>());
  // The lambda takes the Bridge instance first. `b` defaults to None, so get_thing(1) answers (1,
  // None).
  qv::def_bridge_method(bridge, "get_thing", "a, b=None", [](Bridge&, py::object a, py::object b) {
    return py::make_tuple(a, b);
  }, py::arg("a"), py::arg("b") = py::none());
  qv::def_bridge_method(bridge, "ping", "", [](Bridge&) { return "pong"; });

  py::dict ns;
  ns["__init__"] = qv::make_method("__init__", "label", [](py::object self, py::object label) {
    // init_daemon_thread runs before label and seen are set; run later appends label to seen when
    // the thread runs.
    qv::init_daemon_thread(self);
    self.attr("label") = label;
    self.attr("seen") = py::list();
  });
  ns["run"] = qv::make_method("run", "", [](py::object self) {
    self.attr("seen").attr("append")(self.attr("label"));
  });
  qv::make_thread_class(m, "ProbeThread", ns);

  m.def("call_holding", [](py::object lock, py::function fn) {
    // The lock is held while fn runs and is released when `held` leaves scope, after fn's result
    // is ready. When fn raises, the release happens during unwinding and a failed release is
    // swallowed.
    qv::HeldLock held(lock);
    return fn();
  });
}
