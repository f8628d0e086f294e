// A C++ host of the installed library, found through find_package(scannav).
#include <scannav/scannav.h>

#include <cstdio>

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
  std::printf("c++ host: ok\n");
  return 0;
}
