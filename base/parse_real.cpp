// parse_real: a real number of a text file in the Fortran input forms.
//
// Given:    text  string_view, the number without blanks
//           form  NumberForm: implied decimals, bare-sign exponent, Q letter
// Returned: v     double or float: the value rounded once to its type
// Returns:  bool, false (v unchanged) when text is no number of the form
// Notes: 1. Grammar: [+|-] digits [. digits] | [+|-] . digits, then an
//           optional exponent: a letter E, e, D, d (Q, q with q_exponent)
//           and [+|-] digits, or (sign_starts_exponent) a sign and digits.
//           At least one mantissa digit; one sign at most in each part.
//        2. Without a decimal point the value is digits x 10^-implied_decimals
//           (the exponent still applies: "15E2" with 4 implied decimals reads
//           0.15).
//        3. The text is rewritten as "[-]digits[.digits]e<exponent>" and
//           converted by std::from_chars: one correct rounding, no locale.
//           The exponent is accumulated up to 100000, beyond the range of
//           either type, so a long exponent cannot overflow. A value out of
//           the type's range is refused.
// Called: std::from_chars, std::to_chars
#include <charconv>
#include <cmath>

#include "base/number_text.h"

namespace scannav {

namespace {

constexpr std::size_t kMaxMantissa = 64;  // characters of the mantissa kept
constexpr long kExponentCap = 100000;     // beyond any double's range

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_sign(char c) { return c == '+' || c == '-'; }

bool is_exponent_letter(char c, const NumberForm& form) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd' || (form.q_exponent && (c == 'Q' || c == 'q'));
}

// The exponent text t[k..]: [sign] digits; false on anything else.
bool parse_exponent(std::string_view t, std::size_t k, long& exponent) {
  const bool negative = k < t.size() && t[k] == '-';
  if (k < t.size() && is_sign(t[k])) ++k;
  if (k == t.size()) return false;
  exponent = 0;
  for (; k < t.size(); ++k) {
    if (!is_digit(t[k])) return false;
    if (exponent < kExponentCap) exponent = 10 * exponent + (t[k] - '0');
  }
  if (negative) exponent = -exponent;
  return true;
}

template <class T>
bool parse(std::string_view t, const NumberForm& form, T& v) {
  char num[kMaxMantissa + 16];
  std::size_t m = 0, k = 0;
  int digits = 0;
  bool point = false;
  if (k < t.size() && is_sign(t[k])) {
    if (t[k] == '-') num[m++] = '-';
    ++k;
  }
  for (; k < t.size() && (is_digit(t[k]) || (t[k] == '.' && !point)); ++k) {
    if (m == kMaxMantissa) return false;
    point = point || t[k] == '.';
    digits += is_digit(t[k]) ? 1 : 0;
    num[m++] = t[k];
  }
  if (digits == 0) return false;
  long exponent = 0;
  if (k < t.size()) {
    if (is_exponent_letter(t[k], form)) ++k;
    else if (!(form.sign_starts_exponent && is_sign(t[k]))) return false;
    if (!parse_exponent(t, k, exponent)) return false;
  }
  if (!point) exponent -= form.implied_decimals;
  num[m++] = 'e';
  char* const end = std::to_chars(num + m, num + sizeof num, exponent).ptr;
  T value{};
  const auto r = std::from_chars(num, end, value);
  if (r.ec != std::errc() || r.ptr != end || !std::isfinite(value)) return false;
  v = value;
  return true;
}

}  // namespace

bool parse_real(std::string_view text, const NumberForm& form, double& v) { return parse(text, form, v); }
bool parse_real(std::string_view text, const NumberForm& form, float& v) { return parse(text, form, v); }

}  // namespace scannav
