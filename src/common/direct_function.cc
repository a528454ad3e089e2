/*
 * Builds the TypeError for a call of a direct function that did not get exactly its one argument,
 * worded as CPython's own calls word it.
 */
#include "common/direct_function.h"

namespace qv::direct_function_detail {

void refuse_arguments(const char* name, const char* parameter, Py_ssize_t positional, PyObject* keywords) {
  const Py_ssize_t named = keywords ? PyTuple_GET_SIZE(keywords) : 0;
  // Checked in this order: extra positionals first, then nothing given, then one positional plus
  // keywords, and otherwise keywords only, where the last keyword named is reported.
  if (positional > 1)
    PyErr_Format(PyExc_TypeError, "%s() takes 1 positional argument but %zd were given", name, positional);
  else if (positional + named == 0)
    PyErr_Format(PyExc_TypeError, "%s() missing 1 required positional argument: '%s'", name, parameter);
  else if (positional == 1)
    PyErr_Format(PyExc_TypeError, "%s() got multiple values for argument '%s'", name, parameter);
  else
    PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'", name,
                 PyTuple_GET_ITEM(keywords, named - 1));
}

}  // namespace qv::direct_function_detail
