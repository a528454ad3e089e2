// The extension module service.api.
#include <pybind11/pybind11.h>

PYBIND11_MODULE(api, m) {}
