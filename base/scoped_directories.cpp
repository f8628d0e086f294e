// ScopedDirectories: per-thread directories in place of environment
// variables (see paths.h).
//
// Notes: 1. The innermost live scope of the calling thread is kept in a
//           thread-local pointer; each scope links to the one it encloses,
//           so a lookup walks from the innermost outwards.
//        2. Scopes must end in the reverse order of their start (they are
//           automatic objects).
// Called: none.
#include <string_view>

#include "base/paths.h"

namespace scannav {

namespace {
thread_local const ScopedDirectories* innermost = nullptr;
}  // namespace

ScopedDirectories::ScopedDirectories(const Entry* entries, int count) noexcept
    : entries_(entries), count_(count), outer_(innermost) {
  innermost = this;
}

ScopedDirectories::~ScopedDirectories() { innermost = outer_; }

const char* ScopedDirectories::lookup(std::string_view name) noexcept {
  for (const ScopedDirectories* s = innermost; s != nullptr; s = s->outer_) {
    for (int k = 0; k < s->count_; ++k) {
      const Entry& e = s->entries_[k];
      if (e.value != nullptr && e.value[0] != '\0' && name == e.name) return e.value;
    }
  }
  return nullptr;
}

}  // namespace scannav
