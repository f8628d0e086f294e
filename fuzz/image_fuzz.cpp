// Fuzz target: the image input of the coastline assessment, both as bytes
// of an image file (navpass's parse_image) and as the values and shape of
// the image handed to scannav_assess_navigation.
//
// Input: byte 0 bit 0 chooses. 0: the rest is an image file: parse_image
// either refuses it with a message or gives lines x pixels values of the
// header's shape. 1: byte 1 the scene's start (10 s steps along the test
// orbit of geoloc_scene.h, over the Sahara, the Mediterranean and the Gulf
// of Guinea), bytes 2, 3 the image's lines and pixels (1..64 each, the
// scene 48 x 48: other shapes are refused), then the image's values as real
// 4 (missing ones 0, so a short input is a partly constant image).
// Properties: the status is one of the documented ones; with status 0 every
// correction, sigma and the residual are finite and the sigmas positive;
// otherwise they are NaN; the chips written are at most those asked for,
// used plus rejected make those found, and every chip lies in the scene.
// Without the shoreline database the entry reports it (status -9).
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "scannav/scannav.h"
#include "tests/support/geoloc_scene.h"
#include "tools/navpass/image_assessment.h"

namespace {

constexpr int kScene = 48;
constexpr int kMaxChips = 8;

void check_file(const uint8_t* data, std::size_t size) {
  navpass::ImageChannel im;
  std::string why;
  if (!navpass::parse_image(data, size, im, why)) {
    scannav::fuzz::require(!why.empty(), "a refused image file says why");
    return;
  }
  scannav::fuzz::require(im.lines >= 1 && im.pixels >= 1 &&
                             im.value.size() == static_cast<size_t>(im.lines) * static_cast<size_t>(im.pixels),
                         "an accepted image has its header's shape");
}

void check_assessment(scannav::fuzz::InputReader& in) {
  using scannav::fuzz::require;
  const double t0 = 10.0 * in.u8() - 600.0;
  const int32_t lines = 1 + (in.u8() & 63), pixels = 1 + (in.u8() & 63);
  const std::vector<navblk> blocks = scannav::test::geoloc::scene(kScene, t0);
  const std::vector<double> scan = scannav::test::geoloc::scan_angles(kScene, 20.0);
  std::vector<float> image(static_cast<size_t>(lines) * static_cast<size_t>(pixels), 0.0f);
  for (float& v : image) v = static_cast<float>(in.f32());
  scannav_assessment r{};
  scannav_chip chips[kMaxChips];
  int32_t n = -1;
  const int32_t st = scannav_assess_navigation(nullptr, blocks.data(), kScene, scan.data(), nullptr, kScene,
                                               image.data(), lines, pixels, &r, chips, kMaxChips, &n);
  require(st == r.status, "the status returned is the result's");
  require(st == SCANNAV_ASSESS_OK || st == SCANNAV_ASSESS_TOO_FEW_CHIPS || st == SCANNAV_ASSESS_ERR_IMAGE ||
              st == SCANNAV_ASSESS_ERR_DATABASE,
          "a documented status");
  require((lines == kScene && pixels == kScene) || st == SCANNAV_ASSESS_ERR_IMAGE, "a wrong shape is refused");
  const double values[] = {r.correction.yaw_deg, r.correction.roll_deg, r.correction.pitch_deg,
                           r.correction.time_offset_s, r.sigma[0], r.sigma[1], r.sigma[2], r.sigma[3], r.residual_m};
  for (double v : values) require(st == SCANNAV_ASSESS_OK ? std::isfinite(v) : std::isnan(v), "numbers only with a fit");
  if (st == SCANNAV_ASSESS_OK)
    for (double s : r.sigma) require(s > 0.0, "positive sigmas");
  require(n >= 0 && n <= kMaxChips && n <= r.chips_found, "chips written within the room given");
  require(r.chips_used + r.chips_rejected == r.chips_found, "used and rejected make those found");
  for (int32_t i = 0; i < n; ++i)
    require(chips[i].line >= 0 && chips[i].line < kScene && chips[i].pixel >= 0 && chips[i].pixel < kScene,
            "chips in the scene");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  scannav::fuzz::InputReader in(data, size);
  if ((in.u8() & 1) == 0) {
    check_file(data + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);
    return 0;
  }
  check_assessment(in);
  return 0;
}
