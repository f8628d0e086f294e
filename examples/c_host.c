/* A C host of the installed library: calls a few entries and checks them
 * against values worked by hand. Exit status 0 when all agree. */
#include <math.h>
#include <stdio.h>

#include <scannav/scannav.h>

static int failures = 0;

/* A message sink: the library's lines counted (a host would log them). */
static void count_line(const char* text, void* user) {
  (void)text;
  ++*(int*)user;
}

static void check_int(const char* what, long want, long got) {
  if (want != got) {
    printf("%s: want %ld, got %ld\n", what, want, got);
    ++failures;
  }
}

int main(void) {
  /* Time code of all zeros: 13 January 1993, 0 ms. */
  int16_t code[4] = {0, 0, 0, 0};
  int32_t year = 0, doy = 0, msec = -1;
  sctime(code, &year, &doy, &msec);
  check_int("sctime year", 1993, year);
  check_int("sctime day", 13, doy);
  check_int("sctime msec", 0, msec);

  /* 10 s before 00:00:05 on 1 January 2001: 86395 s on 31 December 2000. */
  int32_t y = 2001, d = 1, days = 0;
  double s = 5.0, secs = -10.0;
  ydsadd(&y, &d, &s, &days, &secs);
  check_int("ydsadd year", 2000, y);
  check_int("ydsadd day", 366, d);
  check_int("ydsadd seconds", 86395, (long)s);

  int32_t y1900 = 1900;
  check_int("leapchk 1900", 1, leapchk(&y1900));

  float a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9}, b[9];
  xpose(a, b);
  check_int("xpose b(1,2)", 2, (long)b[3]);

  int32_t iday = 3;
  double hours = 0.0;
  double r = earthsundist(&iday, &hours);
  if (!(fabs(r - 0.9833) < 0.0005)) {
    printf("earthsundist(3, 0): want about 0.9833, got %.6f\n", r);
    ++failures;
  }
  /* Messages routed to the host: getorbit in a year its file names cannot
   * express reports the refusal through the sink and status 1. */
  int lines = 0;
  scannav_set_message_sink(count_line, &lines);
  int32_t oy = 1850, od = 1, oms = 0, orbit = -1, ost = -1;
  char l1[69], l2[69];
  getorbit(&oy, &od, &oms, &orbit, &ost, l1, l2);
  scannav_set_message_sink(NULL, NULL);
  check_int("getorbit 1850 status", 1, ost);
  if (lines < 1) {
    printf("message sink: no line received\n");
    ++failures;
  }

  if (failures == 0) printf("c host: ok\n");
  return failures == 0 ? 0 : 1;
}
