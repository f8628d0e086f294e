// The IERS finals reader and the earth-orientation data of a pass: a real
// excerpt (June 2003, values checked against its own columns read here),
// the interpolation, the end of the values, leap seconds, and every kind of
// bad file, each with one message naming the file and the line, after
// which the pass has no data (UT1 = UTC, no polar motion).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/message.h"
#include "companion/earth_orientation.h"
#include "tests/support/eop_files.h"

namespace scannav::test {
namespace {

constexpr double kArcsec = 3.14159265358979323846 / 648000.0;  // radians
constexpr double kTaiUtc2003 = 32.0;                              // s, 1999 January 1 to 2005 December 31

class EopFile : public ::testing::Test {
 protected:
  // Loads the file name; the messages in text.
  void load(const std::string& name) {
    MessageCapture capture;
    load_earth_orientation(name, *table, *eo);
    text = capture.text();
  }
  std::unique_ptr<EopTable> table = std::make_unique<EopTable>();
  std::unique_ptr<EarthOrientation> eo = std::make_unique<EarthOrientation>();
  std::string text;
};

TEST_F(EopFile, ReadsTheDailyValuesOfARealExcerpt) {
  load(june_2003_file());
  EXPECT_EQ(text, "");
  ASSERT_TRUE(eo->have_eop);
  EXPECT_EQ(eo->eop, table.get());
  const std::vector<std::string> lines = file_lines(june_2003_file());
  ASSERT_EQ(table->n, 30);
  EXPECT_EQ(table->mjd_first, 52791);
  for (int k = 0; k < table->n; ++k) {
    const EopLine want = eop_line(lines[static_cast<size_t>(k)]);
    EXPECT_EQ(table->mjd_first + k, want.mjd);
    EXPECT_NEAR(table->xp[k], want.x * kArcsec, 1e-18) << k;
    EXPECT_NEAR(table->yp[k], want.y * kArcsec, 1e-18) << k;
    EXPECT_NEAR(table->ut1_tai[k], want.dut1 - kTaiUtc2003, 1e-13) << k;
  }
  // 2003 June 1: x 0.018419", y 0.546636", UT1 - UTC -0.3756729 s (the file's first line).
  EXPECT_NEAR(table->xp[0] / kArcsec, 0.018419, 1e-12);
  EXPECT_NEAR(table->yp[0] / kArcsec, 0.546636, 1e-12);
  EXPECT_NEAR(table->ut1_tai[0] + kTaiUtc2003, -0.3756729, 1e-12);
}

TEST_F(EopFile, InterpolatesLinearlyAndHoldsTheEnds) {
  load(june_2003_file());
  ASSERT_TRUE(eo->have_eop);
  double x = 0.0, y = 0.0, u = 0.0;
  eop_at(*table, 52805, 0.25, x, y, u);  // June 15 06:00
  EXPECT_NEAR(x, 0.75 * table->xp[14] + 0.25 * table->xp[15], 1e-18);
  EXPECT_NEAR(y, 0.75 * table->yp[14] + 0.25 * table->yp[15], 1e-18);
  EXPECT_NEAR(u, 0.75 * table->ut1_tai[14] + 0.25 * table->ut1_tai[15], 1e-13);
  eop_at(*table, 52700, 0.5, x, y, u);  // before the first day
  EXPECT_EQ(x, table->xp[0]);
  eop_at(*table, 52900, 0.0, x, y, u);  // after the last
  EXPECT_EQ(u, table->ut1_tai[29]);
}

TEST_F(EopFile, ValuesEndAtTheFirstLineWithoutFlags) {
  // The future days of a finals file carry the date and MJD only.
  std::vector<std::string> lines = file_lines(june_2003_file());
  lines[10] = lines[10].substr(0, 16);
  lines[12] = "garbage after the end of the values";
  EopScratchFile f(joined(lines));
  load(f.path());
  EXPECT_EQ(text, "");
  ASSERT_TRUE(eo->have_eop);
  EXPECT_EQ(table->n, 10);
}

TEST_F(EopFile, NoFileMeansNoDataAndNoMessage) {
  MessageCapture capture;
  load_earth_orientation("", *table, *eo);
  EXPECT_EQ(capture.text(), "");
  EXPECT_TRUE(eo->loaded);
  EXPECT_FALSE(eo->have_eop);
  EXPECT_EQ(eo->eop, nullptr);
}

// Regression: a name holding a NUL character (a C++ or Python host's
// setting) opened the file named by the text before the NUL.
TEST_F(EopFile, NameWithANulCharacterIsRefused) {
  load(june_2003_file() + std::string("\0" ".old", 5));
  EXPECT_FALSE(eo->have_eop);
  EXPECT_EQ(eo->eop, nullptr);
  EXPECT_EQ(text, " SCANNAV_EOP: the file name " + june_2003_file() +
                      "... holds a NUL character; using UT1 = UTC and no polar motion\n");
}

TEST_F(EopFile, LeapSecondDoesNotSmearUt1) {
  // 2005 December 31 (MJD 53735) to 2006 January 2: UT1 - UTC jumps by
  // +1 s with the leap second at the end of December 31 (TAI - UTC 32 -> 33 s).
  const std::string lines =
      " 51231 53735.00 I  0.050000 0.000010  0.380000 0.000010  I-0.6620000 0.0000050\n"
      " 6 1 1 53736.00 I  0.050000 0.000010  0.380000 0.000010  I 0.3370000 0.0000050\n"
      " 6 1 2 53737.00 I  0.050000 0.000010  0.380000 0.000010  I 0.3360000 0.0000050\n";
  EopScratchFile f(lines);
  load(f.path());
  ASSERT_TRUE(eo->have_eop);
  const EarthNode n = earth_node(table.get(), 53735, 0.75, false);  // 18:00 UTC
  EXPECT_NEAR(n.tai_utc, 32.0, 0.0);
  EXPECT_NEAR(n.ut1_tai + n.tai_utc, -0.66275, 1e-9);  // not -0.662 + 0.75 s
  const EarthNode m = earth_node(table.get(), 53736, 0.5, false);
  EXPECT_NEAR(m.ut1_tai + m.tai_utc, 0.3365, 1e-9);
}

TEST_F(EopFile, BadFilesGiveOneMessageNamingFileAndLine) {
  const std::vector<std::string> good = file_lines(june_2003_file());
  struct Case {
    const char* what;
    int line;             // 1-based line that is altered (0: none)
    std::string text;     // the altered line ("" deletes it)
    const char* message;  // the message after the name (and line)
  } cases[] = {
      {"flag", 4, good[3].substr(0, 16) + "X" + good[3].substr(17), "flag of column 17 or 58 is neither I nor P"},
      {"short", 5, good[4].substr(0, 60), "too short for the UT1 - UTC columns (8-68)"},
      {"letters in x", 2, good[1].substr(0, 20) + "a" + good[1].substr(21), "pole x or y (columns 19-27, 38-46) not a number"},
      {"NaN", 6, good[5].substr(0, 58) + "       nan" + good[5].substr(68), "UT1 - UTC (columns 59-68) not a number"},
      {"infinity", 6, good[5].substr(0, 58) + "       inf" + good[5].substr(68), "UT1 - UTC (columns 59-68) not a number"},
      {"MJD fraction", 3, good[2].substr(0, 7) + "52793.50" + good[2].substr(15), "MJD not a whole day"},
      {"missing day", 7, "", "MJD not the day after the line before"},
      {"UT1 - UTC", 8, good[7].substr(0, 58) + " 1.3756729" + good[7].substr(68), "|UT1 - UTC| above 1 s"},
      {"pole", 9, good[8].substr(0, 18) + " 3.000000" + good[8].substr(27), "pole coordinate above 2 arcsec"},
      {"long", 3, good[2] + std::string(400, ' '), "longer than 511 characters"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = good;
    if (c.text.empty()) {
      lines.erase(lines.begin() + (c.line - 1));
    } else {
      lines[static_cast<size_t>(c.line - 1)] = c.text;
    }
    EopScratchFile f(joined(lines));
    load(f.path());
    EXPECT_EQ(text, " SCANNAV_EOP: " + f.path() + " line " + std::to_string(c.line) + ": " + c.message +
                        "; using UT1 = UTC and no polar motion\n")
        << c.what;
    EXPECT_FALSE(eo->have_eop) << c.what;
    EXPECT_EQ(table->n, 0) << c.what;
  }
}

TEST_F(EopFile, MissingEmptyAndOverfullFiles) {
  load("/nonexistent/finals.txt");
  EXPECT_EQ(text, " SCANNAV_EOP: cannot open /nonexistent/finals.txt; using UT1 = UTC and no polar motion\n");
  EXPECT_FALSE(eo->have_eop);
  {
    EopScratchFile f("");
    load(f.path());
    EXPECT_EQ(text, " SCANNAV_EOP: " + f.path() + ": no value lines; using UT1 = UTC and no polar motion\n");
    EXPECT_FALSE(eo->have_eop);
  }
  {
    // 20001 consecutive days from MJD 40000: one more than the table holds.
    std::string lines;
    char l[80];
    for (int k = 0; k <= kEopCapacity; ++k) {
      std::snprintf(l, sizeof l, "       %5d.00 I  0.100000 0.000010  0.300000 0.000010  I-0.1000000 0.0000050\n",
                    40000 + k);
      lines += l;
    }
    EopScratchFile f(lines);
    load(f.path());
    EXPECT_EQ(text, " SCANNAV_EOP: " + f.path() + " line 20001: more days than the 20000 the table holds; using "
                        "UT1 = UTC and no polar motion\n");
    EXPECT_FALSE(eo->have_eop);
  }
}

TEST_F(EopFile, PassOutsideTheSpanGoesOnWithoutData) {
  load(june_2003_file());
  ASSERT_TRUE(eo->have_eop);
  MessageCapture capture;
  prepare_earth_orientation(*eo, 2003, 200, 1, 2);  // July 19
  EXPECT_EQ(capture.text(), " SCANNAV_EOP: the pass's date 2003 200 (MJD 52839) lies outside the span of " +
                                june_2003_file() + " (MJD 52791 52820); using UT1 = UTC and no polar motion\n");
  EXPECT_FALSE(eo->have_eop);
  EXPECT_EQ(eo->nnodes, 13);  // the window is still prepared, without data
  // Inside the span: no message, the data stay.
  load(june_2003_file());
  MessageCapture quiet;
  prepare_earth_orientation(*eo, 2003, 166, 7, 3);
  EXPECT_EQ(quiet.text(), "");
  EXPECT_TRUE(eo->have_eop);
  EXPECT_EQ(eo->nnodes, 41);
}

// TAI - UTC and ERFA's status against the published leap seconds (IERS
// Bulletin C: 10 s from 1972 January 1, 11 s from 1972 July 1, 37 s from
// 2017 January 1); before 1960 no value (0 s); far past the table's release
// (status +1) its last value, 37 s.
TEST(TaiMinusUtc, PublishedValuesAndErfaStatuses) {
  const struct {
    int32_t mjd;
    double fraction, want;
    int status;  // < 0 stands for any negative status
  } cases[] = {
      {41317, 0.0, 10.0, 0},  {41498, 0.999, 10.0, 0}, {41499, 0.0, 11.0, 0}, {57753, 0.5, 36.0, 0},
      {57754, 0.0, 37.0, 0},  {57753, 1.0, 37.0, 0},   {33433, 0.0, 0.0, -1}, {84417, 0.0, 37.0, 1},
  };
  for (const auto& c : cases) {
    int status = 99;
    EXPECT_EQ(tai_minus_utc(c.mjd, c.fraction, status), c.want) << c.mjd << " + " << c.fraction;
    if (c.status < 0) {
      EXPECT_LT(status, 0) << c.mjd;
    } else {
      EXPECT_EQ(status, c.status) << c.mjd;
    }
  }
}

// A pass far past the leap-second table's release, or before its first
// year: one message when its window is prepared, none for a pass inside
// the table's validity.
TEST(TaiMinusUtc, StaleLeapSecondTableIsOneWarningForThePass) {
  auto eo = std::make_unique<EarthOrientation>();
  MessageCapture late;
  prepare_earth_orientation(*eo, 2090, 1, 7, 3);
  EXPECT_EQ(late.text(), " PREPARE_EARTH_ORIENTATION: the leap-second table may be out of date for the pass's date "
                         "2090 1; TAI - UTC taken as 37 s\n");
  EXPECT_EQ(eo->nnodes, 41);
  MessageCapture early;
  prepare_earth_orientation(*eo, 1950, 100, 7, 3);
  EXPECT_EQ(early.text(), " PREPARE_EARTH_ORIENTATION: the leap-second table has no value for the pass's date "
                          "1950 100; TAI - UTC taken as 0 s\n");
  MessageCapture now;
  prepare_earth_orientation(*eo, 2021, 100, 7, 3);
  EXPECT_EQ(now.text(), "");
}

}  // namespace
}  // namespace scannav::test
