"""The frames of a pass: the frames file and the forms Navigator accepts.

The frames file (``frames.dat``) is a 64-byte little-endian header (magic
``b"SCANNAV FRAMES  "``, version 1, frame size 1208, frame count, scan lines
per frame 1 or 5, zeros) followed by the frames; its size is exactly
64 + 1208 N bytes.
"""

import os

import numpy as np

from .records import NAV_FRAME_BYTES, NAV_FRAME_DTYPE

__all__ = ["read_frames", "write_frames", "frame_bytes", "lines_per_frame"]

_MAGIC = b"SCANNAV FRAMES  "
_VERSION = 1
_HEADER_BYTES = 64
_MAX_FRAMES = 1_000_000
_GAC_DTYPE = 15
_HEADER = np.dtype({"names": ["magic", "version", "frame_bytes", "count", "lines_per_frame"],
                    "formats": ["S16", "<i4", "<i4", "<i4", "<i4"],
                    "offsets": [0, 16, 20, 24, 28], "itemsize": _HEADER_BYTES})


def read_frames(path):
    """Read a frames file.

    Parameters
    ----------
    path : str or os.PathLike
        The frames file (``frames.dat`` of a pass directory).

    Returns
    -------
    numpy.ndarray
        The frames, shape (N,), dtype ``NAV_FRAME_DTYPE``.

    Raises
    ------
    OSError
        The file cannot be read.
    ValueError
        A wrong magic, version, frame size, count or lines-per-frame value,
        a short file or trailing bytes; the message names the fault.
    """
    path = os.fspath(path)
    with open(path, "rb") as f:
        raw = f.read(_HEADER_BYTES)
        if len(raw) < _HEADER_BYTES:
            raise ValueError(f"{path}: shorter than the {_HEADER_BYTES}-byte header")
        h = np.frombuffer(raw, dtype=_HEADER)[0]
        if raw[:len(_MAGIC)] != _MAGIC:
            raise ValueError(f"{path}: not a frames file")
        if h["version"] != _VERSION:
            raise ValueError(f"{path}: unknown frames file version {h['version']}")
        if h["frame_bytes"] != NAV_FRAME_BYTES:
            raise ValueError(f"{path}: frame size {h['frame_bytes']} is not {NAV_FRAME_BYTES} bytes")
        count = int(h["count"])
        if not 0 <= count <= _MAX_FRAMES:
            raise ValueError(f"{path}: bad frame count {count}")
        if h["lines_per_frame"] not in (1, 5):
            raise ValueError(f"{path}: lines per frame must be 1 or 5, not {h['lines_per_frame']}")
        size = os.fstat(f.fileno()).st_size
        want = _HEADER_BYTES + NAV_FRAME_BYTES * count
        if size < want:
            raise ValueError(f"{path}: truncated ({count} frames in the header, {size} bytes in the file)")
        if size > want:
            raise ValueError(f"{path}: trailing bytes after the last frame")
        return np.fromfile(f, dtype=NAV_FRAME_DTYPE, count=count)


def write_frames(path, frames, lines_per_frame=None):
    """Write a frames file.

    Parameters
    ----------
    path : str or os.PathLike
        The file to write (replaced).
    frames : bytes-like or numpy.ndarray
        The frames (any form ``frame_bytes`` accepts).
    lines_per_frame : int, optional
        1 (LAC) or 5 (GAC); by default from the first frame's ``dtype``
        (15 = GAC).
    """
    data = frame_bytes(frames, allow_empty=True)
    count = data.size // NAV_FRAME_BYTES
    if count > _MAX_FRAMES:
        raise ValueError(f"frames: {count} frames, more than the file's {_MAX_FRAMES}")
    if lines_per_frame is None:
        lines_per_frame = _lines_per_frame(data) if count else 1
    if lines_per_frame not in (1, 5):
        raise ValueError(f"lines_per_frame must be 1 or 5, not {lines_per_frame}")
    h = np.zeros((), dtype=_HEADER)
    h["magic"] = _MAGIC
    h["version"] = _VERSION
    h["frame_bytes"] = NAV_FRAME_BYTES
    h["count"] = count
    h["lines_per_frame"] = lines_per_frame
    with open(os.fspath(path), "wb") as f:
        f.write(h.tobytes())
        f.write(data.tobytes())


def lines_per_frame(frames):
    """Scan lines per frame of a scene: 5 when the first frame's ``dtype`` is 15 (GAC), else 1."""
    return _lines_per_frame(frame_bytes(frames))


def _lines_per_frame(data):
    return 5 if data[:NAV_FRAME_BYTES].view(NAV_FRAME_DTYPE)[0]["dtype"] == _GAC_DTYPE else 1


def frame_bytes(frames, allow_empty=False):
    """The frames as a flat uint8 array (a view where possible, no copy).

    Accepted: a 1-D numpy array of ``NAV_FRAME_DTYPE``; a uint8 array of
    shape (N * 1208,) or (N, 1208); any other C-contiguous bytes-like object
    (bytes, bytearray, memoryview) of a whole number of frames.

    Raises
    ------
    TypeError
        A numpy array of another dtype, or an object without the buffer
        interface.
    ValueError
        A wrong shape, a buffer that is not C-contiguous or not a whole number
        of 1208-byte frames, or no frames.
    """
    if isinstance(frames, np.ndarray):
        if frames.dtype == NAV_FRAME_DTYPE:
            if frames.ndim != 1:
                raise ValueError(f"frames: a NAV_FRAME_DTYPE array must be one-dimensional, not of shape {frames.shape}")
            if not frames.flags.c_contiguous:
                raise ValueError("frames: the array is not C-contiguous")
            data = frames.view(np.uint8).reshape(-1)
        elif frames.dtype == np.uint8:
            if not (frames.ndim == 1 or (frames.ndim == 2 and frames.shape[1] == NAV_FRAME_BYTES)):
                raise ValueError(f"frames: a uint8 array must be of shape (N * {NAV_FRAME_BYTES},) or "
                                 f"(N, {NAV_FRAME_BYTES}), not {frames.shape}")
            if not frames.flags.c_contiguous:
                raise ValueError("frames: the array is not C-contiguous")
            data = frames.reshape(-1)
        else:
            raise TypeError(f"frames: a numpy array of dtype {frames.dtype}; wanted scannav.NAV_FRAME_DTYPE "
                            f"records, or uint8 bytes")
    else:
        try:
            view = memoryview(frames)
        except TypeError:
            raise TypeError(f"frames: a {type(frames).__name__} is neither a numpy array nor bytes-like") from None
        if not view.c_contiguous:
            raise ValueError("frames: the buffer is not C-contiguous")
        data = np.frombuffer(view.cast("B") if view.format != "B" or view.ndim != 1 else view, dtype=np.uint8)
    if data.size % NAV_FRAME_BYTES:
        raise ValueError(f"frames: a buffer of {data.size} bytes is not a whole number of {NAV_FRAME_BYTES}-byte frames")
    if data.size == 0 and not allow_empty:
        raise ValueError("frames: no frames")
    return data
