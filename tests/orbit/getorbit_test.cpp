// Orbit number from two-line elements: file names, the 30-day file search,
// set parsing (implied decimals, blanks, broken files), the revolution count
// across ascending nodes, and Kepler's equation against bisection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/environment_settings.h"
#include "base/message.h"
#include "src/orbit/orbit_tle.h"
#include "scannav/scannav.h"

namespace scannav::test {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// ---- Fixtures --------------------------------------------------------------

// Sets an environment variable for the life of the guard (unsets it for a
// null value) and restores the old value afterwards.
class EnvGuard {
 public:
  EnvGuard(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    set(value);
  }
  ~EnvGuard() { set(old_ ? old_->c_str() : nullptr); }
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;
  void set(const char* value) {
    if (value != nullptr) ::setenv(name_.c_str(), value, 1);
    else ::unsetenv(name_.c_str());
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Fields of an element set, written by tle_set() in the standard columns.
struct Elements {
  int catalogue = 54321;
  std::string epoch = "04123.50000000";  // YYDDD.DDDDDDDD, columns 19-32
  double incl = 98.7;
  double node = 123.4567;
  int ecc = 12345;  // e * 1e7
  double perigee = 75.0;
  double anomaly = 200.0;
  double xmm = 14.2;
  int rev = 12345;
};

std::string tle_line1(const Elements& el) {
  char b[128];
  std::snprintf(b, sizeof b, "1 %05dU 98067A   %14s  .00000000  00000-0  00000-0 0  9990",
                el.catalogue, el.epoch.c_str());
  return b;
}

std::string tle_line2(const Elements& el) {
  char b[128];
  std::snprintf(b, sizeof b, "2 %05d %8.4f %8.4f %07d %8.4f %8.4f %11.8f%5d0", el.catalogue, el.incl,
                el.node, el.ecc, el.perigee, el.anomaly, el.xmm, el.rev);
  return b;
}

std::string tle_set(const Elements& el) { return tle_line1(el) + "\n" + tle_line2(el) + "\n"; }

// A set that is half-way round its orbit (argument of latitude 180 deg)
// exactly at the epoch: the orbit number at the epoch is the revolution
// field itself, whatever the period.
Elements half_way(int rev, const std::string& epoch) {
  Elements el;
  el.ecc = 0;
  el.perigee = 0.0;
  el.anomaly = 180.0;
  el.rev = rev;
  el.epoch = epoch;
  return el;
}

struct Result {
  int32_t orbit = -1;
  int32_t status = -1;
  std::string line1, line2, messages;
};

// A temporary NORAD directory and the catalogue number 54321.
class TleTest : public ::testing::Test {
 protected:
  TleTest()
      : dir_(make_dir()), norad_("NORAD", dir_.c_str()), id_(environment::kNoradId, "54321") {}
  ~TleTest() override { std::filesystem::remove_all(dir_); }

  static std::string make_dir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "scannav-tle-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    return tmpl;
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  void write(const std::string& name, const std::string& content) const {
    std::ofstream(path(name), std::ios::binary) << content;
  }
  static Result run(int32_t year, int32_t day, int32_t msec) {
    Result r;
    char l1[kTleLineWidth], l2[kTleLineWidth];
    MessageCapture capture;
    const EnvironmentSettings env;
    getorbit(year, day, msec, env.settings.norad_id, r.orbit, r.status, l1, l2);
    r.line1.assign(l1, kTleLineWidth);
    r.line2.assign(l2, kTleLineWidth);
    r.messages = capture.text();
    return r;
  }

  std::string dir_;
  EnvGuard norad_;
  EnvGuard id_;
};

const std::string kNoFileMessage =
    "\n"
    "                  ERROR  \n"
    "\n"
    " RECENT NORAD TWO LINE ELEMENT FILE NOT FOUND\n"
    "               FOR VELTORA: \n"
    " File does not exist or most recent file\n"
    "          exceeds 1 month old\n"
    "       Obtain updated element file\n";
const std::string kNotFoundMessage = "Veltora not found in NORAD TLE file...\n";

TEST(TleBuilder, LinesHaveTheStandardWidth) {
  const Elements el;
  EXPECT_EQ(tle_line1(el).size(), 69u);
  EXPECT_EQ(tle_line2(el).size(), 69u);
}

// ---- selfilnm ----------------------------------------------------------------

TEST(Selfilnm, NamesAcrossCenturyAndDecadeBoundaries) {
  EnvGuard norad("NORAD", "/data/tle");
  const EnvironmentSettings env;
  struct Case { int32_t year, day; const char* name; } cases[] = {
      {2000, 1, "/data/tle/sel00100.dat"},   {2009, 365, "/data/tle/sel36509.dat"},
      {1999, 45, "/data/tle/sel04599.dat"},  {2003, 5, "/data/tle/sel00503.dat"},
      {1997, 150, "/data/tle/sel15097.dat"}, {2010, 32, "/data/tle/sel03210.dat"},
      {2001, 366, "/data/tle/sel36601.dat"}, {1950, 100, "/data/tle/sel10050.dat"}};
  for (const auto& c : cases) {
    char name[kTleFileNameLength];
    EXPECT_EQ(selfilnm(c.year, c.day, name), 0);
    std::string want = c.name;
    want.resize(kTleFileNameLength, ' ');
    EXPECT_EQ(std::string(name, kTleFileNameLength), want) << c.year << " " << c.day;
  }
}

// ---- The file search ---------------------------------------------------------

TEST_F(TleTest, SearchesBackDayByDayAcrossTheYearStart) {
  // Every file holds a set whose orbit number at the request equals its
  // revolution field, so the number tells which file was used. A request
  // for 1 to 10 January reaches back into December of the year before,
  // whose last day is 366 in a year divisible by 4; day 0 is never tried.
  struct File { const char* name; int rev; };
  struct Case {
    const char* what;
    int32_t year, day;
    std::vector<File> files;
    int32_t status, orbit;
  } cases[] = {
      {"leap year before: 366 is tried", 2005, 3, {{"sel36604.dat", 101}}, 0, 101},
      {"common year before: 365, not 366 or 0", 2006, 1,
       {{"sel36505.dat", 201}, {"sel36605.dat", 202}, {"sel00006.dat", 203}}, 0, 201},
      {"29 days back across the year start", 2005, 10, {{"sel34704.dat", 301}}, 0, 301},
      {"30 days back is too old", 2005, 10, {{"sel34604.dat", 401}}, 1, 0},
      {"29 days back within the year", 2003, 100, {{"sel07103.dat", 501}}, 0, 501},
      {"30 days back within the year", 2003, 100, {{"sel07003.dat", 601}}, 1, 0},
      {"the newest file wins", 2003, 100, {{"sel09903.dat", 702}, {"sel10003.dat", 701}}, 0, 701},
      {"the request's own day", 2000, 60, {{"sel06000.dat", 801}, {"sel05900.dat", 802}}, 0, 801},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directory(dir_);
    // Epoch at the request, 12:00.
    char epoch[16];
    std::snprintf(epoch, sizeof epoch, "%02d%03d.50000000", c.year % 100, c.day);
    for (const auto& f : c.files) write(f.name, tle_set(half_way(f.rev, epoch)));
    const Result r = run(c.year, c.day, 43200000);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.orbit, c.orbit);
    EXPECT_EQ(r.messages, c.status == 0 ? "" : kNoFileMessage);
  }
}

TEST_F(TleTest, RequestedDayAtTheInt32MinimumStepsToTheYearBefore) {
  // Regression: the day count was decremented before the test against 1, so
  // a requested day of INT32_MIN overflowed (undefined behaviour; in practice
  // it wrapped to INT32_MAX and the search never reached the year before).
  const Elements el = half_way(55, "04366.50000000");
  write("sel36604.dat", tle_set(el));
  const Result r = run(2005, std::numeric_limits<int32_t>::min(), 0);
  // The file of 2004 day 366 is the second one tried: its set is read. The
  // request lies about 2.1e9 days before the epoch, which no orbit number can
  // count, hence status 2.
  EXPECT_EQ(r.line1, tle_line1(el) + std::string(kTleLineWidth - tle_line1(el).size(), ' '));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.messages, "GETORBIT: element set gives no usable orbit\n");
}

TEST_F(TleTest, NoradNotSetEndsTheSearchWithStatusOne) {
  EnvGuard unset("NORAD", nullptr);
  const Result r = run(2004, 123, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.orbit, 0);
  // The expansion failure is reported (naming the variable) once, not for
  // each of the 30 days, followed by the file-not-found lines.
  ASSERT_GT(r.messages.size(), kNoFileMessage.size());
  const std::size_t split = r.messages.size() - kNoFileMessage.size();
  EXPECT_EQ(r.messages.substr(split), kNoFileMessage);
  const std::string before = r.messages.substr(0, split);
  EXPECT_NE(before.find("NORAD"), std::string::npos) << before;
  EXPECT_LT(std::count(before.begin(), before.end(), '\n'), 5) << before;
}

TEST_F(TleTest, YearsOutsideTheFileNamingAreRefused) {
  for (int32_t year : {1900, 2100}) {
    const Result r = run(year, 10, 0);
    EXPECT_EQ(r.status, 1) << year;
    EXPECT_NE(r.messages.find("GETORBIT: year outside 1901-2099:"), std::string::npos) << year;
  }
}

// ---- The catalogue-number setting ------------------------------------------------

TEST_F(TleTest, CatalogueNumberSetting) {
  Elements ours = half_way(900, "04123.50000000");
  Elements other = ours;
  ours.catalogue = 5432;
  other.catalogue = kDefaultNoradId;
  other.rev = 901;
  write("sel12304.dat", tle_set(ours) + tle_set(other));

  id_.set("05432");  // leading zero
  Result r = run(2004, 123, 43200000);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.orbit, 900);

