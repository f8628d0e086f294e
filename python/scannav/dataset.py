"""Scenes as xarray Datasets with CF-1.8 names, units and flag variables.

The names are those of navpass's netCDF file (docs/navpass-output.md), so a
variable means the same in both: ``spacecraft_position``, ``nadir``,
``sun``, ``yaw``, ``roll``, ``pitch``, ``sensor_matrix``,
``scan_ellipse_coefficients``, ``tilt``, the eight flag words ``flag_nav``
... ``flag_qual``, ``navigation_quality`` and, geolocated, ``longitude``,
``latitude``, ``scan_angle``, the four angles (the names satpy uses) and
``pixel_quality``, with the grid mapping ``crs`` (the library's ellipsoid).
The flag names and meanings and the ellipsoid are the library's vocabulary
(``scannav.records``).

Dimensions: ``y`` (scan lines), ``x`` (pixels, when geolocated), ``vector``
(x, y, z components of earth-fixed vectors), ``row``/``column`` (the sensor
matrix), ``coefficient`` (the six scan-ellipse coefficients) and
``tilt_range``. The line times are the coordinate ``scan_time``
(datetime64[ns]) along ``y``.
"""

import numpy as np

from .records import (ELLIPSOID, FLAG_MEANINGS, FLAG_NAMES, FLAG_WORD_NUMBERS, PIXEL_FLAGS, QUALITY_FLAG_MEANINGS,
                      TILT_RANGE_STATES, TILT_STATES)

__all__ = ["to_xarray", "netcdf_name", "QUALITY_FLAG_MEANINGS", "GRID_MAPPING"]

#: Name of the grid-mapping variable of the geodetic coordinates.
GRID_MAPPING = "crs"

_METRES_PER_KM = 1000.0

_ANGLES = {
    "satellite_zenith_angle": ("sat_zen", "sensor_zenith_angle", "zenith angle of the spacecraft seen from the pixel"),
    "satellite_azimuth_angle": ("sat_azi", "sensor_azimuth_angle",
                                "azimuth of the spacecraft seen from the pixel, clockwise from north"),
    "solar_zenith_angle": ("sun_zen", "solar_zenith_angle", "zenith angle of the sun at the pixel"),
    "solar_azimuth_angle": ("sun_azi", "solar_azimuth_angle", "azimuth of the sun at the pixel, clockwise from north"),
}


def _quality_flags(flags):
    bits = np.zeros(flags.shape[0], dtype=np.uint8)
    for k in range(len(FLAG_NAMES)):
        bits |= ((flags[:, k] != 0).astype(np.uint8) << k)
    return bits


def _states(table, dtype):
    """flag_values and flag_meanings of a table of states."""
    return {"flag_values": np.array(list(table), dtype=dtype), "flag_meanings": " ".join(table.values())}


def crs_attributes():
    """The CF grid mapping (latitude_longitude) of the library's ellipsoid."""
    return {"grid_mapping_name": "latitude_longitude",
            "semi_major_axis": ELLIPSOID["semi_major_axis_km"] * _METRES_PER_KM,
            "inverse_flattening": ELLIPSOID["inverse_flattening"],
            "longitude_of_prime_meridian": 0.0,
            "long_name": "the library's earth ellipsoid (flattening 1/298.257, not WGS 84's)"}


def _iso(t):
    return str(np.datetime64(t, "us")) + "Z"


def _time_attributes(times):
    """start_time and end_time (ISO 8601, UTC) of the valid line times."""
    valid = times[~np.isnat(times)]
    if valid.size == 0:
        return {}
    return {"start_time": _iso(valid.min()), "end_time": _iso(valid.max()),
            "time_coverage_start": _iso(valid.min()), "time_coverage_end": _iso(valid.max())}


