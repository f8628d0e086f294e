// navpass --image: the image channel of a pass (docs/image-file.md)
// assessed scene by scene against the coastlines (scannav_assess_navigation),
// with the errors of the image's pixels against the image's own truth
// (image_truth.csv from navsim) before and after the correction.
#ifndef NAVPASS_IMAGE_ASSESSMENT_H
#define NAVPASS_IMAGE_ASSESSMENT_H

#include <cstdint>
#include <string>
#include <vector>

#include "scannav/scannav.h"
#include "tools/navpass/navpass.h"

namespace navpass {

// An image file: lines x pixels float32, pixel fastest.
struct ImageChannel {
  int32_t lines = 0, pixels = 0;
  std::vector<float> value;
};

// Reads an image file from its bytes: the magic "SNIMAGE1", int32 lines and
// pixels (little-endian, 1..16000 and 1..8192), then exactly lines x
// pixels little-endian float32. False with why on anything else.
bool parse_image(const unsigned char* data, size_t size, ImageChannel& im, std::string& why);
bool read_image(const std::string& file, ImageChannel& im, std::string& why);

// The true ground points of some image pixels (navsim's image_truth.csv)
// and the misalignment and clock error the image was made with.
struct ImageTruth {
  double misalign[3] = {};
  double clock_error = 0.0;
  struct Point {
    int line, pixel;
    double lat, lon;
  };
  std::vector<Point> points;
};
bool read_image_truth(const std::string& file, ImageTruth& t, std::string& why);

// The assessment of one scene.
struct SceneAssessment {
  int scene = 0;
  int32_t first_line = 0;         // the scene's first line in the image, 0-based
  scannav_assessment result{};
  std::vector<scannav_chip> chips;
  Stats before, after;            // errors of the image's truth points, m (with a truth)
  Stats floor;                    // the same with the best correction (below)
  bool have_best = false;
  double best[4] = {};            // the correction that fits the truth points best (yaw, roll, pitch, time)
};

// Assesses every scene whose lines lie in the image; database "" for the
// library's default. False with why when the image does not fit the pass.
bool assess_image(const PassResult& r, const std::vector<double>& scan, const ImageChannel& im,
                  const std::string& database, const ImageTruth* truth, std::vector<SceneAssessment>& out,
                  std::string& why);

// The assessment's lines printed and its figures added to items.
void report_assessment(const std::vector<SceneAssessment>& a, const ImageTruth* truth, std::vector<ReportItem>& items);

// Writes dir/image_coast.dat for the quick-looks: the magic "SNCOAST1",
// int32 lines and pixels of the image, then one byte per image pixel: bit 0
// land at its navigated position, bit 1 land at its corrected position
// (without a correction: as bit 0), 255 where the pixel has no position
// (a line of no scene, a ray off the earth). False with why when the
// shoreline database cannot be read or the file written.
bool write_coast_masks(const std::string& dir, const PassResult& r, const std::vector<double>& scan,
                       const ImageChannel& im, const std::vector<SceneAssessment>& a, const std::string& database,
                       std::string& why);

// navpass --image FILE: reads the image's truth (image_truth.csv beside
// it) when there is one, assesses every scene (assess_image), writes the
// coastline masks (unless the database could not be read, which the
// assessment's own line says), prints the result and adds its figures to
// items and the assessment's own to info.assessment (the netCDF file's
// attributes). False with why when the image does not fit the pass or the
// truth cannot be read.
bool run_image_assessment(const std::string& image_file, const std::string& database, const std::string& out_dir,
                          const PassResult& r, const std::vector<double>& scan, const ImageChannel& im,
                          PassInfo& info, std::vector<ReportItem>& items, std::string& why);

// True for the figures of the assessment itself (corrections, sigmas,
// correlation, chips, residual, status), which go into the netCDF file; the
// comparisons with a truth stay in the report.
bool assessment_attribute(const std::string& name);

}  // namespace navpass

#endif  // NAVPASS_IMAGE_ASSESSMENT_H
