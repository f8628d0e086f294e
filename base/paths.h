// File names from the environment: "$NAME/file" with NAME an environment
// variable naming a directory, in the blank-padded fixed buffers of the
// parameter and element files.
#ifndef SCANNAV_BASE_PATHS_H
#define SCANNAV_BASE_PATHS_H

#include <string_view>

namespace scannav {

// Directories that stand in for environment variables on the calling thread
// while the object lives (a navigator with directories of its own): within
// its scope expand_env_path takes the value of a variable named here from
// it instead of from the environment. Scopes nest (the innermost that names
// a variable wins); entries with a null or empty value leave the variable to
// the outer scopes and the environment. The entries are not copied: they
// must outlive the scope. No memory is allocated; other threads and the
// process's environment are not affected.
class ScopedDirectories {
 public:
  struct Entry {
    const char* name;   // variable name, e.g. "NAVCTL"
    const char* value;  // its directory (NUL-terminated), or null/empty
  };
  ScopedDirectories(const Entry* entries, int count) noexcept;
  ~ScopedDirectories();
  ScopedDirectories(const ScopedDirectories&) = delete;
  ScopedDirectories& operator=(const ScopedDirectories&) = delete;

  // The value standing in for variable name on the calling thread, or
  // nullptr when no live scope names it with a value.
  static const char* lookup(std::string_view name) noexcept;

 private:
  const Entry* entries_;
  int count_;
  const ScopedDirectories* outer_;
};

// Expands, in place, a leading "$NAME" of a blank-padded file name of
// length len: NAME runs to the first '/' or blank, and is replaced by the
// value of that environment variable (or of the calling thread's
// ScopedDirectories naming it); the result is blank padded.
// Returns 0 on success (also when the name does not start with '$');
// 1 when the variable is not set; 2 when the result does not fit. On failure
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
