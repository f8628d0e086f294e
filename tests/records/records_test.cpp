// The boundary records: frame accessors read the documented bytes in the
// documented byte order; record sizes match what a host allocates.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/frame_builder.h"
#include "scannav/records.h"

namespace scannav::test {
namespace {

TEST(NavFrame, AccessorsReadTheDocumentedBytes) {
  nav_frame f;
  std::memset(&f, 0, sizeof f);
  put_i32(f, 0, 7);
  put_i16(f, 4, 2 * 128 + 5);  // minor frame 2 in the high bits
  put_i16(f, 6, 15);
  put_i16(f, 8, 2006);
  put_i16(f, 10, 365);
  put_i32(f, 12, 86399999);
  put_r4(f, 20, -6500.25f);
  put_r4(f, 36, 7.5f);
  put_r4(f, 48, -0.125f);
  put_r4(f, 72, 33.0f);      // sun_ang(2, 3)
  put_r4(f, 84, 190.5f);     // earth_pw(1, 2): phase of sensor 2
  put_r4(f, 88, 20.25f);     // earth_pw(2, 2): width of sensor 2
  put_r4(f, 96, 0.75f);
  put_i8(f, 178, 3);
  put_i8(f, 187, -2);
  put_i16_be(f, 189, 2009);
  put_i8(f, 191, 12);
  put_i8(f, 195, -1);
  // Bytes 0x00 0x00 0x03 0xE8 at byte 196 mean 1000 ms.
  f.raw[196] = 0x00; f.raw[197] = 0x00; f.raw[198] = 0x03; f.raw[199] = 0xE8;
  put_i32_be(f, 212, 86400500);
  put_r4(f, 940, 101.5f);    // tilt_tlm(1, 5)
  put_r4(f, 304, 202.0f);    // tilt_tlm(2, 1)
  put_i8(f, 1161, 1);        // tilt_bits(3, 5)
  put_i32(f, 1176, 1);
  put_i32(f, 1204, -5);

  EXPECT_EQ(nav_frame_frmfl(&f), 7);
  EXPECT_EQ(nav_frame_mframe_word(&f) / 128, 2);
  EXPECT_EQ(nav_frame_dtype(&f), 15);
  EXPECT_EQ(nav_frame_tag_year(&f), 2006);
  EXPECT_EQ(nav_frame_tag_day(&f), 365);
  EXPECT_EQ(nav_frame_tag_msec(&f), 86399999);
  EXPECT_EQ(nav_frame_gps_pos(&f, 2), -6500.25f);
  EXPECT_EQ(nav_frame_gps_vel(&f, 3), 7.5f);
  EXPECT_EQ(nav_frame_acs_att(&f, 3), -0.125f);
  EXPECT_EQ(nav_frame_sun_ang(&f, 2, 3), 33.0f);
  EXPECT_EQ(nav_frame_earth_pw(&f, 1, 2), 190.5f);
  EXPECT_EQ(nav_frame_earth_pw(&f, 2, 2), 20.25f);
  EXPECT_EQ(nav_frame_gps_fsec(&f), 0.75f);
  EXPECT_EQ(nav_frame_sun_stat(&f, 3), 3);
  EXPECT_EQ(nav_frame_gps_nsv(&f), -2);
  EXPECT_EQ(nav_frame_gps_year(&f), 2009);
  EXPECT_EQ(nav_frame_gps_month(&f), 12);
  EXPECT_EQ(nav_frame_gps_second(&f), -1);
  EXPECT_EQ(nav_frame_sens_msec(&f, 1), 1000);
  EXPECT_EQ(nav_frame_sens_msec(&f, 5), 86400500);
  EXPECT_EQ(nav_frame_tilt_tlm(&f, 1, 5), 101.5f);
  EXPECT_EQ(nav_frame_tilt_tlm(&f, 2, 1), 202.0f);
  EXPECT_EQ(nav_frame_tilt_bits(&f, 3, 5), 1);
  EXPECT_EQ(nav_frame_nav_flags(&f, 1), 1);
  EXPECT_EQ(nav_frame_nav_flags(&f, 8), -5);
}

TEST(NavFrame, FramesAreContiguous) {
  nav_frame frames[2];
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&frames[1]) - reinterpret_cast<const uint8_t*>(&frames[0]), 1208);
}

TEST(Records, ArraysOfRecordsHaveTheHostStrides) {
  static navblk blocks[SCANNAV_MAX_LINES];
  // Line 16000's flag_qual is the last word of a 16000-line block array.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&blocks[15999].flag_qual) - reinterpret_cast<const uint8_t*>(blocks),
            16000 * 140 - 4);
  tiltblk t;
  // Range r occupies bytes 64044 + 4(r-1) (first line) and 64046 + 4(r-1) (last line).
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&t.tilt_range[19][0]) - reinterpret_cast<const uint8_t*>(&t), 64044 + 76);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&t.tilt_range[19][1]) - reinterpret_cast<const uint8_t*>(&t), 64046 + 76);
  orbit_table o;
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&o.orbpos[1][2]) - reinterpret_cast<const uint8_t*>(&o), 128000 + 8 * 5);
}

}  // namespace
}  // namespace scannav::test
