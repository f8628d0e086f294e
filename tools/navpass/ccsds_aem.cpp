// write_aem: the attitude of the pass's lines as a CCSDS Attitude Ephemeris
// Message, version 2.0, in KVN (ccsds_messages.h).
// Given:    name    output file
//           r       the navigated scenes (blocks: words 10-12, 13-21, flags)
//           info    the line times (UTC microseconds)
//           object  OBJECT_NAME, OBJECT_ID
// Returned: why     the reason of a failure
// Notes: 1. Segment 1, ATTITUDE_TYPE = QUATERNION: REF_FRAME_A = ITRF,
//           REF_FRAME_B = INSTRUMENT_1, the tilted sensor frame whose axes
//           are the rows of sensor_mat; the rotation goes from A to B
//           (v_B = sensor_mat v_A); data Q1 Q2 Q3 QC, scalar last, QC >= 0.
//        2. Segment 2, ATTITUDE_TYPE = EULER_ANGLE: REF_FRAME_A =
//           SCANNAV_ORBITAL, axes X toward the geodetic nadir, Y the flight
//           direction, Z starboard (the library's orbital axes 1, -2, -3:
//           axis 3 is inertial velocity x axis 1, axis 2 = 3 x 1);
//           REF_FRAME_B = SC_BODY_1, axes X yaw, Y roll, Z pitch (the same
//           at zero attitude). The block's attitude matrix X(yaw) Y(roll)
//           Z(pitch) (frame rotations [1 0 0; 0 c s; 0 -s c], [c 0 s; 0 1 0;
//           -s 0 c], [c -s 0; s c 0; 0 0 1] on axes 1, 2, 3) becomes, with
//           axes 2 and 3 reversed in both frames, R_X(yaw) R_Y(roll)
//           R_Z(pitch) in the AEM's frame rotations R_k: EULER_ROT_SEQ = ZYX,
//           angles in rotation order pitch, roll, yaw (degrees).
//        3. Lines with flag_nav set, non-finite words, or a time not after
//           the previous line written are left out. No usable line: false.
// References: CCSDS 504.0-B-2, Attitude Data Messages, tables of the AEM
//   header, metadata and data lines; annex on rotation sequences.
// Called: AtomicFile, matrix_quaternion, utc_text, ccsds_creation_date
#include <cmath>
#include <vector>

#include "tools/navpass/atomic_file.h"
#include "tools/navpass/ccsds_messages.h"
#include "tools/navpass/pass_times.h"

namespace navpass {

namespace {

struct AttitudeLine {
  int64_t us;
  const navblk* block;
};

bool finite_words(const navblk& b) {
  for (float v : b.att_ang)
    if (!std::isfinite(v)) return false;
  for (float v : b.sensor_mat)
    if (!std::isfinite(v)) return false;
  return true;
}

std::vector<AttitudeLine> usable_lines(const PassResult& r, const PassInfo& info) {
  std::vector<AttitudeLine> lines;
  for (const Scene& sc : r.scenes) {
    const size_t first = static_cast<size_t>(sc.first_frame - 1) * static_cast<size_t>(r.lines_per_frame);
    for (size_t l = 0; l < sc.blocks.size(); ++l) {
      const navblk& b = sc.blocks[l];
      if (first + l >= info.line_us.size() || b.flag_nav != 0 || !finite_words(b)) continue;
      const int64_t us = info.start_us + info.line_us[first + l];
      if (!lines.empty() && us <= lines.back().us) continue;
      lines.push_back({us, &b});
    }
  }
  return lines;
}

std::string epoch(int64_t us) { return utc_text(us, "%Y-%m-%dT%H:%M:%S", 6); }

void metadata(std::FILE* f, const CcsdsObject& object, const char* frame_a, const char* frame_b, int64_t start,
              int64_t stop, const char* type) {
  std::fprintf(f, "META_START\n");
  std::fprintf(f, "OBJECT_NAME = %s\n", object.name.c_str());
  std::fprintf(f, "OBJECT_ID = %s\n", object.id.c_str());
  std::fprintf(f, "CENTER_NAME = EARTH\n");
  std::fprintf(f, "REF_FRAME_A = %s\n", frame_a);
  std::fprintf(f, "REF_FRAME_B = %s\n", frame_b);
  std::fprintf(f, "TIME_SYSTEM = UTC\n");
  std::fprintf(f, "START_TIME = %s\n", epoch(start).c_str());
  std::fprintf(f, "STOP_TIME = %s\n", epoch(stop).c_str());
  std::fprintf(f, "ATTITUDE_TYPE = %s\n", type);
}

}  // namespace

bool write_aem(const std::string& name, const PassResult& r, const PassInfo& info, const CcsdsObject& object,
               std::string& why) {
  const std::vector<AttitudeLine> lines = usable_lines(r, info);
  if (lines.empty()) {
    why = "cannot write " + name + ": no usable scan line";
    return false;
  }
  AtomicFile out;
  if (!out.open(name, why)) return false;
  std::FILE* f = out.get();
  const int64_t start = lines.front().us, stop = lines.back().us;
  std::fprintf(f, "CCSDS_AEM_VERS = 2.0\n");
  std::fprintf(f, "COMMENT attitude of the scan lines of the pass with flag_nav 0 (navpass)\n");
  std::fprintf(f, "CREATION_DATE = %s\n", ccsds_creation_date().c_str());
  std::fprintf(f, "ORIGINATOR = SCANNAV\n\n");

  metadata(f, object, "ITRF", "INSTRUMENT_1", start, stop, "QUATERNION");
  std::fprintf(f, "META_STOP\n\n");
  std::fprintf(f, "DATA_START\n");
  std::fprintf(f, "COMMENT INSTRUMENT_1: the tilted sensor frame, axes the rows of the sensor matrix\n");
  std::fprintf(f, "COMMENT rotation from ITRF to INSTRUMENT_1; epoch Q1 Q2 Q3 QC (scalar last)\n");
  for (const AttitudeLine& l : lines) {
    double m[3][3], q[4];
    // sensor_mat is column-major: element (i, j) at [i + 3 j].
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = static_cast<double>(l.block->sensor_mat[i + 3 * j]);
    matrix_quaternion(m, q);
    std::fprintf(f, "%s %.9f %.9f %.9f %.9f\n", epoch(l.us).c_str(), q[0], q[1], q[2], q[3]);
  }
  std::fprintf(f, "DATA_STOP\n\n");

  metadata(f, object, "SCANNAV_ORBITAL", "SC_BODY_1", start, stop, "EULER_ANGLE");
  std::fprintf(f, "EULER_ROT_SEQ = ZYX\n");
  std::fprintf(f, "META_STOP\n\n");
  std::fprintf(f, "DATA_START\n");
  std::fprintf(f, "COMMENT SCANNAV_ORBITAL: X toward the geodetic nadir, Y the flight direction, Z starboard\n");
  std::fprintf(f, "COMMENT (Z = -(inertial velocity x X)); SC_BODY_1: X yaw, Y roll, Z pitch axis\n");
  std::fprintf(f, "COMMENT epoch ANGLE_1 ANGLE_2 ANGLE_3 (deg) about Z, Y, X in turn: pitch, roll, yaw\n");
  for (const AttitudeLine& l : lines) {
    const float* a = l.block->att_ang;
    std::fprintf(f, "%s %.7f %.7f %.7f\n", epoch(l.us).c_str(), static_cast<double>(a[2]),
                 static_cast<double>(a[1]), static_cast<double>(a[0]));
  }
  std::fprintf(f, "DATA_STOP\n");
  return out.commit(why);
}

}  // namespace navpass
