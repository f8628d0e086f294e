// Helpers of the C entries: every entry is a thin shim that checks its
// pointers, calls the C++ routine and lets nothing escape across the C ABI.
#ifndef SCANNAV_ENTRY_H
#define SCANNAV_ENTRY_H

#include "scannav/scannav.h"

namespace scannav {

// True when none of the pointers is null.
template <class... P>
constexpr bool all_present(const P*... p) {
  return ((p != nullptr) && ...);
}

// Runs f, swallowing any exception: an entry reports through its outputs,
// never by unwinding into the host.
template <class F>
void guarded(F&& f) noexcept {
  try {
    f();
  } catch (...) {
  }
}

}  // namespace scannav

// Exports name_ as a second symbol of the entry name, the form gfortran
// calls (for entries without text arguments, whose hidden lengths would
// change the argument list).
#define SCANNAV_FORTRAN_ALIAS(name) \
  extern "C" SCANNAV_API decltype(name) name##_ __attribute__((alias(#name)))

#endif  // SCANNAV_ENTRY_H
