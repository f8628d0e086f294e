// The compiled module scannav._scannav: declarations shared by its files.
//
// The module is a layer above the C++ API: it uses the public headers only
// (scannav/navigator.h, scannav/records.h, scannav/scannav.h). Large
// outputs (navigation blocks, tilt, orbit table) live in C++ objects owned
// by Python objects; the numpy arrays the module returns are views on them
// that keep their owner alive.
#ifndef SCANNAV_PYTHON_BINDING_H
#define SCANNAV_PYTHON_BINDING_H

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>

#include "scannav/records.h"

namespace scannav::python {

namespace py = pybind11;

// Frames handed over by Python: a contiguous buffer of whole 1208-byte
// frames, kept alive (and its buffer held) while the view lives.
struct FrameView {
  py::buffer_info info;
  const nav_frame* frames = nullptr;
  int32_t nframes = 0;
};

// Bytes of a buffer, which must be C-contiguous (ValueError naming `what`
// when it is not).
py::ssize_t contiguous_bytes(const py::buffer_info& b, const char* what);

// The frames of a bytes-like object or numpy array; ValueError when it is
// not C-contiguous, not a whole number of frames, empty, or more frames
// than an int32 count.
FrameView frame_view(const py::buffer& buffer);

// A numpy view of `shape` elements of type T at `data` with byte `strides`,
// kept alive by `owner`, read-only unless `writeable`.
template <class T>
py::array view(py::handle owner, const void* data, std::initializer_list<py::ssize_t> shape,
               std::initializer_list<py::ssize_t> strides, bool writeable = false) {
  py::array a(py::dtype::of<T>(), std::vector<py::ssize_t>(shape), std::vector<py::ssize_t>(strides), data, owner);
  if (!writeable) py::detail::array_proxy(a.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
  return a;
}

void bind_navigator(py::module_& m);
void bind_records(py::module_& m);
void bind_entries(py::module_& m);
void bind_geolocate(py::module_& m);
void bind_assess(py::module_& m);

}  // namespace scannav::python

#endif  // SCANNAV_PYTHON_BINDING_H
