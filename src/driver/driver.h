// Scene navigation driver and configuration: the parameter files, the
// scene driver zelnav and its working arrays.
//
// navctl.dat and navqc.dat are text files of value lines, one value per
// line in the record's word order, read from columns 1-12; a line whose
// first character is '!' is a comment. Reals without a decimal point carry
// 4 implied decimals ("15" reads 0.0015, "15." reads 15.0).
#ifndef SCANNAV_DRIVER_H
#define SCANNAV_DRIVER_H

#include <cstdint>
#include <cstdio>

#include "base/array.h"
#include "companion/earth_orientation.h"
#include "src/attitude/attitude_driver.h"
#include "scannav/records.h"
#include "scannav/settings.h"
#include "src/smoothing/smoothing.h"
#include "src/telemetry/telemetry.h"
#include "src/tilt/tilt.h"
#include "src/time/time.h"
#include "src/tlm.h"

namespace scannav {

// Characters of a parameter-file line that are read; the rest is cut.
constexpr int kParameterLineLength = 80;

// Next line of unit whose first character is not comment, cut or blank
// padded to 80 characters (no terminating NUL). status 0 when a line was
// returned, -1 at end of file or on a read error.
void inline_(std::FILE* unit, char comment, char line[kParameterLineLength], int& status);

// Reads navctl from "$NAVCTL/navctl.dat". status 0 when all 88 values were
// read, -1 otherwise (with a message); values read before a failure are
// stored, the other words keep their content.
void readctl(navctl& ctl, int& status);

// Reads navqc from "$NAVQC/navqc.dat"; as readctl, 25 values.
void readqc(navqc& qc, int& status);

struct orbit_determination_storage;

// Prepares a pass: constants, navctl.dat, navqc.dat, the earth orientation
// (the settings' eop_file into eop, the window around the pass), then the
// orbit of the pass (orbcomp, with the settings) into table. status 0
// success, else that of the first failing step. The files' directories
// are those of the call's ScopedDirectories.
void initnav(const nav_frame* frames, int nframes, navctl& ctl, navqc& qc, orbit_table& table, int& status,
             gconst& constants, orbit_determination_storage& od, EopTable& eop, EarthOrientation& earth,
             const Settings& settings);

// ---- Parameter fields (shared by readctl and readqc) --------------------

enum class WordKind { integer, real };

// A run of count consecutive record words of one kind.
struct WordRun {
  WordKind kind;
  int count;
};

// Reads the 12-column value field of line as an integer (optionally signed
// digits; blanks ignored; all blanks read 0). False when it is not one.
bool read_integer_field(const char line[kParameterLineLength], int32_t& value);

// Reads the 12-column value field of line as a real with 4 implied
// decimals: optionally signed digits with an optional decimal point and an
// optional exponent (E, D or Q and an optionally signed integer, or a signed
// integer alone); blanks ignored; all blanks read 0; the decimal value is
// rounded once to single precision. False when it is not a finite real.
bool read_real_field(const char line[kParameterLineLength], float& value);

// Number of words described by a table of runs.
template <int N>
constexpr int words_of(const WordRun (&runs)[N]) {
  int n = 0;
  for (const WordRun& r : runs) n += r.count;
  return n;
}

// Reads the words of a record described by runs, one value line each (via
// inline_ with comment '!'), storing each word as soon as it is read. True
// when every word was read.
bool read_parameter_words(std::FILE* unit, const WordRun* runs, int nruns, void* record);

// Reads a parameter file: the name (a "$VARIABLE/file" reference, expanded
// with expand_env_path in a blank-padded buffer of name_length characters),
// then every word of the record. Returns 0 when all were read, -1 otherwise,
// printing open_failure when the file cannot be opened and short_file when
// it ends or a field is unreadable first.
int read_parameter_file(const char* name, int name_length, const WordRun* runs, int nruns, void* record,
                        const char* open_failure, const char* short_file);

// ---- Scene driver -------------------------------------------------------

// Working arrays of zelnav, one entry per scan line (capacity 16000 lines);
// each scene overwrites the entries of its lines.
struct zelnav_storage {
  Array1<double, kMaxLines> time;          // s of each line after timref (proctim2)
  double timref[3];                        // reference year, day of year, seconds of day
  Array2<float, 3, kMaxLines> pos;         // earth-fixed position, km (orb_interp)
  Array2<float, 3, kMaxLines> vel;         // earth-fixed velocity, km/s (orb_interp)
  Array1<int32_t, kMaxLines> orbfl;        // 0 orbit interpolated, 1 none
  Array3<float, 3, 3, kMaxLines> attxfm;   // earth-fixed to orbital frame (cmpaxm)
  Array2<float, 3, kMaxLines> att_ang;     // fitted spacecraft yaw, roll, pitch, degrees (sc_att)
  Array1<int32_t, kMaxLines> attangfl;     // 0 att_ang usable
  Array1<float, kMaxLines> tiltpr;         // tilt angle, degrees (tiltcomp)
  Array1<int32_t, kMaxLines> tiltfl;       // 0 static, 1 no usable tilt, 2 moving
};

// The pieces of the working storage a scene uses.
// The host's progress hook of a long call: report(user, fraction done,
// stage) between the stages; false asks the call to stop. No hook: go on.
struct StageProgress {
  bool (*report)(void* user, double fraction, const char* stage) = nullptr;
  void* user = nullptr;
  bool go_on(double fraction, const char* stage) const { return report == nullptr || report(user, fraction, stage); }
};

struct zelnav_pieces {
  const gconst& constants;
  tlm& telemetry;                // navtlm
  navtlm_storage& tilt_state;    // navtlm
  proctim2_storage& proctim;     // proctim2
  zelnav_storage& scene;         // the driver's per-line arrays
  runfit3t_storage& smoothing;   // tiltcomp's running fits
  tiltcomp_storage& tilt_fit;    // tiltcomp
  attcmp_pieces attitude;        // attcmp (sensor attitude)
  EopTable& eop;                 // earth-orientation data (loaded at the first scene without initnav)
  EarthOrientation& earth;       // the pass's earth orientation, its window moved to the scene
  StageProgress progress{};      // asked between the stages whether to go on
  const Settings& settings;      // the navigator's settings (eop_file at the first scene without initnav)
};

// One message with the time spans of a scene's lines (timref, first and
// last line s after it) and of the orbit table: the scene falls outside its
// orbit. See report_orbit_span.cpp.
void report_orbit_span(const double timref[3], double first, double last, const orbit_table& table);

// Navigates one scene: from nframes frames to nlines navigation blocks
// blk (the host's array of 16000 lines; at most min(nframes x nper, 16000)
// are written), the tilt of every line and the tilt ranges in tb, and the
// descending node's longitude (degrees) and time (ms from 00:00 of the
// reference day). No status: the outcome is in the flag words; a scene the
// progress hook stops between two stages ends with nlines = 0 and one
// message. See zelnav.cpp.
void zelnav(const zelnav_pieces& ws, const navqc& qc, const navctl& ctl, const nav_frame* frames, int nframes,
            const orbit_table& table, int& nlines, navblk* blk, tiltblk& tb, float& xlon_node, int32_t& tnode_ms);

class Navigator;

// The navigator of the C entries: it works on process_workspace(), created
// on first use and kept for the whole process.
Navigator& process_navigator();

}  // namespace scannav

#endif  // SCANNAV_DRIVER_H
