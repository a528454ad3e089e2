// The extension module service.telemetry.
#include <pybind11/pybind11.h>

PYBIND11_MODULE(telemetry, m) {}
