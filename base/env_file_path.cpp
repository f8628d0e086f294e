// env_file_path: a "$NAME/file" name expanded into a NUL-terminated path.
//
// Given:    name   const char*, NUL-terminated file name, "$NAME/..." or a
//                  plain path
//           width  int, characters the expanded name may take (the buffer
//                  holds width + 1); width <= 0: path[0] = NUL, status 0
// Returned: path   char(width + 1), the expanded name, NUL-terminated after
//                  its last character that is neither blank nor NUL
// Returns:  int, expand_env_path's status: 0 success; 1 the variable unset
//           or empty; 2 the expansion longer than width (message printed,
//           path empty)
// Notes: the name is copied into a blank-padded field of width characters
//        (cut there), as the fixed-width name buffers of the files hold it.
// Called: expand_env_path, trimmed_length
#include <algorithm>
#include <cstring>

#include "base/paths.h"

namespace scannav {

int env_file_path(const char* name, char* path, int width) {
  if (width <= 0) {
    path[0] = '\0';
    return 0;
  }
  const auto w = static_cast<std::size_t>(width);
  std::memset(path, ' ', w);
  std::memcpy(path, name, std::min(std::strlen(name), w));
  const int status = expand_env_path(path, width);
  path[trimmed_length(path, width)] = '\0';
  return status;
}

}  // namespace scannav
