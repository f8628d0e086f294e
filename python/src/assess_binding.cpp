// assess: the assessment entry scannav_assess_navigation over a scene's
// blocks and a numpy image, with the GIL released; its result as a dict
// with the per-chip table as numpy arrays.
#include <string>
#include <vector>

#include <pybind11/stl.h>

#include "python/src/binding.h"
#include "scannav/scannav.h"

namespace scannav::python {

namespace {

using Doubles = py::array_t<double, py::array::c_style>;
using Floats = py::array_t<float, py::array::c_style | py::array::forcecast>;

// Checks the shapes first, runs the library call on raw pointers with the GIL released, then
// copies the result structs into new Python objects. A wrong shape raises ValueError, while the
// outcome of the assessment itself raises nothing here: the caller has to look at "status" and
// "message" in the dict.
py::dict assess(const py::buffer& blocks, const Doubles& scan_deg, const py::object& pixel_dt, const Floats& image,
                const py::object& database) {
  const py::buffer_info b = blocks.request();
  const py::ssize_t bytes = contiguous_bytes(b, "blocks");
  // The division below would silently drop a partial block: a buffer of two and a half blocks
  // would count as 2 lines.
  if (bytes % static_cast<py::ssize_t>(sizeof(navblk)) != 0) throw py::value_error("blocks: not whole navigation blocks");
  const auto nlines = static_cast<int32_t>(bytes / static_cast<py::ssize_t>(sizeof(navblk)));
  const auto npix = static_cast<int32_t>(scan_deg.size());
  if (image.ndim() != 2) throw py::value_error("image: a 2-dimensional array (lines, pixels) wanted");
  const auto il = static_cast<int32_t>(image.shape(0)), ip = static_cast<int32_t>(image.shape(1));
  // Declared outside the if so that the array, possibly a converted copy, lives until the library
  // call; dt only points into it. A null dt stands for no pixel times.
  Doubles dt_array;
  const double* dt = nullptr;
  if (!pixel_dt.is_none()) {
    dt_array = py::cast<Doubles>(pixel_dt);
    // The call passes npix as the only length for both scan_deg and dt, so the two must agree.
    if (dt_array.size() != npix) throw py::value_error("pixel_dt: one time per pixel wanted");
    dt = dt_array.data();
  }
  const std::string db = database.is_none() ? std::string() : py::cast<std::string>(database);
  scannav_assessment r{};
  // Room for 65536 chips, passed to the call as the capacity of the table; nchips brings back the
  // count.
  constexpr int32_t kMaxChips = 1 << 16;
  std::vector<scannav_chip> chips(kMaxChips);
  int32_t nchips = 0;
  {
    // No Python object may be created or released inside these braces. Their end takes the GIL
    // back, which the dict and arrays below need.
    py::gil_scoped_release released;
    scannav_assess_navigation(db.c_str(), static_cast<const navblk*>(b.ptr), nlines, scan_deg.data(), dt, npix,
                              image.data(), il, ip, &r, chips.data(), kMaxChips, &nchips);
  }
  py::dict out;
  out["status"] = r.status;
  out["message"] = std::string(r.message);
  out["yaw_deg"] = r.correction.yaw_deg;
  out["roll_deg"] = r.correction.roll_deg;
  out["pitch_deg"] = r.correction.pitch_deg;
  out["time_offset_s"] = r.correction.time_offset_s;
  // The sigmas are in the order yaw, roll, pitch, time offset, matching the four correction
  // entries above.
  out["yaw_deg_sigma"] = r.sigma[0];
  out["roll_deg_sigma"] = r.sigma[1];
  out["pitch_deg_sigma"] = r.sigma[2];
  out["time_offset_s_sigma"] = r.sigma[3];
  Doubles corr({4, 4});
  // The 16 values go in row by row: element 6 lands in row 1, column 2.
  std::copy(r.correlation, r.correlation + 16, corr.mutable_data());
  out["correlation"] = corr;
  out["chips_found"] = r.chips_found;
  out["chips_used"] = r.chips_used;
  out["chips_rejected"] = r.chips_rejected;
  out["residual_m"] = r.residual_m;
  // Only the first nchips entries of the buffer are copied. With no chips the table keeps all its
  // keys, with arrays of length 0.
  const auto n = static_cast<py::ssize_t>(nchips);
  py::array_t<int32_t> line(n), pixel(n), reason(n);
  Doubles lat(n), lon(n), along(n), across(n), cc(n);
  py::array_t<bool> used(n);
  for (py::ssize_t i = 0; i < n; ++i) {
    const scannav_chip& c = chips[static_cast<size_t>(i)];
    line.mutable_at(i) = c.line;
    pixel.mutable_at(i) = c.pixel;
    lat.mutable_at(i) = c.lat;
    lon.mutable_at(i) = c.lon;
    along.mutable_at(i) = c.along_m;
    across.mutable_at(i) = c.across_m;
    cc.mutable_at(i) = c.correlation;
    reason.mutable_at(i) = c.reason;
    // Derived from the reason code, so the two columns cannot disagree; it serves as a boolean
    // mask on the other columns.
    used.mutable_at(i) = c.reason == SCANNAV_CHIP_USED;
  }
  py::dict table;
  table["line"] = line;
  table["pixel"] = pixel;
  table["lat"] = lat;
  table["lon"] = lon;
  table["along_m"] = along;
  table["across_m"] = across;
  table["correlation"] = cc;
  table["used"] = used;
  table["reason"] = reason;
  out["chips"] = table;
  return out;
}

// scannav_geolocate_corrected into the given arrays.
int32_t geolocate_corrected(const py::buffer& blocks, const Doubles& scan_deg, const py::object& pixel_dt,
                            int32_t options, const std::vector<double>& c, const py::object& lat,
                            const py::object& lon, const py::object& sat_zen, const py::object& sat_azi,
                            const py::object& sun_zen, const py::object& sun_azi, const py::object& pix_flags) {
  // Must come before c[0] to c[3] are read below, since vector indexing is not checked. The
  // numbers are taken by position, in the member order of scannav_correction.
  if (c.size() != 4) throw py::value_error("correction: four numbers wanted");
  const py::buffer_info b = blocks.request();
  const py::ssize_t bytes = contiguous_bytes(b, "blocks");
  const auto nlines = static_cast<int32_t>(bytes / static_cast<py::ssize_t>(sizeof(navblk)));
  const auto npix = static_cast<int32_t>(scan_deg.size());
  // Widened before multiplying: 50000 lines of 50000 pixels give 2.5e9, too large for int32_t.
  const py::ssize_t n = static_cast<py::ssize_t>(nlines) * npix;
  Doubles dt_array;
  const double* dt = nullptr;
  if (!pixel_dt.is_none()) {
    dt_array = py::cast<Doubles>(pixel_dt);
    dt = dt_array.data();
  }
  // Turns an optional output into a pointer, None becoming null. Only the total element count is
  // compared, so a flat array of n passes as well as a (lines, pixels) one. A read-only array
  // raises in mutable_data.
  const auto out = [n](const py::object& o) -> double* {
    if (o.is_none()) return nullptr;
    auto a = py::cast<Doubles>(o);
    if (a.size() != n) throw py::value_error("an output of the scene's size wanted");
    return a.mutable_data();
  };
  uint8_t* flags = nullptr;
  if (!pix_flags.is_none()) {
    auto f = py::cast<py::array_t<uint8_t, py::array::c_style>>(pix_flags);
    if (f.size() != n) throw py::value_error("pix_flags: an output of the scene's size wanted");
    flags = f.mutable_data();
  }
  const scannav_correction corr{c[0], c[1], c[2], c[3]};
  // Filled while the GIL is still held, because out casts Python objects and may throw.
  double* o[6] = {out(lat), out(lon), out(sat_zen), out(sat_azi), out(sun_zen), out(sun_azi)};
  // Declared last, so it is destroyed first on return: the GIL is held again before dt_array drops
  // its reference.
  py::gil_scoped_release released;
  return scannav_geolocate_corrected(static_cast<const navblk*>(b.ptr), nlines, scan_deg.data(), dt, npix, options,
                                     &corr, o[0], o[1], o[2], o[3], o[4], o[5], flags);
}

}  // namespace

// Registers both entries and publishes the library's codes as name-to-number dicts, so that Python
// code can interpret the "reason" column and "status" without repeating the numbers.
void bind_assess(py::module_& m) {
  m.attr("GSHHG_DEFAULT") = SCANNAV_GSHHG_DEFAULT;
  py::dict reasons;
  reasons["used"] = SCANNAV_CHIP_USED;
  reasons["no_data"] = SCANNAV_CHIP_NO_DATA;
  reasons["low_contrast"] = SCANNAV_CHIP_LOW_CONTRAST;
  reasons["poor_match"] = SCANNAV_CHIP_POOR_MATCH;
  reasons["at_edge"] = SCANNAV_CHIP_AT_EDGE;
  reasons["outlier"] = SCANNAV_CHIP_OUTLIER;
  reasons["no_geometry"] = SCANNAV_CHIP_NO_GEOMETRY;
  m.attr("CHIP_REASONS") = reasons;
  py::dict statuses;
  statuses["ok"] = SCANNAV_ASSESS_OK;
  statuses["too_few_chips"] = SCANNAV_ASSESS_TOO_FEW_CHIPS;
  statuses["image"] = SCANNAV_ASSESS_ERR_IMAGE;
  statuses["database"] = SCANNAV_ASSESS_ERR_DATABASE;
  statuses["not_built"] = SCANNAV_ASSESS_ERR_NOT_BUILT;
  m.attr("ASSESS_STATUSES") = statuses;
  // Only database may be left out; pixel_dt has no default, so a caller without pixel times passes
  // None explicitly.
  m.def("_assess_navigation", &assess, py::arg("blocks"), py::arg("scan_deg"), py::arg("pixel_dt"), py::arg("image"),
        py::arg("database") = py::none(), "scannav_assess_navigation; its result as a dict.");
  m.def("_geolocate_corrected", &geolocate_corrected, py::arg("blocks"), py::arg("scan_deg"), py::arg("pixel_dt"),
        py::arg("options"), py::arg("correction"), py::arg("lat"), py::arg("lon"), py::arg("sat_zen"),
        py::arg("sat_azi"), py::arg("sun_zen"), py::arg("sun_azi"), py::arg("pix_flags"),
        "scannav_geolocate_corrected into the given arrays; returns its status.");
}

}  // namespace scannav::python
