// navpass CCSDS navigation data messages in KVN text: the orbit table as an
// Orbit Ephemeris Message (OEM 2.0) and the per-line attitude as an
// Attitude Ephemeris Message (AEM 2.0) (docs/navpass-output.md, "Orbit and
// attitude messages"). Both are written under a temporary name and renamed
// when complete.
// References: CCSDS 502.0-B-2, Orbit Data Messages (2009), section 5 (OEM)
//   and section 6 (syntax); CCSDS 504.0-B-2, Attitude Data Messages (2024),
//   section 4 (AEM: 4.2.3 metadata, 4.2.4 data), section 6.8.9 (times),
//   section 7 (KVN syntax) and the annex on rotation sequences.
#ifndef NAVPASS_CCSDS_MESSAGES_H
#define NAVPASS_CCSDS_MESSAGES_H

#include <string>

#include "tools/navpass/navpass.h"

namespace navpass {

// Names of the object in both messages, as ccsds_value gives them.
struct CcsdsObject {
  std::string name;  // OBJECT_NAME
  std::string id;    // OBJECT_ID
};

// A user-given text value (option what) as a KVN value: letters raised to
// upper case (note says so), letters, digits, "-" and "_" kept, anything
// else (blank, "=", non-ASCII) refused with the reason in why.
bool ccsds_value(const std::string& given, const char* what, std::string& value, std::string& note,
                 std::string& why);

// A finite number in fixed notation with decimals digits after the point,
// never "-0.000...".
std::string ccsds_number(double v, int decimals);

// The epoch of UTC microseconds us (days of 86400 s), YYYY-MM-DDThh:mm:ss
// with six decimals; with leap, us lies in the leap second at the end of
// the day before and is written 23:59:60.ffffff of that day.
std::string ccsds_epoch(int64_t us, bool leap);

// True when a leap second was inserted at the end of the day before the
// UTC day of us (ERFA's table).
bool leap_second_before(int64_t us);

// The segments of an attitude message: the sensor's quaternions, the
// body's Euler angles, or both in one message.
enum class AemSegments { kSensor, kBody, kBoth };

// Writes the orbit table as an OEM: one segment, REF_FRAME ITRF, TIME_SYSTEM
// UTC, km and km/s, HERMITE interpolation of degree 3, and, when the table
// comes from a fit, the fit's position-velocity covariance (one
// COVARIANCE block, ITRF) at the GPS vector nearest the middle of the data.
// False (no file) with the reason in why.
bool write_oem(const std::string& name, const orbit_table& table, const scannav::OrbitFitQuality& fit,
               const CcsdsObject& object, std::string& why);

// Writes the attitude of the usable lines (flag_nav 0, finite words,
// strictly increasing times; a leap second's lines written at 23:59:60) as
// an AEM of the segments asked for: QUATERNION of the tilted sensor frame
// (INSTRUMENT_1, the rows of sensor_mat) with respect to ITRF, and
// EULER_ANGLE of the spacecraft body (SC_BODY_1) with respect to the
// orbital frame (SCANNAV_ORBITAL: nadir, flight direction, starboard),
// sequence ZYX: pitch, roll, yaw. The two cover the same span with other
// frames: some readers keep one segment per start time, so navpass writes
// them as two messages by default. False (no file) with the reason in why.
bool write_aem(const std::string& name, const PassResult& r, const PassInfo& info, const CcsdsObject& object,
               AemSegments segments, std::string& why);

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
