// report_internal_error: the one message of an internal error in a C entry.
//
// Given: entry  const char*, the entry's name (lower case, as exported)
//        what   const char*, what the caught exception says (may be null)
// Notes: 1. The line is " NAME: internal error (WHAT); outputs left in their
//           reset state", NAME in upper case like the library's other
//           messages, built in a fixed Line (no allocation: the error may be
//           an exhausted heap).
//        2. A failure inside the message routing (a capture that cannot grow)
//           is swallowed: nothing leaves an entry by unwinding.
// Called: Line, message
#include <cctype>

#include "base/message.h"
#include "src/abi/entry.h"

namespace scannav {

void report_internal_error(const char* entry, const char* what) noexcept {
  try {
    Line line;
    line.text(" ");
    for (const char* c = entry; *c != '\0'; ++c) {
      const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
      line.text(std::string_view(&u, 1));
    }
    line.text(": internal error (").text(what != nullptr ? what : "").text("); outputs left in their reset state");
    line.put();
  } catch (...) {
  }
}

}  // namespace scannav
