// The values of navpass's CCSDS messages: user-given names as KVN values,
// numbers without a negative zero, epochs in a leap second, ERFA's leap
// seconds, and an attitude message across the leap second at the end of
// 2008 written at the physical times of its lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "tools/navpass/ccsds_messages.h"
#include "tools/navpass/pass_times.h"

namespace navpass {
namespace {

constexpr int64_t kUs = 1000000;

TEST(CcsdsFormat, UserValuesBecomeUpperCaseKvnOrAreRefused) {
  struct Case {
    const char* given;
    const char* value;  // nullptr: refused
    bool noted;
  };
  const Case cases[] = {
      {"2000-052a", "2000-052A", true}, {"ABC_1", "ABC_1", false}, {"sat", "SAT", true},
      {"A=B", nullptr, false},          {"two words", nullptr, false}, {"", nullptr, false},
      {"caf\xc3\xa9", nullptr, false},  {"A\tB", nullptr, false},
  };
  for (const Case& c : cases) {
    std::string value, note, why;
    const bool ok = ccsds_value(c.given, "--object-id", value, note, why);
    EXPECT_EQ(ok, c.value != nullptr) << c.given;
    if (c.value == nullptr) {
      EXPECT_NE(why.find("--object-id"), std::string::npos) << why;
      continue;
    }
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(!note.empty(), c.noted) << note;
  }
  std::string value, note, why;
  EXPECT_FALSE(ccsds_value(std::string(201, 'A'), "--object-id", value, note, why));
  EXPECT_TRUE(ccsds_value(std::string(200, 'A'), "--object-id", value, note, why));
}

TEST(CcsdsFormat, NumbersNeverPrintANegativeZero) {
  struct Case {
    double v;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {-1e-10, 9, "0.000000000"}, {-0.0, 3, "0.000"}, {-0.0004, 3, "0.000"}, {0.0004, 3, "0.000"},
      {-0.0006, 3, "-0.001"},     {1.5, 2, "1.50"},   {-2.26, 1, "-2.3"},    {-7000.1234564, 6, "-7000.123456"},
  };
  for (const Case& c : cases) EXPECT_EQ(ccsds_number(c.v, c.decimals), c.text) << c.v;
}

// Microseconds since 1970 of a UTC date and time (days of 86400 s).
int64_t at(int32_t year, int32_t day, int64_t us_of_day) { return utc_us(year, day, 0.0) + us_of_day; }

TEST(CcsdsFormat, EpochsAndLeapSeconds) {
  EXPECT_EQ(ccsds_epoch(at(2008, 366, 86399 * kUs + 500000), false), "2008-12-31T23:59:59.500000");
  // In the leap second: the first second of 1 January as the day numbers it.
  EXPECT_EQ(ccsds_epoch(at(2009, 1, 250000), true), "2008-12-31T23:59:60.250000");
  EXPECT_EQ(ccsds_epoch(at(2012, 183, 999999), true), "2012-06-30T23:59:60.999999");
  // Leap seconds of the IERS (Bulletin C): end of 2008, end of June 2012
  // and 2015, end of 2016; none at the end of 2009 or of June 2008.
  for (const auto& [year, day, inserted] : std::vector<std::tuple<int, int, bool>>{
           {2009, 1, true}, {2012, 183, true}, {2015, 182, true}, {2017, 1, true},
           {2008, 366, false}, {2010, 1, false}, {2008, 183, false}, {2012, 182, false}})
    EXPECT_EQ(leap_second_before(at(year, day, 12 * 3600 * kUs)), inserted) << year << "-" << day;
}

// The text of the UTC label of a physical time s (microseconds from
// 2008-12-31 00:00:00 UTC, counting the leap second at its end): written
// here from the definition of the leap second, independently of the
// writer.
std::string label(int64_t s) {
  constexpr int64_t day = 86400 * kUs;
  char text[40];
  const auto put = [&](const char* date, int64_t t, int64_t seconds_field) {
    std::snprintf(text, sizeof text, "%sT%02lld:%02lld:%02lld.%06lld", date, static_cast<long long>(t / 3600 / kUs),
                  static_cast<long long>(t / 60 / kUs % 60), static_cast<long long>(seconds_field),
                  static_cast<long long>(t % kUs));
  };
  if (s < day) put("2008-12-31", s, s / kUs % 60);
  else if (s < day + kUs) put("2008-12-31", day - kUs + (s - day), 60);  // 23:59:60.x
  else put("2009-01-01", s - day - kUs, (s - day - kUs) / kUs % 60);
  return text;
}

TEST(CcsdsFormat, AttitudeMessageAcrossALeapSecond) {
  // LAC frames every 1/6 s tagged with their UTC labels (the leap second's
  // tags read 23:59:60.x, milliseconds of day 86400000 and more); navpass
  // lays the lines out as pass_times does: the tag's day and milliseconds
  // in days of 86400 s, plus 1 s.
  constexpr int64_t day = 86400 * kUs, step = 166667;
  PassResult r;
  PassInfo info;
  Scene sc;
  sc.first_frame = 1;
  std::vector<std::string> want;
  std::vector<int64_t> us;
  for (int64_t s = day - 4 * kUs; s < day + 5 * kUs; s += step) {
    const int64_t tag = s < day + kUs ? at(2008, 366, s) : at(2009, 1, s - day - kUs);
    us.push_back(tag - tag % 1000 + kUs);  // milliseconds of the tag
    want.push_back(label(s - s % 1000 + kUs));
    navblk b{};
    b.sensor_mat[0] = b.sensor_mat[4] = b.sensor_mat[8] = 1.0f;
    sc.blocks.push_back(b);
  }
  sc.nlines = static_cast<int32_t>(sc.blocks.size());
  r.scenes.push_back(sc);
  info.start_us = us.front();
  for (int64_t u : us) info.line_us.push_back(u - info.start_us);
  const std::string name = ::testing::TempDir() + "/leap.aem";
  std::string why;
  ASSERT_TRUE(write_aem(name, r, info, CcsdsObject{"SAT", "UNKNOWN"}, AemSegments::kSensor, why)) << why;
  std::ifstream in(name);
  std::vector<std::string> got;
  bool data = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "DATA_STOP") data = false;
    if (data && line.rfind("COMMENT", 0) != 0) got.push_back(line.substr(0, line.find(' ')));
    if (line == "DATA_START") data = true;
  }
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(got[k], want[k]) << "line " << k + 1;
  int in_leap = 0;
  for (const std::string& e : got) in_leap += e.find("T23:59:60.") != std::string::npos;
  EXPECT_EQ(in_leap, 6);  // one second of lines 1/6 s apart
  std::remove(name.c_str());
}

}  // namespace
}  // namespace navpass
