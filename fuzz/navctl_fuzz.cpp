// Fuzz target: navctl.dat text through readctl and its field readers.
//
// Input: the bytes of navctl.dat. Whatever the bytes (NULs, CRs, overlong
// lines, no final newline), readctl returns status 0 without a message or
// -1 with its short-file message, and the real words it read (3, 8-87) are
// finite.
#include "src/driver/driver.h"
#include "fuzz/parameter_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  constexpr scannav::fuzz::RealWords kReals[] = {{3, 3}, {8, 87}};
  scannav::fuzz::check_parameter_file<navctl>("navctl.dat", data, size, scannav::readctl,
                                              " READCTL: not all nav parameters provided.", kReals);
  return 0;
}
