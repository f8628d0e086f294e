// The library's vocabulary (scannav/vocabulary.h) against the headers that
// define what it names: the flag words against the navigation block as
// scannav/records.h documents it, the pixel flags against the SCANNAV_PIX_
// macros of scannav/geolocate.h, the ellipsoid against init_constants; and
// the navigation_quality bits and CF attributes navpass makes from it.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "companion/companion.h"
#include "tools/navpass/flag_definitions.h"

namespace navpass {
namespace {

// Reads the navblk declaration out of the header as plain text and holds kFlagWords to it, so that
// a field name, word number or text changed in one place alone fails the test. documented_flags()
// lists the documented flag fields in header order, and the first test walks that list and
// kFlagWords by the same index, which makes the order count too. The other tests pin the meanings
// string and the bit that each flag field sets in quality_bits().
struct DocumentedFlag {
  std::string field;
  int word;
  std::string text;
};

// A public header as shipped.
std::string header_text(const char* name) {
  std::ifstream in(std::string(SCANNAV_SOURCE_DIR) + "/include/scannav/" + name);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// The int32 fields "flag_..." of navblk with their "word N: text" comments.
std::vector<DocumentedFlag> documented_flags() {
  const std::string text = header_text("records.h");
  const size_t begin = text.find("typedef struct navblk {");
  const size_t end = text.find("} navblk;", begin);
  EXPECT_NE(begin, std::string::npos);
  const std::string body = text.substr(begin, end - begin);
  const std::regex line(R"(int32_t\s+(flag_\w+);\s*/\*\s*word\s+(\d+):\s*(.*?)\s*\*/)");
  std::vector<DocumentedFlag> flags;
  for (auto it = std::sregex_iterator(body.begin(), body.end(), line); it != std::sregex_iterator(); ++it)
    flags.push_back({(*it)[1], std::stoi((*it)[2]), (*it)[3]});
  return flags;
}

TEST(FlagDefinitions, AgreeWithTheNavigationBlockOfRecordsH) {
  const std::vector<DocumentedFlag> doc = documented_flags();
  // Stops the test on a mismatch, because the loop below indexes kFlagWords with positions taken
  // from doc.
  ASSERT_EQ(doc.size(), kFlagWords.size());
  const navblk b{};
  for (size_t k = 0; k < doc.size(); ++k) {
    const FlagWord& f = kFlagWords[k];
    EXPECT_EQ(f.field, doc[k].field) << "bit " << k;
    EXPECT_EQ(f.word, doc[k].word) << f.field;
    EXPECT_EQ(f.text, doc[k].text) << f.field;
    // The member is the word the table names: 4-byte words from word 1.
    const auto offset = reinterpret_cast<const char*>(&(b.*f.member)) - reinterpret_cast<const char*>(&b);
    // Word 1 must lie at byte 0 and word 3 at byte 8. This catches an entry whose name and number
    // are right but whose member pointer selects another field.
    EXPECT_EQ(offset, 4 * (f.word - 1)) << f.field;
  }
}

TEST(FlagDefinitions, MeaningsAreCfWordsOneABit) {
  const std::string m = flag_meanings();
  EXPECT_EQ(m, "navigation_failure orbit_unavailable sun_sensor_unusable earth_sensor_unusable attitude_unusable "
               "scan_line_time_unusable tilt_not_static degraded_quality");
  EXPECT_TRUE(std::regex_match(m, std::regex(R"([a-z_]+( [a-z_]+){7})")));
}

TEST(FlagDefinitions, PixelFlagsAreTheMacrosOfGeolocateH) {
  // Every "#define SCANNAV_PIX_NAME value" in order; the CF meaning is NAME
  // in lower case.
  const std::string text = header_text("geolocate.h");
  const std::regex define(R"(#define SCANNAV_PIX_(\w+) (\d+))");
  size_t k = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), define); it != std::sregex_iterator(); ++it, ++k) {
    ASSERT_LT(k, kPixelFlags.size()) << (*it)[1];
    std::string name = (*it)[1];
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(kPixelFlags[k].meaning, name);
    EXPECT_EQ(kPixelFlags[k].mask, std::stoi((*it)[2])) << name;
  }
  EXPECT_EQ(k, kPixelFlags.size());
  EXPECT_EQ(pixel_flag_meanings(), "no_earth line_unusable line_degraded sun_unusable no_motion no_surface");
  EXPECT_EQ(pixel_flag_masks(), (std::vector<uint8_t>{1, 2, 4, 8, 16, 32}));
}

TEST(FlagDefinitions, TiltStatesAndEllipsoidAreTheLibrarys) {
  // flag_tilt: 0 static, 1 no usable tilt, 2 moving (records.h).
  EXPECT_EQ(tilt_state_values(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(tilt_state_meanings(), "static no_usable_tilt moving");
  // The ellipsoid is the one of gconst, to the bit.
  gconst c{};
  scannav::init_constants(c);
  EXPECT_EQ(scannav::vocabulary::kEllipsoid.semi_major_axis_km, c.re);
  EXPECT_EQ(1.0 / scannav::vocabulary::kEllipsoid.inverse_flattening, c.flat);
  EXPECT_EQ(scannav::vocabulary::kEllipsoid.inverse_flattening, 298.257);
}

TEST(FlagDefinitions, QualityBitsOfBlocks) {
  struct Case {
    int32_t navblk::*member;
    int32_t value;
    uint8_t bits;
  };
  // The tilt values 2 and 1 and the quality value -7 show that a bit stands for a non-zero word,
  // not for the value 1.
  const Case cases[] = {
      {&navblk::flag_nav, 1, 0x01},  {&navblk::flag_orb, 1, 0x02},  {&navblk::flag_sun, 1, 0x04},
      {&navblk::flag_earth, 1, 0x08}, {&navblk::flag_att, 1, 0x10},  {&navblk::flag_time, 1, 0x20},
      {&navblk::flag_tilt, 2, 0x40}, {&navblk::flag_tilt, 1, 0x40}, {&navblk::flag_qual, -7, 0x80},
  };
  EXPECT_EQ(quality_bits(navblk{}), 0);
  navblk all{};
  for (const Case& c : cases) {
    navblk b{};
    b.*c.member = c.value;
    all.*c.member = c.value;
    EXPECT_EQ(quality_bits(b), c.bits);
  }
  EXPECT_EQ(quality_bits(all), 0xff);
}

}  // namespace
}  // namespace navpass
