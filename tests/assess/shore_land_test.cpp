// The shoreline database's land and water: known places (geography, not
// the code), the agreement of the library's reader with navsim's own
// (another corner, path and raster), and the database missing or wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "scannav/scannav.h"
#include "src/assess/assess.h"
#include "tools/navsim/shoreline.h"

namespace {

// The database of the tests: $SCANNAV_GSHHG, else Debian's full resolution.
std::string database() {
  const char* e = std::getenv("SCANNAV_GSHHG");
  return e != nullptr && *e != '\0' ? e : SCANNAV_GSHHG_DEFAULT;
}

#define SKIP_WITHOUT_DATABASE()                                                                   \
  if (!std::filesystem::exists(database()))                                                       \
  GTEST_SKIP() << "shoreline database " << database()                                             \
               << " not installed (apt-get install gmt-gshhg-full, or point SCANNAV_GSHHG at it)"

TEST(ShoreLand, KnownPlaces) {
  SKIP_WITHOUT_DATABASE();
  struct Place {
    const char* name;
    double lat, lon;
    int land;
  };
  // Well inside each feature (kilometres from its shore), so that any
  // resolution of the database agrees.
  const Place places[] = {
      {"Paris", 48.8566, 2.3522, 1},
      {"Paris, longitude + 360", 48.8566, 362.3522, 1},
      {"North Atlantic", 40.0, -30.0, 0},
      {"North Atlantic, longitude - 360", 40.0, -390.0, 0},
      {"Lake Geneva (a lake: level 2)", 46.45, 6.55, 0},
      {"Lake Victoria", -1.0, 33.0, 0},
      {"Isle Royale, Lake Superior (island in a lake: level 3)", 48.0, -88.9, 1},
      {"Sicily", 37.5, 14.0, 1},
      {"Ionian Sea", 35.0, 18.0, 0},
      {"Gulf of Guinea", 2.0, 5.0, 0},
      {"Ghana, inland", 7.5, -1.5, 1},
      {"Near the south pole", -89.9, 0.0, 1},
      {"Near the north pole", 89.9, 0.0, 0},
      {"Tasmania", -42.0, 146.5, 1},
      {"Fiji, Viti Levu (at the date line's east)", -17.8, 178.0, 1},
  };
  scannav::ShoreDatabase db;
  std::string why;
  ASSERT_TRUE(scannav::shore_open(database().c_str(), db, why)) << why;
  for (const Place& p : places) EXPECT_EQ(scannav::shore_land(db, p.lat, p.lon, why), p.land) << p.name;
  EXPECT_EQ(scannav::shore_land(db, NAN, 0.0, why), -1);
  EXPECT_EQ(scannav::shore_land(db, 91.0, 0.0, why), -1);
}

// The library's reader (from the SW corner, north then east, 512 cells a
// degree) against navsim's (from the NW corner, east then south, 600 a
// degree) at random points of coastal bins: the two differ only where a
// point lies within a cell of the coast. Regression guard for the corner
// levels' order and the parity of the crossings.
TEST(ShoreLand, AgreesWithAnIndependentReader) {
  SKIP_WITHOUT_DATABASE();
  scannav::ShoreDatabase db;
  std::string why;
  ASSERT_TRUE(scannav::shore_open(database().c_str(), db, why)) << why;
  navsim::Shoreline other(database());
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  // Bins with coasts, lakes and islands: the Aegean, Denmark, the Great
  // Lakes, Indonesia, Chile's fjords, the Gulf of Guinea.
  const double corners[][2] = {{37, 24}, {55, 10}, {45, -83}, {-3, 119}, {-47, -75}, {4, 6}};
  int disagree = 0, total = 0;
  for (const auto& c : corners)
    for (int i = 0; i < 20000; ++i) {
      const double lat = c[0] + u(rng), lon = c[1] + u(rng);
      disagree += scannav::shore_land(db, lat, lon, why) != static_cast<int>(other.land(lat, lon));
      ++total;
    }
  // A point within a cell (200 m) of the coast may fall either way; such
  // points are a few percent of a coastal bin at most.
  EXPECT_LT(disagree, total / 50) << disagree << " of " << total;
}

TEST(ShoreOpen, MissingOrWrongFileIsOneClearMessage) {
  scannav::ShoreDatabase db;
  std::string why;
  EXPECT_FALSE(scannav::shore_open("/nonexistent/binned_GSHHS_f.nc", db, why));
  EXPECT_NE(why.find("/nonexistent/binned_GSHHS_f.nc"), std::string::npos) << why;
  const std::filesystem::path text = std::filesystem::temp_directory_path() / "scannav-not-a-database.nc";
  std::FILE* f = std::fopen(text.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("not a netCDF file\n", f);
  std::fclose(f);
  why.clear();
  EXPECT_FALSE(scannav::shore_open(text.c_str(), db, why));
  EXPECT_NE(why.find(text.string()), std::string::npos) << why;
  std::filesystem::remove(text);
}

}  // namespace
