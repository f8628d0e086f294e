// The check shared by the fuzz targets of the parameter files.
#ifndef SCANNAV_FUZZ_PARAMETER_FILE_H
#define SCANNAV_FUZZ_PARAMETER_FILE_H

#include <cmath>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "base/message.h"

namespace scannav::fuzz {

// A run of record words first..last (1-based) that hold reals.
struct RealWords {
  int first, last;
};

// Writes the input as the parameter file file_name, reads it with reader
// into a record of known content, and checks: status 0 (no message) or -1
// with the message short_file alone (the file always opens); after status 0
// every real word (reals) holds a finite value.
template <class Record, int N>
void check_parameter_file(const char* file_name, const uint8_t* data, std::size_t size,
                          void (*reader)(Record&, int&), const char* short_file, const RealWords (&reals)[N]) {
  const ScratchFile file(file_name, data, size);
  Record record;
  std::memset(&record, 0x5a, sizeof record);
  int status = 1;
  MessageCapture capture;
  reader(record, status);
  require(status == 0 || status == -1, "status is 0 or -1");
  require(capture.text() == (status == 0 ? std::string() : std::string(short_file) + "\n"),
          "only the short-file message, and only on failure");
  if (status != 0) return;
  for (const RealWords& run : reals) {
    for (int w = run.first; w <= run.last; ++w) {
      float v;
      std::memcpy(&v, reinterpret_cast<const unsigned char*>(&record) + 4 * (w - 1), 4);
      require(std::isfinite(v), "real words read hold finite values");
    }
  }
}

}  // namespace scannav::fuzz

#endif  // SCANNAV_FUZZ_PARAMETER_FILE_H
