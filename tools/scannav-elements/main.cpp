// scannav-elements: creates an elements file with a first element set, and
// lists the sets of one (docs/elements-file.md).
//
//   scannav-elements create FILE YEAR DAY SECONDS a e i raan argp M [CDRG]
//   scannav-elements create FILE YEAR DAY SECONDS --ecef x y z vx vy vz [CDRG]
//   scannav-elements list FILE
//
// create: the epoch is YEAR, DAY of year, SECONDS of the day; the set is
// either the mean elements as given (a km, e, angles in degrees) or the mean
// elements of an earth-fixed state (km, km/s, velocity relative to the
// rotating earth); CDRG (m^2/kg, default 0) is the drag parameter. The file
// must not exist: it is written as FILE.new and then linked to FILE, which
// fails rather than replace a file that appeared meanwhile.
// list: checks the whole file and prints one line per set.
// Exit status: 0 done, 1 failure (a message on standard error), 2 usage.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "companion/companion.h"
#include "companion/elements_record.h"
#include "companion/lock_elements_file.h"
#include "base/message.h"
#include "companion/orbit_model.h"
#include "scannav/navigator.h"

namespace {

using namespace scannav;

constexpr char kTool[] = "scannav-elements";
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int usage() {
  std::fprintf(stderr,
               "usage: %s create FILE YEAR DAY SECONDS a e i raan argp M [CDRG]\n"
               "       %s create FILE YEAR DAY SECONDS --ecef x y z vx vy vz [CDRG]\n"
               "       %s list FILE\n",
               kTool, kTool, kTool);
  return kExitUsage;
}

int failure(const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", kTool, text.c_str());
  return kExitFailure;
}

// A whole argument as a finite real.
bool parse_real(const char* s, double& v) {
  char* end = nullptr;
  errno = 0;
  v = std::strtod(s, &end);
  return end != s && *end == '\0' && errno == 0 && std::isfinite(v);
}

bool parse_int(const char* s, int32_t& v) {
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(s, &end, 10);
  if (end == s || *end != '\0' || errno != 0 || n < -2147483647L || n > 2147483647L) return false;
  v = static_cast<int32_t>(n);
  return true;
}

bool parse_reals(char** args, int n, double* out) {
  for (int k = 0; k < n; ++k)
    if (!parse_real(args[k], out[k])) return false;
  return true;
}

// Writes header and set to path.new, syncs it and links it to path, under
// the elements file's lock: path.new is also the copy a navigating process
// rewrites the file through, so it must not be opened while one holds it.
// The wait for the lock is the environment's (SCANNAV_ELEMENTS_LOCK_TIMEOUT).
int write_new_file(const char* path, const ElementSet& set) {
  ElementsLock lock;
  int32_t locked = 0;
  lock_elements_file(path, settings_from_environment().elements_lock_timeout, lock, locked);
  if (locked != 0) return failure(std::string("cannot lock ") + path);
  const std::string temp = std::string(path) + ".new";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (f == nullptr) return failure("cannot write " + temp + ": " + std::strerror(errno));
  unsigned char header[kElementsRecordBytes], record[kElementsRecordBytes];
  encode_header(header);
  encode_set(set, record);
  bool ok = write_record(f, 1, header) && write_record(f, kElementsFirstSet, record) && ::fsync(fileno(f)) == 0;
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) {
    std::remove(temp.c_str());
    return failure("cannot write " + temp);
  }
  if (::link(temp.c_str(), path) != 0) {
    const int err = errno;
    std::remove(temp.c_str());
    return failure(std::string("cannot create ") + path + ": " + std::strerror(err));
  }
  std::remove(temp.c_str());
  return 0;
}

constexpr char kHeading[] =
    " record year day    seconds            a          e          i       raan       argp          M      cdrg  init";

// One listing line of a set.
std::string set_line(int32_t record, const ElementSet& s) {
  Line line;
  line.i(record, 7).i(s.year, 5).i(s.day, 4).f(s.seconds, 11, 3).f(s.el[0], 13, 6).f(s.el[1], 11, 8);
  for (int k = 2; k < 6; ++k) line.f(s.el[k], 11, 6);
  line.f(s.cdrg, 10, 5).text(s.init == kElementsDetermined ? "  determined" : "  provisional");
  return std::string(line.str()) + "\n";
}

class Printer final : public ElementsVisitor {
 public:
  void visit(int32_t record, const ElementSet& set) override { text += set_line(record, set); }
  std::string text;
};

int list(const char* path) {
  Printer printer;
  const ElementsScan scan = scan_elements_file(path, &printer);
  if (scan.fault != ElementsFault::none) {
    MessageCapture capture;  // the fault message goes to standard error
    report_elements_fault(kTool, path, scan);
    std::fputs(capture.text().c_str(), stderr);
    return kExitFailure;
  }
  message(kHeading);
  std::fputs(printer.text.c_str(), stdout);
  return 0;
}

// Mean elements of an earth-fixed state at the epoch of set.
bool mean_of_earth_fixed(const double ecef[6], ElementSet& set, std::string& why) {
  double inertial[6];
  earth_fixed_to_inertial(earth_rotation_at(EarthOrientation{}, set.year, set.day, set.seconds), ecef, inertial);
  const double current[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  MessageCapture capture;
  int32_t status = 0;
  state_to_mean_elements(inertial, kOrbitGe, kOrbitJ2, current, set.el, status);
  why = capture.text();
  return status == 0;
}

int create(int argc, char** argv) {
  // argv: create FILE YEAR DAY SECONDS ...
  if (argc < 12) return usage();
  const char* path = argv[2];
  ElementSet set;
  if (!parse_int(argv[3], set.year) || !parse_int(argv[4], set.day) || !parse_real(argv[5], set.seconds))
    return failure("YEAR and DAY must be integers and SECONDS a number");
  const bool ecef = std::strcmp(argv[6], "--ecef") == 0;
  const int first = ecef ? 7 : 6;
  const int rest = argc - first;
  if (rest != 6 && rest != 7) return usage();
  double values[6];
  if (!parse_reals(argv + first, 6, values)) return failure("the six element or state values must be numbers");
  if (rest == 7 && !(parse_real(argv[first + 6], set.cdrg) && set.cdrg >= 0.0))
    return failure("CDRG must be a number >= 0");
  set.init = kElementsDetermined;
  struct stat st;
  if (::stat(path, &st) == 0) return failure(std::string(path) + " exists; not overwritten");
  if (!epoch_valid(set.year, set.day, set.seconds))
    return failure("epoch out of range: YEAR 1901..2099, DAY 1..365 (366 in a leap year), SECONDS in [0, 86400)");
  if (ecef) {
    std::string why;
    if (!mean_of_earth_fixed(values, set, why)) return failure("the state is not a valid orbit\n" + why);
  } else {
    for (int k = 0; k < 6; ++k) set.el[k] = values[k];
  }
  if (!set_valid(set))
    return failure("elements out of range: a > 0 km, 0 <= e < 1, i within 0.01..179.99 degrees");
  const int rc = write_new_file(path, set);
  if (rc != 0) return rc;
  message(kHeading);
  std::fputs(set_line(kElementsFirstSet, set).c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "create") == 0) return create(argc, argv);
  if (argc == 3 && std::strcmp(argv[1], "list") == 0) return list(argv[2]);
  return usage();
}
