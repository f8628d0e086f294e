// parse_integer: an integer of a text file, "[sign] digits".
//
// Given:    text  string_view, the number without blanks
// Returned: v     int32, its value
// Returns:  bool, false (v unchanged) for an empty text, a sign alone, a
//           second sign, any other character, or a value outside int32
#include <cstdint>
#include <limits>

#include "base/number_text.h"

namespace scannav {

bool parse_integer(std::string_view text, int32_t& v) {
  std::size_t k = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) ++k;
  if (k == text.size()) return false;
  long long value = 0;
  constexpr long long kLimit = static_cast<long long>(std::numeric_limits<int32_t>::max()) + 1;
  for (; k < text.size(); ++k) {
    if (!(text[k] >= '0' && text[k] <= '9')) return false;
    value = 10 * value + (text[k] - '0');
    if (value > kLimit) return false;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return false;
  v = static_cast<int32_t>(value);
  return true;
}

}  // namespace scannav
