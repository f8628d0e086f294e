"""Per-pixel geolocation of a navigated scene.

From the navigation blocks of a scene and the host's scan angle of every
pixel: geodetic latitude and longitude of each pixel's ground point on the
library's ellipsoid (equatorial radius 6378.137 km, flattening 1/298.257),
the viewing (satellite) zenith and azimuth and the solar zenith and azimuth
there, in double precision from the blocks' position, sun vector and sensor
matrix. The look direction at scan angle theta is cos(theta) (row 1 of the
sensor matrix) + sin(theta) (row 3). The library defines no pixel sampling:
the scan angles are the host's instrument definition. With
``surface="geoid"`` the rays meet the geoid (EGM2008 to degree 90, see
``geoid_height``) instead of the ellipsoid; with ``heights=`` they meet the
host's own surface (a digital elevation model, say) above either.
"""

import numpy as np

from . import _scannav, records
from .navigator import Scene

__all__ = ["geolocate", "geoid_height", "SURFACES", "PIXEL_FLAGS", "PIXEL_FLAG_MASKS", "PIXEL_FLAG_MEANINGS",
           "MAX_PIXELS"]

#: The surfaces the rays may meet, name -> option bits of scannav_geolocate.
SURFACES = {"ellipsoid": 0, "geoid": _scannav.GEO_GEOID}

#: Pixels of a scan line at most.
MAX_PIXELS = _scannav.MAX_PIXELS

#: Bits of ``pix_flags``, name -> mask:
#: ``no_earth`` the ray misses the earth (every output NaN);
#: ``line_unusable`` flag_nav set (unless all_lines) or the line's words not
#: finite (every output NaN); ``line_degraded`` flag_qual set, a moving tilt,
#: or flag_nav with all_lines (outputs computed); ``sun_unusable`` the sun
#: vector not usable (the solar angles NaN); ``no_motion`` pixel_dt given but
#: no usable neighbour line (located at the line's time); ``no_surface``
#: the host's surface not met (with ``heights=`` only).
PIXEL_FLAGS = records.PIXEL_FLAGS
PIXEL_FLAG_MASKS = tuple(PIXEL_FLAGS.values())
PIXEL_FLAG_MEANINGS = tuple(PIXEL_FLAGS)


def geoid_height(lat_deg, lon_deg):
    """Geoid height above the library's ellipsoid, metres.

    EGM2008 to degree and order 90 with the ellipsoid's own normal field
    removed and the zero-degree term (-0.435 m) applied, interpolated from
    the library's 0.25-degree grid (within 5 mm of the degree-90 model).
    ``lat_deg`` in [-90, 90], ``lon_deg`` any finite value, degrees, array
    like (broadcast); NaN where an argument is not finite or the latitude is
    outside [-90, 90].
    """
    return _scannav._geoid_height(np.asarray(lat_deg, dtype=np.float64), np.asarray(lon_deg, dtype=np.float64))


def _reals(name, values):
    """values as a C-contiguous float64 array; TypeError naming the argument
    name when they are not real numbers."""
    a = np.asarray(values)
    if a.dtype.kind not in "biuf":
        raise TypeError(f"{name}: real numbers wanted, not an array of {a.dtype}")
    return np.ascontiguousarray(a, dtype=np.float64)


