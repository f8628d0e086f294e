// Progress: navpass's progress lines on standard error (progress.h).
// Called: isatty, std::chrono::steady_clock
#include "tools/navpass/progress.h"

#include <unistd.h>

namespace navpass {

Progress::Progress(std::FILE* stream, bool live, bool quiet)
    : stream_(stream), live_(live), quiet_(quiet), start_(std::chrono::steady_clock::now()) {}

Progress Progress::for_stderr(bool quiet) { return Progress(stderr, ::isatty(STDERR_FILENO) == 1, quiet); }

void Progress::show(const std::string& text) {
  if (quiet_) return;
  if (live_) {
    // Clear to the end of the line so a shorter text leaves nothing behind.
    std::fprintf(stream_, "\r%s\033[K", text.c_str());
    open_line_ = true;
  } else {
    std::fprintf(stream_, "%s\n", text.c_str());
  }
  std::fflush(stream_);
}

void Progress::stage(const std::string& what) { show("navpass: " + what); }

void Progress::scenes_done(int done, int total, long lines) {
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  char buf[160];
  std::snprintf(buf, sizeof buf, "navpass: %d/%d scenes, %ld lines, %.0f lines/s", done, total, lines,
                s > 0.0 ? static_cast<double>(lines) / s : 0.0);
  show(buf);
}

void Progress::finish() {
  if (open_line_ && !quiet_) std::fprintf(stream_, "\n");
  open_line_ = false;
}

}  // namespace navpass