def netcdf_name(ds):
    """The file name under which satpy's CF reader (satpy_cf_nc) finds the
    dataset: ``{platform_name}-{sensor}-{start:%Y%m%d%H%M%S}-{end:...}.nc``,
    as navpass names its files."""
    def stamp(text):
        return text[:19].replace("-", "").replace("T", "").replace(":", "")
    return f"{ds.attrs['platform_name']}-{ds.attrs['sensor']}-{stamp(ds.attrs['start_time'])}-" \
           f"{stamp(ds.attrs['end_time'])}.nc"


def to_xarray(scene, geolocation=None, platform="spacecraft", sensor="radiometer"):
    """The scene as an ``xarray.Dataset``.

    Parameters
    ----------
    scene : scannav.Scene
        A navigated scene.
    geolocation : dict, optional
        A ``scannav.geolocate`` result for the scene; by default the scene's
        last one (``scene.geolocation``), if any.
    platform, sensor : str
        The names of the spacecraft and the instrument (the attributes
        ``platform_name``/``platform`` and ``sensor``/``instrument``, which
        satpy reads; navpass's defaults).

    Returns
    -------
    xarray.Dataset
        Variables (CF units and long names): ``spacecraft_position`` (km),
        ``nadir``, ``sun``, ``yaw``, ``roll``, ``pitch`` (degrees), their
        smoothed 1-sigma ``yaw_sigma``, ``roll_sigma``, ``pitch_sigma``
        (degrees; NaN unless the attitude smoother navigated the line),
        ``sensor_matrix``, ``scan_ellipse_coefficients``, ``tilt``
        (degrees), the flag words ``flag_nav`` ... ``flag_qual``
        (``flag_tilt`` with CF ``flag_values``), ``navigation_quality`` (CF
        ``flag_masks``/``flag_meanings``, bit k for flag word k of
        ``FLAG_NAMES``), the tilt ranges, the node (``node_longitude``,
        ``node_time``); when geolocated ``longitude``, ``latitude``, the four
        angles and ``pixel_quality``, with ``grid_mapping`` ``crs``. Global
        attributes: ``platform_name``, ``sensor``, ``start_time``,
        ``end_time`` (when the scene has a valid line time). The data are
        copied out of the scene (the dataset outlives it).
    """
    import xarray as xr

    geolocation = scene.geolocation if geolocation is None else geolocation
    vec = ("y", "vector")
    ranges = np.array(scene.tilt_ranges, dtype=np.int16).reshape(-1, 3)
    words = {name: ("y", np.array(scene.flag(name)), {"long_name": FLAG_MEANINGS[name],
                                                      "navigation_block_word": np.int32(FLAG_WORD_NUMBERS[name])})
             for name in FLAG_NAMES}
    words["flag_tilt"][2].update(_states(TILT_STATES, np.int32))
    ds = xr.Dataset(
        {
            "spacecraft_position": (vec, np.array(scene.position),
                                    {"long_name": "spacecraft position, earth-fixed", "units": "km"}),
            "nadir": (vec, np.array(scene.nadir), {"long_name": "unit vector toward the geodetic nadir", "units": "1"}),
            "sun": (vec, np.array(scene.sun), {"long_name": "unit vector toward the sun, earth-fixed", "units": "1"}),
            "yaw": ("y", np.array(scene.yaw), {"long_name": "spacecraft yaw", "standard_name": "platform_yaw",
                                               "units": "degree"}),
            "roll": ("y", np.array(scene.roll), {"long_name": "spacecraft roll", "standard_name": "platform_roll",
                                                 "units": "degree"}),
            "pitch": ("y", np.array(scene.pitch), {"long_name": "spacecraft pitch",
                                                   "standard_name": "platform_pitch", "units": "degree"}),
            "yaw_sigma": ("y", np.array(scene.attitude_sigma[:, 0]),
                          {"long_name": "smoothed 1-sigma uncertainty of yaw", "units": "degree"}),
            "roll_sigma": ("y", np.array(scene.attitude_sigma[:, 1]),
                           {"long_name": "smoothed 1-sigma uncertainty of roll", "units": "degree"}),
            "pitch_sigma": ("y", np.array(scene.attitude_sigma[:, 2]),
                            {"long_name": "smoothed 1-sigma uncertainty of pitch", "units": "degree"}),
            "sensor_matrix": (("y", "row", "column"), np.array(scene.sensor_matrix),
                              {"long_name": "sensor orientation matrix", "units": "1"}),
            "scan_ellipse_coefficients": (("y", "coefficient"), np.array(scene.ellipse),
                                          {"long_name": "scan-path ellipse coefficients"}),
            "tilt": ("y", np.array(scene.tilt), {"long_name": "sensor tilt angle", "units": "degree"}),
            "navigation_quality": ("y", _quality_flags(scene.flags), {
                "long_name": "navigation quality flags of the scan line",
                "flag_masks": np.array([1 << k for k in range(len(FLAG_NAMES))], dtype=np.uint8),
                "flag_meanings": " ".join(QUALITY_FLAG_MEANINGS),
                "flag_words": " ".join(FLAG_NAMES)}),
            **words,
            "tilt_range_state": ("tilt_range", ranges[:, 0], {"long_name": "tilt state of the range",
                                                              **_states(TILT_RANGE_STATES, np.int16)}),
            "tilt_range_first_line": ("tilt_range", ranges[:, 1], {"long_name": "first scan line (1-based)"}),
            "tilt_range_last_line": ("tilt_range", ranges[:, 2], {"long_name": "last scan line (1-based)"}),
            "node_longitude": ((), np.float32(scene.node_longitude),
                               {"long_name": "longitude of the descending node", "units": "degrees_east"}),
            "node_time": ((), scene.node_time, {"long_name": "time of the descending node"}),
        },
        coords={
            "scan_time": ("y", scene.time, {"standard_name": "time", "long_name": "time of the scan line"}),
            "vector": ("vector", np.array(["x", "y", "z"]), {"long_name": "earth-fixed component"}),
        },
        attrs={
            "Conventions": "CF-1.8",
            "title": "scannav navigation of one scene",
            "source": "scannav",
            "platform_name": platform,
            "platform": platform,
            "sensor": sensor,
            "instrument": sensor,
            **_time_attributes(np.asarray(scene.time)),
            "lines_per_frame": np.int32(scene.lines_per_frame),
            "reference_time": "%d-%03d %+.6f s" % (int(scene.reference[0]), int(scene.reference[1]),
                                                   scene.reference[2]),
            "library_messages": "\n".join(scene.messages),
        })
    if geolocation is not None:
        _add_geolocation(ds, geolocation)
    return ds


def _add_geolocation(ds, g):
    pix = ("y", "x")
    ds.coords["longitude"] = (pix, np.array(g["lon"]), {"standard_name": "longitude", "units": "degrees_east"})
    ds.coords["latitude"] = (pix, np.array(g["lat"]), {"standard_name": "latitude", "units": "degrees_north"})
    ds.coords["scan_angle"] = ("x", np.array(g["scan_deg"]), {"long_name": "scan angle of the pixel",
                                                             "units": "degree"})
    ds[GRID_MAPPING] = ((), np.int32(0), crs_attributes())
    for name, (key, standard, long_name) in _ANGLES.items():
        if g.get(key) is not None:
            ds[name] = (pix, np.array(g[key]), {"standard_name": standard, "long_name": long_name,
                                                "units": "degree", "grid_mapping": GRID_MAPPING})
    ds["pixel_quality"] = (pix, np.array(g["pix_flags"]), {
        "long_name": "geolocation flags of the pixel",
        "flag_masks": np.array(list(PIXEL_FLAGS.values()), dtype=np.uint8),
        "flag_meanings": " ".join(PIXEL_FLAGS), "grid_mapping": GRID_MAPPING})
