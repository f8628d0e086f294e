// quality_bits, flag_meanings, pixel_flag_*, tilt_state_*: the bit fields
// and CF flag attributes of navpass's outputs from the library's vocabulary
// (flag_definitions.h).
#include "tools/navpass/flag_definitions.h"

namespace navpass {

namespace {

// The meaning words of a table, blank separated (CF flag_meanings).
template <typename Table>
std::string meanings(const Table& table) {
  std::string s;
  for (const auto& entry : table) {
    if (!s.empty()) s += ' ';
    s += entry.meaning;
  }
  return s;
}

}  // namespace

uint8_t quality_bits(const navblk& b) {
  unsigned bits = 0;
  for (size_t k = 0; k < kFlagWords.size(); ++k)
    if (b.*kFlagWords[k].member != 0) bits |= 1u << k;
  return static_cast<uint8_t>(bits);
}

std::string flag_meanings() { return meanings(kFlagWords); }

std::vector<uint8_t> pixel_flag_masks() {
  std::vector<uint8_t> masks;
  for (const auto& f : kPixelFlags) masks.push_back(f.mask);
  return masks;
}

std::string pixel_flag_meanings() { return meanings(kPixelFlags); }

std::vector<int> tilt_state_values() {
  std::vector<int> values;
  for (const auto& s : kTiltStates) values.push_back(s.value);
  return values;
}

std::string tilt_state_meanings() { return meanings(kTiltStates); }

}  // namespace navpass
