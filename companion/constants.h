// The physical and unit constants of the library, each written once. Other
// names for them (kOrbitGe, gconst's fields, ...) are aliases of these.
//
// Two values of J2 are in use on purpose:
//   kJ2     1.0826269863173366e-3, the EGM96 second zonal harmonic (C20 =
//           -4.84165371736e-4 unnormalised: J2 = -sqrt(5) C20), used with
//           kGm by the definition of the stored mean elements
//           (state_to_mean_elements, mean_elements_to_state); changing
//           either changes every stored element set's meaning. The
//           propagator's field is EGM2008 with its own GM and radius,
//           compiled in from data/EGM2008_90.gfc.
//   kTleJ2  1.08263e-3, the rounded value of the two-line-element mean
//           motion definition (the un-Kozai recovery of the semi-major axis
//           and the nodal period of getorbit); element sets are generated
//           with it, so getorbit must undo them with it.
// References: Lemoine et al. (1998), The development of the joint NASA GSFC
//   and NIMA geopotential model EGM96, NASA/TP-1998-206861; Hoots and
//   Roehrich (1980), Spacetrack report no. 3; NIMA TR8350.2 (WGS-84).
#ifndef SCANNAV_COMPANION_CONSTANTS_H
#define SCANNAV_COMPANION_CONSTANTS_H

#include "scannav/records.h"

namespace scannav::constants {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kDegreesPerRadian = 180.0 / kPi;       // deg/rad
inline constexpr double kSecondsPerDay = 86400.0;              // s/day
inline constexpr double kMinutesPerDay = 1440.0;               // min/day

inline constexpr double kGm = 398600.5;                        // earth's GM, km^3/s^2
inline constexpr double kJ2 = 0.0010826269863173366;           // EGM96 J2 (see above)
inline constexpr double kTleJ2 = 0.00108263;                   // two-line-element J2 (see above)
inline constexpr double kEquatorialRadius = SCANNAV_EARTH_RADIUS_KM;  // WGS-84, km (also the harmonics' radius)
inline constexpr double kMeanRadius = 6371.0;                  // km
inline constexpr double kFlattening = 1.0 / SCANNAV_EARTH_INVERSE_FLATTENING;  // WGS-84 (rounded)
inline constexpr double kEarthRotationRate = 7.29211585e-5;    // rad/s

}  // namespace scannav::constants

#endif  // SCANNAV_COMPANION_CONSTANTS_H
