// Navigator, OrbitTable and Scene of the compiled module: scannav::Navigator
// with the GIL released during its calls, its outputs kept in C++ objects
// and handed to numpy as views.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include <pybind11/stl.h>

#include "python/src/binding.h"
#include "scannav/navigator.h"
#include "scannav/vocabulary.h"

namespace scannav::python {

namespace {

constexpr int kTleLineLength = 69;  // characters of a two-line-element line
// The flag words of a navigation block (28-35), from the vocabulary.
constexpr int kFirstFlagWord = scannav::vocabulary::kFlagWords.front().word;
constexpr int kFlagWords = static_cast<int>(scannav::vocabulary::kFlagWords.size());

// The navigator's message sink: each line appended to the string user,
// with its newline (a line that cannot be stored is dropped: nothing may
// escape into the library).
void append_line(const char* text, void* user) {
  try {
    auto& lines = *static_cast<std::string*>(user);
    lines.append(text);
    lines.push_back('\n');
  } catch (...) {
  }
}

// A navigator and the sink of its messages; `busy` keeps two Python threads
// from using one navigator at the same time (they take turns).
struct NavigatorHandle {
  explicit NavigatorHandle(const Navigator::Directories& dirs) : nav(dirs) { nav.set_message_sink(&append_line, &sink); }
  Navigator nav;
  std::string sink;
  std::mutex busy;

  // The messages of the last call, the sink emptied.
  std::string take_messages() {
    std::string m = std::move(sink);
    sink.clear();
    return m;
  }
};

// What initnav returns for a pass. The table is packed on 4 bytes, but the
// library reads its doubles in place: it is kept on an 8-byte boundary.
struct PassOrbit {
  alignas(8) orbit_table table{};
  navctl ctl{};
  navqc qc{};
  int32_t status = 0;
  std::string messages;
  OrbitFitQuality quality{};

  py::ssize_t nvec() const { return std::clamp<py::ssize_t>(table.nvec, 0, SCANNAV_ORBIT_ENTRIES); }
};

// What zelnav returns for a scene. Words 1-27 of the blocks, the tilt of
// the lines and the node start as NaN and the tilt ranges as none, so that
// what a failed scene leaves unset reads as missing (the library writes them
// all on success). Only the capacity's lines are set: no more are read.
struct SceneResult {
  SceneResult(int32_t capacity_, int32_t lines_per_frame_)
      : blocks(new navblk[static_cast<std::size_t>(capacity_)]),
        tilt(std::make_unique<tiltblk>()),  // zeros: no ranges
        time(new double[static_cast<std::size_t>(capacity_)]),
        sigma(new float[3 * static_cast<std::size_t>(capacity_)]),
        capacity(capacity_),
        lines_per_frame(lines_per_frame_) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int32_t l = 0; l < capacity; ++l) {
      float* words = blocks[l].orb_pos;  // words 1-27 are 27 consecutive floats
      std::fill(words, words + 27, nan);
    }
    std::fill(tilt->tilt, tilt->tilt + capacity, nan);
  }
  std::unique_ptr<navblk[]> blocks;
  std::unique_ptr<tiltblk> tilt;
  std::unique_ptr<double[]> time;  // s after timref of each line (written after the call)
  std::unique_ptr<float[]> sigma;  // (3, lines): smoothed 1-sigma of yaw, roll, pitch, degrees (NaN none)
  int32_t capacity;
  int32_t lines_per_frame;
  int32_t nlines = 0;
  bool failed = true;  // see scene_failed
  double timref[3] = {0.0, 0.0, 0.0};
  float xlon_node = std::numeric_limits<float>::quiet_NaN();
  int32_t tnode_ms = 0;
  std::string messages;
};

static_assert(offsetof(navblk, ell_coef) + sizeof(navblk::ell_coef) == 27 * sizeof(float),
              "words 1-27 of navblk are consecutive floats");

// A new navigator: the settings of the environment with the directories
// of dirs that are not empty (Navigator(Directories)), then the other
// settings that are given in place of the environment's.
std::unique_ptr<NavigatorHandle> make_navigator(const Directories& dirs, const std::optional<std::string>& eop_file,
                                                const std::optional<std::string>& norad_id,
                                                const std::optional<double>& lock_timeout,
                                                const std::optional<std::string>& elements_source,
                                                const std::optional<std::string>& operator_contact) {
  auto h = std::make_unique<NavigatorHandle>(dirs);
  Settings s = h->nav.settings();
  if (eop_file) s.eop_file = *eop_file;
  if (norad_id) s.norad_id = *norad_id;
  if (lock_timeout) s.elements_lock_timeout = *lock_timeout;
  if (elements_source) s.elements_source = *elements_source;
  if (operator_contact) s.operator_contact = *operator_contact;
  h->nav.set_settings(s);
  return h;
}

