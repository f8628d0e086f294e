// Pieces of the fuzz targets whose input is navigation frames: the host's
// frame array and a plausible orbit table of the pass.
#ifndef SCANNAV_FUZZ_FRAME_INPUT_H
#define SCANNAV_FUZZ_FRAME_INPUT_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>

#include "scannav/records.h"

namespace scannav::fuzz {

// The host's frame array: room for one frame over the capacity. A scene of
// n frames occupies the last n entries of a heap block, so that a read past
// the scene's end is caught as with an array of exactly n frames.
class FrameBuffer {
 public:
  static constexpr int kFrames = SCANNAV_MAX_FRAMES + 1;
  FrameBuffer() : frames_(std::make_unique<nav_frame[]>(kFrames)) {}
  // The whole frames of bytes[0..size) repeated in turn to count frames
  // (count < 0: each frame once; at most kFrames). Returns the first frame
  // and sets n to the number of frames; no frame when the bytes hold none.
  nav_frame* place(const uint8_t* bytes, std::size_t size, int count, int& n) {
    const int given = static_cast<int>(size / NAV_FRAME_BYTES);
    n = given == 0 ? 0 : count < 0 ? std::min(given, kFrames) : std::min(count, kFrames);
    nav_frame* first = frames_.get() + (kFrames - n);
    for (int i = 0; i < n; ++i)
      std::memcpy(first[i].raw, bytes + static_cast<std::size_t>(i % given) * NAV_FRAME_BYTES, NAV_FRAME_BYTES);
    return first;
  }

 private:
  std::unique_ptr<nav_frame[]> frames_;
};

// A circular orbit of the given radius (km) and inclination (degrees) in
// the earth-fixed frame, km and km/s, at one-minute steps over two days from
// 00:00 of the table's date (orbyear, orbday): kOrbitEntries entries.
constexpr int kOrbitEntries = 2 * 1440 + 1;
constexpr int32_t kOrbitYear = 2005, kOrbitDay = 100;

inline void fill_circular_orbit(orbit_table& t, double radius = 7200.0, double inclination = 98.7,
                                int32_t year = kOrbitYear, int32_t day = kOrbitDay) {
  constexpr double kGm = 398600.4418;           // km^3/s^2
  constexpr double kEarthRate = 7.29211585e-5;  // rad/s
  constexpr double kStep = 60.0;                // s
  const double n = std::sqrt(kGm / (radius * radius * radius));  // rad/s
  const double ci = std::cos(inclination * std::numbers::pi / 180.0);
  const double si = std::sin(inclination * std::numbers::pi / 180.0);
  for (int k = 0; k < kOrbitEntries; ++k) {
    const double s = k * kStep;
    const double u = n * s, th = kEarthRate * s;
    // Inertial position and velocity, then turned by the earth's rotation
    // angle; the earth-fixed velocity less omega x r.
    const double x = radius * std::cos(u), y = radius * std::sin(u) * ci, z = radius * std::sin(u) * si;
    const double vx = -radius * n * std::sin(u), vy = radius * n * std::cos(u) * ci;
    const double vz = radius * n * std::cos(u) * si;
    const double xe = std::cos(th) * x + std::sin(th) * y, ye = -std::sin(th) * x + std::cos(th) * y;
    t.orbtime[k] = s;
    t.orbpos[k][0] = xe;
    t.orbpos[k][1] = ye;
    t.orbpos[k][2] = z;
    t.orbvel[k][0] = std::cos(th) * vx + std::sin(th) * vy + kEarthRate * ye;
    t.orbvel[k][1] = -std::sin(th) * vx + std::cos(th) * vy - kEarthRate * xe;
    t.orbvel[k][2] = vz;
  }
  t.nvec = kOrbitEntries;
  t.orbyear = year;
  t.orbday = day;
}

}  // namespace scannav::fuzz

#endif  // SCANNAV_FUZZ_FRAME_INPUT_H
