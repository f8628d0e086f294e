// Test helper: the settings of the environment, with their directories
// current on the calling thread while the object lives, for tests that call
// the library's routines below the navigator (which take their settings
// from their caller) with the environment variables the C entries read.
#ifndef SCANNAV_TESTS_ENVIRONMENT_SETTINGS_H
#define SCANNAV_TESTS_ENVIRONMENT_SETTINGS_H

#include "base/paths.h"
#include "scannav/navigator.h"

namespace scannav::test {

struct EnvironmentSettings {
  const Settings settings = settings_from_environment();
  const ScopedDirectories files{settings.directories};
};

}  // namespace scannav::test

#endif  // SCANNAV_TESTS_ENVIRONMENT_SETTINGS_H
