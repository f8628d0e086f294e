// C entries of the housekeeping conversion (see scannav.h). The outputs the
// conversion writes start as NaN values and 0 states.
#include <cstring>

#include "src/abi/entry.h"
#include "src/telemetry/housekeeping.h"

namespace {
constexpr int kInsValues = 32, kInsStates = 22;
constexpr int kSohConverted = 38, kSohStates = 40;  // channels 39, 40 keep the caller's values
}  // namespace

extern "C" {

void conv_ins(const uint8_t block[88], float values[32], int8_t states[22]) {
  if (!scannav::all_present(block, values, states)) return;
  scannav::reset_reals(values, kInsValues);
  std::memset(states, 0, kInsStates);
  scannav::guarded("conv_ins", [&] { scannav::conv_ins(block, values, states); });
}

void conv_soh(const uint8_t* block, float values[40], int8_t states[40]) {
  if (!scannav::all_present(block, values, states)) return;
  scannav::reset_reals(values, kSohConverted);
  std::memset(states, 0, kSohStates);
  scannav::guarded("conv_soh", [&] { scannav::conv_soh(block, values, states); });
}

}  // extern "C"

SCANNAV_FORTRAN_ALIAS(conv_ins);
SCANNAV_FORTRAN_ALIAS(conv_soh);
