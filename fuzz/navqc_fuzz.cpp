// Fuzz target: navqc.dat text through readqc and its field readers.
//
// Input: the bytes of navqc.dat. Whatever the bytes, readqc returns status 0
// without a message or -1 with its short-file message, and the real words
// it read (1-12, 15-25) are finite.
#include "src/driver/driver.h"
#include "fuzz/parameter_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  constexpr scannav::fuzz::RealWords kReals[] = {{1, 12}, {15, 25}};
  scannav::fuzz::check_parameter_file<navqc>("navqc.dat", data, size, scannav::readqc,
                                             " READQC: not all nav parameters provided in the QC file", kReals);
  return 0;
}
