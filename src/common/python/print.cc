#include "common/python/print.h"

#include <exception>
#include <string>

namespace py = pybind11;

namespace qv {

void print_line(py::handle text) {
  py::error_scope keep_pending_error;  // a caller may be mid-exception
  try {
    py::object out = py::module_::import("sys").attr("stdout");
    if (out.is_none()) return;
    out.attr("write")(py::reinterpret_borrow<py::object>(text) + py::str("\n"));
    out.attr("flush")();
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

std::string exception_text(const py::error_already_set& err) {
  try {
    return py::str(err.value()).cast<std::string>();
  } catch (py::error_already_set&) {
    return "<unprintable exception>";
  }
}

std::string current_exception_text() {
  try {
    throw;
  } catch (const py::error_already_set& e) {
    return exception_text(e);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace qv
