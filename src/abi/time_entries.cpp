// C entries of the calendar and time conversions (see scannav.h). Each sets
// its outputs to their "nothing done" state (integers 0, reals NaN) before
// the conversion; ydsadd, whose arguments are in/out, works on copies and
// writes back only a finished result.
#include "src/abi/entry.h"
#include "src/time/time.h"

extern "C" {

int8_t leapchk(const int32_t* year) {
  if (!scannav::all_present(year)) return 0;
  return scannav::leapchk(*year) ? 1 : 0;
}

void ymd2day(const int32_t* year, const int32_t* month, const int32_t* dom, int32_t* doy) {
  if (!scannav::all_present(year, month, dom, doy)) return;
  *doy = 0;
  scannav::guarded("ymd2day", [&] { scannav::ymd2day(*year, *month, *dom, *doy); });
}

void yd2ymd(const int32_t* year, const int32_t* doy, int32_t* month, int32_t* dom) {
  if (!scannav::all_present(year, doy, month, dom)) return;
  *month = 0;
  *dom = 0;
  scannav::guarded("yd2ymd", [&] { scannav::yd2ymd(*year, *doy, *month, *dom); });
}

void yds2jul(const int32_t* year, const int32_t* doy, const double* sec, double* jd) {
  if (!scannav::all_present(year, doy, sec, jd)) return;
  scannav::reset_reals(jd, 1);
  scannav::guarded("yds2jul", [&] { scannav::yds2jul(*year, *doy, *sec, *jd); });
}

void jul2yds(const double* jd, int32_t* year, int32_t* doy, double* sec) {
  if (!scannav::all_present(jd, year, doy, sec)) return;
  const double day_number = *jd;  // sec may be the same variable as jd
  *year = 0;
  *doy = 0;
  scannav::reset_reals(sec, 1);
  scannav::guarded("jul2yds", [&] { scannav::jul2yds(day_number, *year, *doy, *sec); });
}

void ydsadd(int32_t* year, int32_t* doy, double* sec, const int32_t* days, const double* secs) {
  if (!scannav::all_present(year, doy, sec, days, secs)) return;
  int32_t y = *year, d = *doy;
  double s = *sec;
  if (scannav::guarded("ydsadd", [&] { scannav::ydsadd(y, d, s, *days, *secs); })) {
    *year = y;
    *doy = d;
    *sec = s;
  }
}

void sctime(const int16_t code[4], int32_t* year, int32_t* doy, int32_t* msec) {
  if (!scannav::all_present(code, year, doy, msec)) return;
  *year = 0;
  *doy = 0;
  *msec = 0;
  scannav::guarded("sctime", [&] { scannav::sctime(code, *year, *doy, *msec); });
}

}  // extern "C"

SCANNAV_FORTRAN_ALIAS(leapchk);
SCANNAV_FORTRAN_ALIAS(ymd2day);
SCANNAV_FORTRAN_ALIAS(yd2ymd);
SCANNAV_FORTRAN_ALIAS(yds2jul);
SCANNAV_FORTRAN_ALIAS(jul2yds);
SCANNAV_FORTRAN_ALIAS(ydsadd);
SCANNAV_FORTRAN_ALIAS(sctime);
