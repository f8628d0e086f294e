// Shared pieces of the fuzz targets.
//
// A target is one file, fuzz/<name>_fuzz.cpp, defining LLVMFuzzerTestOneInput.
// It is linked twice: with libFuzzer (SCANNAV_BUILD_FUZZ, clang) to search
// for faults, and with replay_main.cpp (every build) to run the inputs kept
// in fuzz/corpus/<name>/ as a regression suite.
//
// Targets leave nothing behind and keep standard output quiet: files they
// need are written in a private scratch directory (made with mkdtemp in the
// temporary directory) and removed after each input; the library's
// messages go into a MessageCapture. A property that a result
// must have is checked with require(), which aborts, so that both libFuzzer
// and the replay report the input.
#ifndef SCANNAV_FUZZ_SUPPORT_H
#define SCANNAV_FUZZ_SUPPORT_H

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "base/paths.h"

namespace scannav::fuzz {

// Aborts, naming the property, when ok is false.
inline void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz target: property violated: %s\n", what);
  std::abort();
}

// The scratch directory of the process, made with mkdtemp in the temporary
// directory on first use and removed at exit. Its name carries the process
// id, so that a run which ends without running destructors (a crash, or an
// interrupt, on which libFuzzer leaves at once) has its directory removed
// by the next run. Every directory of the library's files (NAVCTL, NAVQC,
// ORBCTL, ELEMENTS, NORAD) is it, for the calls on the main thread from its
// creation on (a ScopedDirectories kept for the whole run).
class ScratchDir {
 public:
  static const std::string& path() { return instance().path_; }

 private:
  ScratchDir() {
    const std::filesystem::path tmp = std::filesystem::temp_directory_path();
    remove_stale(tmp);
    std::string tmpl = (tmp / (kPrefix + std::to_string(::getpid()) + "-XXXXXX")).string();
    require(::mkdtemp(tmpl.data()) != nullptr, "scratch directory created");
    path_ = tmpl;
    dirs_ = {path_, path_, path_, path_, path_};
    scope_ = std::make_unique<ScopedDirectories>(dirs_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  static ScratchDir& instance() {
    static ScratchDir dir;
    return dir;
  }
  // Removes the scratch directories of runs whose process is gone; only
  // directories of this user are touched.
  static void remove_stale(const std::filesystem::path& tmp) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(tmp, ec)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(kPrefix, 0) != 0) continue;
      char* end = nullptr;
      const long pid = std::strtol(name.c_str() + kPrefix.size(), &end, 10);
      if (*end != '-' || pid <= 0 || pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
        continue;
      struct stat st;
      if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
      std::filesystem::remove_all(entry.path(), ec);
    }
  }
  static inline const std::string kPrefix = "scannav-fuzz-";
  std::string path_;
  Directories dirs_;
  std::unique_ptr<ScopedDirectories> scope_;
};

// A file of the scratch directory holding the given bytes while it lives.
class ScratchFile {
 public:
  ScratchFile(const std::string& name, const uint8_t* data, std::size_t size)
      : path_(ScratchDir::path() + "/" + name) {
    std::FILE* f = std::fopen(path_.c_str(), "wbx");
    require(f != nullptr, "scratch file created");
    require(size == 0 || std::fwrite(data, 1, size, f) == size, "scratch file written");
    require(std::fclose(f) == 0, "scratch file closed");
  }
  ~ScratchFile() { std::remove(path_.c_str()); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

 private:
  std::string path_;
};

// Reads little-endian values from the front of an input; bytes past its
// end read as 0.
class InputReader {
 public:
  InputReader(const uint8_t* data, std::size_t size) : p_(data), n_(size) {}
  uint8_t u8() { return pos_ < n_ ? p_[pos_++] : 0; }
  uint16_t u16() { return static_cast<uint16_t>(u8() | u8() << 8); }
  uint32_t u32() {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= uint32_t{u8()} << (8 * k);
    return v;
  }
  int16_t i16() { return std::bit_cast<int16_t>(u16()); }
  int32_t i32() { return std::bit_cast<int32_t>(u32()); }
  float f32() { return std::bit_cast<float>(u32()); }
  const uint8_t* rest() const { return p_ + pos_; }
  std::size_t rest_size() const { return n_ - pos_; }

 private:
  const uint8_t* p_;
  std::size_t n_;
  std::size_t pos_ = 0;
};

}  // namespace scannav::fuzz

#endif  // SCANNAV_FUZZ_SUPPORT_H
