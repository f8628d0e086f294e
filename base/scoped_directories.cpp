// ScopedDirectories: the directories of the calling thread's current call
// (see paths.h); kDirectoryVariables, the directories by name.
//
// Notes: 1. The innermost live scope of the calling thread is kept in a
//           thread-local pointer; each scope links to the one it encloses,
//           which is current again when the scope ends.
//        2. Scopes must end in the reverse order of their start (they are
//           automatic objects).
//        3. The names are those of the directories' environment variables
//           (scannav/settings.h), one per member of Directories.
// Called: none.
#include <string>
#include <string_view>

#include "base/paths.h"

namespace scannav {

namespace {

thread_local const ScopedDirectories* innermost = nullptr;

}  // namespace

const DirectoryVariable kDirectoryVariables[kDirectoryCount] = {{environment::kNavctl, &Directories::navctl},
                                                                {environment::kNavqc, &Directories::navqc},
                                                                {environment::kOrbctl, &Directories::orbctl},
                                                                {environment::kElements, &Directories::elements},
                                                                {environment::kNorad, &Directories::norad}};

ScopedDirectories::ScopedDirectories(const Directories& dirs) noexcept : dirs_(dirs), outer_(innermost) {
  innermost = this;
}

ScopedDirectories::~ScopedDirectories() { innermost = outer_; }

const char* ScopedDirectories::lookup(std::string_view name) noexcept {
  if (innermost == nullptr) return nullptr;
  for (const DirectoryVariable& n : kDirectoryVariables) {
    const std::string& value = innermost->dirs_.*n.member;
    if (name == n.name) return value.empty() ? nullptr : value.c_str();
  }
  return nullptr;
}

}  // namespace scannav
