// Fuzz target: two-line-element text into getorbit.
//
// Input: a 13-byte header, then the bytes of the element file.
//   int32 year, int32 day of year, int32 milliseconds of day (the request,
//   passed to getorbit as they are); uint8 age: the file is written under the
//   name of the date age % 32 days before the request (ages 30 and 31 lie
//   outside the 30-day search).
// The spacecraft's catalogue number is the default, 99999.
// Properties: status 0, 1 or 2; orbit 0 unless status is 0; a file within
// the search is always found, one outside it never.
#include <cstdint>
#include <string>

#include "companion/companion.h"
#include "fuzz/fuzz_support.h"
#include "base/message.h"
#include "src/orbit/orbit_tle.h"
#include "src/time/time.h"

namespace {

constexpr int32_t kFirstYear = 1901;  // years the element file names can hold
constexpr int32_t kLastYear = 2099;
constexpr int kSearchDays = 30;
constexpr int kAgeModulus = 32;

// Name (without directory) of the element file age days before (year, day),
// stepping back as the search does; empty when the date has no name.
std::string file_name(int32_t year, int32_t day, int age) {
  int64_t y = year;
  int64_t d = day;
  for (int k = 0; k < age; ++k) {
    if (--d < 1) {
      --y;
      d = scannav::leapchk(static_cast<int32_t>(y)) ? 366 : 365;
    }
  }
  char name[scannav::kTleFileNameLength + 1];
  if (scannav::selfilnm(static_cast<int32_t>(y), static_cast<int32_t>(d), name) != 0) return {};
  name[scannav::trimmed_length(name, scannav::kTleFileNameLength)] = '\0';
  const std::string path(name);
  return path.substr(path.rfind('/') + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using scannav::fuzz::require;
  scannav::fuzz::InputReader in(data, size);
  const int32_t year = in.i32();
  const int32_t day = in.i32();
  const int32_t msec = in.i32();
  const int age = in.u8() % kAgeModulus;
  const bool named = year >= kFirstYear && year <= kLastYear;

  scannav::fuzz::ScratchDir::path();  // NORAD names the scratch directory from here on
  scannav::MessageCapture capture;
  const std::string name = named ? file_name(year, day, age) : std::string();
  require(!named || !name.empty(), "every searched date has a file name");
  const scannav::fuzz::ScratchFile file(name.empty() ? "unnamed.dat" : name, in.rest(), in.rest_size());

  int32_t orbit = -1;
  int32_t status = -1;
  char line1[scannav::kTleLineWidth];
  char line2[scannav::kTleLineWidth];
  scannav::getorbit(year, day, msec, {}, orbit, status, line1, line2);
  require(status == 0 || status == 1 || status == 2, "getorbit status is 0, 1 or 2");
  require(status == 0 || orbit == 0, "orbit is 0 unless status is 0");
  const bool no_file = capture.text().find("RECENT NORAD TWO LINE ELEMENT FILE NOT FOUND") != std::string::npos;
  if (named) require(no_file == (age >= kSearchDays), "the file is found exactly when it is within the search");
  return 0;
}
