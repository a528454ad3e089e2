#include "common/python/print.h"

#include "common/python/calls.h"

namespace py = pybind11;

namespace qv {

void print_line(py::handle text) {
  py::error_scope keep_pending_error;  // a caller may be mid-exception
  try {
    py::object out = py::module_::import("sys").attr("stdout");
    if (out.is_none()) return;
    call_method(out, "write", py::reinterpret_borrow<py::object>(text) + py::str("\n"));
    call_method(out, "flush");
  } catch (py::error_already_set&) {
  }
}

void print_line(std::string_view line) {
  py::error_scope keep_pending_error;
  try {
    print_line(py::str(line.data(), line.size()));
  } catch (py::error_already_set&) {
  }
}

py::str exception_text(const py::error_already_set& err) {
  try {
    return py::str(err.value());
  } catch (py::error_already_set&) {
    return py::str("<unprintable exception>");
  }
}

}  // namespace qv
