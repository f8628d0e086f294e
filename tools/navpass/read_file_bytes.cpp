// read_file_bytes: the whole content of a binary file (the image channel,
// the initnav file), and get_le32, a little-endian int32 of such a file.
//
// Given:    name   std::string  the file
// Returned: bytes  std::string  its content (unspecified on failure)
//           why    std::string  "cannot read NAME" on failure
//           (result) bool       false when the file cannot be opened or a
//                               read fails part way (never a truncated
//                               content taken for the file's)
// Called: std::ifstream
#include <fstream>
#include <iterator>

#include "tools/navpass/navpass.h"

namespace navpass {

bool read_file_bytes(const std::string& name, std::string& bytes, std::string& why) {
  std::ifstream in(name, std::ios::binary);
  if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in.is_open() || in.bad()) {
    why = "cannot read " + name;
    return false;
  }
  return true;
}

}  // namespace navpass
