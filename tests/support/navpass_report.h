// navpass's report.txt ("name = value" a line) as a map; a line whose value
// is not a number ("nan") is left out.
#ifndef SCANNAV_TESTS_NAVPASS_REPORT_H
#define SCANNAV_TESTS_NAVPASS_REPORT_H

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace scannav::test {

inline std::map<std::string, double> read_navpass_report(const std::filesystem::path& file) {
  std::map<std::string, double> r;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key, eq;
    double v = 0.0;
    if (s >> key >> eq >> v) r[key] = v;
  }
  return r;
}

}  // namespace scannav::test

#endif  // SCANNAV_TESTS_NAVPASS_REPORT_H
