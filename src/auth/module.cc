// The extension module service.auth.
#include <pybind11/pybind11.h>

PYBIND11_MODULE(auth, m) {}
