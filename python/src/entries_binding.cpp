// The plain C entries: calendar and time helpers, earth-fixed conversion,
// orbit interpolation, the sun distance, matrix transpose and the
// housekeeping conversions. They share the process-wide storage of the C
// entries, so they run with the GIL held (one Python thread at a time).
#include <cmath>
#include <limits>
#include <string>

#include "python/src/binding.h"
#include "scannav/scannav.h"

namespace scannav::python {

namespace {

// The C entries receive bare pointers without a length, so these sizes are the only guard against
// reading past a short block; they must match what conv_ins and conv_soh read.
constexpr py::ssize_t kInsBlockBytes = 88;   // instrument housekeeping block
constexpr py::ssize_t kSohBlockBytes = 632;  // attitude-control state-of-health block
constexpr int kInsValues = 32, kInsStates = 22, kSohChannels = 40;

// The bytes of a contiguous buffer of at least `need` bytes.
const uint8_t* block_bytes(const py::buffer& b, py::ssize_t need, const char* what, py::buffer_info& info) {
  // The request goes into the caller's info because that object holds the buffer: the returned
  // pointer is good only while info lives.
  info = b.request();
  const py::ssize_t bytes = contiguous_bytes(info, what);
  // Only a short block is refused; bytes beyond need are ignored.
  if (bytes < need) {
    throw py::value_error(std::string(what) + ": block of " + std::to_string(bytes) + " bytes, " +
                          std::to_string(need) + " needed");
  }
  return static_cast<const uint8_t*>(info.ptr);
}

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;
using Floats = py::array_t<float, py::array::c_style | py::array::forcecast>;

// The n x `width` rows of a, which must have `width` as its last extent.
const double* rows(const Doubles& a, py::ssize_t width, const char* what, py::ssize_t& n) {
  // The dimension test comes first, since a 0-d array has no last extent to ask for.
  if (a.ndim() < 1 || a.shape(a.ndim() - 1) != width)
    throw py::value_error(std::string(what) + ": last dimension must be " + std::to_string(width));
  // Leading dimensions are flattened: shape (2, 5, 6) with width 6 gives 60 / 6 = 10 rows. The
  // division is exact because the last extent equals width.
  n = a.size() / width;
  return a.data();
}

// Counts elements, not dimensions, so (3,), (1, 3) and (3, 1) all pass. The pointer belongs to a
// and must not outlive it.
const float* three(const Floats& a, const char* what) {
  if (a.size() != 3) throw py::value_error(std::string(what) + ": 3 components wanted");
  return a.data();
}

py::array eci2ecef_rows(const Doubles& jd, const Doubles& eci) {
  py::ssize_t n = 0;
  const double* in = rows(eci, 6, "eci", n);
  // jd is matched by element count alone, so its shape need not follow eci; its values pair with
  // the states in flattened order.
  if (jd.size() != 1 && jd.size() != n) throw py::value_error("jd: one day number, or one per state");
  Doubles out(std::vector<py::ssize_t>(eci.shape(), eci.shape() + eci.ndim()));
  double* o = out.mutable_data();
  // A single day number stays at index 0 for every state, otherwise index k is used. State k
  // starts at double 6 * k, and an empty eci makes no call.
  for (py::ssize_t k = 0; k < n; ++k) ::eci2ecef(jd.data() + (jd.size() == 1 ? 0 : k), in + 6 * k, o + 6 * k);
  return out;
}

}  // namespace

// The lambdas take arguments by value so that the C entries get addresses of locals, and hand the
// out parameters back as return values or tuples.
void bind_entries(py::module_& m) {
  m.def("leapchk", [](int32_t year) { return ::leapchk(&year) != 0; }, py::arg("year"),
        "True when year is a leap year of the library's rule (divisible by 4).");
  m.def("ymd2day", [](int32_t year, int32_t month, int32_t dom) {
        int32_t doy = 0;
        ::ymd2day(&year, &month, &dom, &doy);
        return doy;
      }, py::arg("year"), py::arg("month"), py::arg("dom"),
      "Day of year of a date (month clamped to 1..12, the day of month counted on linearly).");
  m.def("yd2ymd", [](int32_t year, int32_t doy) {
        int32_t month = 0, dom = 0;
        ::yd2ymd(&year, &doy, &month, &dom);
        return py::make_tuple(month, dom);
      }, py::arg("year"), py::arg("doy"), "(month, day of month) of a day of year.");
  m.def("yds2jul", [](int32_t year, int32_t doy, double sec) {
        // The entry resets its real output to NaN before working, so an internal error reaches
        // Python as NaN, not as this 0.
        double jd = 0.0;
        ::yds2jul(&year, &doy, &sec, &jd);
        return jd;
      }, py::arg("year"), py::arg("doy"), py::arg("sec"),
      "Day number (Julian day number of the civil date plus the fraction of the day) of year, day of year, seconds.");
  m.def("jul2yds", [](double jd) {
        int32_t year = 0, doy = 0;
        double sec = 0.0;
        ::jul2yds(&jd, &year, &doy, &sec);
        return py::make_tuple(year, doy, sec);
      }, py::arg("jd"), "(year, day of year, seconds of day) of a day number.");
  // The entry updates in place, but on the lambda's own copies. Example: 2023, day 365, 86399 s
  // plus 2 s returns (2024, 1, 1.0). After an internal error the inputs come back unchanged.
  m.def("ydsadd", [](int32_t year, int32_t doy, double sec, int32_t days, double secs) {
        ::ydsadd(&year, &doy, &sec, &days, &secs);
        return py::make_tuple(year, doy, sec);
      }, py::arg("year"), py::arg("doy"), py::arg("sec"), py::arg("days") = 0, py::arg("secs") = 0.0,
      "(year, day of year, seconds of day in [0, 86400)) after adding days and seconds (either sign).");
  m.def("sctime", [](py::array_t<int16_t, py::array::c_style | py::array::forcecast> code) {
        // The entry reads exactly four words from a bare pointer, so the count must be checked
        // here.
        if (code.size() != 4) throw py::value_error("sctime: the time code has 4 words");
        int32_t year = 0, doy = 0, msec = 0;
        ::sctime(code.data(), &year, &doy, &msec);
        return py::make_tuple(year, doy, msec);
      }, py::arg("code"), "(year, day of year, ms of day) of the spacecraft's four-word time code.");
  m.def("earthsundist", [](int32_t iday, double hours) { return ::earthsundist(&iday, &hours); },
        py::arg("iday"), py::arg("hours"), "Earth-sun distance, astronomical units, at a day of year and hours of day.");
  m.def("eci2ecef", &eci2ecef_rows, py::arg("jd"), py::arg("eci"),
        "Earth-fixed states (km, km/s) of inertial states eci (..., 6) at day numbers jd (one, or one per state).");
  m.def("intpos", [](double t0, const Floats& p0, const Floats& v0, double t1, const Floats& p1, const Floats& v1,
                     double t) {
        // New arrays take the results. three() checks every input while the arguments are
        // evaluated, so a wrong size raises before intpos runs. Inputs are converted to single
        // precision.
        Floats pos(3), vel(3);
        ::intpos(&t0, three(p0, "p0"), three(v0, "v0"), &t1, three(p1, "p1"), three(v1, "v1"), &t,
                 pos.mutable_data(), vel.mutable_data());
        return py::make_tuple(pos, vel);
      }, py::arg("t0"), py::arg("p0"), py::arg("v0"), py::arg("t1"), py::arg("p1"), py::arg("v1"), py::arg("t"),
      "(position km, velocity km/s) at t by cubic Hermite interpolation between (t0, p0, v0) and (t1, p1, v1).");
  m.def("xpose", [](const Floats& a) {
        if (a.size() != 9) throw py::value_error("xpose: a 3 x 3 matrix wanted");
        // The result keeps the shape of a, so nine flat values stay flat. It needs its own storage
        // because xpose forbids overlap. The column-major convention of the entry does not matter
        // here: a transpose swaps the same elements in either order.
        Floats b(std::vector<py::ssize_t>(a.shape(), a.shape() + a.ndim()));
        ::xpose(a.data(), b.mutable_data());
        return b;
      }, py::arg("a"), "Transpose of a 3 x 3 single-precision matrix.");
  m.def("conv_ins", [](const py::buffer& block) {
        // Declared here so the buffer stays held until conv_ins has read it.
        py::buffer_info info;
        const uint8_t* b = block_bytes(block, kInsBlockBytes, "conv_ins", info);
        py::array_t<float> values(kInsValues);
        py::array_t<int8_t> states(kInsStates);
        ::conv_ins(b, values.mutable_data(), states.mutable_data());
        return py::make_tuple(values, states);
      }, py::arg("block"), "(values (32,) float32, states (22,) int8) of an 88-byte instrument housekeeping block.");
  m.def("conv_soh", [](const py::buffer& block) {
        py::buffer_info info;
        const uint8_t* b = block_bytes(block, kSohBlockBytes, "conv_soh", info);
        py::array_t<float> values(kSohChannels);
        py::array_t<int8_t> states(kSohChannels);
        float* v = values.mutable_data();
        // conv_soh leaves values[38] and values[39] untouched and a new numpy array is
        // uninitialised, so without this fill those two channels would return arbitrary memory. It
        // must run before the call, which overwrites the other 38.
        for (int k = 0; k < kSohChannels; ++k) v[k] = std::numeric_limits<float>::quiet_NaN();
        ::conv_soh(b, v, states.mutable_data());
        return py::make_tuple(values, states);
      }, py::arg("block"),
      "(values (40,) float32, states (40,) int8) of a 632-byte state-of-health block; channels 39, 40 are NaN.");
}

}  // namespace scannav::python
