// orbit_fit_outcome: what navpass reports of initnav's orbit fit (navpass.h).
// Given:    frames    the pass's frames (GPS fields read)
//           table     the orbit table initnav returned
//           status    initnav's status
//           messages  initnav's messages
// Returned: OrbitFit
// Notes: 1. initnav returns only its status and the table. Its messages
//           report the GPS vectors read ("READ_GPS: N valid GPS vectors")
//           and print one line of the six element corrections per fit
//           iteration; those lines are counted (-1 when the count line is
//           missing). A pass whose fit is switched off has 0 iterations.
//        2. Residuals: every frame that carries a GPS solution (frmfl 0,
//           minor frame 1, more than 3 satellites, finite values, a time
//           inside the table and not a repeat) is compared with the table
//           interpolated at its GPS time by intpos (single-precision
//           positions: about 0.5 m quantisation at 7000 km). The position
//           scale is gps_scal_p of the orbctl echo in the messages (1 when
//           absent). RMS in metres; NaN when no frame qualifies.
// Called: intpos, utc_us
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "scannav/scannav.h"
#include "tools/navpass/navpass.h"
#include "tools/navpass/pass_times.h"

namespace navpass {

namespace {

constexpr int kMframeDivisor = 128;
constexpr int kGpsMframe = 1;
constexpr int kMinTracked = 3;
constexpr double kMetresPerKm = 1000.0;

bool six_numbers(const std::string& line) {
  std::istringstream in(line);
  int n = 0;
  double v;
  while (in >> v) ++n;
  return n == 6 && in.eof();
}

void count_messages(const std::string& messages, OrbitFit& fit, double& scale) {
  std::istringstream in(messages);
  std::string line;
  bool after_gps = false;
  int iterations = 0;
  while (std::getline(in, line)) {
    const size_t g = line.find("valid GPS vectors");
    if (line.find("READ_GPS:") != std::string::npos && g != std::string::npos) {
      fit.gps_vectors = std::atoi(line.c_str() + line.find(':') + 1);
      after_gps = true;
    } else if (line.find("gps_scal_p =") != std::string::npos) {
      scale = std::atof(line.c_str() + line.find('=') + 1);
    } else if (after_gps && six_numbers(line)) {
      ++iterations;
    }
  }
  if (after_gps) fit.iterations = iterations;
}

int64_t gps_us(const nav_frame& f) {
  const int32_t y = nav_frame_gps_year(&f), mo = nav_frame_gps_month(&f), d = nav_frame_gps_day(&f);
  int32_t doy = 0;
  int32_t yy = y, mm = mo, dd = d;
  ymd2day(&yy, &mm, &dd, &doy);
  const double sec = 3600.0 * nav_frame_gps_hour(&f) + 60.0 * nav_frame_gps_minute(&f) + nav_frame_gps_second(&f) +
                     static_cast<double>(nav_frame_gps_fsec(&f));
  return utc_us(y, doy, sec);
}

}  // namespace

OrbitFit orbit_fit_outcome(const std::vector<nav_frame>& frames, const orbit_table& table, int32_t status,
                           const std::string& messages) {
  OrbitFit fit;
  fit.status = status;
  double scale = 1.0;
  count_messages(messages, fit, scale);
  fit.residual_rms_m = std::numeric_limits<double>::quiet_NaN();
  if (!(table.nvec >= 2 && table.nvec <= SCANNAV_ORBIT_ENTRIES)) return fit;
  const int64_t day0 = utc_us(table.orbyear, table.orbday, 0.0);
  double sum = 0.0;
  int n = 0, m = 0;
  int64_t previous = std::numeric_limits<int64_t>::min();
  for (const nav_frame& f : frames) {
    if (nav_frame_frmfl(&f) != 0 || nav_frame_mframe_word(&f) / kMframeDivisor != kGpsMframe ||
        nav_frame_gps_nsv(&f) <= kMinTracked)
      continue;
    const int64_t us = gps_us(f);
    if (us == previous) continue;
    previous = us;
    const double t = static_cast<double>(us - day0) / 1e6;
    if (!(t >= table.orbtime[0] && t <= table.orbtime[table.nvec - 1])) continue;
    while (m + 2 < table.nvec && table.orbtime[m + 1] < t) ++m;
    float p0[3], v0[3], p1[3], v1[3], p[3], v[3];
    for (int c = 0; c < 3; ++c) {
      p0[c] = static_cast<float>(table.orbpos[m][c]);
      v0[c] = static_cast<float>(table.orbvel[m][c]);
      p1[c] = static_cast<float>(table.orbpos[m + 1][c]);
      v1[c] = static_cast<float>(table.orbvel[m + 1][c]);
    }
    intpos(&table.orbtime[m], p0, v0, &table.orbtime[m + 1], p1, v1, &t, p, v);
    double d2 = 0.0;
    for (int c = 1; c <= 3; ++c) {
      const double e = static_cast<double>(nav_frame_gps_pos(&f, c)) * scale - static_cast<double>(p[c - 1]);
      d2 += e * e;
    }
    if (!std::isfinite(d2)) continue;
    sum += d2;
    ++n;
  }
  fit.residual_vectors = n;
  if (n > 0) fit.residual_rms_m = std::sqrt(sum / n) * kMetresPerKm;
  return fit;
}

}  // namespace navpass
