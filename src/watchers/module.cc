// The extension module service.watchers.
#include <pybind11/pybind11.h>

PYBIND11_MODULE(watchers, m) {}