  for (const char* none : {static_cast<const char*>(nullptr), ""}) {  // the default
    id_.set(none);
    r = run(2004, 123, 43200000);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.orbit, 901);
  }

  for (const char* bad : {"5432", "054321", "05a32", " 05432", "05432 ", "+5432"}) {
    id_.set(bad);
    r = run(2004, 123, 43200000);
    EXPECT_EQ(r.status, 1) << '"' << bad << '"';
    EXPECT_EQ(r.orbit, 0);
    EXPECT_EQ(r.messages, "GETORBIT: SCANNAV_NORAD_ID must be a five-digit NORAD catalogue number\n");
  }

  // Regression: a C++ host's number with a NUL character after five digits
  // was taken as those digits (the text was read up to its first NUL).
  for (const std::string_view bad : {std::string_view("05432\0", 6), std::string_view("05432\0" "1", 7),
                                     std::string_view("\0" "05432", 6)}) {
    int32_t orbit = -1, status = -1;
    char l1[kTleLineWidth], l2[kTleLineWidth];
    MessageCapture capture;
    const EnvironmentSettings env;
    getorbit(2004, 123, 43200000, bad, orbit, status, l1, l2);
    EXPECT_EQ(status, 1) << bad.size();
    EXPECT_EQ(orbit, 0);
    EXPECT_EQ(capture.text(), "GETORBIT: SCANNAV_NORAD_ID must be a five-digit NORAD catalogue number\n");
  }
}

