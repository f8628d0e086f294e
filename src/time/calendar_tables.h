// The two month tables of the calendar routines, (12, 2): column 1 common
// year, column 2 leap year.
#ifndef SCANNAV_CALENDAR_TABLES_H
#define SCANNAV_CALENDAR_TABLES_H

#include <cstdint>

#include "src/time/time.h"

namespace scannav {

// Days of the year before the first of each month.
constexpr int32_t kStartOfMonth[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335}};

// Day of year of the last day of each month.
constexpr int32_t kEndOfMonth[2][12] = {
    {31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};

// Column selector `leap` of the tables: 2 for a leap year, 1 otherwise.
inline int leap_column(int32_t year) { return leapchk(year) ? 2 : 1; }

// startofmonth(month, leap) and endofmonth(month, leap), month 1..12.
inline int32_t startofmonth(int month, int leap) { return kStartOfMonth[leap - 1][month - 1]; }
inline int32_t endofmonth(int month, int leap) { return kEndOfMonth[leap - 1][month - 1]; }

}  // namespace scannav

#endif  // SCANNAV_CALENDAR_TABLES_H
