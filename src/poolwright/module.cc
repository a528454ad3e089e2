// The extension module service.poolwright.
#include <pybind11/pybind11.h>

PYBIND11_MODULE(poolwright, m) {}
