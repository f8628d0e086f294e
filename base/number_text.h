// Numbers of the library's text files, in the forms of Fortran input:
// reals "[sign] digits [. digits] [exponent]" with the exponent letter E or
// D (and Q where a file allows it), integers "[sign] digits". The rules in
// which the files differ on purpose are the fields of NumberForm; blank
// fields, separators and columns are the callers' (each file's reader).
#ifndef SCANNAV_BASE_NUMBER_TEXT_H
#define SCANNAV_BASE_NUMBER_TEXT_H

#include <cstdint>
#include <string_view>

namespace scannav {

struct NumberForm {
  int implied_decimals = 0;           // digits without a point carry this many decimals
  bool sign_starts_exponent = false;  // "1.5-3" reads 1.5e-3 (fixed-column fields)
  bool q_exponent = false;            // Q (quadruple-precision letter) as an exponent letter
};

// The value of text (no blanks; empty text is no number), rounded once to
// the type of v from the decimal value. False, with v unchanged, for
// anything else, for a second sign ("+-1.0"), and for a value out of the
// type's range. Independent of the locale.
bool parse_real(std::string_view text, const NumberForm& form, double& v);
bool parse_real(std::string_view text, const NumberForm& form, float& v);

// The value of "[sign] digits" (no blanks, not empty); false, with v
// unchanged, for anything else or a value outside int32.
bool parse_integer(std::string_view text, int32_t& v);

// The characters of text[0..width-1] other than those of ignored, into out
// (at least width characters, not terminated); returns their count.
int pack_field(const char* text, int width, std::string_view ignored, char* out);

}  // namespace scannav

#endif  // SCANNAV_BASE_NUMBER_TEXT_H