// ---- Revolution count --------------------------------------------------------------

// Reference values computed independently (Python, double precision) from
// the mean-motion to semi-major-axis conversion, the J2-corrected nodal
// period and Kepler's equation solved by bisection, for the set Elements{}
// (epoch 2004 day 123.5): P = 6087.939945 s, true anomaly at epoch
// 199.951687 deg, argument of latitude / 360 = 0.763755. The count reaches
// 12346 at day 123, 44638.247 s and 12361 at day 124, 49557.346 s. A
// window of +-0.3 s around each crossing catches an error of 1e-4 in the
// period or of 0.02 deg in the true anomaly (dropping the eccentricity
// moves the crossing by 0.8 s, dropping the J2 terms by minutes).
TEST_F(TleTest, OrbitNumberAcrossAscendingNodes) {
  const Elements el;
  // The same set in other notations: implied decimals, blanks inside
  // fields, exponents, trailing blanks and a CR before the newline.
  std::string implied = tle_line2(el);
  implied.replace(7, 9, "  987000 ");   // inclination 98.7000, columns 8-16
  implied.replace(33, 9, "  750000 ");  // argument of perigee, columns 34-42
  implied.replace(51, 12, "  1420000000");  // mean motion, columns 52-63
  std::string blanks = tle_line2(el);
  blanks.replace(51, 12, " 14.2 000000");
  std::string exponent = tle_line2(el);
  exponent.replace(42, 9, " 2.0000E2");    // mean anomaly 200, columns 43-51
  std::string epoch_implied = tle_line1(el);
  epoch_implied.replace(20, 12, "012350000000");  // day 123.5 with 8 implied decimals
  struct Variant { const char* what; std::string text; } variants[] = {
      {"decimal points", tle_set(el)},
      {"implied decimals", tle_line1(el) + "\n" + implied + "\n"},
      {"blanks inside a field", tle_line1(el) + "\n" + blanks + "\n"},
      {"exponent", tle_line1(el) + "\n" + exponent + "\n"},
      {"implied decimals in the epoch", epoch_implied + "\n" + tle_line2(el) + "\n"},
      {"trailing blanks and CR LF", tle_line1(el) + "   \r\n" + tle_line2(el) + "\r\n"},
      {"68 columns (no checksums) and CR LF", tle_line1(el).substr(0, 68) + "\r\n" + tle_line2(el).substr(0, 68) + "\r\n"},
  };
  struct Case { int32_t day, msec, orbit; } cases[] = {
      {123, 43200000, 12345},  // epoch
      {123, 44637947, 12345}, {123, 44638547, 12346},
      {124, 49557046, 12360}, {124, 49557646, 12361},
  };
  for (const auto& v : variants) {
    SCOPED_TRACE(v.what);
    write("sel12304.dat", v.text);
    for (const auto& c : cases) {
      const Result r = run(2004, c.day, c.msec);
      EXPECT_EQ(r.status, 0) << r.messages;
      EXPECT_EQ(r.orbit, c.orbit) << "day " << c.day << " msec " << c.msec;
    }
  }
}

