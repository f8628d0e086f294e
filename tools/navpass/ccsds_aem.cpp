// write_aem: the attitude of the pass's lines as a CCSDS Attitude Ephemeris
// Message, version 2.0, in KVN (ccsds_messages.h).
// Given:    name    output file
//           r       the navigated scenes (blocks: words 10-12, 13-21, flags)
//           info    the line times (UTC microseconds)
//           object  OBJECT_NAME, OBJECT_ID
//           segments  which segments (note 1, 2) the message holds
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
//        4. Leap seconds. The line times are UTC in days of 86400 s from the
//           frame tags plus 1 s (pass_times): across a leap second inserted
//           at the end of day D-1 the lines of its second come out at
//           [D 00:00:00, 00:00:01), those of the frames tagged 23:59:60.x
//           one second late, so that the times step back at the next
//           day's first tags. At such a step (in the first two seconds of
//           a day after a leap second) the late lines are put back by 1 s
//           and the lines before them are written in the leap second,
//           23:59:60.ffffff of day D-1 (ccsds_epoch).
//        5. INTERPOLATION_METHOD = LINEAR, INTERPOLATION_DEGREE = 1: the
//           attitude varies smoothly over a line spacing (1/6 s or 2/3 s),
//           and a COMMENT says what the degree means.
// References: CCSDS 504.0-B-2, Attitude Data Messages (2024), section 4
//   (AEM): 4.2.3 metadata, 4.2.4 data lines; 6.8.9 times;
//   7.8 comments; the annex on rotation sequences.
// Called: AtomicFile, matrix_quaternion, ccsds_epoch, ccsds_number,
//   leap_second_before, ccsds_creation_date
#include <array>
#include <cmath>
#include <vector>

#include "tools/navpass/atomic_file.h"
#include "tools/navpass/ccsds_messages.h"
#include "tools/navpass/flag_definitions.h"

