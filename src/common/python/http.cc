#include "common/python/http.h"

#include <pybind11/pybind11.h>

#include "common/python/daemon_exit.h"
#include "common/python/values.h"

namespace py = pybind11;

namespace qv {

namespace {

[[noreturn]] void raise(py::handle type, const py::object& value) {
  PyErr_SetObject(type.ptr(), value.ptr());
  throw py::error_already_set();
}

// Text of the answer as http.client decodes it: ISO-8859-1, byte for char.
py::str latin1(const std::string& text) {
  return py::reinterpret_steal<py::str>(
      PyUnicode_DecodeLatin1(text.data(), static_cast<Py_ssize_t>(text.size()), nullptr));
}

// The headers as urllib hands them over: an http.client.HTTPMessage, which
// keeps every received header in order, repeats included.
py::object header_message(const HttpHeaders& headers) {
  py::object message = py::module_::import("http.client").attr("HTTPMessage")();
  for (const auto& [name, value] : headers) {
    message.attr("__setitem__")(latin1(name), latin1(value));
  }
  return message;
}

// Whether the calling thread is the interpreter's main thread, the only one
// that runs Python's signal handlers.
bool on_main_thread() {
  py::object main = py::module_::import("threading").attr("main_thread")();
  return py::int_(PyThread_get_thread_ident()).equal(main.attr("ident"));
}

// http_send with the GIL released. On the main thread the GIL is taken back
// between the exchange's short waits to run the signal handlers due, as
// Python's own socket waits do when a signal cuts them short: a handler that
// raises (KeyboardInterrupt for Ctrl+C, SystemExit from a SIGTERM handler)
// abandons the exchange, and its exception leaves the call. Other threads
// are never woken for it.
std::variant<HttpResponse, HttpFailure> exchange(const HttpRequest& request) {
  if (!on_main_thread()) return without_gil([&] { return http_send(request); });
  bool raised = false;
  struct _ts* state = save_thread();
  auto outcome = http_send(request, [&] {
    restore_thread_or_hang(state);
    raised = PyErr_CheckSignals() != 0;
    state = save_thread();
    return !raised;
  });
  restore_thread_or_hang(state);
  if (raised) throw py::error_already_set();
  return outcome;
}

}  // namespace

HttpResponse send_http(const HttpRequest& request, long error_from) {
  auto outcome = exchange(request);
  if (auto* failure = std::get_if<HttpFailure>(&outcome)) {
    if (failure->kind == HttpFailure::Kind::timeout) {
      raise(PyExc_TimeoutError, py::str(failure->reason));
    }
    py::object url_error = py::module_::import("urllib.error").attr("URLError");
    raise(url_error, url_error(py::str(failure->reason)));
  }
  auto& response = std::get<HttpResponse>(outcome);
  if (response.status >= error_from) {
    py::object http_error = py::module_::import("urllib.error").attr("HTTPError");
    py::object body = py::module_::import("io").attr("BytesIO")(py::bytes(response.body));
    raise(http_error, http_error(request.url, response.status, latin1(response.reason),
                                 header_message(response.headers), body));
  }
  return std::move(response);
}

bool is_http_error(const py::error_already_set& e, long status) {
  if (!e.matches(py::module_::import("urllib.error").attr("HTTPError"))) return false;
  return py_compare(e.value().attr("code"), py::int_(status), Py_EQ);
}

}  // namespace qv