TEST_F(TleTest, ArgumentOfLatitudeIsNotReducedModulo360) {
  // Circular orbit, perigee 300 deg, mean anomaly 90 deg: true anomaly 90,
  // (90 + 300) / 360 = 1.083, so at the epoch the count is rev + 1.
  Elements el = half_way(12345, "04123.50000000");
  el.perigee = 300.0;
  el.anomaly = 90.0;
  write("sel12304.dat", tle_set(el));
  const Result r = run(2004, 123, 43200000);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.orbit, 12346);
}

TEST_F(TleTest, EpochYearsFortyNineAndFifty) {
  // 49 is 2049, 50 is 1950: at the epoch the half-way set gives its own
  // revolution number; a century off would add about 600000.
  struct Case { const char* epoch; int32_t year; const char* file; } cases[] = {
      {"49001.00000000", 2049, "sel00149.dat"}, {"50001.00000000", 1950, "sel00150.dat"}};
  for (const auto& c : cases) {
    write(c.file, tle_set(half_way(777, c.epoch)));
    const Result r = run(c.year, 1, 0);
    EXPECT_EQ(r.status, 0) << c.epoch;
    EXPECT_EQ(r.orbit, 777) << c.epoch;
  }
}

TEST_F(TleTest, LineOutputsHoldTheSpacecraftsSet) {
  Elements other;
  other.catalogue = 11111;
  const Elements ours;
  write("sel12304.dat", "VELTORA\n" + tle_set(other) + "VELTORA\n" + tle_set(ours) + tle_set(other));
  const Result r = run(2004, 123, 43200000);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.line1, tle_line1(ours));
  EXPECT_EQ(r.line2, tle_line2(ours));
}

// Regression: the CR ending a line of 68 columns (a CR LF file without
// checksums) must not stay in column 69 of the line outputs; a removal of
// the CR that stopped one column short of 69 kept it there.
TEST_F(TleTest, CrOfAShortLineIsNotText) {
  const Elements ours;
  for (const std::size_t width : {std::size_t{68}, std::size_t{67}}) {
    SCOPED_TRACE(width);
    const std::string l1 = tle_line1(ours).substr(0, width), l2 = tle_line2(ours).substr(0, 68);
    write("sel12304.dat", l1 + "\r\n" + l2 + "\r\n");
    const Result r = run(2004, 123, 43200000);
    EXPECT_EQ(r.status, 0) << r.messages;
    EXPECT_EQ(r.line1, l1 + std::string(69 - width, ' '));
    EXPECT_EQ(r.line2, l2 + " ");
  }
}

TEST_F(TleTest, LineOneFollowedByLineOneIsExaminedAgain) {
  // The first line 1 is cut short (it would be a read error as part of a
  // set); the line after it is not a line 2, so it starts the set itself.
  const Elements el = half_way(4242, "04123.50000000");
  write("sel12304.dat", "1 54321U\n" + tle_set(el));
  Result r = run(2004, 123, 43200000);
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_EQ(r.orbit, 4242);
}

