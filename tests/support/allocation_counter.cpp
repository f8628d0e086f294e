// The counting replacements of the global operator new and delete
// (allocation_counter.h), linked into the test program once.
#include <cstddef>
#include <cstdlib>
#include <new>

#include "tests/support/allocation_counter.h"

namespace scannav::test {

// Each form of operator new goes through counted_alloc, which bumps this thread's allocations
// while its counting is true, and each operator delete ends in free without touching the count.
// Both variables are thread_local, so a test sees only its own thread's allocations and needs no
// lock. Nothing here resets the count.
thread_local bool counting = false;
thread_local long allocations = 0;

}  // namespace scannav::test

namespace {

using scannav::test::allocations;
using scannav::test::counting;

// The request is counted before memory is sought, so a failed one counts too. Forms without an
// alignment pass 0, which selects malloc.
[[gnu::noinline]] void* counted_alloc(std::size_t n, std::size_t align) {
  if (counting) ++allocations;
  // malloc(0) may return null, which the throwing forms would take for failure.
  if (n == 0) n = 1;
  // aligned_alloc gets a size rounded up to a multiple of align: n = 70 with align = 64 gives 133
  // / 64 * 64 = 128.
  void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (n + align - 1) / align * align)
                                              : std::malloc(n);
  return p;
}

// Out of line, so that the compiler does not pair this free with a new.
[[gnu::noinline]] void counted_free(void* p) { std::free(p); }

}  // namespace

void* operator new(std::size_t n) {
  if (void* p = counted_alloc(n, 0)) return p;
  throw std::bad_alloc();
}
// Forwards to the single-object form, so an array counts once.
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, std::align_val_t a) {
  if (void* p = counted_alloc(n, static_cast<std::size_t>(a))) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
// The nothrow forms hand a null result to the caller instead of throwing.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return counted_alloc(n, 0); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return counted_alloc(n, 0); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return counted_alloc(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return counted_alloc(n, static_cast<std::size_t>(a));
}
// free takes memory from both malloc and aligned_alloc, so size and alignment can be ignored.
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { counted_free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { counted_free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { counted_free(p); }

