// navsim pass simulation: options, the truth of every scan line and the
// frames that the library reads, and the files of a pass directory.
#ifndef NAVSIM_PASS_H
#define NAVSIM_PASS_H

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tools/navsim/earth_frames.h"
#include "tools/navsim/geometry.h"
#include "tools/navsim/image.h"
#include "scannav/records.h"
#include "tools/navsim/truth_orbit.h"

namespace navsim {

struct Options {
  bool gac = false;                 // GAC (5 lines per frame, 2/3 s apart) or LAC (1 line, 1/6 s)
  int lines = 4000;                 // scan lines of the pass (LAC default); GAC default: one orbit
  bool lines_given = false;
  uint64_t seed = 1;
  // Start: the first line's true time (UTC).
  int32_t year = 2003, month = 6, day = 15;
  double start_seconds = 36000.0;   // s of day
  double node_local_time = 10.5;    // mean local solar time of the descending node, hours
  double node_offset = -1.0;        // s from the start to the descending node; < 0: the middle of the pass
  double elements_age = 6.0;        // hours from the elements' epoch to the start
  // Offsets of the stored mean elements from the truth's (km, -, deg).
  double da = 0.05, de = 5.0e-5, di = 0.002, draan = -0.002, du = 0.008;
  bool offsets_given = false;
  // Error of the stored elements as a state error at their epoch: position
  // (m) and velocity (m/s), each in a random direction; with either non-zero
  // and no --element-offsets the offsets above are zero.
  double element_pos_error = 0.0, element_vel_error = 0.0;
  // Bad GPS solutions: this fraction of them off by a distance uniform in
  // [gps_bad_min, gps_bad_max] (m) in a random direction.
  double gps_bad_fraction = 0.0, gps_bad_min = 0.0, gps_bad_max = 0.0;
  // Noise, one standard deviation.
  double gps_pos_noise = 10.0;      // m per component
  double gps_vel_noise = 0.01;      // m/s per component
  double horizon_noise = 0.02;      // deg per crossing angle
  double sun_noise = 0.005;         // deg per sun angle
  double acs_noise = 0.002;         // deg per spacecraft-provided angle
  // Nutation of the truth attitude: amplitude on yaw (half of it on roll),
  // deg (< 0: drawn from 0.01..0.02), and the range its period is drawn
  // from, s.
  double nutation = -1.0;
  double nutation_period_min = 400.0, nutation_period_max = 800.0;
  // Faults: counts of affected frames (sensor samples for outliers).
  int drop_frames = 0;
  int corrupt_tags = 0;
  int outliers = 0;
  int host_flagged = 0;
  int attsrc = 1;                   // written into navctl.dat
  double scan_angle = 55.4;         // deg: scan angle of the line ends in the truth
  std::string params;               // directory of navctl.dat, navqc.dat, hs_cal.dat
  std::string eop;                  // IERS finals file of the truth's earth orientation ("" none)
  std::string out;                  // pass directory
  bool image = false;               // render the image channel (--image)
  ImageOptions image_opt;           // its pixels, misalignment, clock error, noise, clouds, database
};

// Fault bits of a line in the truth file.
enum FaultBits : int {
  kFaultHostFlag = 1,      // the frame's host flag word 1 (flag_nav) is set
  kFaultCorruptTag = 2,    // the frame's time tag is corrupt
  kFaultOutlier = 4,       // a sensor sample of the frame is an outlier
  kFaultAfterDrop = 8,     // frames were dropped just before this frame
  kFaultBadGps = 16,       // the frame's GPS position is a bad solution (--gps-bad)
};

struct TruthLine {
  int line = 0, frame = 0;
  double t = 0.0;             // J2000 s
  Vec pos{}, vel{};           // earth-fixed, km, km/s
  double yaw = 0, roll = 0, pitch = 0, tilt = 0;  // deg
  int sunlit = 0;             // 1 when the spacecraft sees the sun
  Vec sun{};                  // apparent geocentric sun, earth-fixed unit vector
  Vec centre{}, first{}, last{};  // ground points of the centre pixel and the scan ends, km
  int faults = 0;
};

struct Pass {
  Options opt;
  navctl ctl{};
  navqc qc{};
  double start = 0.0;         // J2000 s of the first line
  double node_time = 0.0;     // J2000 s of the descending node
  double epoch = 0.0;         // J2000 s of the stored elements
  State epoch_state{};        // truth inertial state at the epoch
  State stored_state{};       // the state the stored elements are made from (epoch_state and its error)
  EarthData earth;            // earth-orientation data of the pass's dates (none: UT1 = UTC)
  std::vector<nav_frame> frames;
  std::vector<TruthLine> truth;
  Image image;                // the image channel, when asked for
};

// Parses the command line into opt; false (with a message on standard
// error) on a bad option. Sets help when usage was asked for.
bool parse_options(int argc, char** argv, Options& opt, bool& help);
void print_usage();

// Builds the pass: reads the parameters, integrates the truth and makes the
// frames. Throws std::runtime_error with a message on failure.
void simulate(Pass& pass);

// Writes the pass directory: frames.dat, truth.csv, navctl.dat, navqc.dat,
// hs_cal.dat, orbctl.nml, elements.dat and the two-line-element file (and
// image.f32 with image_truth.csv when the image was rendered).
void write_pass(const Pass& pass);

}  // namespace navsim

#endif  // NAVSIM_PASS_H
