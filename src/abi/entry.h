// Helpers of the C entries: every entry is a thin shim that checks its
// pointers, sets its outputs to their "nothing done" state, calls the C++
// routine and lets nothing escape across the C ABI.
#ifndef SCANNAV_ENTRY_H
#define SCANNAV_ENTRY_H

#include <exception>

#include "base/message.h"
#include "scannav/scannav.h"
#include "scannav/settings.h"

namespace scannav {

// True when none of the pointers is null.
template <class P0, class... P>
constexpr bool all_present(const P0* p0, const P*... p) {
  return p0 != nullptr && ((p != nullptr) && ...);
}

// Prints the one message of an internal error in the entry named entry:
// " NAME: internal error (WHAT); outputs left in their reset state".
// Never throws.
void report_internal_error(const char* entry, const char* what) noexcept;

// Runs f; an exception escaping it is reported by report_internal_error and
// goes no further: an entry reports through its outputs, never by unwinding
// into the host. Returns true when f returned normally. A message repeated
// line after line during the call reaches the host once, with its count
// (MessageCollapse).
template <class F>
bool guarded(const char* entry, F&& f) noexcept {
  MessageCollapse collapse;
  try {
    f();
    collapse.release();  // inside the try: a host sink that throws is an internal error too
    return true;
  } catch (const std::exception& e) {
    report_internal_error(entry, e.what());
  } catch (...) {
    report_internal_error(entry, "unknown exception");
  }
  return false;
}

// Replaces every member of s by the value of its environment variable
// (settings_from_environment.cpp), in place.
void read_environment(Settings& s);

// The "nothing done" value of an entry's real outputs: a quiet NaN, which
// no result can be mistaken for.
void reset_reals(float* out, int n) noexcept;
void reset_reals(double* out, int n) noexcept;

}  // namespace scannav

// Exports name_ as a second symbol of the entry name, the form gfortran
// calls (for entries without text arguments, whose hidden lengths would
// change the argument list).
#define SCANNAV_FORTRAN_ALIAS(name) \
  extern "C" SCANNAV_API decltype(name) name##_ __attribute__((alias(#name)))

#endif  // SCANNAV_ENTRY_H
