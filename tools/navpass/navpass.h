// navpass: the reference host. Shared declarations of its parts: the
// navigated pass, its output files (docs/navpass-output.md) and the error
// report against a truth file (docs/truth-file.md).
#ifndef NAVPASS_NAVPASS_H
#define NAVPASS_NAVPASS_H

#include <cstdint>
#include <string>
#include <vector>

#include "scannav/records.h"

namespace navpass {

// One navigated scene.
struct Scene {
  int first_frame = 0;   // 1-based index in the pass
  int nframes = 0;
  int32_t nlines = 0;
  float xlon_node = 0.0f;
  int32_t tnode_ms = 0;
  std::vector<navblk> blocks;  // nlines blocks
  tiltblk tilt{};
};

struct PassResult {
  int lines_per_frame = 1;
  orbit_table* table = nullptr;
  std::vector<Scene> scenes;
};

// One line of the truth file.
struct TruthLine {
  int line = 0;
  int32_t year = 0, day = 0;
  double seconds = 0.0;
  double pos[3] = {}, yaw = 0, roll = 0, pitch = 0, tilt = 0;
  int sunlit = 0;
  double centre[3] = {}, first[3] = {}, last[3] = {};
  int faults = 0;
  bool have_sun = false;  // the truth file has the sun columns (sx, sy, sz)
  double sun[3] = {};     // apparent geocentric sun, earth-fixed unit vector
};

struct Truth {
  double scan_angle = 55.4;  // deg
  std::vector<TruthLine> lines;
};

// Reads the truth file; false with the reason in why.
bool read_truth(const std::string& name, Truth& truth, std::string& why);

// Writes navigation.dat, navigation.csv and scenes.csv into dir; false with
// the reason in why.
bool write_outputs(const std::string& dir, const PassResult& r, std::string& why);

// A named value of the report (report.txt: "name = value" lines).
struct ReportItem {
  std::string name;
  double value;
};

// The summary of the pass (scenes, lines, flagged lines per flag word,
// nodes), printed and added to items.
void summarize(const PassResult& r, std::vector<ReportItem>& items);

// The errors against the truth, printed and added to items.
void report_errors(const PassResult& r, const Truth& truth, std::vector<ReportItem>& items);

// Ground point (km, earth-fixed) of the look direction at scan angle
// (degrees) of a navigation block, from sensor_mat and ell_coef; false when
// the direction misses the earth.
bool block_ground_point(const navblk& b, double scan, double g[3]);

}  // namespace navpass

#endif  // NAVPASS_NAVPASS_H