TEST_F(TleTest, MeanMotionAtOrBelowTheLimit) {
  struct Case { const char* xmm; int32_t status, orbit; } cases[] = {
      {" 0.00000000", 2, 0}, {"-1.00000000", 2, 0}, {"    1.0E-10", 2, 0},
      // Just above: a huge but finite orbit; the count at the epoch is rev.
      {"    1.1E-10", 0, 555}};
  for (const auto& c : cases) {
    const Elements el = half_way(555, "04123.50000000");
    std::string l2 = tle_line2(el);
    l2.replace(52, 11, c.xmm);
    write("sel12304.dat", tle_line1(el) + "\n" + l2 + "\n");
    const Result r = run(2004, 123, 43200000);
    EXPECT_EQ(r.status, c.status) << c.xmm;
    EXPECT_EQ(r.orbit, c.orbit) << c.xmm;
    EXPECT_EQ(r.messages, "") << c.xmm;
  }
}

TEST_F(TleTest, SetsThatGiveNoOrbit) {
  // Values that can be read but leave no orbit to count (the eccentricity
  // field is e * 1e7; 10000000 is e = 1).
  const Elements el;
  struct Case { const char* what; int col; const char* text; } cases[] = {
      {"eccentricity 1", 26, "10000000"},
      {"negative eccentricity", 26, "-0000001"},
      {"epoch day beyond the year", 0, "04999.00000000"},
      {"mean motion beyond any orbit", 52, "  9.9999E+99"},
  };
  for (const auto& c : cases) {
    std::string l1 = tle_line1(el), l2 = tle_line2(el);
    if (c.col == 0) l1.replace(18, 14, c.text);
    else l2.replace(static_cast<std::size_t>(c.col - 1), std::string(c.text).size(), c.text);
    write("sel12304.dat", l1 + "\n" + l2 + "\n");
    const Result r = run(2004, 123, 43200000);
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_EQ(r.orbit, 0) << c.what;
    EXPECT_EQ(r.messages, "GETORBIT: element set gives no usable orbit\n") << c.what;
  }
}

// ---- Broken files ---------------------------------------------------------------------

TEST_F(TleTest, BrokenFilesEndInStatusOne) {
  const Elements ours;
  Elements other;
  other.catalogue = 11111;
  const std::string l1 = tle_line1(ours), l2 = tle_line2(ours);
  auto with = [](std::string line, int col, const char* text) {
    line.replace(static_cast<std::size_t>(col - 1), std::string(text).size(), text);
    return line;
  };
  std::string garbage;
  for (int k = 0; k < 3000; ++k) garbage.push_back(static_cast<char>((k * 7919) % 256));
  const std::string nul_line2 = l2.substr(0, 19) + std::string(3, '\0') + l2.substr(22);
  const std::string garbage_set = std::string("1\xff\x01\n2\x80\0\xfe\n", 9);
  const std::string error = "Error reading " + path("sel12304.dat") + "\n";
  struct Case { const char* what; std::string text; std::string messages; } cases[] = {
      {"spacecraft missing", tle_set(other), kNotFoundMessage},
      {"empty file", "", kNotFoundMessage},
      {"line 2 missing at the end", tle_set(other) + l1 + "\n", kNotFoundMessage},
      {"line 2 replaced by another line", l1 + "\nX" + l2.substr(1) + "\n", kNotFoundMessage},
      {"letter in the inclination", l1 + "\n" + with(l2, 10, "8.7x") + "\n", error},
      {"two decimal points", l1 + "\n" + with(l2, 53, "14.2.000") + "\n", error},
      {"exponent without digits", l1 + "\n" + with(l2, 44, "  200.0E") + "\n", error},
      {"sign alone", l1 + "\n" + with(l2, 64, "    -") + "\n", error},
      {"letter in the catalogue number", with(l1, 3, "5432l") + "\n" + l2 + "\n", error},
      {"bad field in another set before ours",
       tle_line1(other) + "\n" + with(tle_line2(other), 30, "x") + "\n" + tle_set(ours), error},
      {"truncated line 2", l1 + "\n" + l2.substr(0, 60) + "\n", error},
      {"truncated line 1", l1.substr(0, 40) + "\n" + l2 + "\n", error},
      {"overlong line 2", l1 + "\n" + l2 + "  99\n", error},
      {"overlong line before the set", std::string(200, 'x') + "\n" + tle_set(ours), error},
      {"NUL bytes in a set", l1 + "\n" + nul_line2 + "\n", error},
      {"binary garbage", garbage, error},
      {"garbage lines starting 1 and 2", garbage_set, error},
  };
  for (const auto& c : cases) {
    write("sel12304.dat", c.text);
    const Result r = run(2004, 123, 43200000);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.orbit, 0) << c.what;
    EXPECT_EQ(r.messages, c.messages) << c.what;
  }
}