namespace navpass {

namespace {

struct AttitudeLine {
  int64_t us;        // UTC microseconds (days of 86400 s)
  int64_t order;     // us with the leap seconds of the pass counted: strictly increasing
  bool leap;         // us lies in the leap second at the end of the day before (note 4)
  const navblk* block;
};

constexpr int64_t kUsPerSecond = 1000000;
constexpr int64_t kUsPerDay = 86400 * kUsPerSecond;
constexpr int kQuaternionDecimals = 9;  // 1e-9: 2e-9 rad
constexpr int kAngleDecimals = 7;       // degrees, 1e-7 deg: 1.7e-9 rad
constexpr int kInterpolationDegree = 1;

// A step back of the times at us into the first two seconds of a day after
// a leap second (note 4): the lines from 00:00:01 on are put back by 1 s,
// those before them marked as in the leap second. False when the step is
// not such a one.
bool leap_second_step(std::vector<AttitudeLine>& lines, int64_t us) {
  const int64_t d0 = us - us % kUsPerDay;
  if (!(us >= 0 && us - d0 < 2 * kUsPerSecond && leap_second_before(us))) return false;
  size_t k = lines.size();
  const auto within = [&](size_t i, int64_t from, int64_t to) { return lines[i].us >= from && lines[i].us < to; };
  while (k > 0 && within(k - 1, d0 + kUsPerSecond, d0 + 2 * kUsPerSecond)) lines[--k].us -= kUsPerSecond;
  while (k > 0 && within(k - 1, d0, d0 + kUsPerSecond) && !lines[k - 1].leap) lines[--k].leap = true;
  return true;
}

bool finite_words(const navblk& b) {
  for (float v : b.att_ang)
    if (!std::isfinite(v)) return false;
  for (float v : b.sensor_mat)
    if (!std::isfinite(v)) return false;
  return true;
}

std::vector<AttitudeLine> usable_lines(const PassResult& r, const PassInfo& info) {
  std::vector<AttitudeLine> lines;
  int64_t leap_us = 0;  // leap seconds passed so far, microseconds
  for (const Scene& sc : r.scenes) {
    const size_t first = static_cast<size_t>(sc.first_frame - 1) * static_cast<size_t>(r.lines_per_frame);
    for (size_t l = 0; l < sc.blocks.size(); ++l) {
      const navblk& b = sc.blocks[l];
      if (first + l >= info.line_us.size() || b.flag_nav != 0 || !finite_words(b)) continue;
      const int64_t us = info.start_us + info.line_us[first + l];
      if (!lines.empty() && us + leap_us <= lines.back().order) {
        if (!lines.back().leap && leap_second_step(lines, us)) leap_us += kUsPerSecond;
        if (us + leap_us <= lines.back().order) continue;
      }
      lines.push_back({us, us + leap_us, false, &b});
    }
  }
  return lines;
}

std::string epoch(const AttitudeLine& l) { return ccsds_epoch(l.us, l.leap); }

// What differs between the two segments' openings.
struct SegmentKind {
  const char* frame_a;
  const char* frame_b;
  const char* type;            // ATTITUDE_TYPE
  const char* euler_rot_seq;   // EULER_ROT_SEQ, nullptr for none
  std::vector<const char*> comments;  // the data block's comments on frames and columns
};

// The metadata of a segment and the opening of its data block: the
// comments on frames and columns, then what INTERPOLATION_DEGREE means
// (7.8: comments open the data block).
void open_segment(std::FILE* f, const CcsdsObject& object, const std::vector<AttitudeLine>& lines,
                  const SegmentKind& kind) {
  std::fprintf(f, "META_START\n");
  std::fprintf(f, "OBJECT_NAME = %s\n", object.name.c_str());
  std::fprintf(f, "OBJECT_ID = %s\n", object.id.c_str());
  std::fprintf(f, "CENTER_NAME = EARTH\n");
  std::fprintf(f, "REF_FRAME_A = %s\n", kind.frame_a);
  std::fprintf(f, "REF_FRAME_B = %s\n", kind.frame_b);
  std::fprintf(f, "TIME_SYSTEM = UTC\n");
  std::fprintf(f, "START_TIME = %s\n", epoch(lines.front()).c_str());
  std::fprintf(f, "STOP_TIME = %s\n", epoch(lines.back()).c_str());
  std::fprintf(f, "ATTITUDE_TYPE = %s\n", kind.type);
  if (kind.euler_rot_seq != nullptr) std::fprintf(f, "EULER_ROT_SEQ = %s\n", kind.euler_rot_seq);
  std::fprintf(f, "INTERPOLATION_METHOD = LINEAR\n");
  std::fprintf(f, "INTERPOLATION_DEGREE = %d\n", kInterpolationDegree);
  std::fprintf(f, "META_STOP\n\n");
  std::fprintf(f, "DATA_START\n");
  for (const char* c : kind.comments) std::fprintf(f, "COMMENT %s\n", c);
  std::fprintf(f, "COMMENT INTERPOLATION_DEGREE %d: the attitude between two data lines is the linear\n",
               kInterpolationDegree);
  std::fprintf(f, "COMMENT interpolation (a polynomial of that degree) of its neighbours, 1/6 s (LAC)\n");
  std::fprintf(f, "COMMENT or 2/3 s (GAC) apart\n");
}

// A data line: the epoch and the values with decimals digits each.
template <size_t N>
void data_line(std::FILE* f, const AttitudeLine& l, const std::array<double, N>& values, int decimals) {
  std::fprintf(f, "%s", epoch(l).c_str());
  for (double v : values) std::fprintf(f, " %s", ccsds_number(v, decimals).c_str());
  std::fprintf(f, "\n");
}

void sensor_segment(std::FILE* f, const CcsdsObject& object, const std::vector<AttitudeLine>& lines) {
  open_segment(f, object, lines,
               {"ITRF", "INSTRUMENT_1", "QUATERNION", nullptr,
                {"INSTRUMENT_1: the tilted sensor frame, axes the rows of the sensor matrix",
                 "rotation from ITRF to INSTRUMENT_1; epoch Q1 Q2 Q3 QC (scalar last)"}});
  for (const AttitudeLine& l : lines) {
    double m[3][3];
    std::array<double, 4> q{};
    // sensor_mat is column-major: element (i, j) at [i + 3 j].
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = static_cast<double>(l.block->sensor_mat[i + 3 * j]);
    matrix_quaternion(m, q.data());
    data_line(f, l, q, kQuaternionDecimals);
  }
  std::fprintf(f, "DATA_STOP\n");
}

void body_segment(std::FILE* f, const CcsdsObject& object, const std::vector<AttitudeLine>& lines) {
  open_segment(f, object, lines,
               {"SCANNAV_ORBITAL", "SC_BODY_1", "EULER_ANGLE", "ZYX",
                {"SCANNAV_ORBITAL: X toward the geodetic nadir, Y the flight direction, Z starboard",
                 "(Z = -(inertial velocity x X)); SC_BODY_1: X yaw, Y roll, Z pitch axis",
                 "epoch ANGLE_1 ANGLE_2 ANGLE_3 (deg) about Z, Y, X in turn: pitch, roll, yaw"}});
  for (const AttitudeLine& l : lines) {
    const float* a = l.block->att_ang;  // yaw, roll, pitch; written in rotation order pitch, roll, yaw
    const std::array<double, 3> angles{static_cast<double>(a[2]), static_cast<double>(a[1]),
                                       static_cast<double>(a[0])};
    data_line(f, l, angles, kAngleDecimals);
  }
  std::fprintf(f, "DATA_STOP\n");
}

}  // namespace

bool write_aem(const std::string& name, const PassResult& r, const PassInfo& info, const CcsdsObject& object,
               AemSegments segments, std::string& why) {
  const std::vector<AttitudeLine> lines = usable_lines(r, info);
  if (lines.empty()) {
    why = "cannot write " + name + ": no usable scan line";
    return false;
  }
  AtomicFile out;
  if (!out.open(name, why)) return false;
  std::FILE* f = out.get();
  std::fprintf(f, "CCSDS_AEM_VERS = 2.0\n");
  std::fprintf(f, "COMMENT attitude of the scan lines of the pass with %s 0 (navpass)\n", kFlagWords[0].field);
  std::fprintf(f, "CREATION_DATE = %s\n", ccsds_creation_date().c_str());
  std::fprintf(f, "ORIGINATOR = SCANNAV\n\n");
  if (segments != AemSegments::kBody) sensor_segment(f, object, lines);
  if (segments == AemSegments::kBoth) std::fprintf(f, "\n");
  if (segments != AemSegments::kSensor) body_segment(f, object, lines);
  return out.commit(why);
}

}  // namespace navpass
