// Test probe: exposes the shared binding helpers so the Python tests can
// check them against the interpreter's own behaviour.
#include <pybind11/pybind11.h>

#include <chrono>
#include <thread>
#include <pybind11/stl.h>

#include "common/bridge_method.h"
#include "common/daemon_exit.h"
#include "common/event_wait.h"
#include "common/py_http.h"
#include "common/py_print.h"
#include "common/py_round.h"
#include "common/py_values.h"
#include "common/thread_class.h"
#include "common/time_text.h"

namespace py = pybind11;

namespace {

// An empty class that exists only so def_bridge_method has a type to define methods on.
struct Bridge {};

}  // namespace

PYBIND11_MODULE(_qv_probe, m) {
  // Installed at import, before any function below can create a DaemonLoop.
  qv::install_daemon_exit_handler();
  // Sleeps inside without_gil, calls `then` once the sleep is over, then lets the loop park if the
  // interpreter is exiting.
  m.def("away_then_call", [](double seconds, py::function then) {
    qv::DaemonLoop loop;
    qv::without_gil([&] { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); });
    then();
    loop.park_if_exiting();
  });
  m.def("wait_for_event", [](py::handle event, double seconds) {
    qv::DaemonLoop loop;
    return qv::wait_for_event(event, seconds, loop);
  });
  m.def("print_line", [](const std::string& line) { qv::print_line(line); });
  // Gives the text of the Python error fn raised, or an empty string when it returned; a C++
  // exception that is not a Python error propagates.
  m.def("exception_text", [](py::function fn) -> std::string {
    try {
      fn();
    } catch (py::error_already_set& e) {
      return qv::exception_text(e);
    }
    return "";
  });
  m.def("is_truthy", [](py::handle o) { return qv::is_truthy(o); });
  m.def("py_int", [](py::handle o) { return qv::py_int(o); });
  m.def("py_float", [](py::handle o) { return qv::py_float(o); });
  m.def("str_lower", [](py::handle o) { return qv::str_lower(o); });
  m.def("str_strip", [](py::handle o) { return qv::str_strip(o); });
  m.def("str_title", [](py::handle o) { return qv::str_title(o); });
  m.def("round0", [](double x) { return qv::py_round(x); });
  m.def("round_n", [](double x, int n) { return qv::py_round(x, n); });
  m.def("format_fixed", [](double x, int n, bool plus) { return qv::py_format_fixed(x, n, plus); });
  m.def("format_utc_micros", [](long long micros) {
    return qv::format_utc(qv::UtcMicros{std::chrono::microseconds{micros}});
  });
  // None when parse_utc gives no value, else microseconds since the epoch as an int.
  m.def("parse_utc_micros", [](const std::string& text) -> py::object {
    auto t = qv::parse_utc(text);
    if (!t) return py::none();
    return py::int_(t->time_since_epoch().count());
  });

  // A body of None leaves the request without one, and bytes are copied into a std::string; the
  // reply comes back as a tuple (status, reason, headers, body bytes).
  m.def("send_http", [](std::string method, std::string url, qv::HttpHeaders headers,
                        std::optional<py::bytes> body, double timeout_s) {
    qv::HttpRequest request{std::move(method), std::move(url), std::move(headers), std::nullopt,
                            timeout_s};
    if (body) request.body = std::string(*body);
    qv::HttpResponse response = qv::send_http(request);
    return py::make_tuple(response.status, response.reason, response.headers,
                          py::bytes(response.body));
  }, py::arg("method"), py::arg("url"), py::arg("headers"), py::arg("body"), py::arg("timeout_s"));

  py::class_<Bridge> bridge(m, "Bridge");
  bridge.def(py::init<>());
  // Returns its two arguments as a tuple; b defaults to None, matching the "a, b=None" written
  // into the text signature.
  qv::def_bridge_method(bridge, "get_thing", [](Bridge&, py::object a, py::object b) {
    return py::make_tuple(a, b);
  }, "a, b=None", py::arg("a"), py::arg("b") = py::none());
  // An empty parameter list gives the signature "ping(self)".
  qv::def_bridge_method(bridge, "ping", [](Bridge&) { return "pong"; }, "");

  // make_thread_class builds ProbeThread from this namespace; run appends the label to seen, so a
  // test can tell that run was called.
  py::dict ns;
  ns["__init__"] = qv::make_method("__init__", "label", [](py::object self, py::object label) {
    qv::init_daemon_thread(self);
    self.attr("label") = label;
    self.attr("seen") = py::list();
  });
  ns["run"] = qv::make_method("run", "", [](py::object self) {
    self.attr("seen").attr("append")(self.attr("label"));
  });
  qv::make_thread_class(m, "ProbeThread", ns);
}