// The settings in use, as a dict of the names of the Python keywords.
py::dict settings_dict(const Settings& s) {
  py::dict d;
  d["navctl_dir"] = s.directories.navctl;
  d["navqc_dir"] = s.directories.navqc;
  d["orbctl_dir"] = s.directories.orbctl;
  d["elements_dir"] = s.directories.elements;
  d["norad_dir"] = s.directories.norad;
  d["eop_file"] = s.eop_file;
  d["norad_id"] = s.norad_id;
  d["elements_lock_timeout"] = s.elements_lock_timeout;
  d["elements_source"] = s.elements_source;
  d["operator_contact"] = s.operator_contact;
  return d;
}

std::unique_ptr<PassOrbit> initnav(NavigatorHandle& h, const py::buffer& frames) {
  const FrameView f = frame_view(frames);
  auto out = std::make_unique<PassOrbit>();
  {
    py::gil_scoped_release released;
    const std::lock_guard<std::mutex> one_at_a_time(h.busy);
    h.sink.clear();
    h.nav.initnav(f.frames, f.nframes, out->ctl, out->qc, out->table, out->status);
    out->quality = h.nav.orbit_fit_quality();
    out->messages = h.take_messages();
  }
  return out;
}

// True when the library could not navigate the scene at all: no lines, or
// every line flagged (flag_nav) for its time tags (flag_time) or for lying
// outside the orbit table (flag_orb), its position left unset (NaN).
bool scene_failed(const SceneResult& s) {
  bool nav = true, time = true, orb = true, unset = true;
  for (int32_t l = 0; l < s.nlines; ++l) {
    const navblk& b = s.blocks[l];
    nav = nav && b.flag_nav != 0;
    time = time && b.flag_time != 0;
    orb = orb && b.flag_orb != 0;
    unset = unset && std::isnan(b.orb_pos[0]);
  }
  return s.nlines == 0 || (nav && (time || orb) && unset);
}

std::unique_ptr<SceneResult> zelnav(NavigatorHandle& h, const py::buffer& frames, const PassOrbit& orbit) {
  const FrameView f = frame_view(frames);
  const int32_t lpf = nav_frame_dtype(&f.frames[0]) == SCANNAV_DTYPE_GAC ? SCANNAV_GAC_LINES_PER_FRAME : 1;
  const int64_t lines = static_cast<int64_t>(f.nframes) * lpf;
  // The library refuses such a scene (every line flagged); refused here with a clear message.
  if (lines > SCANNAV_MAX_LINES) {
    throw py::value_error("frames: a scene of " + std::to_string(lines) + " scan lines; at most " +
                          std::to_string(SCANNAV_MAX_LINES) + " are navigated at once");
  }
  const auto capacity = static_cast<int32_t>(lines);
  auto out = std::make_unique<SceneResult>(capacity, lpf);
  {
    py::gil_scoped_release released;
    const std::lock_guard<std::mutex> one_at_a_time(h.busy);
    h.sink.clear();
    h.nav.zelnav(orbit.qc, orbit.ctl, f.frames, f.nframes, orbit.table, out->nlines, out->blocks.get(), *out->tilt,
                 out->xlon_node, out->tnode_ms);
    out->nlines = std::clamp(out->nlines, 0, capacity);
    h.nav.line_times(out->time.get(), out->nlines, out->timref);
    h.nav.attitude_sigma(out->sigma.get(), out->nlines);
    out->failed = scene_failed(*out);
    out->messages = h.take_messages();
  }
  return out;
}

py::tuple getorbit(NavigatorHandle& h, int32_t year, int32_t day, int32_t msec) {
  int32_t orbit = 0, status = 0;
  char line1[kTleLineLength], line2[kTleLineLength];
  std::string messages;
  {
    py::gil_scoped_release released;
    const std::lock_guard<std::mutex> one_at_a_time(h.busy);
    h.sink.clear();
    h.nav.getorbit(year, day, msec, orbit, status, line1, line2);
    messages = h.take_messages();
  }
  return py::make_tuple(orbit, status, py::str(line1, kTleLineLength), py::str(line2, kTleLineLength), messages);
}

// Views on the blocks of a scene: (nlines, components) at word `word`
// (1-based), or the (nlines, 3, 3) sensor matrices, element (i, j) at
// [(i-1) + 3 (j-1)].
template <class T>
py::array block_words(py::object self, int word, py::ssize_t components) {
  const auto& s = self.cast<const SceneResult&>();
  const auto* base = reinterpret_cast<const char*>(s.blocks.get()) + (word - 1) * 4;
  return view<T>(self, base, {s.nlines, components}, {sizeof(navblk), 4});
}

}  // namespace

