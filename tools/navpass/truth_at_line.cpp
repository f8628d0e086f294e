// navpass: the truth of a navigated line at the library's own time of the
// line.
//
// The truth file gives each line's state at its exact time; the library
// navigates each line at the time it computes from the frames' time tags
// (milliseconds), which differs from the exact time by up to half a
// millisecond and more where tags are off. Comparing the two at different
// times mixes that offset into the errors (7.4 km/s x 0.5 ms = 3.7 m of
// orbit position, banded by line % 3 in a LAC pass): the truth is carried
// to the library's time first.
//
// Given:   r, s      the pass and the scene (s.timref, s.time: the library's
//                    line times, s from 00:00 of (timref year, day) + timref[2])
//          l         0-based line of the scene
//          truth     the truth file
// Returned: out      the truth of the line at the library's time
//          (true; false when the pass has no truth for the line)
// Notes:   1. Offset dt = library time - truth time, s (0 when either is
//             not finite: the line is compared as it stands).
//          2. Position: + velocity dt (the neglected acceleration term,
//             g dt^2 / 2 = 1.2e-9 m at dt = 0.5 ms). Sun: turned by the
//             earth's rotation over dt about the pole (the sun's own motion,
//             1e-5 of it, neglected). Attitude, tilt and the ground points:
//             linear in time between the line's neighbours in the file
//             (central difference, one-sided at the ends; unchanged for a
//             pass of one line), good to their curvature over dt.
// Called:  none (navpass helpers)
#include <cmath>

#include "tools/navpass/navpass.h"

namespace navpass {

namespace {

constexpr double kEarthRate = 7.29211585e-5;  // rad/s, the library's earth rotation rate
constexpr double kSecondsPerDay = 86400.0;

// Days from a fixed origin to 00:00 of (year, day of year), Gregorian.
long day_number(long year, long day) {
  const long y = year - 1;
  return 365 * y + y / 4 - y / 100 + y / 400 + day;
}

// Seconds of truth line t after 00:00 of (year, day).
double truth_seconds(const TruthLine& t, long year, long day) {
  return static_cast<double>(day_number(t.year, t.day) - day_number(year, day)) * kSecondsPerDay + t.seconds;
}

}  // namespace

bool truth_at_line(const PassResult& r, const Scene& s, int l, const Truth& truth, TruthLine& out) {
  const size_t k = static_cast<size_t>((s.first_frame - 1) * r.lines_per_frame + l);
  if (k >= truth.lines.size()) return false;
  out = truth.lines[k];
  if (static_cast<size_t>(l) >= s.time.size()) return true;
  const long year = std::lround(s.timref[0]), day = std::lround(s.timref[1]);
  double dt = s.timref[2] + s.time[static_cast<size_t>(l)] - truth_seconds(out, year, day);
  if (!std::isfinite(dt)) return true;
  for (int i = 0; i < 3; ++i) out.pos[i] += out.vel[i] * dt;
  const double turn = -kEarthRate * dt;  // earth-fixed vectors of fixed inertial direction turn back
  const double sx = out.sun[0], sy = out.sun[1];
  out.sun[0] = std::cos(turn) * sx - std::sin(turn) * sy;
  out.sun[1] = std::sin(turn) * sx + std::cos(turn) * sy;
  const size_t a = k > 0 ? k - 1 : k, b = k + 1 < truth.lines.size() ? k + 1 : k;
  const TruthLine& ta = truth.lines[a];
  const TruthLine& tb = truth.lines[b];
  const double span = truth_seconds(tb, year, day) - truth_seconds(ta, year, day);
  if (!(span > 0.0)) return true;
  const double f = dt / span;
  out.yaw += (tb.yaw - ta.yaw) * f;
  out.roll += (tb.roll - ta.roll) * f;
  out.pitch += (tb.pitch - ta.pitch) * f;
  out.tilt += (tb.tilt - ta.tilt) * f;
  for (int i = 0; i < 3; ++i) {
    out.centre[i] += (tb.centre[i] - ta.centre[i]) * f;
    out.first[i] += (tb.first[i] - ta.first[i]) * f;
    out.last[i] += (tb.last[i] - ta.last[i]) * f;
  }
  return true;
}

}  // namespace navpass
