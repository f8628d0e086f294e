// scannav vocabulary: the names and values that every output of the library's
// results writes, each stated once here. The netCDF writer of navpass, the
// Python package (scannav._scannav._vocabulary(), the xarray view), the
// quick-look pictures (through the netCDF file's attributes) and the CCSDS
// messages take them from this header; tests check each writer against it.
//
//   kFlagWords        the eight flag words of a navigation block (navblk
//                     words 28-35): field, word, member, CF flag meaning of
//                     the navigation_quality bit (bit k for word k), and the
//                     description records.h gives the word
//   kPixelFlags       the bits of the per-pixel geolocation flags
//                     (SCANNAV_PIX_*, geolocate.h) with their CF meanings
//   kTiltStates       the values of flag_tilt (navblk word 34)
//   kTiltRangeStates  the values of range_flag of a tilt range (tiltblk)
//   kEllipsoid        the library's earth ellipsoid (SCANNAV_EARTH_*,
//                     records.h): the surface of the geodetic latitudes,
//                     heights and ground points
//
// CF meanings are lower-case words joined by underscores (CF Conventions
// 1.8, section 3.5), so flag_meanings is the words blank separated.
//
// C++20 (as scannav/geolocate.h); header-only (constant tables, nothing to link).
#ifndef SCANNAV_VOCABULARY_H
#define SCANNAV_VOCABULARY_H

#include <array>
#include <cstdint>

#include "scannav/geolocate.h"
#include "scannav/records.h"

namespace scannav::vocabulary {

// One flag word of a navigation block.
struct FlagWord {
  const char* field;        // navblk member name
  int word;                 // 1-based word of the block
  int32_t navblk::*member;  // the member
  const char* meaning;      // CF flag_meanings word of the navigation_quality bit
  const char* text;         // the description of the word in records.h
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

// One bit of the per-pixel geolocation flags: its CF meaning is the name of
// its SCANNAV_PIX_ macro in lower case.
struct PixelFlag {
  uint8_t mask;
  const char* meaning;
  const char* text;  // what the bit says (geolocate.h)
};

inline constexpr std::array<PixelFlag, 6> kPixelFlags = {{
    {SCANNAV_PIX_NO_EARTH, "no_earth", "the ray misses the earth"},
    {SCANNAV_PIX_LINE_UNUSABLE, "line_unusable", "the line is not usable: nothing located"},
    {SCANNAV_PIX_LINE_DEGRADED, "line_degraded", "the line is degraded (flag_qual, tilt moving)"},
    {SCANNAV_PIX_SUN_UNUSABLE, "sun_unusable", "the line's sun vector is not usable: no solar angles"},
    {SCANNAV_PIX_NO_MOTION, "no_motion", "pixel time given but no usable neighbour line: located at the line time"},
    {SCANNAV_PIX_NO_SURFACE, "no_surface", "the intersection with the host's surface was not found"},
}};

// One value of an enumerated word, with its CF flag meaning.
struct State {
  int value;
  const char* meaning;
};

// flag_tilt (navblk word 34).
inline constexpr std::array<State, 3> kTiltStates = {{{0, "static"}, {1, "no_usable_tilt"}, {2, "moving"}}};

// range_flag of a tilt range (tiltblk): the three static tilt states and the
// tilt moving.
inline constexpr std::array<State, 4> kTiltRangeStates = {
    {{0, "static_state_0"}, {1, "static_state_1"}, {2, "static_state_2"}, {3, "moving"}}};

// The earth ellipsoid of the library: equatorial radius and inverse
// flattening of gconst (records.h). The flattening is 1/298.257, the
// rounded WGS-84 value, not WGS 84's 1/298.257223563: a file that names
// the ellipsoid must give these numbers, not "WGS 84".
struct Ellipsoid {
  double semi_major_axis_km;
  double inverse_flattening;
};

inline constexpr Ellipsoid kEllipsoid = {SCANNAV_EARTH_RADIUS_KM, SCANNAV_EARTH_INVERSE_FLATTENING};

}  // namespace scannav::vocabulary

#endif  // SCANNAV_VOCABULARY_H
