// trimmed_length: length of a fixed-width text without its trailing padding.
//
// Given:   text  const char[len]  fixed-width text, blank or NUL padded
//          len   int              its width (characters)
// Returns: int   position (1-based) of the last character that is neither a
//                blank nor a NUL; 0 for an all-blank (or all-NUL) text and
//                for len <= 0.
// Notes:   Reads text[0..len-1] only; the text need not end in a NUL.
// Called:  none.
#include "base/paths.h"

namespace scannav {

int trimmed_length(const char* text, int len) {
  int n = len > 0 ? len : 0;
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
  return n;
}

}  // namespace scannav
