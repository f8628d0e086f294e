// navpass's initnav file: a round trip keeps every byte of initnav's
// outputs, and a file of another kind, version or size is refused with a
// message naming it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/navpass/navpass.h"

namespace navpass {
namespace {

// A result with nonzero values spread over each section of the file, so a section lost or shifted
// shows up in the comparison. Nothing here allocates the table: a default InitnavResult must
// already own one.
InitnavResult sample() {
  InitnavResult r;
  r.ctl.attsrc = 1;
  r.qc.yr_min = 1997;
  r.table->nvec = 3;
  r.table->orbyear = 2003;
  r.table->orbday = 166;
  r.table->orbtime[2] = 36120.25;
  r.table->orbpos[1][2] = -1234.5;
  r.fit.fitted = true;
  r.fit.prior_dropped = true;
  r.fit.vectors_rejected = 7;
  r.fit.position_rms_m = 1.25;
  r.fit.state_covariance[35] = 2.5e-9;
  r.status = 1;
  r.nframes = 400;
  r.messages = " READ_GPS: 68  valid GPS vectors\nREAD_ELEMENT_RECORD: x\n";
  return r;
}

// Reads in binary mode with stream-buffer iterators, so no byte is translated or skipped as white
// space.
std::string file_bytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(InitnavFile, RoundTripKeepsEveryByte) {
  const std::string name = testing::TempDir() + "initnav_round_trip.dat";
  const InitnavResult r = sample();
  std::string why;
  ASSERT_TRUE(write_initnav_file(name, r, why)) << why;
  InitnavResult got;
  ASSERT_TRUE(read_initnav_file(name, got, why)) << why;
  // memcmp covers padding as well as the fields, so the records have to travel as raw bytes.
  EXPECT_EQ(std::memcmp(&got.ctl, &r.ctl, sizeof r.ctl), 0);
  EXPECT_EQ(std::memcmp(&got.qc, &r.qc, sizeof r.qc), 0);
  EXPECT_EQ(std::memcmp(got.table.get(), r.table.get(), sizeof(orbit_table)), 0);
  EXPECT_EQ(std::memcmp(&got.fit, &r.fit, sizeof r.fit), 0);
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(got.nframes, 400);
  EXPECT_EQ(got.messages, r.messages);
  // The header, byte by byte: magic, version 1, status 1, 400 frames, message bytes, little-endian.
  const std::string bytes = file_bytes(name);
  // Four int32 values follow the 16-byte magic, at offsets 16, 20, 24 and 28. For example 400 =
  // 0x190 is stored as 0x90, 1, 0, 0. Only the low byte of the message length is filled in, so the
  // sample's messages must stay under 256 bytes.
  const unsigned char want[32] = {'S', 'C', 'A', 'N', 'N', 'A', 'V', ' ', 'I', 'N', 'I', 'T', 'N', 'A', 'V', ' ',
                                  1, 0, 0, 0, 1, 0, 0, 0, 0x90, 1, 0, 0, static_cast<unsigned char>(r.messages.size()),
                                  0, 0, 0};
  ASSERT_GE(bytes.size(), 32u);
  EXPECT_EQ(std::memcmp(bytes.data(), want, 32), 0);
  // The sections follow one another with no gap, and the messages end the file without a
  // terminator.
  EXPECT_EQ(bytes.size(), 32 + sizeof(navctl) + sizeof(navqc) + sizeof(orbit_table) + sizeof(scannav::OrbitFitQuality) +
                              r.messages.size());
  std::remove(name.c_str());
}

TEST(InitnavFile, RefusedFiles) {
  const std::string name = testing::TempDir() + "initnav_refused.dat";
  std::string why;
  ASSERT_TRUE(write_initnav_file(name, sample(), why)) << why;
  const std::string good = file_bytes(name);
  std::remove(name.c_str());
  // The table comes third, after the header, navctl and navqc; a change in section order moves
  // this offset.
  const size_t nvec_at = 32 + sizeof(navctl) + sizeof(navqc) + offsetof(orbit_table, nvec);
  // Each case spoils one thing in a good file. Patches carry an explicit length because a plain
  // literal would stop at its first zero byte. In little-endian order 68 42 is 17000, 81 3e is
  // 16001, and four ff bytes are -1.
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty", "", "not an initnav file"},
      {"other magic", "SCANNAV FRAMES  " + good.substr(16), "not an initnav file"},
      {"version 2", good.substr(0, 16) + std::string("\2\0\0\0", 4) + good.substr(20), "another version"},
      {"no frames", good.substr(0, 24) + std::string(4, '\0') + good.substr(28), "frame count out of range"},
      {"17000 frames", good.substr(0, 24) + std::string("\x68\x42\0\0", 4) + good.substr(28), "frame count"},
      {"negative message length", good.substr(0, 28) + std::string("\xff\xff\xff\xff", 4) + good.substr(32),
       "message length out of range"},
      {"truncated", good.substr(0, good.size() - 1), "size differs"},
      {"a trailing byte", good + "x", "size differs"},
      {"nvec 16001", good.substr(0, nvec_at) + std::string("\x81\x3e\0\0", 4) + good.substr(nvec_at + 4),
       "entries out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InitnavResult r;
    EXPECT_FALSE(parse_initnav_file(c.bytes, "F", r, why));
    // rfind from position 0 matches only at the start, so the message must begin with the name
    // given to the parser.
    EXPECT_EQ(why.rfind("F: ", 0), 0u) << why;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  InitnavResult r;
  EXPECT_FALSE(read_initnav_file(testing::TempDir() + "no-such-initnav.dat", r, why));
  EXPECT_NE(why.find("cannot read"), std::string::npos) << why;
}

}  // namespace
}  // namespace navpass
