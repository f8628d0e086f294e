// frame_view: the frames of a Python buffer, checked.
#include <limits>
#include <string>

#include "python/src/binding.h"

namespace scannav::python {

py::ssize_t contiguous_bytes(const py::buffer_info& b, const char* what) {
  // C-contiguity: every stride the product of the item size and the
  // extents after it.
  py::ssize_t expect = b.itemsize;
  for (py::ssize_t d = b.ndim - 1; d >= 0; --d) {
    if (b.shape[d] != 1 && b.strides[d] != expect)
      throw py::value_error(std::string(what) + ": the buffer is not C-contiguous");
    expect *= b.shape[d];
  }
  return expect;
}

FrameView frame_view(const py::buffer& buffer) {
  FrameView v{buffer.request(), nullptr, 0};
  const py::ssize_t bytes = contiguous_bytes(v.info, "frames");
  if (bytes % NAV_FRAME_BYTES != 0) {
    throw py::value_error("frames: a buffer of " + std::to_string(bytes) + " bytes is not a whole number of " +
                          std::to_string(NAV_FRAME_BYTES) + "-byte frames");
  }
  const py::ssize_t n = bytes / NAV_FRAME_BYTES;
  if (n < 1) throw py::value_error("frames: no frames (an empty buffer)");
  if (n > std::numeric_limits<int32_t>::max()) throw py::value_error("frames: too many frames for a 32-bit count");
  v.frames = static_cast<const nav_frame*>(v.info.ptr);
  v.nframes = static_cast<int32_t>(n);
  return v;
}

}  // namespace scannav::python
