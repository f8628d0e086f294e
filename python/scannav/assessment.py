"""Navigation assessed against the earth's coastlines.

From a navigated scene, the host's scan angles and one image channel in
which land and water differ (a thermal or near-infrared channel), the
library finds chips along the coastlines of the full-resolution GSHHG
shoreline database, measures each chip's displacement between the image and
the land fraction rendered at the navigated pixels (normalised
cross-correlation, sub-pixel peak), rejects chips spoilt by cloud or without
contrast, and fits the four corrections: yaw, roll and pitch to add to every
line's attitude (degrees) and a time to add to every line's time (seconds),
with their 1 sigma and correlations. ``geolocate(..., correction=result)``
applies them.
"""

import numpy as np

from . import _scannav

__all__ = ["assess_navigation", "CHIP_REASONS", "AssessmentError"]

#: Why a chip was not used, name -> code of the chip table's ``reason``.
CHIP_REASONS = dict(sorted(_scannav.CHIP_REASONS.items(), key=lambda kv: kv[1]))


class AssessmentError(RuntimeError):
    """The assessment could not run: the shoreline database is missing or
    unreadable, or the library was built without the assessment."""


def assess_navigation(scene, scan_deg, image, pixel_dt=None, database=None):
    """Assess a scene's navigation against the coastlines of an image.

    Parameters
    ----------
    scene : scannav.Scene
        A navigated scene.
    scan_deg : array_like, (npix,)
        The host's scan angle of each pixel, degrees.
    image : array_like, (nlines, npix)
        One image channel, any unit in which land and water differ; NaN
        where there is no data.
    pixel_dt : array_like, (npix,), optional
        Each pixel's time, s from its line's time.
    database : str, optional
        The binned shoreline file; by default ``$SCANNAV_GSHHG``, else
        Debian's ``/usr/share/gmt-gshhg/binned_GSHHS_f.nc``.

    Returns
    -------
    dict
        ``status`` ("ok" or "too_few_chips"), ``message``, ``yaw_deg``,
        ``roll_deg``, ``pitch_deg``, ``time_offset_s`` and their
        ``*_sigma`` (1 sigma), ``correlation`` (4 x 4, in that order),
        ``chips_found``, ``chips_used``, ``chips_rejected``,
        ``residual_m`` (RMS of the used chips' residuals after the fit, m)
        and ``chips``: a table (dict of arrays) of ``line``, ``pixel``,
        ``lat``, ``lon``, ``along_m``, ``across_m`` (displacement along and
        across the track, metres), ``correlation``, ``used`` and ``reason``
        (``CHIP_REASONS``). With too few chips every correction, sigma and
        the residual are NaN: no numbers that look valid.

    Raises
    ------
    ValueError
        Scan angles or pixel times not finite or of a wrong count; an image
        of another shape than (nlines, npix).
    AssessmentError
        The shoreline database missing or unreadable (the message names
        it), or the assessment not built.
    """
    scan = np.ascontiguousarray(scan_deg, dtype=np.float64)
    if scan.ndim != 1:
        raise ValueError(f"scan_deg: one angle per pixel, shape (npix,), not {scan.shape}")
    img = np.ascontiguousarray(image, dtype=np.float32)
    if img.shape != (scene.nlines, scan.size):
        raise ValueError(f"image: shape {(scene.nlines, scan.size)} (lines, pixels) wanted, not {img.shape}")
    dt = None if pixel_dt is None else np.ascontiguousarray(pixel_dt, dtype=np.float64)
    r = _scannav._assess_navigation(scene._result.blocks_bytes, scan, dt, img, database)
    status = r["status"]
    if status in (_scannav.ASSESS_STATUSES["database"], _scannav.ASSESS_STATUSES["not_built"]):
        raise AssessmentError(r["message"])
    if status < 0:
        raise ValueError(f"assess_navigation: {r['message']} (status {status})")
    r["status"] = "ok" if status == _scannav.ASSESS_STATUSES["ok"] else "too_few_chips"
    return r
