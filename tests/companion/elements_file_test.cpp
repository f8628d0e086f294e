// The elements file: records built byte by byte at the documented offsets
// (docs/elements-file.md) with an independent checksum; the lookup of the set
// valid for the data; missing, empty, truncated and corrupt files; record
// writes and their refusals; writes that fail or are interrupted; the aging
// of old elements.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "companion/companion.h"
#include "companion/elements_record.h"
#include "base/message.h"
#include "base/paths.h"
#include "companion/orbit_model.h"
#include "tests/support/orbit_truth.h"

namespace scannav::test {
namespace {

using Record = std::array<unsigned char, 128>;

// CRC-32 of IEEE 802.3, bit by bit.
uint32_t bitwise_crc(const unsigned char* p, std::size_t n) {
  // The register starts at all ones and is complemented at the end. In the inner loop 0u - (c &
  // 1u) is a mask: all ones when the low bit is set, otherwise zero, so the polynomial is applied
  // without a branch.
  uint32_t c = 0xFFFFFFFFu;
  for (std::size_t k = 0; k < n; ++k) {
    c ^= p[k];
    for (int b = 0; b < 8; ++b) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// Writes the low byte first whatever the byte order of the host: 128 at offset 20 becomes the
// bytes 80 00 00 00 in hexadecimal.
void put32(Record& r, int at, uint32_t v) {
  for (int k = 0; k < 4; ++k) r[at + k] = static_cast<unsigned char>(v >> (8 * k));
}
uint32_t get32(const Record& r, int at) {
  uint32_t v = 0;
  // The cast comes before the shift because an unsigned char would promote to int, and a byte of
  // 0x80 or more shifted by 24 does not fit a signed 32-bit value.
  for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(r[at + k]) << (8 * k);
  return v;
}
void put64(Record& r, int at, double d) {
  // Stores the bit pattern of the double, so a value read back with get64 can be compared with
  // EXPECT_EQ, without a tolerance.
  const uint64_t v = std::bit_cast<uint64_t>(d);
  for (int k = 0; k < 8; ++k) r[at + k] = static_cast<unsigned char>(v >> (8 * k));
}
double get64(const Record& r, int at) {
  uint64_t v = 0;
  for (int k = 0; k < 8; ++k) v |= static_cast<uint64_t>(r[at + k]) << (8 * k);
  return std::bit_cast<double>(v);
}
// The checksum covers bytes 0 to 123 and sits in the last four, 124 to 127. It has to be the last
// step in building a record: a byte changed afterwards makes the record corrupt, which the flipped
// record below uses on purpose.
void seal(Record& r) { put32(r, 124, bitwise_crc(r.data(), 124)); }

Record header() {
  // Value initialisation zeroes the whole record, so the bytes from 24 to 123 that no line sets
  // are zero and enter the checksum as such.
  Record r{};
  std::memcpy(r.data(), "SCANNAV ELEMENTS", 16);
  put32(r, 16, 1);
  put32(r, 20, 128);
  seal(r);
  return r;
}

// The six elements take bytes 24 to 71 (the last one starts at 24 + 8 * 5 = 64), then cdrg takes
// 72 to 79; bytes 80 to 123 stay zero. No value is checked here, so a test can build a record with
// a valid checksum and impossible elements.
Record set_record(int32_t year, int32_t day, double seconds, const double el[6], double cdrg, int32_t init) {
  Record r{};
  std::memcpy(r.data(), "ELEM", 4);
  put32(r, 4, static_cast<uint32_t>(year));
  put32(r, 8, static_cast<uint32_t>(day));
  put32(r, 12, static_cast<uint32_t>(init));
  put64(r, 16, seconds);
  for (int k = 0; k < 6; ++k) put64(r, 24 + 8 * k, el[k]);
  put64(r, 72, cdrg);
  seal(r);
  return r;
}

const double kElements[6] = {7200.0, 0.0011, 98.7, 40.0, 90.0, 10.0};

// Elements that tell record r apart (a = 7000 + r km).
Record marked(int r, int32_t year, int32_t day, double seconds, int32_t init) {
  double el[6];
  std::copy(kElements, kElements + 6, el);
  // For r = 4 the record has a = 7004 km and cdrg = 0.004. A lookup result thus shows which record
  // its values came from, independently of the record number it reports.
  el[0] = 7000.0 + r;
  return set_record(year, day, seconds, el, 0.001 * r, init);
}

class ElementsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the six X's, so the template must be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/scannav-elements-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    path_ = dir_ + "/elements.dat";
    dirs_.elements = dir_;
    // Comes after dirs_.elements is set, so that the calls under test look in the new directory.
    scope_.emplace(dirs_);
  }
  void TearDown() override {
    // The files go first because rmdir removes an empty directory only. Either file may be absent,
    // depending on the test, so the results of remove are ignored.
    std::remove(path_.c_str());
    std::remove((path_ + ".new").c_str());
    rmdir(dir_.c_str());
    scope_.reset();
  }
  void write_file(const std::vector<Record>& records) const {
    // An empty list still creates the file, with 0 bytes; the "is empty" case relies on this. The
    // stream closes on return, so the bytes are on disk for the next call.
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    for (const Record& r : records) out.write(reinterpret_cast<const char*>(r.data()), 128);
  }
  std::string bytes() const {
    // A file that cannot be opened gives an empty string, the same as an empty file; exists()
    // tells the two apart.
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  Record record(int r) const {
    const std::string b = bytes();
    Record out{};
    // Record numbers count from 1 with the header as record 1, so record 3 starts at byte 256. The
    // length is not checked here: the file must hold at least 128 * r bytes.
    std::memcpy(out.data(), b.data() + 128 * (r - 1), 128);
    return out;
  }
  bool exists(const std::string& p) const {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
  }

  std::string dir_, path_;
  Directories dirs_;  // the directories of the calls
  // Optional because the directory name is known only once SetUp has made it; TearDown ends the
  // scope explicitly.
  std::optional<ScopedDirectories> scope_;
};

struct Lookup {
  // The -1 values are marks that no record in these tests holds, so a refused lookup can be shown
  // to have left its outputs untouched.
  double el[6] = {-1, -1, -1, -1, -1, -1};
  double cdrg = -1.0, seconds = -1.0;
  int32_t year = -1, day = -1, record = -1, status = -1;
};

Lookup look_up(int32_t year, int32_t day, double start, double end) {
  Lookup l;
  bool fit = true;
  read_element_record(year, day, start, end, fit, l.el, l.cdrg, l.year, l.day, l.seconds, l.record, l.status);
  EXPECT_TRUE(fit);  // the lookup leaves the switch alone
  return l;
}

TEST(ElementsChecksum, PublishedCheckValue) {
  const unsigned char text[] = "123456789";
  // The length 9 leaves out the terminating NUL. Checking both functions against the same constant
  // ties the tests' own checksum to the standard, not merely to the code under test.
  EXPECT_EQ(crc32(text, 9), 0xCBF43926u);
  EXPECT_EQ(bitwise_crc(text, 9), 0xCBF43926u);
}

TEST_F(ElementsFileTest, LookupTakesTheLatestSetAtOrBeforeTheDataStart) {
  // The first argument of marked() must equal the position in the list, header included, because
  // the checks below derive the expected elements from the expected record number.
  write_file({header(),
              marked(2, 2021, 100, 3600.0, kElementsDetermined),
              marked(3, 2021, 100, 9000.0, kElementsDetermined),
              marked(4, 2021, 99, 80000.0, kElementsDetermined),  // out of time order
              marked(5, 2021, 100, 9000.0, kElementsProvisional),  // same epoch as 3, written later
              marked(6, 2021, 100, 20000.0, kElementsDetermined),
              marked(7, 2020, 366, 50000.0, kElementsDetermined),  // the year before
              marked(8, 2021, 100, 20000.0, kElementsDetermined),  // same epoch as 6, written later
              marked(9, 2021, 101, 100.0, kElementsDetermined)});
  // The starts lie on an epoch or just beside it. At 9000 s records 3 and 5 tie and the determined
  // one wins although 5 comes later in the file; at day 99, 79999 s, record 4 (80000 s) is one
  // second too late, so the choice falls back to record 7 of the year before.
  struct Case {
    int32_t year, day;
    double start;
    int want;
    const char* why;
  } cases[] = {
      {2021, 100, 9000.0, 3, "at the epoch; determined before provisional"},
      {2021, 100, 19999.5, 3, "just before the next epoch"},
      {2021, 100, 20000.0, 8, "same epoch, both determined: the later record"},
      {2021, 100, 8999.0, 2, "the earlier epoch of the day"},
      {2021, 100, 3599.0, 4, "the day before"},
      {2021, 99, 79999.0, 7, "the year before"},
      {2021, 1, 100.0, 7, "across the year end"},
      {2021, 100, 86600.0, 9, "data start past midnight (day 101 at 200 s)"},
      {2021, 101, 100.0, 9, "at the last epoch"},
  };
  for (const auto& c : cases) {
    const Lookup l = look_up(c.year, c.day, c.start, c.start + 600.0);
    // A fatal check, since after a refused lookup the comparisons below would only report the -1
    // marks.
    ASSERT_EQ(l.status, 0) << c.why;
    EXPECT_EQ(l.record, c.want) << c.why;
    EXPECT_EQ(l.el[0], 7000.0 + c.want) << c.why;
    EXPECT_EQ(l.cdrg, 0.001 * c.want) << c.why;
  }
  const Lookup l = look_up(2021, 100, 9000.0, 9600.0);
  EXPECT_EQ(l.year, 2021);
  EXPECT_EQ(l.day, 100);
  EXPECT_EQ(l.seconds, 9000.0);
  for (int k = 1; k < 6; ++k) EXPECT_EQ(l.el[k], kElements[k]);
  // Nothing at or before the data: refused, outputs untouched.
  MessageCapture capture;
  // One second before the earliest epoch in the file, record 7 at 50000 s of the same day.
  const Lookup none = look_up(2020, 366, 49999.0, 50600.0);
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.record, -1);
  EXPECT_EQ(none.el[0], -1.0);
  EXPECT_NE(capture.text().find("has no element set at or before the data start 2020 366 49999"), std::string::npos)
      << capture.text();
}

TEST_F(ElementsFileTest, BadFilesAreRefusedWithAMessage) {
  const Record good = marked(2, 2021, 100, 3600.0, kElementsDetermined);
  Record bad_magic = header();
  bad_magic[0] = 'X';
  // Sealed again so that the wrong first byte is the sole defect; otherwise the checksum alone
  // could explain the refusal. The record with the changed number at offset 16 is treated the same
  // way.
  seal(bad_magic);
  Record version2 = header();
  put32(version2, 16, 2);
  seal(version2);
  Record flipped = marked(3, 2021, 100, 5000.0, kElementsDetermined);
  // Byte 40 is 24 + 8 * 2, the lowest byte of the third element. The change in value is tiny and
  // stays in range, so the checksum has to catch it.
  flipped[40] ^= 0x01u;  // a bit of the inclination; checksum not updated
  double hyper[6];
  std::copy(kElements, kElements + 6, hyper);
  // An eccentricity of 1.5 is not a closed orbit. The checksum is right, so this record must be
  // refused for its values.
  hyper[1] = 1.5;
  const Record out_of_range = set_record(2021, 100, 3600.0, hyper, 0.0, 0);  // valid checksum
  // In the flipped case record 2 is good and would suit the data, yet the lookup is refused: one
  // corrupt record rejects the whole file. The size in the truncated case is 2 * 128 + 100 = 356.
  struct Case {
    std::vector<Record> records;
    int extra_bytes;  // appended zero bytes
    bool remove;
    const char* text;
  } cases[] = {
      {{}, 0, true, "cannot be opened"},
      {{}, 0, false, "is empty"},
      {{header(), good}, 100, false, "is truncated or of a wrong size: 356 bytes"},
      {{header()}, 0, false, "holds no element set"},
      {{bad_magic, good}, 0, false, "has no valid header"},
      {{version2, good}, 0, false, "has no valid header"},
      {{header(), good, flipped}, 0, false, "record 3 is corrupt"},
      {{header(), out_of_range}, 0, false, "record 2 is corrupt"},
  };
  for (const auto& c : cases) {
    write_file(c.records);
    if (c.extra_bytes > 0) {
      std::ofstream out(path_, std::ios::binary | std::ios::app);
      out << std::string(static_cast<std::size_t>(c.extra_bytes), '\0');
    }
    // Removed after write_file, which has just created it, so the missing-file case does not
    // depend on what the case before left behind.
    if (c.remove) std::remove(path_.c_str());
    MessageCapture capture;
    const Lookup l = look_up(2021, 100, 9000.0, 9600.0);
    EXPECT_EQ(l.status, 1) << c.text;
    EXPECT_EQ(l.record, -1) << c.text;
    EXPECT_NE(capture.text().find("READ_ELEMENT_RECORD:  Elements file " + path_), std::string::npos)
        << capture.text();
    EXPECT_NE(capture.text().find(c.text), std::string::npos) << capture.text();
  }
  // Bad data times, and no ELEMENTS variable.
  write_file({header(), good});
  {
    MessageCapture capture;
    EXPECT_EQ(look_up(2021, 100, std::nan(""), 9600.0).status, 1);
    EXPECT_EQ(look_up(2021, 100, 9000.0, 8000.0).status, 1);
    EXPECT_NE(capture.text().find("READ_ELEMENT_RECORD:  Invalid data times"), std::string::npos);
  }
  // Changes the directories while the fixture's scope is still active; the lookup is expected to
  // see the cleared name without a new scope.
  dirs_.elements.clear();
  MessageCapture capture;
  EXPECT_EQ(look_up(2021, 100, 9000.0, 9600.0).status, 1);
  EXPECT_NE(capture.text().find("ELEMENTS"), std::string::npos) << capture.text();
}

TEST_F(ElementsFileTest, WritesRecordsAtTheDocumentedOffsets) {
  write_file({header(), marked(2, 2021, 100, 3600.0, kElementsDetermined)});
  ElementsFile unit;
  int32_t status = -1;
  char name[80];
  // The buffer holds no NUL: the name ends where the trailing blanks begin, and the length passed
  // is that of the whole buffer.
  std::memset(name, ' ', sizeof name);
  std::memcpy(name, path_.data(), path_.size());  // blank-padded, as after expand_env_path
  open_elements_file(name, 80, unit, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(unit.records, 2);
  const double el[6] = {7123.5, 0.0021, 98.5, 359.5, 270.25, 0.125};
  // Rewrite record 2; append record 3 at 90000 s of 2020 day 366: 2021 day 1, 3600 s.
  write_element_record(unit, el, 0.0125, 2021, 100, 7200.0, 2, kElementsDetermined, status);
  EXPECT_EQ(status, 0);
  write_element_record(unit, el, 0.0, 2020, 366, 90000.0, 3, kElementsProvisional, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(unit.records, 3);
  // Two records of 128 bytes, as before the writes: until the close both records exist in the
  // ".new" copy alone.
  EXPECT_EQ(bytes().size(), 256u) << "the file changes only at the commit";
  close_elements_file(unit, status);
  ASSERT_EQ(status, 0);
  EXPECT_FALSE(exists(path_ + ".new"));
  ASSERT_EQ(bytes().size(), 384u);
  const Record r2 = record(2), r3 = record(3);
  EXPECT_EQ(std::memcmp(r2.data(), "ELEM", 4), 0);
  EXPECT_EQ(get32(r2, 4), 2021u);
  EXPECT_EQ(get32(r2, 8), 100u);
  EXPECT_EQ(get32(r2, 12), 0u);
  EXPECT_EQ(get64(r2, 16), 7200.0);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(get64(r2, 24 + 8 * k), el[k]);
  EXPECT_EQ(get64(r2, 72), 0.0125);
  // The unused bytes between cdrg and the checksum must be written as zeros, not left with
  // whatever the buffer held.
  for (int b = 80; b < 124; ++b) EXPECT_EQ(r2[b], 0) << b;
  EXPECT_EQ(get32(r2, 124), bitwise_crc(r2.data(), 124));
  // The epoch is stored normalised. 2020 has 366 days, so 90000 s of its last day is 90000 - 86400
  // = 3600 s of day 1 of 2021.
  EXPECT_EQ(get32(r3, 4), 2021u);
  EXPECT_EQ(get32(r3, 8), 1u);
  EXPECT_EQ(get32(r3, 12), 1u);
  EXPECT_EQ(get64(r3, 16), 3600.0);
  EXPECT_EQ(record(1), header());
  // And the lookup reads them back.
  const Lookup l = look_up(2021, 1, 3600.0, 4000.0);
  EXPECT_EQ(l.record, 3);
  EXPECT_EQ(l.el[3], 359.5);
}

TEST_F(ElementsFileTest, RefusedWritesLeaveTheFile) {
  write_file({header(), marked(2, 2021, 100, 3600.0, kElementsDetermined), marked(3, 2021, 100, 9000.0, 0)});
  const std::string before = bytes();
  double neg_e[6], nan_el[6];
  std::copy(kElements, kElements + 6, neg_e);
  std::copy(kElements, kElements + 6, nan_el);
  neg_e[1] = -0.001;
  nan_el[5] = std::nan("");
  // The file has records 1 to 3, so 2 and 3 can be rewritten and 4 appended. Number 5 would leave
  // a hole, and 1 would overwrite the header.
  struct Case {
    const double* el;
    double seconds;
    int32_t record, init;
    const char* text;
  } cases[] = {
      {kElements, 0.0, 1, 0, "Record number outside the file"},   // the header
      {kElements, 0.0, 5, 0, "Record number outside the file"},   // a gap after record 3
      {kElements, 0.0, 0, 0, "Record number outside the file"},
      {neg_e, 0.0, 2, 0, "Invalid elements or epoch"},
      {nan_el, 0.0, 2, 0, "Invalid elements or epoch"},
      {kElements, std::nan(""), 2, 0, "Invalid elements or epoch"},
      {kElements, 0.0, 2, 2, "Invalid elements or epoch"},         // init flag
  };
  ElementsFile unit;
  int32_t status = -1;
  open_elements_file(path_.c_str(), static_cast<int32_t>(path_.size()), unit, status);
  ASSERT_EQ(status, 0);
  for (const auto& c : cases) {
    MessageCapture capture;
    write_element_record(unit, c.el, 0.0, 2021, 100, c.seconds, c.record, c.init, status);
    EXPECT_EQ(status, 1) << c.text;
    EXPECT_NE(capture.text().find(std::string("WRITE_ELEMENT_RECORD:  ") + c.text), std::string::npos)
        << capture.text();
  }
  // The same unit went through all the refusals and still commits: a write refused for its
  // arguments does not mark the unit as failed, unlike a write that breaks off on the disk.
  close_elements_file(unit, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(bytes(), before);
  // A unit that is not open.
  MessageCapture capture;
  // The close above has ended the session, so the unit counts as not open although it was used
  // before.
  write_element_record(unit, kElements, 0.0, 2021, 100, 0.0, 2, 0, status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(capture.text().find("Elements file not open"), std::string::npos);
}

TEST_F(ElementsFileTest, OpenRefusesMissingAndCorruptFiles) {
  ElementsFile unit;
  int32_t status = -1;
  open_elements_file(path_.c_str(), static_cast<int32_t>(path_.size()), unit, status);
  EXPECT_EQ(status, 1) << "missing";
  char blanks[80];
  std::memset(blanks, ' ', sizeof blanks);
  open_elements_file(blanks, 80, unit, status);
  EXPECT_EQ(status, 1) << "no name";
  write_file({header(), marked(2, 2021, 100, 3600.0, 0)});
  // Two more bytes make 258, not a multiple of 128. The temporary stream is destroyed at the end
  // of the statement, so they are on disk before the open.
  std::ofstream(path_, std::ios::binary | std::ios::app) << "xx";
  open_elements_file(path_.c_str(), static_cast<int32_t>(path_.size()), unit, status);
  // Status 2 marks a file that exists but is damaged, status 1 one that is missing or has no name.
  // After the refusal neither an open copy nor a ".new" file may remain.
  EXPECT_EQ(status, 2) << "truncated";
  EXPECT_EQ(unit.copy, nullptr);
  EXPECT_FALSE(exists(path_ + ".new"));
}

TEST_F(ElementsFileTest, InterruptedSessionLeavesTheOldRecords) {
  // A writer that stops before its commit (a crash, an early return) leaves the
  // file as it was; a copy left over from a crash does not get in the way.
  write_file({header(), marked(2, 2021, 100, 3600.0, 0)});
  // The commit puts a new file in place of the old one. A mode set explicitly here lets the last
  // check see whether it was carried over.
  chmod(path_.c_str(), 0640);
  const std::string before = bytes();
  {
    // The inner block ends without close_elements_file, so the unit's destructor must drop the
    // copy and leave the elements file alone.
    ElementsFile unit;
    int32_t status = -1;
    open_elements_file(path_.c_str(), static_cast<int32_t>(path_.size()), unit, status);
    ASSERT_EQ(status, 0);
    write_element_record(unit, kElements, 0.0, 2021, 101, 0.0, 2, 0, status);
    write_element_record(unit, kElements, 0.0, 2021, 102, 0.0, 3, 0, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(exists(path_ + ".new"));
  }
  EXPECT_EQ(bytes(), before);
  EXPECT_FALSE(exists(path_ + ".new"));
  // The leftover text must not get into the new copy; the checks of the first 256 bytes and of the
  // size 384 would show it.
  std::ofstream(path_ + ".new") << "left by a crash";
  ElementsFile unit;
  int32_t status = -1;
  open_elements_file(path_.c_str(), static_cast<int32_t>(path_.size()), unit, status);
  ASSERT_EQ(status, 0);
  write_element_record(unit, kElements, 0.0, 2021, 102, 0.0, 3, 0, status);
  // Overwrites the status of the write above. Nothing is lost: after a failed write the close
  // reports failure too.
  close_elements_file(unit, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(bytes().substr(0, 256), before);
  EXPECT_EQ(bytes().size(), 384u);
  EXPECT_FALSE(exists(path_ + ".new"));
  struct stat st;
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "permission bits kept";
}

TEST_F(ElementsFileTest, NameEndsAtItsFirstNul) {
  // Regression: a name with a NUL followed by other bytes was measured past
  // the NUL, so the copy's name "<name>.new" reached the file system as the
  // file's own name and opening the copy truncated the elements file.
  write_file({header(), marked(2, 2021, 100, 3600.0, 0)});
  const std::string before = bytes();
  char name[80];
  std::memset(name, 'x', sizeof name);
  // Copies the path with its NUL; the rest of the 80 bytes remains 'x', with no blanks that could
  // mark the end of the name.
  std::memcpy(name, path_.c_str(), path_.size() + 1);
  ElementsFile unit;
  int32_t status = -1;
  open_elements_file(name, 80, unit, status);
  ASSERT_EQ(status, 0);
  // Compared while the session is still open, because the open itself must not alter the file. The
  // close then commits a copy without any changes.
  EXPECT_EQ(bytes(), before);
  EXPECT_TRUE(exists(path_ + ".new"));
  close_elements_file(unit, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(bytes(), before);
}

TEST_F(ElementsFileTest, WriteFailingHalfWayIsNotCommitted) {
  // The file-size limit lets the copy grow by 64 bytes only: appending a record
  // stops half way. The write reports it, the commit is refused and the file
  // keeps its records whole.
  write_file({header(), marked(2, 2021, 100, 3600.0, 0)});
  const std::string before = bytes();
  ElementsFile unit;
  int32_t status = -1;
  open_elements_file(path_.c_str(), static_cast<int32_t>(path_.size()), unit, status);
  ASSERT_EQ(status, 0);
  struct rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  struct rlimit limit = old_limit;
  // Set after the open, when the copy already has its 256 bytes. Record 3 needs bytes 256 to 383,
  // and the limit of 320 cuts it off after 64.
  limit.rlim_cur = 256 + 64;
  // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the code
  // can report.
  void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  {
    MessageCapture capture;
    write_element_record(unit, kElements, 0.0, 2021, 101, 0.0, 3, 0, status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(unit.failed);
    EXPECT_NE(capture.text().find("WRITE_ELEMENT_RECORD:  Write failed, record 3"), std::string::npos)
        << capture.text();
  }
  // The limit holds for the whole process, so it is lifted before the close. The refusal below
  // then comes from the failure remembered in the unit, not from the limit.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  MessageCapture capture;
  close_elements_file(unit, status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(capture.text().find("CLOSE_ELEMENTS_FILE:  Elements file " + path_ + " not updated: a record write failed"),
            std::string::npos)
      << capture.text();
  EXPECT_EQ(bytes(), before);
  EXPECT_FALSE(exists(path_ + ".new"));
  EXPECT_EQ(look_up(2021, 100, 3600.0, 4000.0).status, 0);
}

// ---- Aging ----

TEST_F(ElementsFileTest, OldElementsAreBroughtToTheLastNodeBeforeTheData) {
  write_file({header(), set_record(2021, 100, 3600.0, kElements, 0.0, 0)});
  double el[6];
  std::copy(kElements, kElements + 6, el);
  int32_t year = 2021, day = 100, record = 2, status = -1;
  double seconds = 3600.0;
  const double start = 5000.0;  // data: 2021 day 103, 3 days later
  // The elements are 3 * 86400 + 5000 - 3600 = 260600 s old, above the allowed 86400 s, so they
  // are carried forward. The epoch, the elements and the record number are updated in place.
  append_element_record(el, 0.0, year, day, seconds, 2021, 103, start, 86400.0, record, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(record, 3);
  // The new epoch: a step of the old propagation (whole minutes from the old
  // epoch) within one orbit before the data start, just after a northward
  // equator crossing.
  const double offset = 86400.0 * day_difference(year, day, 2021, 100) + seconds - 3600.0;
  const double to_start = 3.0 * 86400.0 + start - 3600.0;
  // std::remainder rounds to the nearest multiple, so an offset a hair below a whole minute gives
  // a tiny negative number; fmod would give almost 60.
  EXPECT_NEAR(std::remainder(offset, 60.0), 0.0, 1e-6);
  EXPECT_LE(offset, to_start);
  // With a = 7200 km one orbit takes about 101.3 minutes, so 102 minutes is just over one orbit.
  EXPECT_GT(offset, to_start - 102.0 * 60.0);
  // The points are one minute apart and the first is at the old epoch, so an offset of 600 s needs
  // 11 points and the new epoch is the last, index k - 1.
  const int k = static_cast<int>(std::lround(offset / 60.0)) + 1;
  std::vector<double> t(k), s(6 * k);
  // The propagator with the field of the carrying forward (21 x 21).
  propagate_orbit(EarthOrientation{}, 21, 21, 0, kElements, 2021, 100, 3600.0, k, 0.0, t.data(), s.data(), status);
  ASSERT_EQ(status, 0);
  // Index 2 of a six-value state is z. Negative one minute before the new epoch and positive at it
  // means that the equator was crossed northward in between.
  EXPECT_LT(s[6 * (k - 2) + 2], 0.0);
  EXPECT_GT(s[6 * (k - 1) + 2], 0.0);
  // The new mean elements are those of the propagated state there.
  double y[6];
  // Turns the updated mean elements back into a state; its position must match the propagated one
  // to 1e-6 km, which is one millimetre.
  ASSERT_TRUE(mean_elements_to_state(el, y));
  EXPECT_LT(distance3(y, &s[6 * (k - 1)]), 1e-6) << "km";
  // The file gained them as a provisional record; the old one is kept.
  const Record r3 = this->record(3);
  EXPECT_EQ(get32(r3, 12), 1u);
  EXPECT_EQ(get64(r3, 24), el[0]);
  EXPECT_EQ(get32(r3, 8), static_cast<uint32_t>(day));
  EXPECT_EQ(this->record(2), set_record(2021, 100, 3600.0, kElements, 0.0, 0));
}

TEST_F(ElementsFileTest, AgingBoundaryAndFailures) {
  write_file({header(), set_record(2021, 100, 3600.0, kElements, 0.0, 0)});
  const std::string before = bytes();
  struct Case {
    int32_t data_day;
    double start, tdifmax;
    int32_t want_status;
    const char* why;
  } cases[] = {
      {101, 3600.0, 86400.0, 0, "exactly tdifmax old: left as it is"},
      {100, 3000.0, 86400.0, 0, "epoch after the data start (negative age)"},
      {100, 3600.0, 0.0, 1, "tdifmax not positive"},
      {100, 3600.0 + 367.0 * 86400.0, 86400.0, 1, "more than a year old"},
  };
  for (const auto& c : cases) {
    double el[6];
    std::copy(kElements, kElements + 6, el);
    int32_t year = 2021, day = 100, record = 2, status = -1;
    double seconds = 3600.0;
    MessageCapture capture;
    append_element_record(el, 0.0, year, day, seconds, 2021, c.data_day, c.start, c.tdifmax, record, status);
    EXPECT_EQ(status, c.want_status) << c.why;
    EXPECT_EQ(record, 2) << c.why;
    EXPECT_EQ(day, 100) << c.why;
    EXPECT_EQ(seconds, 3600.0) << c.why;
    EXPECT_EQ(el[0], kElements[0]) << c.why;
    // Holds for the accepted cases as well: with nothing to carry forward, success means no new
    // record.
    EXPECT_EQ(bytes(), before) << c.why;
  }
  // Old elements but no file to append to: refused, inputs unchanged.
  std::remove(path_.c_str());
  double el[6];
  std::copy(kElements, kElements + 6, el);
  int32_t year = 2021, day = 100, record = 2, status = -1;
  double seconds = 3600.0;
  MessageCapture capture;
  // Two days old with a limit of one, so a new record is due and the missing file matters. The
  // checks after it show that the caller's values are not left half updated.
  append_element_record(el, 0.0, year, day, seconds, 2021, 102, 3600.0, 86400.0, record, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(record, 2);
  EXPECT_EQ(day, 100);
  EXPECT_EQ(el[5], kElements[5]);
  EXPECT_NE(capture.text().find("APPEND_ELEMENT_RECORD:  Cannot update elements file"), std::string::npos);
}

}  // namespace
}  // namespace scannav::test
