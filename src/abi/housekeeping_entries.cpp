// C entries of the housekeeping conversion (see scannav.h).
#include "src/abi/entry.h"
#include "src/telemetry/housekeeping.h"

extern "C" {

void conv_ins(const uint8_t block[88], float values[32], int8_t states[22]) {
  if (!scannav::all_present(block, values, states)) return;
  scannav::guarded([&] { scannav::conv_ins(block, values, states); });
}

void conv_soh(const uint8_t* block, float values[40], int8_t states[40]) {
  if (!scannav::all_present(block, values, states)) return;
  scannav::guarded([&] { scannav::conv_soh(block, values, states); });
}

}  // extern "C"

SCANNAV_FORTRAN_ALIAS(conv_ins);
SCANNAV_FORTRAN_ALIAS(conv_soh);
