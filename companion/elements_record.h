// Internal helpers of the elements file (docs/elements-file.md): record
// encoding with explicit little-endian byte order and a CRC-32 per record,
// the checked scan of a whole file, its messages, and the file's path.
#ifndef SCANNAV_COMPANION_ELEMENTS_RECORD_H
#define SCANNAV_COMPANION_ELEMENTS_RECORD_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "companion/orbit_mechanics.h"

namespace scannav {

constexpr int32_t kElementsFormatVersion = 1;
constexpr int32_t kElementsMaxRecords = 10000000;  // largest file accepted, records

// One element set as a record holds it.
struct ElementSet {
  int32_t year = 0;      // epoch year
  int32_t day = 0;       // epoch day of year
  double seconds = 0.0;  // epoch, s from 00:00 of the day, [0, 86400)
  double el[6] = {};     // mean elements a km, e, i, raan, argp, M deg
  double cdrg = 0.0;     // drag parameter, m^2/kg
  int32_t init = kElementsDetermined;
};

uint32_t crc32(const unsigned char* data, std::size_t n);

void encode_header(unsigned char rec[kElementsRecordBytes]);
bool header_valid(const unsigned char rec[kElementsRecordBytes]);
void encode_set(const ElementSet& set, unsigned char rec[kElementsRecordBytes]);
// False when the tag, the checksum or a value is not that of a valid set.
bool decode_set(const unsigned char rec[kElementsRecordBytes], ElementSet& set);
// True when the set's values may be written (finite, ranges of the record);
// epoch_valid checks the epoch part alone.
bool set_valid(const ElementSet& set);
bool epoch_valid(int32_t year, int32_t day, double seconds);

// What is wrong with a file, if anything.
enum class ElementsFault { none, open, empty, size, header, record, read };

struct ElementsScan {
  ElementsFault fault = ElementsFault::none;
  int32_t records = 0;     // records of the file, header included
  int32_t bad_record = 0;  // first corrupt record (ElementsFault::record)
  long bytes = 0;          // file size
};

// Called for every element set of a scanned file.
class ElementsVisitor {
 public:
  virtual void visit(int32_t record, const ElementSet& set) = 0;

 protected:
  ~ElementsVisitor() = default;
};

// Checks the open file f from its start (size a whole number of records,
// header, every record) and hands each set to visitor (may be null).
ElementsScan scan_elements(std::FILE* f, ElementsVisitor* visitor);

// Opens path for reading and scans it (fault open when it cannot be opened).
ElementsScan scan_elements_file(const char* path, ElementsVisitor* visitor);

// Prints the message of a fault: "<who>:  Elements file <path> ...".
void report_elements_fault(const char* who, const char* path, const ElementsScan& scan);

// "$ELEMENTS/elements.dat" expanded into path (NUL-terminated); false (with
// the message of expand_env_path) when ELEMENTS is not set or too long.
bool elements_file_name(char path[kElementsPathCapacity]);

// Reads / writes record number rec (1-based) of f; false on failure.
bool read_record(std::FILE* f, int32_t rec, unsigned char buf[kElementsRecordBytes]);
bool write_record(std::FILE* f, int32_t rec, const unsigned char buf[kElementsRecordBytes]);

}  // namespace scannav

#endif  // SCANNAV_COMPANION_ELEMENTS_RECORD_H
