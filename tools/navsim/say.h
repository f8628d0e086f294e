// Formatted lines on standard output for the tools, through the library's
// message() like every other line the programs print.
#ifndef NAVSIM_SAY_H
#define NAVSIM_SAY_H

#include <cstdarg>
#include <cstdio>
#include <string>

#include "base/message.h"

namespace navsim {

// One printf-formatted line (without its newline).
[[gnu::format(printf, 1, 2)]] inline void say(const char* format, ...) {
  char buf[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  scannav::message(buf);
}

}  // namespace navsim

#endif  // NAVSIM_SAY_H
