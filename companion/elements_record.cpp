// Records of the elements file: encoding, checks, the whole-file scan, its
// messages and the file's path. Layout: docs/elements-file.md.
//
// encode_header / header_valid, encode_set / decode_set / set_valid /
//   epoch_valid
//   rec  unsigned char[128]  one record, little-endian fields
// scan_elements(f, visitor), scan_elements_file(path, visitor)
//   Given:    f an open file (read from its start) or path (NUL-terminated)
//   Returned: ElementsScan: the first fault met (size, header, a record),
//             the record count and the file size; every valid set up to the
//             first fault is handed to the visitor
// report_elements_fault(who, path, scan): one message line per fault
// elements_file_name(path): "$ELEMENTS/elements.dat" expanded
// read_record / write_record: one 128-byte record at (rec - 1) * 128
// Notes: 1. CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320, initial
//           and final value 0xFFFFFFFF, the check value of "123456789" is
//           0xCBF43926) over bytes 0..123, stored at byte 124.
//        2. A set is valid when its tag and checksum match and its values
//           lie in range: year 1901..2099, day 1..365 (366 in a year
//           divisible by 4), seconds in [0, 86400), elements as
//           elements_valid (orbit_model.h), cdrg finite and >= 0, init 0 or 1.
//        3. Files above kElementsMaxRecords records are refused (size fault),
//           so that a scan is bounded.
// Called: expand_env_path, trimmed_length, elements_valid, message.
#include "companion/elements_record.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "companion/companion.h"
#include "base/message.h"
#include "companion/orbit_model.h"

namespace scannav {

namespace {

constexpr char kMagic[] = "SCANNAV ELEMENTS";  // header bytes 0..15
constexpr int kMagicBytes = 16;
constexpr char kSetTag[] = "ELEM";             // set bytes 0..3
constexpr int kTagBytes = 4;

// Header fields.
constexpr int kHeaderVersion = 16;   // int32
constexpr int kHeaderLength = 20;    // int32, record length
// Set fields.
constexpr int kSetYear = 4;          // int32
constexpr int kSetDay = 8;           // int32
constexpr int kSetInit = 12;         // int32
constexpr int kSetSeconds = 16;      // float64
constexpr int kSetElements = 24;     // 6 x float64
constexpr int kSetCdrg = 72;         // float64
// Both.
constexpr int kChecksum = 124;       // uint32, CRC-32 of bytes 0..123

constexpr int kFirstYear = 1901, kLastYear = 2099;

struct CrcTable {
  uint32_t v[256];
  constexpr CrcTable() : v() {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1u) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
      v[n] = c;
    }
  }
};
constexpr CrcTable kCrc;

void put_u32(unsigned char* p, uint32_t v) {
  for (int k = 0; k < 4; ++k) p[k] = static_cast<unsigned char>(v >> (8 * k));
}
uint32_t get_u32(const unsigned char* p) {
  uint32_t v = 0;
  for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(p[k]) << (8 * k);
  return v;
}
void put_i32(unsigned char* p, int32_t v) { put_u32(p, static_cast<uint32_t>(v)); }
int32_t get_i32(const unsigned char* p) { return static_cast<int32_t>(get_u32(p)); }
void put_f64(unsigned char* p, double v) {
  const uint64_t b = std::bit_cast<uint64_t>(v);
  for (int k = 0; k < 8; ++k) p[k] = static_cast<unsigned char>(b >> (8 * k));
}
double get_f64(const unsigned char* p) {
  uint64_t b = 0;
  for (int k = 0; k < 8; ++k) b |= static_cast<uint64_t>(p[k]) << (8 * k);
  return std::bit_cast<double>(b);
}

void seal(unsigned char rec[kElementsRecordBytes]) { put_u32(rec + kChecksum, crc32(rec, kChecksum)); }
bool sealed(const unsigned char rec[kElementsRecordBytes]) {
  return get_u32(rec + kChecksum) == crc32(rec, kChecksum);
}

const char* fault_text(ElementsFault f) {
  switch (f) {
    case ElementsFault::open: return "cannot be opened";
    case ElementsFault::empty: return "is empty";
    case ElementsFault::header: return "has no valid header (not an elements file of this format)";
    case ElementsFault::read: return "cannot be read";
    default: return "";
  }
}

}  // namespace

