// Fuzz target: hs_cal.dat text through the calibration table's load
// (earcal) and the horizon-scanner model that uses it (earth).
//
// Input: a 32-byte header, then the bytes of hs_cal.dat.
//   float  raw crossing angles 1..4 for earcal, degrees
//   float  width, phase of scanner 1, width, phase of scanner 2, degrees,
//          for earth on a fixed line (705 km circular orbit, the mounting
//          of data/navctl.dat)
// Every input gets a fresh calibration table (the table is loaded once per
// workspace), so every input's file is read.
// Properties: earcal returns 0 or 1; with 1 the output is a copy of the
// input angles, and the load's message is a single line, printed once; a
// second call gives the same status and prints nothing; earth gives flag 0
// with a finite unit nadir or flag 1 with the zero vector, and flag 1
// whenever the table is unusable.
#include <cmath>
#include <cstring>
#include <string>

#include "src/attitude/horizon.h"
#include "companion/companion.h"
#include "fuzz/fuzz_support.h"
#include "base/message.h"
#include "fuzz/pass_files.h"

namespace {

using scannav::fuzz::require;

constexpr std::size_t kHeaderBytes = 32;

int lines_of(const std::string& text) {
  int n = 0;
  for (char ch : text) n += ch == '\n';
  return n;
}

// A line of the 705 km circular sun-synchronous orbit over the equator,
// earth-fixed (km, km/s), the earth's rotation taken out of the velocity.
struct Line705 {
  float pos[3] = {7083.137f, 0.0f, 0.0f};
  float vel[3] = {0.0f, -1.0774f - 0.5165f, 7.4216f};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < kHeaderBytes) return 0;
  const scannav::fuzz::PassParameters& par = scannav::fuzz::pass_parameters();
  scannav::fuzz::InputReader in(data, size);
  float raw[4], wp1[2], wp2[2];
  for (float& a : raw) a = in.f32();
  wp1[0] = in.f32();
  wp1[1] = in.f32();
  wp2[0] = in.f32();
  wp2[1] = in.f32();

  const scannav::fuzz::ScratchFile file("hs_cal.dat", in.rest(), in.rest_size());
  static gconst* constants = [] {
    auto* c = new gconst;
    scannav::init_constants(*c);
    return c;
  }();
  static auto* cal = new scannav::calcom_storage;
  *cal = scannav::calcom_storage{};

  scannav::MessageCapture capture;
  float xang1[4], xang[4];
  std::memcpy(xang1, raw, sizeof raw);
  const int status = scannav::earcal(xang1, xang, *cal);
  require(status == 0 || status == 1, "earcal returns 0 or 1");
  require(lines_of(capture.text()) == (status == 0 ? 0 : 1), "a table that cannot be used is one message line");
  for (int k = 0; k < 4; ++k) {
    const float want = raw[k] < 0.0f ? raw[k] + 360.0f : raw[k];
    require(std::memcmp(&xang1[k], &want, sizeof want) == 0 || (std::isnan(want) && std::isnan(xang1[k])),
            "earcal changes a raw angle only by adding 360 to a negative one");
    if (status != 0)
      require(std::memcmp(&xang[k], &xang1[k], sizeof xang[k]) == 0, "an uncalibrated output is the input");
  }
  const std::size_t printed = capture.text().size();
  float again[4];
  require(scannav::earcal(xang1, again, *cal) == status, "the table's state is kept");
  require(capture.text().size() == printed, "the load's message is printed once");

  const Line705 line;
  float nad[3] = {9.0f, 9.0f, 9.0f};
  int32_t flag = 7;
  scannav::earth(line.pos, line.vel, wp1, 0, wp2, 0, 0.0f, par.ctl, nad, flag, 0.1f, *constants, *cal);
  require(flag == 0 || flag == 1, "earth flag 0 or 1");
  if (flag == 0) {
    const double n = std::sqrt(double{nad[0]} * nad[0] + double{nad[1]} * nad[1] + double{nad[2]} * nad[2]);
    require(std::isfinite(n) && std::fabs(n - 1.0) < 1e-3, "a measured nadir is a finite unit vector");
    require(status == 0, "no nadir is measured without a usable table");
  } else {
    require(nad[0] == 0.0f && nad[1] == 0.0f && nad[2] == 0.0f, "no measurement gives the zero vector");
  }
  return 0;
}
