// Fuzz target: housekeeping blocks into conv_ins and conv_soh.
//
// Input: the block bytes. The first 88 go to conv_ins and the first 632 to
// conv_soh, each copied into a buffer of exactly that size so that a read
// past the documented block is caught; shorter inputs are padded with zeros.
// Properties: instrument status bits are 0 or 1, the 2-bit attitude-control
// states 0..3; attitude-control values 39 and 40 keep what the caller passed
// in.
#include <algorithm>
#include <cstring>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "src/telemetry/housekeeping.h"

namespace {

// A heap copy of the input's first n bytes (zero padded).
std::unique_ptr<uint8_t[]> block_of(const uint8_t* data, std::size_t size, std::size_t n) {
  auto block = std::make_unique<uint8_t[]>(n);
  std::memcpy(block.get(), data, std::min(size, n));
  return block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using scannav::fuzz::require;
  const auto ins = block_of(data, size, scannav::kInsBlockBytes);
  float ins_values[scannav::kInsChannels];
  int8_t ins_states[scannav::kInsStates];
  scannav::conv_ins(ins.get(), ins_values, ins_states);
  for (const int8_t s : ins_states) require(s == 0 || s == 1, "instrument status bits are 0 or 1");

  const auto soh = block_of(data, size, scannav::kSohBlockBytes);
  constexpr float kUntouched = -12345.0f;
  float soh_values[scannav::kSohChannels];
  int8_t soh_states[scannav::kSohStates];
  std::fill(std::begin(soh_values), std::end(soh_values), kUntouched);
  scannav::conv_soh(soh.get(), soh_values, soh_states);
  for (int i = 0; i < 3; ++i) require(soh_states[i] >= 0 && soh_states[i] <= 3, "2-bit states are 0..3");
  require(soh_values[38] == kUntouched && soh_values[39] == kUntouched,
          "attitude-control channels 39 and 40 are left as they are");
  return 0;
}
