// navsim image channel (image.h): a thermal channel, sea 290 K, land
// 300 K, cloud tops 255 K. Each pixel's value is the land share of its
// footprint (4 x 4 points over its sampling cell: a quarter of a line and
// of a pixel apart, at their own times and scan angles) on the shoreline
// database read by navsim itself (shoreline.h), mixed with cloud by the
// cloud field's opacity, plus Gaussian noise.
//
// The footprint points are placed by bilinear interpolation of latitude
// and longitude between true ground points at half-pixel and half-line
// steps (3 rows a line, 2 npix + 1 columns), each the ray of the true
// sensor rows from the true position at that time and scan angle.
#include "tools/navsim/image.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "tools/navsim/shoreline.h"

namespace navsim {

namespace {

constexpr double kRe = 6378.137;
constexpr double kOmfsq = (1.0 - 1.0 / 298.257) * (1.0 - 1.0 / 298.257);
constexpr float kSea = 290.0f, kLand = 300.0f, kCloud = 255.0f;  // K
constexpr int kLacPixels = 2048, kGacPixels = 409;
constexpr int kTruthLineStep = 16, kTruthPixelStep = 32;
constexpr double kSub[4] = {-0.375, -0.125, 0.125, 0.375};

struct LatLon {
  double lat = NAN, lon = NAN;
};

LatLon ground_point(const Sight& s, double scan_deg) {
  const Vec d = std::cos(scan_deg * kDegree) * s.smat[0] + std::sin(scan_deg * kDegree) * s.smat[2];
  Vec g{};
  LatLon p;
  if (ray_ellipsoid(s.pos, d, kRe, kOmfsq, g)) geodetic(g, kOmfsq, p.lat, p.lon);
  return p;
}

double wrap_near(double lon, double ref) {
  while (lon - ref > 180.0) lon -= 360.0;
  while (lon - ref < -180.0) lon += 360.0;
  return lon;
}

// Cloud opacity of every pixel: Gaussian blobs thresholded at the
// (1 - fraction) quantile, with a soft edge.
std::vector<float> clouds(int lines, int pixels, double fraction, std::mt19937_64& rng) {
  std::vector<float> field(static_cast<size_t>(lines) * static_cast<size_t>(pixels), 0.0f);
  if (fraction <= 0.0) return field;
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const int blobs = std::max(4, static_cast<int>(static_cast<double>(lines) * pixels / 20000.0));
  for (int b = 0; b < blobs; ++b) {
    const double cl = u(rng) * lines, ck = u(rng) * pixels, sg = 10.0 + 50.0 * u(rng);
    const int l0 = std::max(0, static_cast<int>(cl - 3 * sg)), l1 = std::min(lines, static_cast<int>(cl + 3 * sg));
    const int k0 = std::max(0, static_cast<int>(ck - 3 * sg)), k1 = std::min(pixels, static_cast<int>(ck + 3 * sg));
    for (int l = l0; l < l1; ++l)
      for (int k = k0; k < k1; ++k) {
        const double r2 = ((l - cl) * (l - cl) + (k - ck) * (k - ck)) / (2 * sg * sg);
        field[static_cast<size_t>(l) * static_cast<size_t>(pixels) + static_cast<size_t>(k)] +=
            static_cast<float>(std::exp(-r2));
      }
  }
  std::vector<float> sorted = field;
  const auto at = sorted.begin() + static_cast<std::ptrdiff_t>((1.0 - std::min(fraction, 1.0)) * (sorted.size() - 1));
  std::nth_element(sorted.begin(), at, sorted.end());
  const float thr = *at, edge = 0.3f * std::max(thr, 1e-3f);
  for (float& f : field) f = std::clamp((f - thr) / edge, 0.0f, 1.0f);
  return field;
}

}  // namespace

Image render_image(const ImageOptions& o, const std::vector<double>& line_times, double line_dt, uint64_t seed,
                   const std::function<Sight(double)>& sight) {
  Shoreline shore(o.gshhg);
  Image im;
  im.lines = static_cast<int>(line_times.size());
  im.pixels = o.pixels > 0 ? o.pixels : (line_dt > 0.5 ? kGacPixels : kLacPixels);
  const int K = im.pixels, cols = 2 * K + 1;
  const double step = K > 1 ? 2.0 * o.scan_angle / (K - 1) : 0.0;  // deg between pixels
  std::mt19937_64 rng(seed ^ 0x696d616765ULL);
  const std::vector<float> cloud = clouds(im.lines, K, o.cloud_fraction, rng);
  std::normal_distribution<double> noise(0.0, o.noise);
  im.value.assign(static_cast<size_t>(im.lines) * static_cast<size_t>(K), NAN);
  std::vector<LatLon> grid(static_cast<size_t>(3 * cols));
  for (int l = 0; l < im.lines; ++l) {
    const double t = line_times[static_cast<size_t>(l)] - o.clock_error;  // when the line was really seen
    for (int r = 0; r < 3; ++r) {
      const Sight s = sight(t + (r - 1) * 0.5 * line_dt);
      for (int j = 0; j < cols; ++j)
        grid[static_cast<size_t>(r * cols + j)] = ground_point(s, -o.scan_angle + (j - 1) * 0.5 * step);
    }
    for (int k = 0; k < K; ++k) {
      const LatLon& c = grid[static_cast<size_t>(cols + 2 * k + 1)];
      if (l % kTruthLineStep == 0 && k % kTruthPixelStep == 0 && std::isfinite(c.lat))
        im.truth.push_back({l, k, c.lat, c.lon});
      int land = 0, seen = 0;
      for (double u : kSub)
        for (double v : kSub) {
          const double fr = 1.0 + 2.0 * u, fc = 2.0 * k + 1 + 2.0 * v;  // grid coordinates
          const int r0 = fr < 1.0 ? 0 : 1, c0 = static_cast<int>(std::floor(fc));
          const double a = fr - r0, b = fc - c0;
          const LatLon& p00 = grid[static_cast<size_t>(r0 * cols + c0)];
          const LatLon& p01 = grid[static_cast<size_t>(r0 * cols + c0 + 1)];
          const LatLon& p10 = grid[static_cast<size_t>((r0 + 1) * cols + c0)];
          const LatLon& p11 = grid[static_cast<size_t>((r0 + 1) * cols + c0 + 1)];
          const double lat = (1 - a) * ((1 - b) * p00.lat + b * p01.lat) + a * ((1 - b) * p10.lat + b * p11.lat);
          const double lon = (1 - a) * ((1 - b) * p00.lon + b * wrap_near(p01.lon, p00.lon)) +
                             a * ((1 - b) * wrap_near(p10.lon, p00.lon) + b * wrap_near(p11.lon, p00.lon));
          if (!std::isfinite(lat) || !std::isfinite(lon)) continue;
          ++seen;
          land += shore.land(lat, lon);
        }
      if (seen == 0) continue;  // off the earth: no data
      const size_t i = static_cast<size_t>(l) * static_cast<size_t>(K) + static_cast<size_t>(k);
      const float surface = kSea + (kLand - kSea) * static_cast<float>(land) / static_cast<float>(seen);
      im.value[i] = (1.0f - cloud[i]) * surface + cloud[i] * kCloud + static_cast<float>(noise(rng));
    }
  }
  return im;
}

void write_image(const std::string& dir, const ImageOptions& o, const Image& im) {
  const std::string name = (std::filesystem::path(dir) / "image.f32").string();
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (f == nullptr) throw std::runtime_error("cannot write " + name + ": " + std::strerror(errno));
  const char magic[8] = {'S', 'N', 'I', 'M', 'A', 'G', 'E', '1'};
  const int32_t dims[2] = {im.lines, im.pixels};
  bool ok = std::fwrite(magic, 1, 8, f) == 8 && std::fwrite(dims, sizeof dims, 1, f) == 1;
  ok = ok && std::fwrite(im.value.data(), sizeof(float), im.value.size(), f) == im.value.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) throw std::runtime_error("cannot write " + name);
  const std::string tname = (std::filesystem::path(dir) / "image_truth.csv").string();
  std::FILE* t = std::fopen(tname.c_str(), "w");
  if (t == nullptr) throw std::runtime_error("cannot write " + tname + ": " + std::strerror(errno));
  std::fprintf(t, "# scannav image truth 1\n");
  std::fprintf(t, "# misalign_deg %.6f %.6f %.6f\n", o.misalign[0], o.misalign[1], o.misalign[2]);
  std::fprintf(t, "# clock_error_s %.6f\n", o.clock_error);
  std::fprintf(t, "# lines %d pixels %d scan_angle_deg %.4f\n", im.lines, im.pixels, o.scan_angle);
  std::fprintf(t, "line,pixel,lat,lon\n");
  for (const ImageTruthPoint& p : im.truth) std::fprintf(t, "%d,%d,%.9f,%.9f\n", p.line, p.pixel, p.lat, p.lon);
  if (std::fclose(t) != 0) throw std::runtime_error("cannot write " + tname);
}

}  // namespace navsim
