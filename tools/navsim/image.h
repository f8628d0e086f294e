// navsim's image channel: land and sea brightness at the TRUE lines of
// sight of every pixel (with the instrument's misalignment and the image's
// clock error), with noise and clouds, from the shoreline database
// (docs/image-file.md).
#ifndef NAVSIM_IMAGE_H
#define NAVSIM_IMAGE_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/navsim/geometry.h"

namespace navsim {

// The true line of sight at a time: earth-fixed position (km) and the
// sensor's rows (row 0: scan angle 0, row 2: positive scan angles).
struct Sight {
  Vec pos{};
  Mat smat{};
};

struct ImageOptions {
  int pixels = 0;                 // pixels a line (0: 2048 LAC, 409 GAC)
  double scan_angle = 55.4;       // deg, the line ends
  double misalign[3] = {};        // deg: yaw, roll, pitch of the instrument against the attitude
  double clock_error = 0.0;       // s: the image's line times are this much late
  double noise = 0.3;             // K, one standard deviation
  double cloud_fraction = 0.0;    // share of the pixels under cloud
  std::string gshhg;              // the shoreline database
};

struct ImageTruthPoint {
  int line = 0, pixel = 0;        // 0-based
  double lat = 0.0, lon = 0.0;    // true ground point of the pixel's centre, degrees
};

struct Image {
  int lines = 0, pixels = 0;
  std::vector<float> value;       // lines x pixels, K
  std::vector<ImageTruthPoint> truth;
};

// Renders the image of lines whose true (tagged) times are line_times:
// sight(t) gives the true line of sight at t. seed: the noise's and the
// clouds' seed.
Image render_image(const ImageOptions& o, const std::vector<double>& line_times, double line_dt, uint64_t seed,
                   const std::function<Sight(double)>& sight);

// Writes image.f32 and image_truth.csv into dir; throws on failure.
void write_image(const std::string& dir, const ImageOptions& o, const Image& im);

}  // namespace navsim

#endif  // NAVSIM_IMAGE_H
