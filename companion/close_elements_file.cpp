// close_elements_file: commits the records written to an open elements file;
// the ElementsFile destructor discards an uncommitted copy.
//
// Given and returned: unit  ElementsFile  closed on return
// Returned: status int32: 0 committed (or the unit was not open); 1 not
//           committed (message): a write of the session failed, or the
//           flush, the sync or the rename failed; the file is unchanged
// Notes: 1. The copy is flushed and synced to disk before it is renamed over
//           the file (rename replaces the name in one step), and the
//           directory is synced after, so the file is at every moment either
//           the old one or the new one, whole.
// Called: message.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "companion/companion.h"
#include "companion/elements_record.h"
#include "base/message.h"

namespace scannav {

namespace {

// Best-effort sync of the directory holding path (makes the rename durable).
void sync_directory(const char* path) {
  char dir[kElementsPathCapacity];
  std::strncpy(dir, path, sizeof(dir) - 1);
  dir[sizeof(dir) - 1] = '\0';
  char* slash = std::strrchr(dir, '/');
  if (slash == nullptr) {
    dir[0] = '.';
    dir[1] = '\0';
  } else if (slash == dir) {
    dir[1] = '\0';
  } else {
    *slash = '\0';
  }
  const int fd = ::open(dir, O_RDONLY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

void discard(ElementsFile& unit) {
  std::fclose(unit.copy);
  std::remove(unit.temp);
  unit.copy = nullptr;
}

}  // namespace

ElementsFile::~ElementsFile() {
  if (copy != nullptr) discard(*this);
}

void close_elements_file(ElementsFile& unit, int32_t& status) {
  status = 0;
  if (unit.copy == nullptr) return;
  const char* fault = nullptr;
  if (unit.failed) {
    fault = "a record write failed";
  } else if (std::fflush(unit.copy) != 0 || ::fsync(fileno(unit.copy)) != 0) {
    fault = "its copy could not be written to disk";
  }
  if (fault == nullptr) {
    const bool closed = std::fclose(unit.copy) == 0;
    unit.copy = nullptr;
    if (!closed) {
      fault = "its copy could not be closed";
    } else if (std::rename(unit.temp, unit.path) != 0) {
      fault = "its copy could not replace it";
    } else {
      sync_directory(unit.path);
      return;
    }
    std::remove(unit.temp);
  } else {
    discard(unit);
  }
  Line().text("CLOSE_ELEMENTS_FILE:  Elements file ").text(unit.path).text(" not updated: ").text(fault).put();
  status = 1;
}

}  // namespace scannav
