#include "common/python/print.h"

#include "common/python/calls.h"
#include "common/python/guarded_step.h"

namespace py = pybind11;

namespace qv {

void print_line(py::handle text) {
  try {
    py::object out = py::module_::import("sys").attr("stdout");
    if (out.is_none()) return;
    call_method(out, "write", py::reinterpret_borrow<py::object>(text) + py::str("\n"));
    call_method(out, "flush");
  } catch (py::error_already_set& e) {
    // A flush runs the signal handlers that became due: Ctrl+C, or a SIGTERM
    // handler's SystemExit, leaves the caller as it leaves print().
    if (!is_ordinary_error(e)) throw;
  }
}

void print_line(std::string_view line) {
  py::str text;
  try {
    text = py::str(line.data(), line.size());
  } catch (py::error_already_set& e) {
    if (!is_ordinary_error(e)) throw;
    return;
  }
  print_line(text);
}

py::str exception_text(const py::error_already_set& err) {
  try {
    return py::str(err.value());
  } catch (py::error_already_set& e) {
    if (!is_ordinary_error(e)) throw;
    return py::str("<unprintable exception>");
  }
}

}  // namespace qv
