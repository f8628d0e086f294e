// The exclusive advisory lock of an elements file: held by orbcomp over its
// whole read-modify-write (lookup, aging and its append, write-back), so that
// processes navigating passes of one mission side by side lose none of each
// other's records.
//
// The lock is taken on a sibling file, the elements file's name with ".lock"
// appended, never on the elements file itself: every update replaces the
// elements file by a rename, so a lock on its inode would not exclude a
// process that opens the file after the rename. The lock file is created on
// first use (mode 0666 less the umask), empty, and left in place: removing it
// would let a waiting process lock a file that a newcomer no longer sees.
//
// Locks are open-file-description locks (fcntl F_OFD_SETLK): they exclude
// other processes and also other threads of the same process (each lock
// opens the lock file anew), and are released by the kernel when the holder
// exits or is killed, so a crash leaves no stale lock. They work across nodes
// on file systems with byte-range locking (NFS with its lock manager).
#ifndef SCANNAV_COMPANION_LOCK_ELEMENTS_FILE_H
#define SCANNAV_COMPANION_LOCK_ELEMENTS_FILE_H

#include <cstdint>

#include "scannav/settings.h"

namespace scannav {

// A held (fd >= 0) or free lock; the destructor releases a held one.
struct ElementsLock {
  ElementsLock() = default;
  ~ElementsLock();
  ElementsLock(const ElementsLock&) = delete;
  ElementsLock& operator=(const ElementsLock&) = delete;

  int fd = -1;  // the open lock file while the lock is held
};

// Takes the exclusive lock of the elements file path (NUL-terminated),
// waiting at most timeout seconds (the settings' elements_lock_timeout;
// one that is not a finite number >= 0 is reported and
// kElementsLockTimeoutDefault waited). status: 0 held,
// or not needed (the file cannot be written by this process); 1 (message)
// not held: another process kept it for the whole wait, or the lock file
// cannot be made or locked.
void lock_elements_file(const char* path, double timeout, ElementsLock& lock, int32_t& status);

// Releases the lock (nothing when it is not held).
void unlock_elements_file(ElementsLock& lock);

}  // namespace scannav

#endif  // SCANNAV_COMPANION_LOCK_ELEMENTS_FILE_H
