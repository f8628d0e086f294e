// quality_bits, flag_meanings: the navigation_quality bit field of a block
// from the table of flag words (flag_definitions.h).
#include "tools/navpass/flag_definitions.h"

namespace navpass {

uint8_t quality_bits(const navblk& b) {
  unsigned bits = 0;
  for (size_t k = 0; k < kFlagWords.size(); ++k)
    if (b.*kFlagWords[k].member != 0) bits |= 1u << k;
  return static_cast<uint8_t>(bits);
}

std::string flag_meanings() {
  std::string s;
  for (const FlagWord& f : kFlagWords) {
    if (!s.empty()) s += ' ';
    s += f.meaning;
  }
  return s;
}

}  // namespace navpass
