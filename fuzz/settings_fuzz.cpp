// Fuzz target: the values a host gives in its settings, through the
// environment (read_environment, as the C entries read them) or as a C++
// host sets them (a Settings of the raw texts), into the routines that use
// them: the earth-orientation file name (load_earth_orientation), the
// catalogue number text (getorbit's), the wait for the elements-file lock
// (lock_elements_file, also with the lock held elsewhere).
//
// Input: byte 0 options: bit 0 the texts go into a Settings as they are
// (NUL characters kept), else into the environment variables (a text ends
// at a NUL there); bit 1 the elements-file lock is held by another open
// file while lock_elements_file waits (only for a wait of at most 50 ms).
// Then texts ended by '\n', in turn: the earth-orientation file's name in
// the scratch directory ('/' left out; an empty text gives an empty name),
// the catalogue number, the lock wait, the elements source and the
// operator's contact (the banner's texts: only carried, checked as read).
// A text missing at the end leaves its variable unset (its member empty).
// The scratch directory holds finals.txt (tests/data/finals_2003_06.txt).
// Properties: read_environment gives every member its variable's text (the
// wait: its decimal number when the text is one >= 0, the default when
// unset or empty, else NaN); an earth-orientation file is in use exactly
// when the name is finals.txt's (no message), no name gives no message and
// every other name is refused with one message; getorbit goes on to its
// file search exactly when the catalogue number is empty or five digits,
// and otherwise refuses it with its message and status 1; the lock is taken
// (status 0) when free, with one message exactly when the wait is not a
// finite number >= 0; held elsewhere, it is refused (status 1) after about
// the wait; the scratch directory keeps only its own files.
#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/message.h"
#include "companion/earth_orientation.h"
#include "companion/lock_elements_file.h"
#include "fuzz/fuzz_support.h"
#include "scannav/navigator.h"
#include "src/abi/entry.h"
#include "src/orbit/orbit_tle.h"

