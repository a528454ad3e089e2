/*
 * Makes threading.Thread subclasses whose methods are C++ functions, through make_class, and runs
 * Thread.__init__ with daemon=True on their instances.
 */
#include "common/python/thread_class.h"

#include "common/python/new_reference.h"
#include "common/python/plain_class.h"

namespace py = pybind11;

namespace qv {

py::object thread_method(py::cpp_function fn) { return steal_or_throw(PyInstanceMethod_New(fn.ptr())); }

py::object make_thread_class(py::module_& module, const char* name, py::dict namespace_) {
  // threading is fetched at each call; with it imported at load, this finds it in sys.modules.
  py::object thread = py::module_::import("threading").attr("Thread");
  return make_class(module, name, py::make_tuple(thread), namespace_);
}

void init_daemon_thread(py::handle self) {
  py::object thread = py::module_::import("threading").attr("Thread");
  thread.attr("__init__")(self, py::arg("daemon") = true);
}

}  // namespace qv
