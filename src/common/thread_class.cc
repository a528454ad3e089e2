/*
 * Builds subclasses of threading.Thread at run time from a namespace of functions, and runs their
 * instances' Thread setup as daemon threads.
 */
#include "common/thread_class.h"

namespace py = pybind11;

namespace qv {

py::object thread_method(py::cpp_function fn) {
  // A plain built-in function does not bind, so it is wrapped in an instance method: looked up on
  // an instance, it receives the instance as its first argument.
  PyObject* method = PyInstanceMethod_New(fn.ptr());
  if (!method) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(method);
}

py::object make_thread_class(py::module_& module, const char* name, py::dict namespace_) {
  py::object thread = py::module_::import("threading").attr("Thread");
  namespace_["__module__"] = module.attr("__name__");
  namespace_["__qualname__"] = py::str(name);
  py::object type = py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(&PyType_Type));
  py::object cls = type(py::str(name), py::make_tuple(thread), namespace_);
  module.attr(name) = cls;
  return cls;
}

void init_daemon_thread(py::handle self) {
  py::object thread = py::module_::import("threading").attr("Thread");
  thread.attr("__init__")(self, py::arg("daemon") = true);
}

}  // namespace qv
