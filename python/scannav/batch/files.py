"""Small file helpers: atomic writes, directory syncs and the elements-file
lock."""

import errno
import fcntl
import os
import shutil
import struct
import tempfile
import time

LOCK_SUFFIX = ".lock"
LOCK_TIMEOUT_VARIABLE = "SCANNAV_ELEMENTS_LOCK_TIMEOUT"
LOCK_TIMEOUT_DEFAULT = 60.0  # s
_POLL = 0.01                 # s between tries


def read_bytes(path):
    """The content of path, or None when it does not exist."""
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def sync_directory(path):
    """Syncs a directory's entries (a rename into it made durable); a file
    system that refuses (EINVAL) is not an error."""
    fd = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
    try:
        os.fsync(fd)
    except OSError as e:
        if e.errno != errno.EINVAL:
            raise
    finally:
        os.close(fd)


def write_atomic(path, data, mode=0o644):
    """Writes data to path through a temporary file in the same directory,
    synced and renamed over path: path is always either its old content or
    the new one, whole."""
    directory = os.path.dirname(path) or "."
    os.makedirs(directory, exist_ok=True)
    fd, tmp = tempfile.mkstemp(prefix="." + os.path.basename(path) + ".", suffix=".tmp", dir=directory)
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
            f.flush()
            os.fsync(f.fileno())
        os.chmod(tmp, mode)
        os.replace(tmp, path)
        sync_directory(directory)  # the rename itself on disk
    except BaseException:
        try:
            os.unlink(tmp)
        except FileNotFoundError:
            pass
        raise


def lock_timeout():
    value = os.environ.get(LOCK_TIMEOUT_VARIABLE, "")
    try:
        t = float(value) if value else LOCK_TIMEOUT_DEFAULT
    except ValueError:
        return LOCK_TIMEOUT_DEFAULT
    return t if t >= 0.0 else LOCK_TIMEOUT_DEFAULT


class ElementsLock:
    """The library's exclusive lock of an elements file, taken from Python:
    an open-file-description lock on the whole of "<file>.lock", the same
    lock the library takes around its read-modify-write, so a batch and the
    library exclude each other.  Waits at most SCANNAV_ELEMENTS_LOCK_TIMEOUT
    seconds (60 when not set); raises TimeoutError after that."""

    def __init__(self, path):
        self.path = path
        self.fd = None

    def __enter__(self):
        fd = os.open(self.path + LOCK_SUFFIX, os.O_RDWR | os.O_CREAT | os.O_CLOEXEC, 0o666)
        # struct flock: l_type, l_whence (short), l_start, l_len (off_t), l_pid (int)
        request = struct.pack("hh4xqqi4x", fcntl.F_WRLCK, os.SEEK_SET, 0, 0, 0)
        timeout = lock_timeout()
        start = time.monotonic()
        while True:
            try:
                fcntl.fcntl(fd, fcntl.F_OFD_SETLK, request)
                self.fd = fd
                return self
            except OSError as e:
                if e.errno not in (errno.EAGAIN, errno.EACCES) or time.monotonic() - start >= timeout:
                    os.close(fd)
                    if e.errno in (errno.EAGAIN, errno.EACCES):
                        raise TimeoutError(f"elements file {self.path} is locked by another process: not free "
                                           f"after {timeout:g} s (wait set by {LOCK_TIMEOUT_VARIABLE})") from None
                    raise
            time.sleep(_POLL)

    def __exit__(self, *exc):
        os.close(self.fd)
        self.fd = None
        return False


def replace_directory(new, destination):
    """Renames new to destination; an old destination is moved aside first
    and removed after, so destination is at every moment absent, old and
    whole, or new and whole."""
    old = None
    if os.path.lexists(destination):
        old = tempfile.mkdtemp(prefix="." + os.path.basename(destination) + ".old-", dir=os.path.dirname(destination))
        os.rename(destination, os.path.join(old, "d"))
    os.rename(new, destination)
    if old is not None:
        shutil.rmtree(old, ignore_errors=True)
