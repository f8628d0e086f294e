"""Per-pixel geolocation of a navigated scene."""

import numpy as np

from . import _scannav

__all__ = ["geolocate", "HAVE_GEOLOCATE", "PIXEL_FLAG_MASKS", "PIXEL_FLAG_MEANINGS"]

#: True when the library provides the per-pixel geolocation entry.
HAVE_GEOLOCATE = bool(_scannav.HAVE_GEOLOCATE)

PIXEL_FLAG_MASKS = ()
PIXEL_FLAG_MEANINGS = ()


def geolocate(scene, scan_deg, pixel_dt=None, angles=True):
    """Latitude, longitude and the viewing and solar angles of every pixel.

    Not available: the library has no per-pixel geolocation entry.
    """
    raise NotImplementedError("geolocate: this build of the library has no per-pixel geolocation")
