// File names "$NAME/file", NAME one of the directories of the settings
// (named as their environment variables), in the blank-padded fixed
// buffers of the parameter and element files.
#ifndef SCANNAV_BASE_PATHS_H
#define SCANNAV_BASE_PATHS_H

#include <string>
#include <string_view>

#include "scannav/settings.h"

namespace scannav {

// The directories by the names of their environment variables, one entry
// per member of Directories.
struct DirectoryVariable {
  const char* name;                   // e.g. "NAVCTL"
  std::string Directories::*member;  // e.g. &Directories::navctl
};
inline constexpr int kDirectoryCount = 5;
extern const DirectoryVariable kDirectoryVariables[kDirectoryCount];

// The directories of the calling thread's current call (a navigator's
// settings, passed down by the navigator or the C entry that makes the
// call): while the object lives, expand_env_path takes the directory of a
// name "$NAVCTL/..." from the member of that name of dirs, and from
// nowhere else (the library reads no environment variable below its
// entries). Scopes nest: the innermost one decides, and the enclosing one
// is back when it ends. dirs is not copied: it must outlive the scope. No
// memory is allocated; other threads are not affected.
class ScopedDirectories {
 public:
  explicit ScopedDirectories(const Directories& dirs) noexcept;
  ~ScopedDirectories();
  ScopedDirectories(const ScopedDirectories&) = delete;
  ScopedDirectories& operator=(const ScopedDirectories&) = delete;

  // The directory of the variable name in the calling thread's innermost
  // scope (NUL-terminated), or nullptr when no scope is live, name is not
  // one of the directories or that directory is empty.
  static const char* lookup(std::string_view name) noexcept;

 private:
  const Directories& dirs_;
  const ScopedDirectories* outer_;
};

// Expands, in place, a leading "$NAME" of a blank-padded file name of
// length len: NAME runs to the first '/' or blank, and is replaced by the
// directory of that name of the calling thread's ScopedDirectories; the
// result is blank padded.
// Returns 0 on success (also when the name does not start with '$');
// 1 when the directory is not set; 2 when the result does not fit. On failure
// a message names the variable and the buffer is left all blanks, so that
// the name cannot open a file by accident.
int expand_env_path(char* name, int len);

// Position (1-based) of the last character of text[0..len-1] that is neither
// a blank nor a NUL; 0 for an all-blank text.
int trimmed_length(const char* text, int len);

// The file name name ("$NAME/file", NUL-terminated) expanded into path, a
// buffer of width + 1 characters: expanded within width characters, then
// NUL-terminated after its last character. Returns expand_env_path's status
// (0 success; 1, 2 failure with its message, path then empty). A name longer
// than width is cut to width before the expansion.
int env_file_path(const char* name, char* path, int width);

}  // namespace scannav

#endif  // SCANNAV_BASE_PATHS_H
