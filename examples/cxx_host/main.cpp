// A C++ host of the installed library, found through find_package(scannav):
// a C entry, and the C++ API through its public header alone.
#include <scannav/navigator.h>
#include <scannav/scannav.h>

#include <cstdio>
#include <memory>

int main() {
  // Day number of 1 January 2000, 12:00: Julian day number 2451545 + 0.5.
  const int32_t year = 2000, day = 1;
  const double sec = 43200.0;
  double jd = 0.0;
  yds2jul(&year, &day, &sec, &jd);
  int32_t y = 0, d = 0;
  double s = -1.0;
  jul2yds(&jd, &y, &d, &s);
  if (jd != 2451545.5 || y != 2000 || d != 1 || s != 43200.0) {
    std::printf("yds2jul/jul2yds: jd %.6f, back %d %d %.3f\n", jd, y, d, s);
    return 1;
  }

  // A navigator of its own: a scene without frames has no lines.
  scannav::Navigator nav;
  const navqc qc{};
  const navctl ctl{};
  const nav_frame frame{};
  auto table = std::make_unique<orbit_table>();
  auto blocks = std::make_unique<navblk[]>(SCANNAV_MAX_LINES);
  auto tilt = std::make_unique<tiltblk>();
  int32_t nlines = -1, tnode_ms = 0;
  float xlon_node = 0.0f;
  nav.zelnav(qc, ctl, &frame, 0, *table, nlines, blocks.get(), *tilt, xlon_node, tnode_ms);
  if (nlines != 0) {
    std::printf("Navigator::zelnav without frames: nlines %d\n", nlines);
    return 1;
  }
  std::printf("c++ host: ok\n");
  return 0;
}
