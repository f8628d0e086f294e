// Fuzz target: orbctl.nml text through read_orbctl, and the group that
// echo_orbctl prints read back.
//
// Input: the bytes of orbctl.nml.
// Properties: read_orbctl returns 0, or -1 with exactly one message line
// and the control values untouched (the group is parsed into a copy); a
// group that was read holds finite reals, and the group echo_orbctl prints
// for it reads back to the same values bit for bit.
#include <cmath>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "base/message.h"
#include "src/orbit/orbit_determination.h"

namespace {

using scannav::fuzz::require;
using scannav::orbctl_values;

bool same(const orbctl_values& a, const orbctl_values& b) {
  // Compared field by field: the struct has padding.
  return std::memcmp(a.updtol, b.updtol, sizeof a.updtol) == 0 && std::memcmp(a.s0, b.s0, sizeof a.s0) == 0 &&
         std::memcmp(&a.gps_scal_p, &b.gps_scal_p, sizeof a.gps_scal_p) == 0 && a.fit == b.fit &&
         a.nmin == b.nmin && a.iplt == b.iplt && std::memcmp(a.pmaglm, b.pmaglm, sizeof a.pmaglm) == 0 &&
         a.li == b.li && a.mi == b.mi && a.ndmax == b.ndmax;
}

bool finite(const orbctl_values& c) {
  for (double v : c.updtol) if (!std::isfinite(v)) return false;
  for (double v : c.s0) if (!std::isfinite(v)) return false;
  return std::isfinite(c.gps_scal_p) && std::isfinite(c.pmaglm[0]) && std::isfinite(c.pmaglm[1]);
}

int lines_of(const std::string& text) {
  int n = 0;
  for (char ch : text) n += ch == '\n';
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string path = scannav::fuzz::ScratchDir::path() + "/orbctl.nml";
  orbctl_values ctl;
  int rc = 1;
  std::string echoed;
  {
    const scannav::fuzz::ScratchFile file("orbctl.nml", data, size);
    scannav::MessageCapture capture;
    rc = scannav::read_orbctl(path.c_str(), ctl);
    require(rc == 0 || rc == -1, "read_orbctl returns 0 or -1");
    if (rc != 0) {
      require(same(ctl, orbctl_values{}), "a refused group leaves the values untouched");
      require(lines_of(capture.text()) == 1, "a refused group is one message line");
      return 0;
    }
    require(capture.text().empty(), "a group that was read prints nothing");
    require(finite(ctl), "a group that was read holds finite reals");
  }
  {
    scannav::MessageCapture capture;
    scannav::echo_orbctl(ctl);
    echoed = capture.text();
  }
  const scannav::fuzz::ScratchFile again("orbctl.nml", reinterpret_cast<const uint8_t*>(echoed.data()),
                                         echoed.size());
  orbctl_values back;
  scannav::MessageCapture capture;
  require(scannav::read_orbctl(path.c_str(), back) == 0, "the echoed group is read");
  require(same(back, ctl), "the echoed group reads back to the same values");
  return 0;
}
