// inline_: next non-comment line of a parameter file.
//
// Given:    unit     open text file
//           comment  comment character (first column)
// Returned: line     char(80): the line, cut at 80 characters or padded
//                    with blanks (no terminating NUL)
//           status   0 a line was returned; -1 end of file or read error
// Notes:    The line ends at a newline; a carriage return just before it is
//           taken as part of the line end. Characters beyond column 80 are
//           read and discarded.
#include <cstring>

#include "src/driver/driver.h"

namespace scannav {

namespace {

// Reads one line into line (blank padded); false at end of file or error.
bool read_line(std::FILE* unit, char line[kParameterLineLength]) {
  std::memset(line, ' ', kParameterLineLength);
  int n = 0;
  int c = std::fgetc(unit);
  if (c == EOF) return false;
  bool cr = false;  // a carriage return not yet stored
  for (; c != EOF && c != '\n'; c = std::fgetc(unit)) {
    if (cr && n < kParameterLineLength) line[n++] = '\r';
    cr = (c == '\r');
    if (!cr && n < kParameterLineLength) line[n++] = static_cast<char>(c);
  }
  return !std::ferror(unit);
}

}  // namespace

void inline_(std::FILE* unit, char comment, char line[kParameterLineLength], int& status) {
  status = -1;
  while (read_line(unit, line)) {
    if (line[0] != comment) {
      status = 0;
      return;
    }
  }
}

}  // namespace scannav
