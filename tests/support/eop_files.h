// Test helper: earth-orientation files for the tests: the real excerpt
// shipped in tests/data (IERS finals2000A lines of June 2003), its values
// read here on their own (fixed columns of the IERS format), and scratch
// files of given text with SCANNAV_EOP pointing at them.
#ifndef SCANNAV_TESTS_EOP_FILES_H
#define SCANNAV_TESTS_EOP_FILES_H

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "companion/earth_orientation.h"

namespace scannav::test {

// tests/data/finals_2003_06.txt: MJD 52791 (2003 June 1) to 52820.
inline std::string june_2003_file() {
  const char* root = std::getenv("SCANNAV_SOURCE_DIR");
  return std::string(root != nullptr ? root : ".") + "/tests/data/finals_2003_06.txt";
}

inline std::vector<std::string> file_lines(const std::string& name) {
  std::ifstream in(name);
  std::vector<std::string> lines;
  std::string l;
  while (std::getline(in, l)) lines.push_back(l);
  return lines;
}

// One day of the excerpt: MJD, pole (arcsec), UT1 - UTC (s).
struct EopLine {
  int mjd;
  double x, y, dut1;
};

inline EopLine eop_line(const std::string& l) {
  return {std::stoi(l.substr(7, 5)), std::stod(l.substr(18, 9)), std::stod(l.substr(37, 9)),
          std::stod(l.substr(58, 10))};
}

// The excerpt read by the library into a table, and an earth orientation
// that uses it (no window prepared).
struct June2003 {
  std::unique_ptr<EopTable> table = std::make_unique<EopTable>();
  std::unique_ptr<EarthOrientation> eo = std::make_unique<EarthOrientation>();
  bool read = false;
  June2003() {
    read = read_eop_file(june_2003_file().c_str(), *table);
    eo->have_eop = read;
    eo->eop = read ? table.get() : nullptr;
  }
};

// The excerpt's values interpolated here, a fraction f of the way from its
// line k (0-based, 2003 June k + 1) to the next: pole (radians), UT1 - UTC (s).
struct EopValues {
  double xp, yp, dut1;
};
inline EopValues june_2003_at(int k, double f) {
  constexpr double kArcsecond = 3.14159265358979323846 / 648000.0;
  const std::vector<std::string> lines = file_lines(june_2003_file());
  const EopLine a = eop_line(lines.at(static_cast<size_t>(k))), b = eop_line(lines.at(static_cast<size_t>(k + 1)));
  return {(a.x + f * (b.x - a.x)) * kArcsecond, (a.y + f * (b.y - a.y)) * kArcsecond, a.dut1 + f * (b.dut1 - a.dut1)};
}

// A file of the given text in a scratch directory, removed with the object.
class EopScratchFile {
 public:
  explicit EopScratchFile(const std::string& text, const char* name = "finals.txt") {
    dir_ = std::filesystem::temp_directory_path() / ("scannav-eop-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / name).string();
    std::ofstream(path_, std::ios::binary) << text;
  }
  ~EopScratchFile() { std::filesystem::remove_all(dir_); }
  EopScratchFile(const EopScratchFile&) = delete;
  EopScratchFile& operator=(const EopScratchFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::filesystem::path dir_;
  std::string path_;
};

inline std::string joined(const std::vector<std::string>& lines) {
  std::ostringstream s;
  for (const std::string& l : lines) s << l << '\n';
  return s.str();
}

}  // namespace scannav::test

#endif  // SCANNAV_TESTS_EOP_FILES_H
