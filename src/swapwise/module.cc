// The extension module service.swapwise.
#include <pybind11/pybind11.h>

PYBIND11_MODULE(swapwise, m) {}
