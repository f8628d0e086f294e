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
#include <charconv>
#include <cstring>
#include <limits>

#include "companion/companion.h"
#include "src/driver/driver.h"
#include "base/message.h"

namespace scannav {

namespace {

constexpr int kFieldWidth = 12;      // columns 1-12 hold the value
constexpr int kImpliedDecimals = 4;  // reals without a decimal point
constexpr int kMaxNameLength = 256;  // longest parameter-file name buffer

// The field's characters with blanks and tabs removed; n is their count.
struct Packed {
  char c[kFieldWidth];
  int n = 0;
};

Packed pack_field(const char line[kParameterLineLength]) {
  Packed p;
  for (int k = 0; k < kFieldWidth; ++k) {
    const char ch = line[k];
    if (ch != ' ' && ch != '\t') p.c[p.n++] = ch;
  }
  return p;
}

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }
bool is_sign(char ch) { return ch == '+' || ch == '-'; }
bool is_exponent_letter(char ch) {
  return ch == 'E' || ch == 'e' || ch == 'D' || ch == 'd' || ch == 'Q' || ch == 'q';
}

// Parses [sign]digits from p.c[k..] to the end; false on anything else.
bool parse_exponent(const Packed& p, int k, long& exponent) {
  bool negative = false;
  if (k < p.n && is_sign(p.c[k])) negative = p.c[k++] == '-';
  if (k >= p.n) return false;
  exponent = 0;
  for (; k < p.n; ++k) {
    if (!is_digit(p.c[k])) return false;
    exponent = exponent * 10 + (p.c[k] - '0');  // at most 11 digits: fits
  }
  if (negative) exponent = -exponent;
  return true;
}

}  // namespace

bool read_integer_field(const char line[kParameterLineLength], int32_t& value) {
  const Packed p = pack_field(line);
  int k = 0;
  bool negative = false;
  if (k < p.n && is_sign(p.c[k])) negative = p.c[k++] == '-';
  if (p.n > 0 && k == p.n) return false;  // a sign alone
  long long v = 0;
  for (; k < p.n; ++k) {
    if (!is_digit(p.c[k])) return false;
    v = v * 10 + (p.c[k] - '0');  // at most 12 digits: fits
  }
  if (negative) v = -v;
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
  value = static_cast<int32_t>(v);
  return true;
}

bool read_real_field(const char line[kParameterLineLength], float& value) {
  const Packed p = pack_field(line);
  if (p.n == 0) {
    value = 0.0f;
    return true;
  }
  // Normalised form "[-]digits e exponent", digits without the point.
  char buf[kFieldWidth + 32];
  int b = 0;
  int k = 0;
  if (is_sign(p.c[k]) && p.c[k++] == '-') buf[b++] = '-';
  int ndigits = 0;
  int fraction_digits = 0;
  bool point = false;
  for (; k < p.n && (is_digit(p.c[k]) || (p.c[k] == '.' && !point)); ++k) {
    if (p.c[k] == '.') {
      point = true;
      continue;
    }
    buf[b++] = p.c[k];
    ++ndigits;
    if (point) ++fraction_digits;
  }
  if (ndigits == 0) return false;
  long exponent = 0;
  if (k < p.n) {
    if (is_exponent_letter(p.c[k])) ++k;
    else if (!is_sign(p.c[k])) return false;
    if (!parse_exponent(p, k, exponent)) return false;
  }
  exponent -= point ? fraction_digits : kImpliedDecimals;
  buf[b++] = 'e';
  const char* const end = std::to_chars(buf + b, buf + sizeof buf, exponent).ptr;
  float v = 0.0f;
  const auto r = std::from_chars(buf, end, v);
  if (r.ec != std::errc() || r.ptr != end) return false;
  value = v;
  return true;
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