TEST_F(TleTest, DirectoryInPlaceOfAFileIsAReadError) {
  std::filesystem::create_directory(path("sel12304.dat"));
  const Result r = run(2004, 123, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.messages, "Error reading " + path("sel12304.dat") + "\n");
}

// ---- C entries --------------------------------------------------------------------

TEST_F(TleTest, FortranEntryFillsTextsOfTheirHiddenLengths) {
  const Elements el;
  write("sel12304.dat", tle_set(el));
  int32_t year = 2004, day = 123, msec = 43200000, orbit = -1, status = -1;
  char long_text[80 + 1], short_text[40 + 1];
  long_text[80] = '#';
  short_text[40] = '#';
  {
    MessageCapture capture;
    ::getorbit_(&year, &day, &msec, &orbit, &status, long_text, short_text, 80, 40);
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(orbit, 12345);
  std::string want1 = tle_line1(el);
  want1.resize(80, ' ');
  EXPECT_EQ(std::string(long_text, 80), want1);
  EXPECT_EQ(std::string(short_text, 40), tle_line2(el).substr(0, 40));
  EXPECT_EQ(long_text[80], '#');
  EXPECT_EQ(short_text[40], '#');
}

TEST(GetorbitEntry, MissingArgumentGivesStatusOne) {
  int32_t year = 2004, day = 123, msec = 0, orbit = -1, status = -1;
  char l1[69];
  ::getorbit(&year, &day, &msec, &orbit, &status, l1, nullptr);
  EXPECT_EQ(status, 1);
}

// ---- dkeplr ----------------------------------------------------------------------

// E - e sin E - M reduced to (-pi, pi].
double kepler_residual(double ea, double e, double m) {
  return std::remainder(ea - e * std::sin(ea) - m, kTwoPi);
}

// Independent solution of Kepler's equation: bisection on [0, 2 pi) of the
// mean anomaly reduced to [0, 2 pi).
double kepler_bisection(double m, double e) {
  double mr = std::fmod(m, kTwoPi);
  if (mr < 0) mr += kTwoPi;
  double lo = 0.0, hi = kTwoPi;
  for (int k = 0; k < 200; ++k) {
    const double mid = 0.5 * (lo + hi);
    (mid - e * std::sin(mid) - mr > 0 ? hi : lo) = mid;
  }
  return 0.5 * (lo + hi);
}

TEST(Dkeplr, SolvesKeplersEquationForAnyMeanAnomaly) {
  for (double e : {0.0, 1e-4, 0.1, 0.5, 0.7, 0.85, 0.9}) {
    std::vector<double> anomalies = {1e-9, 1e-4, 0.01, 3.141592653589793, kTwoPi - 1e-9, 100.0, -1e-3,
                                     -3.0, -50.0};
    for (int k = -60; k <= 60; ++k) anomalies.push_back(0.3141 * k + 0.017);
    for (double m : anomalies) {
      const double ea = dkeplr(m, e);
      EXPECT_LT(std::fabs(kepler_residual(ea, e, m)), 1e-12) << "e " << e << " M " << m;
      // Same solution as bisection, modulo 2 pi (error of E = residual /
      // (1 - e cos E) <= 10 times the residual at e = 0.9).
      EXPECT_LT(std::fabs(std::remainder(ea - kepler_bisection(m, e), kTwoPi)), 1e-11)
          << "e " << e << " M " << m;
      // The range: [0, 2 pi) for M >= 0, (-2 pi, 0] for M < 0.
      if (m >= 0) EXPECT_TRUE(ea >= 0.0 && ea < kTwoPi) << ea;
      else EXPECT_TRUE(ea <= 0.0 && ea > -kTwoPi) << ea;
    }
  }
}

TEST(Dkeplr, DocumentedSpecialCases) {
  for (double e : {0.0, 0.3, 0.9}) EXPECT_EQ(dkeplr(0.0, e), 0.0);
  for (double m : {1.0, 7.0, 100.0, -3.0, -20.0}) EXPECT_EQ(dkeplr(m, 0.0), std::fmod(m, kTwoPi)) << m;
}

}  // namespace
}  // namespace scannav::test
