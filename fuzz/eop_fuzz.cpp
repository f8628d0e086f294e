// Fuzz target: an IERS finals file through the earth-orientation reader and
// the preparation of a pass's earth orientation.
//
// Input: two bytes choosing a date (day of year 1..366 of 2002..2005), then
// the bytes of the file, the settings' eop_file. Whatever the bytes: the file
// is read (values in use) or refused with exactly one message; held values
// are consecutive days within capacity, finite and within their bounds;
// the window is prepared, with one more message at most (a date outside
// the file's span) and the sun added to the nodes of the date; the
// rotation and the sun at the date are finite, the
// rotation orthogonal and the sun a unit vector.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/message.h"
#include "companion/earth_orientation.h"
#include "fuzz/fuzz_support.h"

namespace {

int lines_of(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

void check_table(const scannav::EopTable& t) {
  using scannav::fuzz::require;
  require(t.n >= 1 && t.n <= scannav::kEopCapacity, "days within capacity");
  constexpr double kPoleLimit = 2.0 * 3.14159265358979323846 / 648000.0;  // 2 arcsec, radians
  for (int k = 0; k < t.n; ++k) {
    require(std::fabs(t.xp[k]) <= kPoleLimit && std::fabs(t.yp[k]) <= kPoleLimit, "pole within 2 arcsec");
    require(std::isfinite(t.ut1_tai[k]), "UT1 - TAI finite");
  }
}

void check_rotation(const scannav::EarthOrientation& eo, int32_t year, int32_t day) {
  using scannav::fuzz::require;
  const scannav::EarthRotation r = scannav::earth_rotation_at(eo, year, day, 43200.0);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double d = 0.0;
      for (int k = 0; k < 3; ++k) d += r.m[i][k] * r.m[j][k];
      require(std::fabs(d - (i == j ? 1.0 : 0.0)) < 1e-9, "rotation orthogonal");
    }
  }
  float sun[3];
  double distance = 0.0;
  scannav::sun_position(eo, year, day, 43200.0, sun, distance);
  const double n = std::sqrt(double{sun[0]} * sun[0] + double{sun[1]} * sun[1] + double{sun[2]} * sun[2]);
  require(std::fabs(n - 1.0) < 1e-6 && distance > 0.98 && distance < 1.02, "sun a unit vector at 1 AU");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using scannav::fuzz::require;
  scannav::fuzz::InputReader in(data, size);
  const int32_t year = 2002 + in.u8() % 4;
  const int32_t day = 1 + in.u8() % 366;
  scannav::fuzz::ScratchFile file("finals.txt", in.rest(), in.rest_size());
  static auto table = std::make_unique<scannav::EopTable>();
  static auto eo = std::make_unique<scannav::EarthOrientation>();
  scannav::MessageCapture capture;
  scannav::load_earth_orientation(scannav::fuzz::ScratchDir::path() + "/finals.txt", *table, *eo);
  const int read_messages = lines_of(capture.text());
  require(eo->loaded, "loaded");
  require(eo->have_eop ? read_messages == 0 : read_messages == 1, "one message for a refused file, none else");
  if (eo->have_eop) check_table(*table);
  scannav::prepare_earth_orientation(*eo, year, day, 1, 1);
  require(lines_of(capture.text()) - read_messages <= 1, "at most one message for the date");
  require(eo->nnodes == 9, "window prepared");
  scannav::prepare_sun_nodes(*eo, year, day, 43200.0, 43200.0);
  require(eo->node[6].have_sun && eo->node[7].have_sun, "sun on the nodes of the instant");
  check_rotation(*eo, year, day);
  return 0;
}
