// The extension module service.fieldlens.
#include <pybind11/pybind11.h>

PYBIND11_MODULE(fieldlens, m) {}
