// C entry of the attitude estimator choice (see scannav.h): the estimator of
// the process-wide navigator, the one every C entry shares.
#include "src/abi/entry.h"
#include "src/driver/driver.h"
#include "scannav/navigator.h"

extern "C" {

int32_t scannav_set_attitude_estimator(int32_t estimator) {
  int32_t previous = -1;
  scannav::guarded("scannav_set_attitude_estimator",
                   [&] { previous = scannav::process_navigator().set_attitude_estimator(estimator); });
  return previous;
}

}  // extern "C"
