// lock_elements_file: takes the exclusive advisory lock of an elements file,
// with a bounded wait.
//
// Given:    path     char[]  the elements file, NUL-terminated (at most
//                            kElementsPathCapacity - 1 characters)
//           timeout  double  longest wait, s (note 2)
// Given and returned:
//           lock   ElementsLock  released first if held; held on status 0
//                                (unless note 3)
// Returned: status int32  0 held, or not needed (note 3); 1 not held, with
//                         a message: the wait ran out (note 2), the name is
//                         too long, or the lock file cannot be made or
//                         locked although the elements file is writable
// Notes: 1. The lock is an exclusive open-file-description lock on the whole
//           of "<path>.lock" (lock_elements_file.h says why a sibling file),
//           created when missing. It excludes other processes and other
//           threads alike, and dies with its holder.
//        2. Wait: the lock is tried every 10 ms for at most timeout seconds
//           (the settings' elements_lock_timeout, SCANNAV_ELEMENTS_LOCK_TIMEOUT
//           for the C entries; 0 tries once). A timeout that is not a finite
//           number >= 0 is reported and kElementsLockTimeoutDefault used. The clock is the monotonic one: a change of the system
//           time neither shortens nor stretches the wait.
//        3. When the lock file cannot be opened for writing and the elements
//           file is not writable by this process either (a read-only archive,
//           or no file at all), no lock is taken and status is 0: the process
//           can only read, and a reader always sees a whole file, the old one
//           or its replacement (the write-back renames a complete copy).
//        4. No memory is allocated; signals interrupting the sleep shorten
//           one poll interval only.
// Called: message (through Line).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>

#include "companion/lock_elements_file.h"
#include "companion/orbit_mechanics.h"
#include "base/message.h"

namespace scannav {

namespace {

constexpr char kWho[] = "LOCK_ELEMENTS_FILE:  ";
constexpr char kFile[] = "Elements file ";
constexpr char kLockSuffix[] = ".lock";
constexpr long kPollNanoseconds = 10000000L;  // 10 ms between tries
constexpr double kNanosecondsPerSecond = 1e9;
constexpr mode_t kLockFileMode = 0666;        // less the umask

// The longest wait, s (note 2).
double lock_timeout(double timeout) {
  if (std::isfinite(timeout) && timeout >= 0.0) return timeout;
  Line().text(kWho).text("the wait for the lock (").text(environment::kElementsLockTimeout)
      .text(") is not a number of seconds >= 0; waiting").item(kElementsLockTimeoutDefault).text(" s").put();
  return kElementsLockTimeoutDefault;
}

double monotonic_seconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / kNanosecondsPerSecond;
}

// One try: 0 locked, EAGAIN (or EACCES) held by another, else the errno.
int try_lock(int fd) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;  // l_start = l_len = 0: the whole file
  if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return 0;
  return errno == EACCES ? EAGAIN : errno;
}

}  // namespace

void lock_elements_file(const char* path, double timeout, ElementsLock& lock, int32_t& status) {
  unlock_elements_file(lock);
  status = 1;
  const std::size_t n = std::strlen(path);
  char name[kElementsPathCapacity + sizeof(kLockSuffix)];
  if (n == 0 || n >= kElementsPathCapacity) {
    Line().text(kWho).text(kFile).text(path).text(": name empty or too long to lock").put();
    return;
  }
  std::memcpy(name, path, n);
  std::memcpy(name + n, kLockSuffix, sizeof(kLockSuffix));

  const int fd = ::open(name, O_RDWR | O_CREAT | O_CLOEXEC, kLockFileMode);
  if (fd < 0) {
    const int err = errno;
    if (::access(path, W_OK) != 0) {  // read only: no lock needed (note 3)
      status = 0;
      return;
    }
    Line().text(kWho).text(kFile).text(path).text(" not locked: ").text(name).text(": ").text(std::strerror(err)).put();
    return;
  }
  const double wait = lock_timeout(timeout);
  const double start = monotonic_seconds();
  int err = try_lock(fd);
  while (err == EAGAIN && monotonic_seconds() - start < wait) {
    const timespec pause = {0, kPollNanoseconds};
    ::nanosleep(&pause, nullptr);
    err = try_lock(fd);
  }
  if (err == 0) {
    lock.fd = fd;
    status = 0;
    return;
  }
  ::close(fd);
  Line line;
  line.text(kWho).text(kFile).text(path);
  if (err == EAGAIN) {
    line.text(" is locked by another process: not free after").item(wait).text(" s (wait set by ")
        .text(environment::kElementsLockTimeout).text(")");
  } else {
    line.text(" not locked: ").text(name).text(": ").text(std::strerror(err));
  }
  line.put();
}

}  // namespace scannav