namespace {

using scannav::fuzz::require;
namespace env = scannav::environment;

constexpr int kTexts = 5;  // eop name, catalogue number, lock wait, source, contact
constexpr const char* kVariables[kTexts] = {env::kEopFile, env::kNoradId, env::kElementsLockTimeout,
                                            env::kElementsSource, env::kOperatorContact};
constexpr double kMaxContendedWait = 0.05;  // s
constexpr double kWaitSlack = 2.0;          // s, beyond the wait for a refusal (a loaded machine)
constexpr char kFinals[] = "finals.txt";
constexpr char kElements[] = "elements.dat";

int lines_of(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// tests/data/finals_2003_06.txt of the source tree, read once.
const std::string& finals_bytes() {
  static const std::string bytes = [] {
    std::string here = __FILE__;
    here.erase(here.find_last_of('/') + 1);
    std::FILE* f = std::fopen((here + "../tests/data/finals_2003_06.txt").c_str(), "rb");
    require(f != nullptr, "tests/data/finals_2003_06.txt opened");
    std::string b;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) b.append(buf, n);
    std::fclose(f);
    require(!b.empty(), "tests/data/finals_2003_06.txt read");
    return b;
  }();
  return bytes;
}

double monotonic_seconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// The wait a text gives, by its own reading: digits with at most one point
// (a plain decimal number) give their value; other texts are left to the
// library (returns false).
bool plain_decimal(const std::string& t, double& value) {
  if (t.empty() || t.size() > 12) return false;
  double v = 0.0, scale = 0.0;
  int digits = 0;
  for (char c : t) {
    if (c == '.' && scale == 0.0) {
      scale = 1.0;
    } else if (c >= '0' && c <= '9') {
      ++digits;
      if (scale == 0.0) {
        v = 10.0 * v + (c - '0');
      } else {
        scale /= 10.0;
        v += scale * (c - '0');
      }
    } else {
      return false;
    }
  }
  value = v;
  return digits > 0;
}

bool five_digits(std::string_view t) {
  if (t.size() != 5) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return true;
}

void check_environment(const scannav::Settings& s, const std::vector<std::string>& text, int given) {
  const std::string* member[kTexts] = {&s.eop_file, &s.norad_id, nullptr, &s.elements_source, &s.operator_contact};
  for (int k = 0; k < kTexts; ++k) {
    if (member[k] == nullptr) continue;
    require(*member[k] == (k < given ? text[static_cast<std::size_t>(k)] : std::string()),
            "a member holds its variable's text");
  }
  const double w = s.elements_lock_timeout;
  double plain = 0.0;
  if (given <= 2 || text[2].empty())
    require(w == scannav::kElementsLockTimeoutDefault, "the default wait when unset or empty");
  else if (plain_decimal(text[2], plain))
    require(w == plain || std::fabs(w - plain) <= 1e-12 * plain, "a decimal wait read as its number");
  else
    require(std::isnan(w) || (std::isfinite(w) && w >= 0.0), "the wait is a number >= 0, or NaN");
}

void check_eop(const scannav::Settings& s) {
  static auto table = std::make_unique<scannav::EopTable>();
  static auto eo = std::make_unique<scannav::EarthOrientation>();
  scannav::MessageCapture capture;
  scannav::load_earth_orientation(s.eop_file, *table, *eo);
  const int messages = lines_of(capture.text());
  require(eo->loaded, "earth orientation loaded");
  if (s.eop_file.empty()) {
    require(!eo->have_eop && messages == 0, "no file name: no data, no message");
  } else if (s.eop_file == scannav::fuzz::ScratchDir::path() + "/" + kFinals) {
    require(eo->have_eop && messages == 0, "the finals file in use, no message");
  } else {
    require(!eo->have_eop && messages == 1, "another name refused with one message");
  }
}

void check_norad_id(const scannav::Settings& s) {
  scannav::MessageCapture capture;
  int32_t orbit = -1, status = -1;
  char line1[scannav::kTleLineWidth], line2[scannav::kTleLineWidth];
  scannav::getorbit(2005, 100, 0, s.norad_id, orbit, status, line1, line2);
  const bool searched = capture.text().find("TWO LINE ELEMENT FILE NOT FOUND") != std::string::npos;
  const bool refused = capture.text().find("five-digit NORAD catalogue number") != std::string::npos;
  require(status == 1 && orbit == 0, "no element file: status 1");
  if (s.norad_id.empty() || five_digits(s.norad_id))
    require(searched && !refused, "a five-digit (or no) catalogue number: the files searched");
  else
    require(refused && !searched && lines_of(capture.text()) == 1, "another catalogue number refused, one message");
}

void check_lock(const scannav::Settings& s, bool contended) {
  const std::string path = scannav::fuzz::ScratchDir::path() + "/" + kElements;
  const std::string lock_path = path + ".lock";
  const double w = s.elements_lock_timeout;
  const bool valid = std::isfinite(w) && w >= 0.0;
  contended = contended && valid && w <= kMaxContendedWait;
  int other = -1;
  if (contended) {
    other = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    require(other >= 0, "the other holder's lock file opened");
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    require(::fcntl(other, F_OFD_SETLK, &fl) == 0, "the other holder's lock taken");
  }
  scannav::MessageCapture capture;
  int32_t status = -1;
  {
    scannav::ElementsLock lock;
    const double t0 = monotonic_seconds();
    scannav::lock_elements_file(path.c_str(), w, lock, status);
    const double waited = monotonic_seconds() - t0;
    if (contended) {
      require(status == 1 && lock.fd < 0, "a lock held elsewhere is refused");
      require(waited >= w && waited <= w + kWaitSlack, "refused after about the wait");
    } else {
      require(status == 0 && lock.fd >= 0, "a free lock is taken");
    }
  }
  const bool reported = capture.text().find("is not a number of seconds") != std::string::npos;
  require(reported == !valid, "a wait that is not a number >= 0 reported, no other");
  if (other >= 0) ::close(other);
  std::remove(lock_path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const uint8_t options = data[0];
  const bool direct = (options & 1) != 0;
  std::vector<std::string> text;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  while (static_cast<int>(text.size()) < kTexts && !rest.empty()) {
    const std::size_t nl = rest.find('\n');
    std::string t(rest.substr(0, nl));
    if (!direct) t.resize(std::strlen(t.c_str()));  // the environment ends a value at a NUL
    text.push_back(t);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
  }
  const int given = static_cast<int>(text.size());
  if (given > 0 && !text[0].empty()) {
    std::string name;
    for (char c : text[0])
      if (c != '/') name += c;
    text[0] = scannav::fuzz::ScratchDir::path() + "/" + name;
  }
  const scannav::fuzz::ScratchFile finals(kFinals, reinterpret_cast<const uint8_t*>(finals_bytes().data()),
                                          finals_bytes().size());
  scannav::Settings s;
  if (direct) {
    std::string* member[kTexts] = {&s.eop_file, &s.norad_id, nullptr, &s.elements_source, &s.operator_contact};
    for (int k = 0; k < given; ++k)
      if (member[k] != nullptr) *member[k] = text[static_cast<std::size_t>(k)];
    if (given > 2) s.elements_lock_timeout = std::strtod(text[2].c_str(), nullptr);  // any double: NaN, inf, < 0
  } else {
    for (int k = 0; k < kTexts; ++k) {
      if (k < given)
        require(::setenv(kVariables[k], text[static_cast<std::size_t>(k)].c_str(), 1) == 0, "variable set");
      else
        require(::unsetenv(kVariables[k]) == 0, "variable unset");
    }
    scannav::read_environment(s);
    check_environment(s, text, given);
  }
  check_eop(s);
  check_norad_id(s);
  check_lock(s, (options & 2) != 0);
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(scannav::fuzz::ScratchDir::path(), ec))
    require(e.path().filename() == kFinals, "the scratch directory keeps only its own files");
  return 0;
}
