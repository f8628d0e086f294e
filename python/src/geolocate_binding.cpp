// geolocate: the per-pixel geolocation entry scannav_geolocate over the
// blocks of a scene, into numpy arrays the caller allocated, with the GIL
// released; the same onto the heights of a Python callable (the batch form
// of scannav::geolocate, the GIL held); the bits, options and statuses of
// scannav/geolocate.h.
#include <algorithm>
#include <exception>
#include <span>
#include <string>
#include <utility>

#include "python/src/binding.h"
#include "scannav/geolocate.h"
#include "scannav/scannav.h"

namespace scannav::python {

namespace {

using Doubles = py::array_t<double, py::array::c_style>;

// The data of an optional output of nlines x npix values (nullptr for None).
template <class T>
T* output(const py::object& o, py::ssize_t n, const char* what) {
  if (o.is_none()) return nullptr;
  // Exactly the type and layout: a converted copy would take the results.
  if (!py::isinstance<py::array_t<T, py::array::c_style>>(o))
    throw py::type_error(std::string(what) + ": a C-contiguous array of the output's type wanted");
  auto a = py::reinterpret_borrow<py::array_t<T, py::array::c_style>>(o);
  if (a.size() != n || !a.writeable()) throw py::value_error(std::string(what) + ": a writeable output of the scene's size wanted");
  return a.mutable_data();
}

// The host's heights from a Python callable: heights(lat, lon) with two
// new float64 arrays of a batch's points (degrees) returns their heights
// (metres, anything numpy takes as float64 of that length). An exception
// (the callable's, or a result of another length) stops the geolocation
// (the library calls no more, SCANNAV_GEO_ERR_STOPPED); it is kept to be
// raised after the call, with its own type and traceback.
class PythonHeights {
 public:
  explicit PythonHeights(py::object f) : f_(std::move(f)) {}

  void operator()(std::span<const double> lat, std::span<const double> lon, std::span<double> h) {
    try {
      const auto n = static_cast<py::ssize_t>(h.size());
      const Doubles la(n, lat.data()), lo(n, lon.data());  // copies: the callable may keep them
      const auto got = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(f_(la, lo));
      if (!got) throw py::type_error("heights: the callable's result is not an array of numbers");
      if (got.size() != n)
        throw py::value_error("heights: " + std::to_string(got.size()) + " heights returned for " +
                              std::to_string(n) + " points");
      std::copy(got.data(), got.data() + n, h.begin());
    } catch (...) {
      failure_ = std::current_exception();
      throw;  // stops the geolocation
    }
  }

  // Raises the exception that stopped a geolocation of status status.
  void raise_if_stopped(int32_t status) const {
    if (status == SCANNAV_GEO_ERR_STOPPED && failure_) std::rethrow_exception(failure_);
  }

