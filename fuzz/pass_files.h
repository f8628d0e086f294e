// Shared pieces of the fuzz targets that need a pass's fixed files: the
// example parameter and calibration files of the source tree's data/
// directory, read once, and the parameter records read from them by the
// library's own readers.
#ifndef SCANNAV_FUZZ_PASS_FILES_H
#define SCANNAV_FUZZ_PASS_FILES_H

#include <fstream>
#include <iterator>
#include <string>

#include "src/driver/driver.h"
#include "fuzz/fuzz_support.h"
#include "base/message.h"
#include "scannav/records.h"

namespace scannav::fuzz {

// The bytes of data/<name> of the source tree (located from this file's
// path), read once per process.
inline std::string data_file(const std::string& name) {
  std::string here = __FILE__;
  here.erase(here.find_last_of('/') + 1);
  std::ifstream in(here + "../data/" + name, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  require(!bytes.empty(), "data file of the source tree read");
  return bytes;
}

// A scratch file holding data/<name> while it lives.
class DataFile {
 public:
  explicit DataFile(const std::string& name, const std::string& bytes)
      : file_(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) {}

 private:
  ScratchFile file_;
};

// navctl and navqc of data/navctl.dat and data/navqc.dat, as readctl and
// readqc read them; diagnostics off (prtlvl 0: nothing is written into the
// working directory).
struct PassParameters {
  navctl ctl{};
  navqc qc{};
  PassParameters() {
    MessageCapture quiet;
    int status = 1;
    {
      const DataFile f("navctl.dat", data_file("navctl.dat"));
      readctl(ctl, status);
      require(status == 0, "data/navctl.dat read");
    }
    const DataFile f("navqc.dat", data_file("navqc.dat"));
    readqc(qc, status);
    require(status == 0, "data/navqc.dat read");
    ctl.prtlvl = 0;
  }
};

inline const PassParameters& pass_parameters() {
  static const PassParameters p;
  return p;
}

}  // namespace scannav::fuzz

#endif  // SCANNAV_FUZZ_PASS_FILES_H
