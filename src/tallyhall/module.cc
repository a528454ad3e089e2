// The extension module service.tallyhall.
#include <pybind11/pybind11.h>

PYBIND11_MODULE(tallyhall, m) {}
