// Fixed-column numeric fields of the parameter files and the word-by-word
// reader of readctl and readqc.
//
// A value occupies columns 1-12 of its line. As in fixed-width formatted
// input, blanks (and tabs) inside the field are ignored and a field of
// blanks reads 0. Integers are optionally signed digits (a decimal point
// makes the field unreadable). Reals are optionally signed digits with an
// optional decimal point and exponent; without a decimal point the value
// has 4 implied decimals (the exponent still applies: "15E2" reads 0.15).
// The decimal value is rounded once, directly to single precision.
// Non-finite or out-of-range values are unreadable.
#include <algorithm>
#include <cstring>

#include "companion/companion.h"
#include "src/driver/driver.h"
#include "base/message.h"
#include "base/number_text.h"

namespace scannav {

namespace {

constexpr int kFieldWidth = 12;      // columns 1-12 hold the value
constexpr int kImpliedDecimals = 4;  // reals without a decimal point
constexpr int kMaxNameLength = 256;  // longest parameter-file name buffer

constexpr std::string_view kPadding = " \t";  // dropped wherever they stand in a field
// Reals: 4 implied decimals, an exponent may start with a bare sign or Q.
constexpr NumberForm kRealForm{kImpliedDecimals, true, true};

// A field: blank reads 0, else parse(packed text, value).
template <class T, class Parse>
bool read_field(const char line[kParameterLineLength], T& value, Parse parse) {
  char packed[kFieldWidth];
  const int n = pack_field(line, kFieldWidth, kPadding, packed);
  if (n == 0) {
    value = T{};
    return true;
  }
  return parse(std::string_view(packed, static_cast<std::size_t>(n)), value);
}

}  // namespace

bool read_integer_field(const char line[kParameterLineLength], int32_t& value) {
  return read_field(line, value, [](std::string_view t, int32_t& v) { return parse_integer(t, v); });
}

bool read_real_field(const char line[kParameterLineLength], float& value) {
  return read_field(line, value, [](std::string_view t, float& v) { return parse_real(t, kRealForm, v); });
}

bool read_parameter_words(std::FILE* unit, const WordRun* runs, int nruns, void* record) {
  auto* words = static_cast<unsigned char*>(record);
  char line[kParameterLineLength];
  int word = 0;
  for (int r = 0; r < nruns; ++r) {
    for (int n = 0; n < runs[r].count; ++n, ++word) {
      int iret = 0;
      inline_(unit, '!', line, iret);
      if (iret != 0) return false;
      if (runs[r].kind == WordKind::integer) {
        int32_t v = 0;
        if (!read_integer_field(line, v)) return false;
        std::memcpy(words + 4 * word, &v, 4);
      } else {
        float v = 0.0f;
        if (!read_real_field(line, v)) return false;
        std::memcpy(words + 4 * word, &v, 4);
      }
    }
  }
  return true;
}

int read_parameter_file(const char* name, int name_length, const WordRun* runs, int nruns, void* record,
                        const char* open_failure, const char* short_file) {
  char path[kMaxNameLength + 1];
  const int expanded = env_file_path(name, path, std::min(name_length, kMaxNameLength));
  std::FILE* unit = expanded == 0 ? std::fopen(path, "r") : nullptr;
  if (unit == nullptr) {
    message(open_failure);
    return -1;
  }
  const bool complete = read_parameter_words(unit, runs, nruns, record);
  std::fclose(unit);
  if (!complete) {
    message(short_file);
    return -1;
  }
  return 0;
}

}  // namespace scannav
