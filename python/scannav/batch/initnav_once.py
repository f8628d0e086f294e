"""Orbit determination of one pass through the library's C entry initnav,
in a process of its own: the process-wide working storage of the C entries
is fresh for every pass, as it is for the reference host, whose process
navigates one pass.

    python3 -S initnav_once.py LIBRARY FRAMES_FILE

The directory variables (NAVCTL, NAVQC, ORBCTL, ELEMENTS, NORAD) come from
the environment; initnav reads the parameter files and the elements file and
writes the refined elements back.  The library's messages go to standard
output.  Exit status: 0 an orbit was made; 1 no orbit or unreadable
parameter files; 2 unreadable frames file or usage; 3 the library cannot be
loaded.
"""

import ctypes
import sys

_HEADER_BYTES = 64
_FRAME_BYTES = 1208
_NAVCTL_BYTES = 88 * 4
_NAVQC_BYTES = 25 * 4
_ORBIT_TABLE_BYTES = 16000 * 8 * 7 + 12
_NVEC_OFFSET = 16000 * 8 * 7   # int32 nvec after the seven double arrays


def main(argv):
    if len(argv) != 3:
        print("usage: initnav_once.py LIBRARY FRAMES_FILE", file=sys.stderr)
        return 2
    try:
        with open(argv[2], "rb") as f:
            data = f.read()
    except OSError as e:
        print(f"cannot read {argv[2]}: {e.strerror}", file=sys.stderr)
        return 2
    n = (len(data) - _HEADER_BYTES) // _FRAME_BYTES
    if n < 1:
        return 2
    try:
        lib = ctypes.CDLL(argv[1])
    except OSError as e:
        print(f"cannot load {argv[1]}: {e}", file=sys.stderr)
        return 3
    frames = ctypes.create_string_buffer(data[_HEADER_BYTES:_HEADER_BYTES + n * _FRAME_BYTES], n * _FRAME_BYTES)
    nframes = ctypes.c_int32(n)
    ctl = ctypes.create_string_buffer(_NAVCTL_BYTES)
    qc = ctypes.create_string_buffer(_NAVQC_BYTES)
    table = ctypes.create_string_buffer(_ORBIT_TABLE_BYTES)
    status = ctypes.c_int32(0)
    lib.initnav(frames, ctypes.byref(nframes), ctl, qc, table, ctypes.byref(status))
    nvec = int.from_bytes(table.raw[_NVEC_OFFSET:_NVEC_OFFSET + 4], "little", signed=True)
    return 0 if nvec > 0 and status.value != -1 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
