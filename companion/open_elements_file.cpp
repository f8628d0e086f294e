// open_elements_file: opens the elements file for rewriting records, through
// a temporary copy.
//
// Given:    name   char[len]  file name, blank-padded or NUL-terminated (it
//                              ends at its first NUL)
//           len    int32      its length
// Returned: unit   ElementsFile  the open unit (a copy open for update)
//           status int32: 0 open; 1 no name, the file does not exist, is not
//                  writable or cannot be read, or the copy cannot be made;
//                  2 not a valid elements
//                  file (size, header or a record)
// Notes: 1. The copy is the file's name with ".new" appended, in the same
//           directory (so that the rename of close_elements_file stays within
//           one file system), with the file's permission bits. A copy left by
//           an earlier crash is overwritten.
//        2. A unit that is already open is first discarded (its writes are
//           lost). On failure the unit is left closed.
//        3. Prints nothing: the caller reports a failure.
// Called: trimmed_length, scan_elements.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "companion/companion.h"
#include "companion/elements_record.h"

namespace scannav {

namespace {
constexpr char kCopySuffix[] = ".new";
constexpr int kCopyChunk = 8192;  // bytes per read of the copy

bool copy_file(std::FILE* from, std::FILE* to, long bytes) {
  unsigned char buf[kCopyChunk];
  if (std::fseek(from, 0, SEEK_SET) != 0) return false;
  long left = bytes;
  while (left > 0) {
    const std::size_t n = left < kCopyChunk ? static_cast<std::size_t>(left) : kCopyChunk;
    if (std::fread(buf, 1, n, from) != n || std::fwrite(buf, 1, n, to) != n) return false;
    left -= static_cast<long>(n);
  }
  return std::fflush(to) == 0;
}
}  // namespace

void open_elements_file(const char* name, int32_t len, ElementsFile& unit, int32_t& status) {
  if (unit.copy != nullptr) {
    std::fclose(unit.copy);
    std::remove(unit.temp);
    unit.copy = nullptr;
  }
  status = 1;
  // The name ends at its first NUL: bytes after it must not count, or the
  // copy's name ("<name>.new" built from n characters) would reach the file
  // system as the file's own name and truncate it.
  const void* nul = len > 0 ? std::memchr(name, '\0', static_cast<std::size_t>(len)) : nullptr;
  const int width = nul != nullptr ? static_cast<int>(static_cast<const char*>(nul) - name) : len;
  const int n = width > 0 ? trimmed_length(name, width) : 0;
  if (n == 0 || n + static_cast<int>(sizeof(kCopySuffix)) > kElementsPathCapacity) return;
  std::memcpy(unit.path, name, static_cast<std::size_t>(n));
  unit.path[n] = '\0';
  std::memcpy(unit.temp, unit.path, static_cast<std::size_t>(n));
  std::memcpy(unit.temp + n, kCopySuffix, sizeof(kCopySuffix));

  // The file must be writable itself, as for an update in place: the rename
  // would otherwise replace a file its owner has made read-only.
  if (::access(unit.path, W_OK) != 0) return;
  std::FILE* f = std::fopen(unit.path, "rb");
  if (f == nullptr) return;
  const ElementsScan scan = scan_elements(f, nullptr);
  if (scan.fault != ElementsFault::none) {
    std::fclose(f);
    status = scan.fault == ElementsFault::read ? 1 : 2;
    return;
  }
  std::FILE* copy = std::fopen(unit.temp, "wb+");
  bool ok = copy != nullptr && copy_file(f, copy, scan.bytes);
  struct stat st;
  if (ok && fstat(fileno(f), &st) == 0) ok = fchmod(fileno(copy), st.st_mode & 07777) == 0;
  std::fclose(f);
  if (!ok) {
    if (copy != nullptr) std::fclose(copy);
    std::remove(unit.temp);
    return;
  }
  unit.copy = copy;
  unit.records = scan.records;
  unit.failed = false;
  status = 0;
}

}  // namespace scannav
