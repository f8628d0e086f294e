// navpass CCSDS navigation data messages in KVN text: the orbit table as an
// Orbit Ephemeris Message (OEM 2.0) and the per-line attitude as an
// Attitude Ephemeris Message (AEM 2.0) (docs/navpass-output.md, "Orbit and
// attitude messages"). Both are written under a temporary name and renamed
// when complete.
// References: CCSDS 502.0-B-2, Orbit Data Messages (2009), section 5 (OEM);
//   CCSDS 504.0-B-2, Attitude Data Messages (2023), section 5 (AEM) and
//   annex on rotation conventions.
#ifndef NAVPASS_CCSDS_MESSAGES_H
#define NAVPASS_CCSDS_MESSAGES_H

#include <string>

#include "tools/navpass/navpass.h"

namespace navpass {

// Names of the object in both messages.
struct CcsdsObject {
  std::string name;  // OBJECT_NAME
  std::string id;    // OBJECT_ID
};

// Writes the orbit table as an OEM: one segment, REF_FRAME ITRF, TIME_SYSTEM
// UTC, km and km/s, HERMITE interpolation of degree 3, and, when the table
// comes from a fit, the fit's position-velocity covariance (one
// COVARIANCE block, ITRF) at the GPS vector nearest the middle of the data.
// False (no file) with the reason in why.
bool write_oem(const std::string& name, const orbit_table& table, const scannav::OrbitFitQuality& fit,
               const CcsdsObject& object, std::string& why);

// Writes the attitude of the usable lines (flag_nav 0, finite words,
// strictly increasing times) as an AEM of two segments: QUATERNION of the
// tilted sensor frame (INSTRUMENT_1, the rows of sensor_mat) with respect to
// ITRF, and EULER_ANGLE of the spacecraft body (SC_BODY_1) with respect to
// the orbital frame (SCANNAV_ORBITAL: nadir, flight direction, starboard),
// sequence ZYX: pitch, roll, yaw. False (no file) with the reason in why.
bool write_aem(const std::string& name, const PassResult& r, const PassInfo& info, const CcsdsObject& object,
               std::string& why);

// CREATION_DATE of a message: the current UTC time, to the second.
std::string ccsds_creation_date();

// The quaternion (q1, q2, q3 vector part, qc scalar, qc >= 0) of a rotation
// matrix m that turns frame-A components into frame-B components
// (v_B = m v_A, m[i][j] row i column j): m = (qc^2 - |q|^2) I + 2 q q^T -
// 2 qc [q x]. The matrix need not be exactly orthonormal (single-precision
// words): the quaternion of the nearest rotation in the sense of Shepperd's
// method is normalised. Reference: S. W. Shepperd, "Quaternion from rotation
// matrix", J. Guidance and Control 1 (1978) 223-224.
void matrix_quaternion(const double m[3][3], double q[4]);

}  // namespace navpass

#endif  // NAVPASS_CCSDS_MESSAGES_H
