"""Passes of an archive: discovery, the frames-file header, time order and
the elements file each pass reads.

A pass is a directory holding ``frames.dat`` (the frames file, 64-byte
header then 1208-byte frames) as navpass reads it.  The parameter files of a
pass are found the way navpass finds them: each of NAVCTL, NAVQC, ORBCTL,
ELEMENTS and NORAD names a directory, and those not set mean the pass
directory itself.  Passes whose effective ELEMENTS directory is the same
share one elements file: they form one group, whose orbits are determined in
time order (see orbit.py).

The archive is only read.  A mission elements file (the directory of
--elements, else of $ELEMENTS) is the one file the batch updates in place;
a pass that carries its own elements file has it copied into its output
directory and updated there.
"""

import hashlib
import os
import struct
from dataclasses import dataclass, field

FRAMES_NAME = "frames.dat"
ELEMENTS_NAME = "elements.dat"
DIRECTORY_VARIABLES = ("NAVCTL", "NAVQC", "ORBCTL", "ELEMENTS", "NORAD")
EOP_VARIABLE, EOP_NAME = "SCANNAV_EOP", "eop.txt"  # the earth orientation navpass uses for a pass

# Frames file layout (little-endian header).
_HEADER_BYTES = 64
_MAGIC = b"SCANNAV FRAMES  "
_VERSION = 1
_FRAME_BYTES = 1208
_MAX_FRAMES = 1_000_000        # the file format's limit
_MAX_PASS_FRAMES = 16000       # frames one pass may have (initnav's capacity)
_LINES_PER_FRAME = (1, 5)
# Fields of a frame (byte offsets, little-endian).
_TAG_YEAR, _TAG_DAY, _TAG_MSEC = 8, 10, 12


class FramesError(ValueError):
    """A frames file that the reference host refuses too."""


@dataclass(frozen=True)
class FramesHeader:
    count: int
    lines_per_frame: int
    first_time: tuple  # (year, day of year, ms of day) of the first frame's time tag


def read_frames_header(path):
    """Checks the frames file at path as the reference host does (magic,
    version, frame size, count, lines per frame, exact size) and returns its
    header with the first frame's time tag.  Raises FramesError."""
    try:
        size = os.path.getsize(path)
        with open(path, "rb") as f:
            head = f.read(_HEADER_BYTES + _FRAME_BYTES)
    except OSError as e:
        raise FramesError(f"cannot open {path}: {e.strerror}") from None
    if len(head) < _HEADER_BYTES:
        raise FramesError(f"{path}: shorter than the 64-byte header")
    version, frame_bytes, count, lpf = struct.unpack_from("<4i", head, 16)
    if head[:16] != _MAGIC:
        raise FramesError(f"{path}: not a frames file")
    if version != _VERSION:
        raise FramesError(f"{path}: unknown frames file version")
    if frame_bytes != _FRAME_BYTES:
        raise FramesError(f"{path}: frame size is not 1208 bytes")
    if not 0 <= count <= _MAX_FRAMES:
        raise FramesError(f"{path}: bad frame count")
    if lpf not in _LINES_PER_FRAME:
        raise FramesError(f"{path}: lines per frame must be 1 or 5")
    expected = _HEADER_BYTES + _FRAME_BYTES * count
    if size < expected:
        raise FramesError(f"{path}: truncated (fewer frames than the header says)")
    if size > expected:
        raise FramesError(f"{path}: trailing bytes after the last frame")
    if count == 0:
        raise FramesError(f"{path}: no frames")
    if count > _MAX_PASS_FRAMES:
        raise FramesError(f"{path}: {count} frames, more than a pass may have (16000)")
    year, day = struct.unpack_from("<2h", head, _HEADER_BYTES + _TAG_YEAR)
    (msec,) = struct.unpack_from("<i", head, _HEADER_BYTES + _TAG_MSEC)
    return FramesHeader(count, lpf, (year, day, msec))


@dataclass
class Pass:
    """One pass of the archive."""
    name: str                 # path relative to the archive root ("." for the root itself)
    directory: str            # absolute pass directory
    environment: dict         # NAVCTL .. NORAD as navpass would use them
    first_time: tuple = (0, 0, 0)
    frames_error: str = ""    # why the frames file is refused ("" when readable)
    group: str = field(default="")  # id of the elements file the pass shares
    mission_elements: bool = False  # the elements file is the mission's (updated in place), not the pass's own

    @property
    def elements_dir(self):
        return self.environment["ELEMENTS"]


def pass_environment(directory, environ=None, elements_dir=None):
    """The directory variables navpass would use for the pass directory, and
    SCANNAV_EOP as navpass sets it (the pass's eop.txt when there is one and
    the variable is not set), so that the orbit chain determines the orbit
    navpass determines."""
    environ = os.environ if environ is None else environ
    env = {}
    for v in DIRECTORY_VARIABLES:
        value = environ.get(v)
        env[v] = os.path.abspath(value) if value else directory
    if elements_dir:
        env["ELEMENTS"] = os.path.abspath(elements_dir)
    eop = os.path.join(directory, EOP_NAME)
    if EOP_VARIABLE not in environ and os.path.isfile(eop):
        env[EOP_VARIABLE] = eop
    return env


def group_id(elements_dir):
    """A stable short id of an elements file (its directory's real path)."""
    return hashlib.sha1(os.path.realpath(elements_dir).encode()).hexdigest()[:16]


def find_passes(inputs, elements_dir=None, environ=None):
    """The passes under inputs (pass directories or trees holding them,
    found by their frames file; hidden directories skipped), named by their
    path relative to the input tree (a pass directory given itself is named
    after its last component), sorted by name.  A pass found twice is kept
    once."""
    found = {}
    for top in inputs:
        top = os.path.abspath(top)
        if not os.path.isdir(top):
            raise FileNotFoundError(f"{top}: not a directory")
        for root, dirs, files in os.walk(top):
            dirs[:] = sorted(d for d in dirs if not d.startswith("."))
            if FRAMES_NAME not in files:
                continue
            name = os.path.relpath(root, top)
            if name == ".":  # the input is a pass directory itself
                name = os.path.basename(top)
            found.setdefault(root, name)
    mission = bool(elements_dir or (os.environ if environ is None else environ).get("ELEMENTS"))
    passes = []
    for directory, name in sorted(found.items(), key=lambda kv: kv[1]):
        env = pass_environment(directory, environ, elements_dir)
        p = Pass(name=name, directory=directory, environment=env, group=group_id(env["ELEMENTS"]),
                 mission_elements=mission)
        try:
            p.first_time = read_frames_header(os.path.join(directory, FRAMES_NAME)).first_time
        except FramesError as e:
            p.frames_error = str(e)
        passes.append(p)
    names = [p.name for p in passes]
    if len(set(names)) != len(names):
        raise ValueError("two passes would share one output directory: give distinct input trees")
    return passes


def time_order(passes):
    """Passes in the order their orbits are determined: by the first frame's
    time tag, then by name (a refused frames file sorts by name among the
    others at time 0: it changes no elements)."""
    return sorted(passes, key=lambda p: (p.first_time, p.name))
