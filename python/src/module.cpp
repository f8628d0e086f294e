// scannav._scannav: the compiled part of the Python package scannav. The
// package (scannav/__init__.py) wraps it; see help(scannav).
#include "python/src/binding.h"

PYBIND11_MODULE(_scannav, m) {
  m.doc() = "Compiled core of the scannav package (use the package scannav, not this module).";
  scannav::python::bind_records(m);
  scannav::python::bind_entries(m);
  scannav::python::bind_navigator(m);
  scannav::python::bind_geolocate(m);
  scannav::python::bind_assess(m);
}
