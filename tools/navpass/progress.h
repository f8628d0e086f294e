// navpass progress on standard error: scenes done and lines per second.
// On a terminal one live line rewritten in place (carriage return), else
// one plain line per report; nothing when quiet.
#ifndef NAVPASS_PROGRESS_H
#define NAVPASS_PROGRESS_H

#include <chrono>
#include <cstdio>
#include <string>

namespace navpass {

class Progress {
 public:
  // stream: where to write (standard error); live: rewrite one line
  // (a terminal); quiet: write nothing.
  Progress(std::FILE* stream, bool live, bool quiet);
  // The live form when stream is a terminal.
  static Progress for_stderr(bool quiet);

  // A stage of the pass begins ("initnav", "scene 2/5").
  void stage(const std::string& what);
  // scenes of the pass done, with the lines navigated so far.
  void scenes_done(int done, int total, long lines);
  // Ends the live line.
  void finish();

 private:
  void show(const std::string& text);
  std::FILE* stream_;
  bool live_, quiet_;
  bool open_line_ = false;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace navpass

#endif  // NAVPASS_PROGRESS_H