void bind_navigator(py::module_& m) {
  m.attr("ATTITUDE_DESCRIBED") = SCANNAV_ATTITUDE_DESCRIBED;
  m.attr("ATTITUDE_SMOOTHER") = SCANNAV_ATTITUDE_SMOOTHER;
  py::class_<NavigatorHandle>(m, "_Navigator", "A scannav::Navigator (see scannav.Navigator).")
      .def(py::init([](const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                       const std::string& e, const std::optional<std::string>& eop_file,
                       const std::optional<std::string>& norad_id, const std::optional<double>& lock_timeout,
                       const std::optional<std::string>& source, const std::optional<std::string>& contact) {
             return make_navigator({a, b, c, d, e}, eop_file, norad_id, lock_timeout, source, contact);
           }),
           py::arg("navctl_dir"), py::arg("navqc_dir"), py::arg("orbctl_dir"), py::arg("elements_dir"),
           py::arg("norad_dir"), py::kw_only(), py::arg("eop_file") = py::none(), py::arg("norad_id") = py::none(),
           py::arg("elements_lock_timeout") = py::none(), py::arg("elements_source") = py::none(),
           py::arg("operator_contact") = py::none(),
           "The settings of the environment, with the directories in place of NAVCTL, NAVQC, ORBCTL, ELEMENTS, "
           "NORAD ('' = the variable's) and the other settings given (None = the variable's).")
      .def("use_environment", [](NavigatorHandle& h) { h.nav.set_settings(settings_from_environment()); },
           "The settings of the environment as they are now, in place of the navigator's.")
      .def_property_readonly("settings", [](const NavigatorHandle& h) { return settings_dict(h.nav.settings()); },
                             "The settings in use (scannav::Settings) as a dict.")
      .def("initnav", &initnav, py::arg("frames"), "initnav over the frames of a pass; returns an _OrbitTable.")
      .def("zelnav", &zelnav, py::arg("frames"), py::arg("orbit"), "zelnav over one scene; returns a _Scene.")
      .def("reset", [](NavigatorHandle& h) {
             py::gil_scoped_release released;
             const std::lock_guard<std::mutex> one_at_a_time(h.busy);
             h.nav.reset_pass_state();
           }, "Working storage as in a new navigator (scannav::Navigator::reset_pass_state).")
      .def("getorbit", &getorbit, py::arg("year"), py::arg("day"), py::arg("msec"),
           "(orbit, status, line1, line2, messages) from the navigator's NORAD directory.")
      .def("set_attitude_estimator", [](NavigatorHandle& h, int32_t estimator) {
             const std::lock_guard<std::mutex> one_at_a_time(h.busy);
             return h.nav.set_attitude_estimator(estimator);
           }, py::arg("estimator"),
           "The estimator of the sensor path (0 described, 1 smoother); the previous one, or -1 (unchanged).")
      .def_property_readonly("attitude_estimator", [](NavigatorHandle& h) {
        const std::lock_guard<std::mutex> one_at_a_time(h.busy);
        return h.nav.attitude_estimator();
      });

  py::class_<PassOrbit>(m, "_OrbitTable", "initnav's outputs: navctl, navqc, the orbit table, status, messages.")
      .def_readonly("status", &PassOrbit::status)
      .def_readonly("messages", &PassOrbit::messages)
      .def_property_readonly("nvec", [](const PassOrbit& o) { return o.nvec(); })
      .def_property_readonly("year", [](const PassOrbit& o) { return o.table.orbyear; })
      .def_property_readonly("day", [](const PassOrbit& o) { return o.table.orbday; })
      .def_property_readonly("times", [](py::object self) {
        const auto& o = self.cast<const PassOrbit&>();
        return view<double>(self, o.table.orbtime, {o.nvec()}, {sizeof(double)});
      })
      .def_property_readonly("positions", [](py::object self) {
        const auto& o = self.cast<const PassOrbit&>();
        return view<double>(self, o.table.orbpos, {o.nvec(), 3}, {3 * sizeof(double), sizeof(double)});
      })
      .def_property_readonly("velocities", [](py::object self) {
        const auto& o = self.cast<const PassOrbit&>();
        return view<double>(self, o.table.orbvel, {o.nvec(), 3}, {3 * sizeof(double), sizeof(double)});
      })
      .def_property_readonly("table_bytes", [](py::object self) {
        const auto& o = self.cast<const PassOrbit&>();
        return view<uint8_t>(self, &o.table, {sizeof(orbit_table)}, {1});
      })
      .def_property_readonly("fit_quality", [](py::object self) {
        const OrbitFitQuality& q = self.cast<const PassOrbit&>().quality;
        py::dict d;
        d["fitted"] = q.fitted;
        d["vectors_read"] = q.vectors_read;
        d["vectors_used"] = q.vectors_used;
        d["vectors_rejected"] = q.vectors_rejected;
        d["iterations"] = q.iterations;
        d["position_rms_m"] = q.position_rms_m;
        d["velocity_rms_m_s"] = q.velocity_rms_m_s;
        d["sigma"] = view<double>(self, q.sigma, {6}, {sizeof(double)});
        d["prior_used"] = q.prior_used;
        d["prior_dropped"] = q.prior_dropped;
        d["prior_element"] = q.prior_element;
        d["prior_sigma"] = q.prior_sigma;
        d["covariance"] = view<double>(self, q.covariance, {6, 6}, {sizeof(double), 6 * sizeof(double)});
        d["state_time"] = q.state_time;
        d["state_covariance"] =
            view<double>(self, q.state_covariance, {6, 6}, {sizeof(double), 6 * sizeof(double)});
        return d;
      })
      .def_property_readonly("navctl_bytes", [](py::object self) {
        auto& o = self.cast<PassOrbit&>();
        return view<uint8_t>(self, &o.ctl, {sizeof(navctl)}, {1}, true);
      })
      .def_property_readonly("navqc_bytes", [](py::object self) {
        auto& o = self.cast<PassOrbit&>();
        return view<uint8_t>(self, &o.qc, {sizeof(navqc)}, {1}, true);
      });

  py::class_<SceneResult>(m, "_Scene", "zelnav's outputs for one scene.")
      .def_readonly("nlines", &SceneResult::nlines)
      .def_readonly("lines_per_frame", &SceneResult::lines_per_frame)
      .def_readonly("failed", &SceneResult::failed)
      .def_readonly("xlon_node", &SceneResult::xlon_node)
      .def_readonly("tnode_ms", &SceneResult::tnode_ms)
      .def_readonly("messages", &SceneResult::messages)
      .def_property_readonly("timref", [](const SceneResult& s) { return py::make_tuple(s.timref[0], s.timref[1], s.timref[2]); })
      .def_property_readonly("blocks_bytes", [](py::object self) {
        const auto& s = self.cast<const SceneResult&>();
        return view<uint8_t>(self, s.blocks.get(), {s.nlines, static_cast<py::ssize_t>(sizeof(navblk))},
                             {sizeof(navblk), 1});
      })
      .def_property_readonly("position", [](py::object self) { return block_words<float>(self, 1, 3); })
      .def_property_readonly("nadir", [](py::object self) { return block_words<float>(self, 4, 3); })
      .def_property_readonly("sun", [](py::object self) { return block_words<float>(self, 7, 3); })
      .def_property_readonly("attitude", [](py::object self) { return block_words<float>(self, 10, 3); })
      .def_property_readonly("ellipse", [](py::object self) { return block_words<float>(self, 22, 6); })
      .def_property_readonly("flags", [](py::object self) { return block_words<int32_t>(self, kFirstFlagWord, kFlagWords); })
      .def_property_readonly("sensor_matrix", [](py::object self) {
        const auto& s = self.cast<const SceneResult&>();
        return view<float>(self, s.blocks.get()[0].sensor_mat, {s.nlines, 3, 3}, {sizeof(navblk), 4, 12});
      })
      .def_property_readonly("tilt", [](py::object self) {
        const auto& s = self.cast<const SceneResult&>();
        return view<float>(self, s.tilt->tilt, {s.nlines}, {sizeof(float)});
      })
      .def_property_readonly("attitude_sigma", [](py::object self) {
        const auto& s = self.cast<const SceneResult&>();
        return view<float>(self, s.sigma.get(), {s.nlines, 3}, {3 * sizeof(float), sizeof(float)});
      })
      .def_property_readonly("seconds", [](py::object self) {
        const auto& s = self.cast<const SceneResult&>();
        return view<double>(self, s.time.get(), {s.nlines}, {sizeof(double)});
      })
      .def_property_readonly("tilt_bytes", [](py::object self) {
        const auto& s = self.cast<const SceneResult&>();
        return view<uint8_t>(self, s.tilt.get(), {sizeof(tiltblk)}, {1});
      })
      .def_property_readonly("tilt_ranges", [](const SceneResult& s) {
        const int32_t n = std::clamp(s.tilt->ntlts, 0, SCANNAV_MAX_TILT_RANGES);
        py::list ranges;
        for (int32_t r = 0; r < n; ++r)
          ranges.append(py::make_tuple(s.tilt->range_flag[r], s.tilt->tilt_range[r][0], s.tilt->tilt_range[r][1]));
        return ranges;
      });
}

}  // namespace scannav::python