uint32_t crc32(const unsigned char* data, std::size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (std::size_t k = 0; k < n; ++k) c = kCrc.v[(c ^ data[k]) & 0xFFu] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void encode_header(unsigned char rec[kElementsRecordBytes]) {
  std::memset(rec, 0, kElementsRecordBytes);
  std::memcpy(rec, kMagic, kMagicBytes);
  put_i32(rec + kHeaderVersion, kElementsFormatVersion);
  put_i32(rec + kHeaderLength, kElementsRecordBytes);
  seal(rec);
}

bool header_valid(const unsigned char rec[kElementsRecordBytes]) {
  return std::memcmp(rec, kMagic, kMagicBytes) == 0 && get_i32(rec + kHeaderVersion) == kElementsFormatVersion &&
         get_i32(rec + kHeaderLength) == kElementsRecordBytes && sealed(rec);
}

bool epoch_valid(int32_t year, int32_t day, double seconds) {
  if (year < kFirstYear || year > kLastYear) return false;
  const int32_t days = (year % 4 == 0) ? 366 : 365;
  return day >= 1 && day <= days && seconds >= 0.0 && seconds < kOrbitSecondsPerDay;
}

bool set_valid(const ElementSet& s) {
  return epoch_valid(s.year, s.day, s.seconds) && elements_valid(s.el) && std::isfinite(s.cdrg) && s.cdrg >= 0.0 &&
         (s.init == kElementsDetermined || s.init == kElementsProvisional);
}

void encode_set(const ElementSet& s, unsigned char rec[kElementsRecordBytes]) {
  std::memset(rec, 0, kElementsRecordBytes);
  std::memcpy(rec, kSetTag, kTagBytes);
  put_i32(rec + kSetYear, s.year);
  put_i32(rec + kSetDay, s.day);
  put_i32(rec + kSetInit, s.init);
  put_f64(rec + kSetSeconds, s.seconds);
  for (int k = 0; k < 6; ++k) put_f64(rec + kSetElements + 8 * k, s.el[k]);
  put_f64(rec + kSetCdrg, s.cdrg);
  seal(rec);
}

bool decode_set(const unsigned char rec[kElementsRecordBytes], ElementSet& s) {
  if (std::memcmp(rec, kSetTag, kTagBytes) != 0 || !sealed(rec)) return false;
  s.year = get_i32(rec + kSetYear);
  s.day = get_i32(rec + kSetDay);
  s.init = get_i32(rec + kSetInit);
  s.seconds = get_f64(rec + kSetSeconds);
  for (int k = 0; k < 6; ++k) s.el[k] = get_f64(rec + kSetElements + 8 * k);
  s.cdrg = get_f64(rec + kSetCdrg);
  return set_valid(s);
}

bool read_record(std::FILE* f, int32_t rec, unsigned char buf[kElementsRecordBytes]) {
  const long offset = static_cast<long>(rec - 1) * kElementsRecordBytes;
  return std::fseek(f, offset, SEEK_SET) == 0 &&
         std::fread(buf, 1, kElementsRecordBytes, f) == static_cast<std::size_t>(kElementsRecordBytes);
}

bool write_record(std::FILE* f, int32_t rec, const unsigned char buf[kElementsRecordBytes]) {
  const long offset = static_cast<long>(rec - 1) * kElementsRecordBytes;
  return std::fseek(f, offset, SEEK_SET) == 0 &&
         std::fwrite(buf, 1, kElementsRecordBytes, f) == static_cast<std::size_t>(kElementsRecordBytes) &&
         std::fflush(f) == 0;
}

ElementsScan scan_elements(std::FILE* f, ElementsVisitor* visitor) {
  ElementsScan scan;
  if (std::fseek(f, 0, SEEK_END) != 0 || (scan.bytes = std::ftell(f)) < 0) {
    scan.fault = ElementsFault::read;
    return scan;
  }
  if (scan.bytes == 0) {
    scan.fault = ElementsFault::empty;
    return scan;
  }
  if (scan.bytes % kElementsRecordBytes != 0 ||
      scan.bytes / kElementsRecordBytes > static_cast<long>(kElementsMaxRecords)) {
    scan.fault = ElementsFault::size;
    return scan;
  }
  scan.records = static_cast<int32_t>(scan.bytes / kElementsRecordBytes);
  unsigned char buf[kElementsRecordBytes];
  if (std::fseek(f, 0, SEEK_SET) != 0) {
    scan.fault = ElementsFault::read;
    return scan;
  }
  for (int32_t r = 1; r <= scan.records; ++r) {
    if (std::fread(buf, 1, kElementsRecordBytes, f) != static_cast<std::size_t>(kElementsRecordBytes)) {
      scan.fault = ElementsFault::read;
      return scan;
    }
    if (r == 1) {
      if (!header_valid(buf)) {
        scan.fault = ElementsFault::header;
        return scan;
      }
      continue;
    }
    ElementSet set;
    if (!decode_set(buf, set)) {
      scan.fault = ElementsFault::record;
      scan.bad_record = r;
      return scan;
    }
    if (visitor != nullptr) visitor->visit(r, set);
  }
  return scan;
}

ElementsScan scan_elements_file(const char* path, ElementsVisitor* visitor) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) {
    ElementsScan scan;
    scan.fault = ElementsFault::open;
    return scan;
  }
  const ElementsScan scan = scan_elements(f, visitor);
  std::fclose(f);
  return scan;
}

void report_elements_fault(const char* who, const char* path, const ElementsScan& scan) {
  Line line;
  line.text(who).text(":  Elements file ").text(path).text(" ");
  if (scan.fault == ElementsFault::size) {
    line.text("is truncated or of a wrong size:").item(scan.bytes).text(" bytes is not a whole number of 128-byte records");
    if (scan.bytes / kElementsRecordBytes > static_cast<long>(kElementsMaxRecords)) line.text(" (or too many)");
  } else if (scan.fault == ElementsFault::record) {
    line.text("record").item(static_cast<long>(scan.bad_record)).text(" is corrupt (checksum or values)");
  } else {
    line.text(fault_text(scan.fault));
  }
  line.put();
}

bool elements_file_name(char path[kElementsPathCapacity]) {
  // Expanded within all but the last byte, which keeps room for the NUL.
  if (env_file_path("$ELEMENTS/elements.dat", path, kElementsPathCapacity - 1) != 0) return false;
  return path[0] != '\0';
}

}  // namespace scannav