 private:
  py::object f_;
  std::exception_ptr failure_;
};

int32_t geolocate(const py::buffer& blocks, const Doubles& scan_deg, const py::object& pixel_dt, int32_t options,
                  const py::object& lat, const py::object& lon, const py::object& sat_zen, const py::object& sat_azi,
                  const py::object& sun_zen, const py::object& sun_azi, const py::object& pix_flags,
                  const py::object& heights) {
  const py::buffer_info b = blocks.request();
  const py::ssize_t bytes = contiguous_bytes(b, "blocks");
  if (bytes % static_cast<py::ssize_t>(sizeof(navblk)) != 0) throw py::value_error("blocks: not whole navigation blocks");
  const auto nlines = static_cast<int32_t>(bytes / static_cast<py::ssize_t>(sizeof(navblk)));
  const auto npix = static_cast<int32_t>(scan_deg.size());
  const py::ssize_t n = static_cast<py::ssize_t>(nlines) * npix;
  const double* dt = nullptr;
  Doubles dt_array;
  if (!pixel_dt.is_none()) {
    dt_array = py::cast<Doubles>(pixel_dt);
    if (dt_array.size() != npix) throw py::value_error("pixel_dt: one time per pixel wanted");
    dt = dt_array.data();
  }
  double* out[6] = {output<double>(lat, n, "lat"),         output<double>(lon, n, "lon"),
                    output<double>(sat_zen, n, "sat_zen"), output<double>(sat_azi, n, "sat_azi"),
                    output<double>(sun_zen, n, "sun_zen"), output<double>(sun_azi, n, "sun_azi")};
  uint8_t* flags = output<uint8_t>(pix_flags, n, "pix_flags");
  const auto* blk = static_cast<const navblk*>(b.ptr);
  const double* scan = scan_deg.data();
  if (heights.is_none()) {
    py::gil_scoped_release released;
    return scannav_geolocate(blk, nlines, scan, dt, npix, options, out[0], out[1], out[2], out[3], out[4], out[5],
                             flags);
  }
  if (!PyCallable_Check(heights.ptr())) throw py::type_error("heights: a callable wanted");
  // The C++ form on spans: the optional outputs empty where not asked for.
  const auto size = static_cast<size_t>(n);
  const auto values = [size](double* p) { return p == nullptr ? std::span<double>{} : std::span<double>(p, size); };
  const std::span<uint8_t> flag_span = flags == nullptr ? std::span<uint8_t>{} : std::span<uint8_t>(flags, size);
  const GeolocateOutputs o{values(out[0]), values(out[1]), values(out[2]), values(out[3]),
                           values(out[4]), values(out[5]), flag_span};
  PythonHeights python(heights);
  const SurfaceHeightsBatch batch = [&python](std::span<const double> la, std::span<const double> lo,
                                              std::span<double> h) { python(la, lo, h); };
  const int32_t status = scannav::geolocate(std::span(blk, static_cast<size_t>(nlines)),
                                            std::span(scan, static_cast<size_t>(npix)),
                                            dt == nullptr ? std::span<const double>{} : std::span(dt, static_cast<size_t>(npix)),
                                            options, batch, o);
  python.raise_if_stopped(status);
  return status;
}

}  // namespace

void bind_geolocate(py::module_& m) {
  m.attr("MAX_PIXELS") = SCANNAV_MAX_PIXELS;
  m.attr("GEO_ALL_LINES") = SCANNAV_GEO_ALL_LINES;
  m.attr("GEO_GEOID") = SCANNAV_GEO_GEOID;
  py::dict errors;
  errors[py::int_(SCANNAV_GEO_ERR_NULL)] = "a required argument is missing";
  errors[py::int_(SCANNAV_GEO_ERR_LINES)] = "the scene has no lines or more than 16000";
  errors[py::int_(SCANNAV_GEO_ERR_PIXELS)] = "npix must be 1 to 8192";
  errors[py::int_(SCANNAV_GEO_ERR_SCAN)] = "a scan angle is not finite";
  errors[py::int_(SCANNAV_GEO_ERR_PIXEL_DT)] = "a pixel time is not finite";
  errors[py::int_(SCANNAV_GEO_ERR_OPTIONS)] = "bad options";
  errors[py::int_(SCANNAV_GEO_ERR_STOPPED)] = "the heights function stopped the geolocation";
  errors[py::int_(SCANNAV_GEO_ERR_CORRECTION)] = "a value of the correction is not finite";
  m.attr("GEO_ERRORS") = errors;
  m.def("_geolocate", &geolocate, py::arg("blocks"), py::arg("scan_deg"), py::arg("pixel_dt"), py::arg("options"),
        py::arg("lat"), py::arg("lon"), py::arg("sat_zen"), py::arg("sat_azi"), py::arg("sun_zen"),
        py::arg("sun_azi"), py::arg("pix_flags"), py::arg("heights") = py::none(),
        "scannav_geolocate into the given arrays, onto the heights of a callable when heights is not None; "
        "returns its status (flagged pixels, or negative); an exception of the callable is raised.");
  m.def("_geoid_height", py::vectorize(scannav_geoid_height), py::arg("lat_deg"), py::arg("lon_deg"),
        "scannav_geoid_height over arrays (broadcast): metres, NaN for bad arguments.");
}

}  // namespace scannav::python
