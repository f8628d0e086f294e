// Fuzz target: elements-file bytes through the lookup of the set valid for
// the data (read_element_record), the aging of old elements
// (append_element_record) and the write-back of one record
// (open_elements_file, write_element_record, close_elements_file).
//
// Input: a 12-byte header, then the bytes of elements.dat.
//   uint8  options: bit 0 every whole 128-byte record of the file gets its
//          correct CRC-32 (so that the checks behind the checksum are
//          reached); bit 1 elements found older than a day are brought up
//          to the data (only up to 3 days: the propagation is one step per
//          minute); bit 2 the set found (or the input's set) is written
//          back; bit 3 the written record is provisional; bit 4 the data
//          date is that of the file's record 2 (else the header's)
//   uint8  record choice of the write-back: record 2 + choice modulo the
//          records of the file (the last choice appends)
//   uint16 data start, minutes after 00:00 of the data day (or after the
//          epoch of record 2, bit 4)
//   int32  data year, int32 data day (bit 4 clear)
// Properties: every status is 0 or 1; a set found has finite elements and
// its epoch at or before the data start; a file after a write-back session
// is valid and gives the written epoch for data at that epoch when the
// commit succeeded, and is byte for byte what it was when it failed.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "companion/companion.h"
#include "companion/elements_record.h"
#include "fuzz/fuzz_support.h"
#include "base/message.h"

namespace {

using scannav::fuzz::require;

constexpr std::size_t kHeaderBytes = 12;
constexpr int kRecord = scannav::kElementsRecordBytes;
constexpr double kDay = 86400.0;
constexpr double kMaxAgedSeconds = 3.0 * kDay;

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int32_t le32(const std::vector<uint8_t>& b, std::size_t at) {
  uint32_t v = 0;
  for (int k = 0; k < 4; ++k) v |= uint32_t{b[at + k]} << (8 * k);
  return static_cast<int32_t>(v);
}

struct Found {
  double el[6] = {};
  double cdrg = 0.0;
  int32_t year = 0, day = 0;
  double seconds = 0.0;
  int32_t record = 0;
  int32_t status = 1;
};

// Seconds of an epoch from 00:00 of the data day.
double epoch_time(int32_t year, int32_t day, double seconds, int32_t data_year, int32_t data_day) {
  return kDay * (scannav::julian_day(year, 1, day) - scannav::julian_day(data_year, 1, data_day)) + seconds;
}

Found lookup(int32_t year, int32_t day, double start) {
  Found f;
  bool fit = true;
  f.status = 7;
  scannav::read_element_record(year, day, start, start, fit, f.el, f.cdrg, f.year, f.day, f.seconds, f.record,
                               f.status);
  require(f.status == 0 || f.status == 1, "read_element_record status 0 or 1");
  require(fit, "the lookup leaves fit unchanged");
  if (f.status != 0) return f;
  for (double e : f.el) require(std::isfinite(e), "a set found has finite elements");
  require(std::isfinite(f.cdrg) && f.cdrg >= 0.0, "a set found has a finite cdrg >= 0");
  require(f.record >= scannav::kElementsFirstSet, "a set found is in a set record");
  require(epoch_time(f.year, f.day, f.seconds, year, day) <= start, "a set found is at or before the data start");
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < kHeaderBytes) return 0;
  scannav::fuzz::InputReader in(data, size);
  const uint8_t options = in.u8();
  const uint8_t choice = in.u8();
  const double start_minutes = in.u16();
  int32_t year = in.i32(), day = in.i32();
  std::vector<uint8_t> bytes(in.rest(), in.rest() + in.rest_size());
  if ((options & 1) != 0) {
    for (std::size_t at = 0; at + kRecord <= bytes.size(); at += kRecord) {
      const uint32_t crc = scannav::crc32(bytes.data() + at, kRecord - 4);
      for (int k = 0; k < 4; ++k) bytes[at + kRecord - 4 + k] = static_cast<uint8_t>(crc >> (8 * k));
    }
  }
  if ((options & 16) != 0) {
    if (bytes.size() < 2 * kRecord) return 0;
    year = le32(bytes, kRecord + 4);
    day = le32(bytes, kRecord + 8);
    if (year < 1901 || year > 2099 || day < 1 || day > 366) return 0;
  }
  if (year < 1901 || year > 2099 || day < 1 || day > 366) {
    // Dates outside the calendar are the caller's to refuse; keep the
    // lookup's own checks in reach with a date near the edge of the range.
    year = 1901 + static_cast<int32_t>(static_cast<uint32_t>(year) % 199u);
    day = 1 + static_cast<int32_t>(static_cast<uint32_t>(day) % 365u);
  }
  const double start = 60.0 * start_minutes;

