// Output files that appear complete or not at all: each is written under a
// temporary name in its own directory, flushed to disk (fsync) and renamed
// over the final name; the directory is synced after the rename. A failed
// or interrupted run leaves no file under the final name (a temporary file
// of a killed run may remain: ".NAME.partPID"). With set_sync_files(false)
// the files are still written under temporary names and renamed, but not
// synced: for a caller that makes a whole output directory durable at once
// (the batch driver, which writes the pass into a temporary directory and
// renames it into place when complete).
#ifndef NAVPASS_ATOMIC_FILE_H
#define NAVPASS_ATOMIC_FILE_H

#include <cstdio>
#include <string>

namespace navpass {

// The temporary name of final_name: ".NAME.partPID" in the same directory.
std::string temporary_name(const std::string& final_name);

// Whether publish_file syncs files and directories (true unless set; set
// once, before the outputs are written).
void set_sync_files(bool sync);

// Syncs the file tmp to disk and renames it to final_name, then syncs the
// directory (no syncs after set_sync_files(false)). On failure tmp is removed and why holds the reason.
bool publish_file(const std::string& tmp, const std::string& final_name, std::string& why);

// A stdio stream on the temporary name of a final file. commit() publishes
// it; a file never committed is removed when the object goes.
class AtomicFile {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

  // Opens the temporary file ("wb"); false with the reason in why.
  bool open(const std::string& final_name, std::string& why);
  std::FILE* get() const { return f_; }
  // Closes the stream and publishes the file; false (file removed) when a
  // write, the close, the sync or the rename failed.
  bool commit(std::string& why);

 private:
  std::FILE* f_ = nullptr;
  std::string final_, tmp_;
};

}  // namespace navpass

#endif  // NAVPASS_ATOMIC_FILE_H
