// settings_from_environment, read_environment: the settings of the
// environment variables (scannav/settings.h names one per member).
//
// read_environment
//   Given and returned: s  Settings: every member replaced by its
//                          variable's value (note 1)
// settings_from_environment
//   Returns: Settings, read_environment of the default settings
//
// Notes: 1. An unset variable gives the member's empty (default) value;
//           the lock timeout is the decimal number of its variable, NaN
//           when the text is not one of >= 0 (lock_elements_file reports it
//           and waits the default), kElementsLockTimeoutDefault when unset
//           or empty.
//        2. read_environment assigns the strings in place: a call whose
//           values fit the strings' storage allocates nothing (the C
//           entries read their settings so at every call).
//        3. These are the only reads of the environment in the library.
// Called: std::getenv, std::strtod.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "base/paths.h"
#include "scannav/navigator.h"
#include "src/abi/entry.h"

namespace scannav {

namespace {

void assign(std::string& member, const char* variable) {
  const char* v = std::getenv(variable);
  member.assign(v != nullptr ? v : "");
}

double lock_timeout(const char* variable) {
  const char* v = std::getenv(variable);
  if (v == nullptr || v[0] == '\0') return kElementsLockTimeoutDefault;
  char* end = nullptr;
  const double t = std::strtod(v, &end);
  if (end != v && *end == '\0' && std::isfinite(t) && t >= 0.0) return t;
  return std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

void read_environment(Settings& s) {
  for (const DirectoryVariable& d : kDirectoryVariables) assign(s.directories.*d.member, d.name);
  assign(s.eop_file, environment::kEopFile);
  assign(s.norad_id, environment::kNoradId);
  s.elements_lock_timeout = lock_timeout(environment::kElementsLockTimeout);
  assign(s.elements_source, environment::kElementsSource);
  assign(s.operator_contact, environment::kOperatorContact);
}

Settings settings_from_environment() {
  Settings s;
  read_environment(s);
  return s;
}

}  // namespace scannav
