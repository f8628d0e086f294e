// The eight flag words of a navigation block (words 28-35 of navblk,
// scannav/records.h) as one table: the netCDF writer builds the bits of
// navigation_quality and their flag_masks / flag_meanings from it, the
// quick-look pictures and the tests decode them with it.
#ifndef NAVPASS_FLAG_DEFINITIONS_H
#define NAVPASS_FLAG_DEFINITIONS_H

#include <array>
#include <cstdint>
#include <string>

#include "scannav/geolocate.h"
#include "scannav/records.h"

namespace navpass {

struct FlagWord {
  const char* field;    // navblk member name
  int word;             // 1-based word of the block
  int32_t navblk::*member;
  const char* meaning;  // CF flag_meanings word of the bit
  const char* text;     // the description of the word in records.h
};

// Bit k (value 1 << k) of navigation_quality is set when word kFlagWords[k]
// is not 0.
inline constexpr std::array<FlagWord, 8> kFlagWords = {{
    {"flag_nav", 28, &navblk::flag_nav, "navigation_failure", "navigation failure, 1 = do not use"},
    {"flag_orb", 29, &navblk::flag_orb, "orbit_unavailable", "orbit unavailable"},
    {"flag_sun", 30, &navblk::flag_sun, "sun_sensor_unusable", "sun sensor data unusable"},
    {"flag_earth", 31, &navblk::flag_earth, "earth_sensor_unusable", "earth sensor data unusable"},
    {"flag_att", 32, &navblk::flag_att, "attitude_unusable", "attitude unusable"},
    {"flag_time", 33, &navblk::flag_time, "scan_line_time_unusable", "scan-line time unusable"},
    {"flag_tilt", 34, &navblk::flag_tilt, "tilt_not_static", "0 static tilt, 1 no usable tilt, 2 moving"},
    {"flag_qual", 35, &navblk::flag_qual, "degraded_quality", "degraded quality"},
}};

// The bits of the per-pixel geolocation flags (pix_flags, scannav/geolocate.h)
// with their CF flag meanings.
struct PixelFlag {
  uint8_t mask;
  const char* meaning;
};

inline constexpr std::array<PixelFlag, 5> kPixelFlags = {{
    {SCANNAV_PIX_NO_EARTH, "no_earth"},
    {SCANNAV_PIX_LINE_UNUSABLE, "line_unusable"},
    {SCANNAV_PIX_LINE_DEGRADED, "line_degraded"},
    {SCANNAV_PIX_SUN_UNUSABLE, "sun_unusable"},
    {SCANNAV_PIX_NO_MOTION, "no_pixel_motion"},
}};

// The navigation_quality bits of a block: bit k set when flag word k is not 0.
uint8_t quality_bits(const navblk& b);

// flag_meanings: the meaning words of kFlagWords, blank separated.
std::string flag_meanings();

}  // namespace navpass

#endif  // NAVPASS_FLAG_DEFINITIONS_H
