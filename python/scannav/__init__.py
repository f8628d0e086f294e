"""scannav: navigation of a scanning imaging radiometer, from numpy and xarray.

The library computes, for every scan line of a scene, the spacecraft position,
the nadir and sun vectors, yaw, roll and pitch, the sensor orientation
matrix, the scan-ellipse coefficients and eight flag words, from the scene's
raw navigation telemetry frames; once per pass it determines the orbit from
the on-board GPS vectors.

Pass and scenes::

    import scannav
    frames = scannav.read_frames("pass/frames.dat")
    nav = scannav.Navigator(navctl_dir="pass", navqc_dir="pass", orbctl_dir="pass",
                            elements_dir="pass", norad_dir="pass")
    orbit = nav.initnav(frames)          # OrbitTable
    scene = nav.zelnav(frames, orbit)    # Scene: named numpy arrays
    ds = scene.to_xarray()               # CF-named xarray.Dataset

Contents
--------
Navigator, OrbitTable, Scene
    initnav and zelnav over numpy arrays (GIL released while computing).
read_frames, write_frames, frame_bytes, lines_per_frame
    The frames file and the frame forms accepted.
NAV_FRAME_DTYPE, NAVBLK_DTYPE, NAVCTL_DTYPE, NAVQC_DTYPE, ORBIT_TABLE_DTYPE
    The boundary records as numpy dtypes.
FLAG_NAMES, FLAG_MEANINGS, PIXEL_FLAGS, TILT_STATES, ELLIPSOID
    The library's vocabulary: flag words, pixel flags, tilt states and the
    earth ellipsoid (1/298.257), as every output writes them.
__version__
    The library's version.
geolocate, PIXEL_FLAGS
    Latitude, longitude and angles of every pixel of a scene (on the
    ellipsoid or, with surface="geoid", on the geoid; heights= for the
    host's own surface).
geoid_height
    Geoid height above the library's ellipsoid (EGM2008 to degree 90).
assess_navigation, CHIP_REASONS, AssessmentError
    The navigation checked against the coastlines of an image channel, and
    the yaw, roll, pitch and time corrections that geolocate(...,
    correction=) applies.
getorbit
    Orbit number from two-line elements.
leapchk, ymd2day, yd2ymd, yds2jul, jul2yds, ydsadd, sctime
    Calendar and time helpers (the library's leap rule: divisible by 4).
eci2ecef, intpos, earthsundist, xpose
    Earth-fixed conversion, orbit interpolation, sun distance, transpose.
conv_ins, conv_soh
    Housekeeping telemetry to engineering values.
ScannavError, InitnavError, NavigationError, ScannavWarning
    Failures (with the library's messages) and warnings.

The plain functions share the library's process-wide storage and run one
Python thread at a time; navigators are independent of each other.
"""

from ._scannav import VERSION as __version__
from ._scannav import (conv_ins, conv_soh, earthsundist, eci2ecef, intpos, jul2yds, leapchk, sctime, xpose,
                       yd2ymd, yds2jul, ydsadd, ymd2day)
from .frames import frame_bytes, lines_per_frame, read_frames, write_frames
from .assessment import CHIP_REASONS, AssessmentError, assess_navigation
from .geolocation import PIXEL_FLAGS, geoid_height, geolocate
from .navigator import (ATTITUDE_ESTIMATORS, InitnavError, NavigationError, Navigator, OrbitFit, OrbitTable, Scene, ScannavError,
                        ScannavWarning, getorbit)
from .records import (ELLIPSOID, FLAG_MEANINGS, FLAG_NAMES, NAV_FRAME_DTYPE, NAVBLK_DTYPE, NAVCTL_DTYPE, NAVQC_DTYPE,
                      ORBIT_TABLE_DTYPE, TILT_STATES)

__all__ = [
    "Navigator", "OrbitTable", "OrbitFit", "Scene", "ScannavError", "InitnavError", "NavigationError", "ScannavWarning",
    "read_frames", "write_frames", "frame_bytes", "lines_per_frame", "geolocate", "geoid_height", "PIXEL_FLAGS",
    "getorbit", "ATTITUDE_ESTIMATORS", "assess_navigation", "CHIP_REASONS", "AssessmentError",
    "NAV_FRAME_DTYPE", "NAVBLK_DTYPE", "NAVCTL_DTYPE", "NAVQC_DTYPE", "ORBIT_TABLE_DTYPE", "FLAG_NAMES",
    "FLAG_MEANINGS", "TILT_STATES", "ELLIPSOID", "__version__",
    "leapchk", "ymd2day", "yd2ymd", "yds2jul", "jul2yds", "ydsadd", "sctime", "eci2ecef", "intpos",
    "earthsundist", "xpose", "conv_ins", "conv_soh",
]
