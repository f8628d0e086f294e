// geoidgen: writes the geoid grid of the library (src/geoloc/geoid_grid.h)
// as a C++ source file, from the compiled gravity-field coefficients.
//
// Usage: geoidgen OUT.cpp
//
// Every node is synthesised (geoid_parallel, to the full degree of the
// coefficients): the rows beyond the poles by the synthesis at those
// latitudes (which equals the heights across the pole), the longitudes of
// one turn once and the columns outside it copied from them, the nodes of a
// pole row all set to the pole's height. Values are written with nine
// significant digits, which give back the float of each node exactly. The file is written whole to
// OUT.cpp.tmp and renamed, so that an interrupted run leaves no partial
// source. Exit status 0, or 1 with a message on standard error.
//
// Called: library_geoid_model, geoid_parallel.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "src/geoloc/geoid_grid.h"
#include "tools/geoidgen/geoidgen.h"

namespace {

constexpr double kRadian = 0.017453292519943295769;  // radians per degree
constexpr int kValuesPerLine = 8;

constexpr int kTurn = 360 * scannav::kGeoidPerDegree;  // distinct longitudes

// cos(m lambda_j), sin(m lambda_j) of the longitudes -180 + j / kGeoidPerDegree, j < kTurn.
void longitude_terms(int top, std::vector<double>& cml, std::vector<double>& sml) {
  cml.resize(static_cast<size_t>(kTurn) * (top + 1));
  sml.resize(cml.size());
  for (int j = 0; j < kTurn; ++j) {
    const double lon = (-180.0 + static_cast<double>(j) / scannav::kGeoidPerDegree) * kRadian;
    for (int m = 0; m <= top; ++m) {
      cml[static_cast<size_t>(j) * (top + 1) + m] = std::cos(m * lon);
      sml[static_cast<size_t>(j) * (top + 1) + m] = std::sin(m * lon);
    }
  }
}

bool write_grid(const char* path) {
  const scannav::GeoidModel g = scannav::library_geoid_model();
  std::vector<double> cml, sml, row(kTurn);
  longitude_terms(g.degree, cml, sml);
  const std::string tmp = std::string(path) + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "w");
  if (f == nullptr) return false;
  std::fprintf(f, "// Generated at build time by tools/geoidgen; do not edit.\n");
  std::fprintf(f, "#include \"src/geoloc/geoid_grid.h\"\n\nnamespace scannav {\n\n");
  std::fprintf(f, "const float kGeoidGrid[kGeoidNodes] = {\n");
  int on_line = 0;
  for (int i = 0; i < scannav::kGeoidRows; ++i) {
    const double lat = -90.0 + static_cast<double>(i - 1) / scannav::kGeoidPerDegree;
    scannav::geoid_parallel(g, lat * kRadian, cml.data(), sml.data(), kTurn, row.data());
    const bool pole = i == 1 || i == scannav::kGeoidRows - 2;
    for (int j = 0; j < scannav::kGeoidColumns; ++j) {
      const double v = pole ? row[0] : row[(j - 1 + kTurn) % kTurn];
      std::fprintf(f, "%.9g,", static_cast<double>(static_cast<float>(v)));
      if (++on_line == kValuesPerLine) {
        std::fputc('\n', f);
        on_line = 0;
      }
    }
  }
  std::fprintf(f, "\n};\n\n}  // namespace scannav\n");
  const bool ok = std::ferror(f) == 0;
  if (std::fclose(f) != 0 || !ok) return false;
  return std::rename(tmp.c_str(), path) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: geoidgen OUT.cpp\n");
    return 1;
  }
  if (!write_grid(argv[1])) {
    std::fprintf(stderr, "geoidgen: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
