// expand_env_path: replaces a leading "$NAME" of a file name by the
// directory NAME of the current call's settings, in place.
//
// Given and returned:
//   name  char[len]  blank-padded file name, no terminating NUL needed; on
//                    success the expanded name, blank padded to len; on
//                    failure all blanks
// Given:
//   len   int        width of name (characters); len <= 0 touches nothing
// Returns: int       0 success, also when name does not start with '$' (then
//                    name is not changed); 1 the directory is not set (or
//                    NAME names none); 2 the expanded name is longer
//                    than len
//
// Notes: 1. NAME runs from after the '$' to the first '/', blank or NUL (or to
//           the end of the buffer); the rest of the name, up to its last
//           character that is neither blank nor NUL, follows the value.
//        2. An empty directory is refused as not set: "$NAVCTL/navctl.dat"
//           must never silently become "/navctl.dat".
//        3. On failure a message names the variable, and the buffer is left
//           all blanks so that it cannot open some other file by accident.
//        4. Nothing is written outside name[0..len-1]; no memory is allocated.
//        5. The directory is that of the calling thread's ScopedDirectories
//           (the settings of the navigator or C entry making the call); the
//           environment is not read here (the C entries read it).
// Called: trimmed_length, ScopedDirectories::lookup, message (through Line).
#include <cstring>
#include <string_view>

#include "base/paths.h"
#include "base/message.h"

namespace scannav {

namespace {
constexpr char kMarker = '$';

int refuse(char* name, int len, std::string_view variable, int status) {
  Line line;
  line.text("EXPAND_ENV_PATH: environment variable ").text(variable);
  if (status == 1) {
    line.text(" is not set or is empty");
  } else {
    line.text(" makes the file name longer than").item(len).text(" characters");
  }
  line.put();
  std::memset(name, ' ', static_cast<std::size_t>(len));
  return status;
}
}  // namespace

int expand_env_path(char* name, int len) {
  if (len <= 0 || name[0] != kMarker) return 0;
  int end = 1;  // one past NAME
  while (end < len && name[end] != '/' && name[end] != ' ' && name[end] != '\0') ++end;
  const std::string_view variable(name + 1, static_cast<std::size_t>(end - 1));

  const char* value = ScopedDirectories::lookup(variable);
  if (value == nullptr || *value == '\0') return refuse(name, len, variable, 1);
  const std::size_t value_length = std::strlen(value);
  const int rest = trimmed_length(name, len) - end;  // characters after NAME, >= 0
  if (value_length > static_cast<std::size_t>(len - rest)) return refuse(name, len, variable, 2);

  const int value_len = static_cast<int>(value_length);
  // The rest moves first (source and target may overlap), then the value
  // takes the place of "$NAME", then the blank padding.
  std::memmove(name + value_len, name + end, static_cast<std::size_t>(rest));
  std::memcpy(name, value, value_length);
  std::memset(name + value_len + rest, ' ', static_cast<std::size_t>(len - value_len - rest));
  return 0;
}

}  // namespace scannav
