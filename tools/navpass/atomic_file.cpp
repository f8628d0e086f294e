// temporary_name, publish_file, AtomicFile: output files written under a
// temporary name and renamed when complete (atomic_file.h).
// Called: open, fsync, rename, unlink (POSIX)
#include "tools/navpass/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace navpass {

namespace {

bool sync_files = true;  // set_sync_files

std::string directory_of(const std::string& name) {
  const std::filesystem::path p(name);
  return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

std::string error_text(const std::string& what, const std::string& name, int err) {
  return what + " " + name + ": " + std::strerror(err);
}

}  // namespace

void set_sync_files(bool sync) { sync_files = sync; }

std::string temporary_name(const std::string& final_name) {
  const std::filesystem::path p(final_name);
  const std::string leaf = "." + p.filename().string() + ".part" + std::to_string(::getpid());
  return (p.parent_path() / leaf).string();
}

bool publish_file(const std::string& tmp, const std::string& final_name, std::string& why) {
  const int fd = ::open(tmp.c_str(), O_RDONLY | O_CLOEXEC);
  bool ok = fd >= 0;
  if (!ok) why = error_text("cannot reopen", tmp, errno);
  if (ok && sync_files && ::fsync(fd) != 0) {
    why = error_text("cannot sync", tmp, errno);
    ok = false;
  }
  if (fd >= 0) ::close(fd);
  if (ok && std::rename(tmp.c_str(), final_name.c_str()) != 0) {
    why = error_text("cannot rename to", final_name, errno);
    ok = false;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // The rename is durable once the directory entry is on disk; a directory
  // that cannot be synced (some file systems refuse) does not undo it.
  if (!sync_files) return true;
  const int dfd = ::open(directory_of(final_name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

AtomicFile::~AtomicFile() {
  if (f_ != nullptr) {
    std::fclose(f_);
    ::unlink(tmp_.c_str());
  }
}

bool AtomicFile::open(const std::string& final_name, std::string& why) {
  final_ = final_name;
  tmp_ = temporary_name(final_name);
  f_ = std::fopen(tmp_.c_str(), "wb");
  if (f_ == nullptr) why = error_text("cannot write", final_name, errno);
  return f_ != nullptr;
}

bool AtomicFile::commit(std::string& why) {
  if (f_ == nullptr) {
    why = "cannot write " + final_;
    return false;
  }
  const bool written = std::ferror(f_) == 0 && std::fflush(f_) == 0;
  const int err = errno;
  const bool closed = std::fclose(f_) == 0;
  f_ = nullptr;
  if (!(written && closed)) {
    why = error_text("cannot write", final_, written ? errno : err);
    ::unlink(tmp_.c_str());
    return false;
  }
  return publish_file(tmp_, final_, why);
}

}  // namespace navpass