  const std::string path = scannav::fuzz::ScratchDir::path() + "/elements.dat";
  const scannav::fuzz::ScratchFile file("elements.dat", bytes.data(), bytes.size());
  scannav::MessageCapture capture;

  Found f = lookup(year, day, start);
  if (f.status == 0 && (options & 2) != 0) {
    const double age = start - epoch_time(f.year, f.day, f.seconds, year, day);
    if (age <= kMaxAgedSeconds) {
      const std::string before = file_bytes(path);
      const Found old = f;
      int32_t status = 7;
      scannav::append_element_record(f.el, f.cdrg, f.year, f.day, f.seconds, year, day, start, kDay, f.record,
                                     status);
      require(status == 0 || status == 1, "append_element_record status 0 or 1");
      if (status != 0) {
        require(std::memcmp(&old, &f, sizeof f) == 0, "a failed append leaves its inputs unchanged");
        require(file_bytes(path) == before, "a failed append leaves the file unchanged");
      } else if (age > kDay) {
        require(f.record >= scannav::kElementsFirstSet, "an appended set has a set record");
        const Found back = lookup(year, day, start);
        require(back.status == 0, "the file stays valid after an append");
        require(epoch_time(f.year, f.day, f.seconds, year, day) <= start, "an appended set is at or before the data");
      }
    }
  }
  if ((options & 4) == 0) return 0;

  // Write-back of one record: the set found, else the input's date as epoch
  // with values of a low orbit.
  Found w = f;
  if (w.status != 0) {
    const double el[6] = {7080.0, 0.001, 98.2, 30.0, 90.0, 0.0};
    std::memcpy(w.el, el, sizeof el);
    w.year = year;
    w.day = day;
    w.seconds = start;
  }
  const std::string before = file_bytes(path);
  scannav::ElementsFile unit;
  int32_t status = 7;
  scannav::open_elements_file(path.c_str(), static_cast<int32_t>(path.size()), unit, status);
  require(status >= 0 && status <= 2, "open_elements_file status 0, 1 or 2");
  if (status != 0) return 0;
  require(unit.records >= 1, "an open file has its header");
  const int32_t record = scannav::kElementsFirstSet + choice % unit.records;
  const int32_t init = (options & 8) != 0 ? scannav::kElementsProvisional : scannav::kElementsDetermined;
  int32_t wstatus = 7;
  scannav::write_element_record(unit, w.el, w.cdrg, w.year, w.day, w.seconds, record, init, wstatus);
  require(wstatus == 0 || wstatus == 1, "write_element_record status 0 or 1");
  int32_t cstatus = 7;
  scannav::close_elements_file(unit, cstatus);
  require(cstatus == 0 || cstatus == 1, "close_elements_file status 0 or 1");
  if (wstatus != 0 || cstatus != 0) {
    require(file_bytes(path) == before, "an uncommitted session leaves the file as it was");
    return 0;
  }
  // The written epoch, seen from its own (normalised) day.
  const double t = epoch_time(w.year, w.day, w.seconds, year, day);
  const int32_t days = static_cast<int32_t>(std::floor(t / kDay));
  int32_t y = 0, d = 0;
  scannav::julian_to_yday(scannav::julian_day(year, 1, day) + days, y, d);
  // Looked up a millisecond after it, for the rounding of the carried days.
  const double at = t - kDay * days;
  const Found back = lookup(y, d, at + 1e-3);
  require(back.status == 0, "the file stays valid after a committed write");
  const double found = epoch_time(back.year, back.day, back.seconds, y, d);
  require(found >= at - 1e-3, "the written epoch is found for data at that epoch");
  return 0;
}
