// unlock_elements_file: releases the lock of an elements file.
//
// Given and returned: lock  ElementsLock  free on return
// Notes: 1. Closing the lock file's only descriptor releases its
//           open-file-description lock; a free lock is left as it is.
//        2. The ElementsLock destructor calls it, so every return path of
//           the holder releases the lock.
// Called: none.
#include <unistd.h>

#include "companion/lock_elements_file.h"

namespace scannav {

ElementsLock::~ElementsLock() { unlock_elements_file(*this); }

void unlock_elements_file(ElementsLock& lock) {
  if (lock.fd < 0) return;
  ::close(lock.fd);
  lock.fd = -1;
}

}  // namespace scannav
