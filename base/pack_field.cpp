// pack_field: the characters of a fixed-width field without its padding.
//
// Given:    text     char(width), the field's columns
//           width    int, columns (<= 0: none)
//           ignored  string_view, characters dropped wherever they stand
//                    (blanks; the parameter files also tabs)
// Returned: out      char(width), the kept characters in order, no NUL
// Returns:  int, their count
#include "base/number_text.h"

namespace scannav {

int pack_field(const char* text, int width, std::string_view ignored, char* out) {
  int n = 0;
  for (int k = 0; k < width; ++k) {
    if (ignored.find(text[k]) == std::string_view::npos) out[n++] = text[k];
  }
  return n;
}

}  // namespace scannav