def geolocate(scene, scan_deg, pixel_dt=None, angles=True, all_lines=False, surface="ellipsoid", heights=None,
              correction=None):
    """Latitude, longitude and the viewing and solar angles of every pixel.

    Parameters
    ----------
    scene : scannav.Scene
        A navigated scene (its blocks are read in place).
    scan_deg : array_like, (npix,)
        Scan angle of each pixel, degrees (finite; 1 to 8192 pixels).
    pixel_dt : array_like, (npix,), optional
        Each pixel's time, s from its line's time; position and sensor
        orientation are then taken at that time from the neighbouring lines.
    angles : bool
        Also compute the four angles (default); False gives latitude and
        longitude only (the angles are None).
    all_lines : bool
        Also geolocate lines whose flag_nav is set (their pixels are flagged
        degraded); by default their pixels are NaN.
    surface : {"ellipsoid", "geoid"}
        The surface the rays meet: the ellipsoid (default), or the geoid
        (latitude and longitude stay geodetic on the ellipsoid, the angles
        are those at the surface point; ground points within 1 mm of the
        exact intersection up to viewing zeniths of 80 degrees).
    heights : callable, optional
        The host's surface: ``heights(lat, lon)`` takes two float64 arrays of
        the same length (geodetic latitude in [-90, 90] and longitude in
        (-180, 180], degrees) and returns the heights there in metres (an
        array of that length), above ``surface`` (above the geoid for
        orthometric heights with ``surface="geoid"``). It is called on
        batches of up to 256 points (a run of one scan line's pixels) a few
        times per run while the rays' intersections are refined (secant
        steps along each ray, met to 0.1 mm), never per pixel. A height that
        is NaN (or infinite: no data there) leaves that pixel unlocated
        (every output NaN, the ``no_surface`` flag); an exception raised by
        the callable stops the geolocation and is raised by this call.
    correction : mapping, optional
        A correction of the navigation, e.g. the result of
        ``assess_navigation``: ``yaw_deg``, ``roll_deg``, ``pitch_deg``
        (added to every line's attitude, degrees) and ``time_offset_s``
        (added to every line's time, s); position and attitude are then
        taken at the corrected time along the scene. Without it (None) the
        values are those of the uncorrected geolocation, bit for bit. Lines
        without a usable neighbour to apply it with are located uncorrected
        and flagged ``no_motion``. Not with ``heights``.

    Returns
    -------
    dict
        ``lat``, ``lon`` (degrees, (nlines, npix) float64; longitude in
        (-180, 180]), ``sat_zen``, ``sat_azi``, ``sun_zen``, ``sun_azi``
        (degrees; zenith angles in [0, 180], azimuths clockwise from north in
        [0, 360)), ``pix_flags`` ((nlines, npix) uint8, bits of
        ``PIXEL_FLAGS``), ``flagged`` (pixels with a flag), ``scan_deg``,
        ``pixel_dt``, ``surface``, ``heights`` (True when the host's heights
        were used). NaN marks what could not be computed. The result is
        also kept as ``scene.geolocation`` (``Scene.to_xarray`` uses it).

    Raises
    ------
    ValueError
        Scan angles or pixel times not finite, of a wrong shape or count;
        a correction without the four keys or with a value not finite, or
        given with ``heights``;
        a surface not in ``SURFACES``; a result of ``heights`` of another
        length than its arguments.
    TypeError
        ``scene`` not a Scene, scan angles or pixel times not numbers,
        ``surface`` not text, ``heights`` not callable, or its result not
        numbers (the message names the argument).
    Exception
        Whatever ``heights`` raises.
    """
    if not isinstance(scene, Scene):
        raise TypeError(f"scene: a scannav.Scene from Navigator.zelnav wanted, not {type(scene).__name__}")
    if not isinstance(surface, str):
        raise TypeError(f"surface: one of {', '.join(SURFACES)} wanted, not {type(surface).__name__}")
    if surface not in SURFACES:
        raise ValueError(f"surface: one of {', '.join(SURFACES)}, not {surface!r}")
    if heights is not None and not callable(heights):
        raise TypeError(f"heights: a function heights(lat, lon) wanted, not {type(heights).__name__}")
    scan = _reals("scan_deg", scan_deg)
    if scan.ndim != 1:
        raise ValueError(f"scan_deg: one angle per pixel, shape (npix,), not {scan.shape}")
    if not 1 <= scan.size <= MAX_PIXELS:
        raise ValueError(f"scan_deg: {scan.size} pixels; 1 to {MAX_PIXELS} wanted")
    if not np.isfinite(scan).all():
        raise ValueError("scan_deg: a scan angle is not finite")
    dt = None
    if pixel_dt is not None:
        dt = _reals("pixel_dt", pixel_dt)
        if dt.shape != scan.shape:
            raise ValueError(f"pixel_dt: one time per pixel, shape {scan.shape}, not {dt.shape}")
        if not np.isfinite(dt).all():
            raise ValueError("pixel_dt: a pixel time is not finite")
    if scene.nlines < 1:
        raise ValueError("geolocate: the scene has no lines")
    shape = (scene.nlines, scan.size)
    out = {k: np.empty(shape) for k in ("lat", "lon")}
    for k in ("sat_zen", "sat_azi", "sun_zen", "sun_azi"):
        out[k] = np.empty(shape) if angles else None
    out["pix_flags"] = np.empty(shape, dtype=np.uint8)
    options = (_scannav.GEO_ALL_LINES if all_lines else 0) | SURFACES[surface]
    if correction is not None:
        corr = _correction(correction)
        if heights is not None:
            raise ValueError("geolocate: correction= and heights= cannot be used together")
        status = _scannav._geolocate_corrected(scene._result.blocks_bytes, scan, dt, options, corr,
                                               out["lat"], out["lon"], out["sat_zen"], out["sat_azi"],
                                               out["sun_zen"], out["sun_azi"], out["pix_flags"])
    else:
        status = _geolocate_plain(scene, scan, dt, options, out, heights)
    if status < 0:
        raise ValueError(f"geolocate: {_scannav.GEO_ERRORS.get(status, 'argument error')} (status {status})")
    out.update(flagged=int(status), scan_deg=scan, pixel_dt=dt, surface=surface, heights=heights is not None,
               correction=None if correction is None else dict(zip(CORRECTION_KEYS, corr)))
    scene.geolocation = out
    return out


#: The four numbers of a correction, in the order of the library's entries.
CORRECTION_KEYS = ("yaw_deg", "roll_deg", "pitch_deg", "time_offset_s")


def _correction(correction):
    """The four numbers of a correction mapping, checked."""
    try:
        values = [float(correction[k]) for k in CORRECTION_KEYS]
    except (KeyError, TypeError) as e:
        raise ValueError(f"correction: a mapping with {', '.join(CORRECTION_KEYS)} wanted") from e
    if not np.isfinite(values).all():
        raise ValueError("correction: a value is not finite (an assessment without a result?)")
    return values


def _geolocate_plain(scene, scan, dt, options, out, heights):
    return _scannav._geolocate(scene._result.blocks_bytes, scan, dt, options,
                               out["lat"], out["lon"], out["sat_zen"], out["sat_azi"], out["sun_zen"],
                               out["sun_azi"], out["pix_flags"], heights)
