"""Scenes as xarray Datasets with CF-1.8 names, units and flag variables.

Dimensions: ``y`` (scan lines), ``x`` (pixels, when geolocated), ``vector``
(x, y, z components of earth-fixed vectors), ``row``/``column`` (the sensor
matrix), ``coefficient`` (the six scan-ellipse coefficients) and
``tilt_range``. The line times are the coordinate ``time`` (datetime64[ns])
along ``y``; with a geolocation the coordinates ``longitude`` and
``latitude`` (y, x) and the angle variables ``satellite_zenith_angle``,
``satellite_azimuth_angle``, ``solar_zenith_angle`` and
``solar_azimuth_angle`` (the names satpy uses) are added.
"""

import numpy as np

from .records import FLAG_NAMES

__all__ = ["to_xarray", "QUALITY_FLAG_MEANINGS"]

#: CF flag meanings of the bits of ``quality_flags`` (bit k: flag word k non-zero).
QUALITY_FLAG_MEANINGS = ("navigation_failure", "orbit_unavailable", "sun_sensor_data_unusable",
                         "earth_sensor_data_unusable", "attitude_unusable", "scan_line_time_unusable",
                         "tilt_not_static", "degraded_quality")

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


def to_xarray(scene, geolocation=None):
    """The scene as an ``xarray.Dataset``.

    Parameters
    ----------
    scene : scannav.Scene
        A navigated scene.
    geolocation : dict, optional
        A ``scannav.geolocate`` result for the scene; by default the scene's
        last one (``scene.geolocation``), if any.

    Returns
    -------
    xarray.Dataset
        Variables (CF units and long names): ``position`` (km), ``nadir``,
        ``sun_vector``, ``yaw``, ``roll``, ``pitch`` (degrees), their
        smoothed 1-sigma ``yaw_sigma``, ``roll_sigma``, ``pitch_sigma``
        (degrees; NaN unless the attitude smoother navigated the line),
        ``sensor_matrix``, ``ellipse_coefficients``, ``tilt`` (degrees),
        ``quality_flags`` (CF ``flag_masks``/``flag_meanings``, bit k for flag
        word k of ``FLAG_NAMES``), ``tilt_state`` (``flag_values``),
        ``flag_words`` (the eight raw words), the tilt ranges, the node
        (``node_longitude``, ``node_time``); when geolocated ``longitude``,
        ``latitude``, the four angles and ``pixel_flags``. The data are copied
        out of the scene (the dataset outlives it).
    """
    import xarray as xr

    geolocation = scene.geolocation if geolocation is None else geolocation
    vec = ("y", "vector")
    ranges = np.array(scene.tilt_ranges, dtype=np.int16).reshape(-1, 3)
    ds = xr.Dataset(
        {
            "position": (vec, np.array(scene.position),
                         {"long_name": "spacecraft position, earth-fixed", "units": "km"}),
            "nadir": (vec, np.array(scene.nadir), {"long_name": "unit vector toward the geodetic nadir", "units": "1"}),
            "sun_vector": (vec, np.array(scene.sun), {"long_name": "unit vector toward the sun, earth-fixed",
                                                      "units": "1"}),
            "yaw": ("y", np.array(scene.yaw), {"long_name": "spacecraft yaw", "units": "degree"}),
            "roll": ("y", np.array(scene.roll), {"long_name": "spacecraft roll", "units": "degree"}),
            "pitch": ("y", np.array(scene.pitch), {"long_name": "spacecraft pitch", "units": "degree"}),
            "yaw_sigma": ("y", np.array(scene.attitude_sigma[:, 0]),
                          {"long_name": "smoothed 1-sigma uncertainty of yaw", "units": "degree"}),
            "roll_sigma": ("y", np.array(scene.attitude_sigma[:, 1]),
                           {"long_name": "smoothed 1-sigma uncertainty of roll", "units": "degree"}),
            "pitch_sigma": ("y", np.array(scene.attitude_sigma[:, 2]),
                            {"long_name": "smoothed 1-sigma uncertainty of pitch", "units": "degree"}),
            "sensor_matrix": (("y", "row", "column"), np.array(scene.sensor_matrix),
                              {"long_name": "sensor orientation matrix", "units": "1"}),
            "ellipse_coefficients": (("y", "coefficient"), np.array(scene.ellipse),
                                     {"long_name": "scan-path ellipse coefficients"}),
            "tilt": ("y", np.array(scene.tilt), {"long_name": "sensor tilt angle", "units": "degree"}),
            "quality_flags": ("y", _quality_flags(scene.flags), {
                "long_name": "navigation quality flags",
                "flag_masks": np.array([1 << k for k in range(len(FLAG_NAMES))], dtype=np.uint8),
                "flag_meanings": " ".join(QUALITY_FLAG_MEANINGS)}),
            "tilt_state": ("y", np.array(scene.flag("flag_tilt")).astype(np.int8), {
                "long_name": "tilt state of the line",
                "flag_values": np.array([0, 1, 2], dtype=np.int8),
                "flag_meanings": "static no_usable_tilt moving"}),
            "flag_words": (("y", "flag"), np.array(scene.flags),
                           {"long_name": "navigation block flag words 28-35"}),
            "tilt_range_state": ("tilt_range", ranges[:, 0], {
                "long_name": "tilt state of the range",
                "flag_values": np.array([0, 1, 2, 3], dtype=np.int16),
                "flag_meanings": "static_state_0 static_state_1 static_state_2 moving"}),
            "tilt_range_first_line": ("tilt_range", ranges[:, 1], {"long_name": "first scan line (1-based)"}),
            "tilt_range_last_line": ("tilt_range", ranges[:, 2], {"long_name": "last scan line (1-based)"}),
            "node_longitude": ((), np.float32(scene.node_longitude),
                               {"long_name": "longitude of the descending node", "units": "degrees_east"}),
            "node_time": ((), scene.node_time, {"long_name": "time of the descending node"}),
        },
        coords={
            "time": ("y", scene.time, {"standard_name": "time", "long_name": "scan line time"}),
            "vector": ("vector", np.array(["x", "y", "z"]), {"long_name": "earth-fixed component"}),
            "flag": ("flag", np.array(FLAG_NAMES)),
        },
        attrs={
            "Conventions": "CF-1.8",
            "title": "scannav navigation of one scene",
            "source": "scannav",
            "lines_per_frame": np.int32(scene.lines_per_frame),
            "reference_time": "%d-%03d %+.6f s" % (int(scene.reference[0]), int(scene.reference[1]),
                                                   scene.reference[2]),
            "library_messages": "\n".join(scene.messages),
        })
    if geolocation is not None:
        _add_geolocation(ds, geolocation)
    return ds


def _add_geolocation(ds, g):
    from .geolocation import PIXEL_FLAG_MEANINGS, PIXEL_FLAG_MASKS

    pix = ("y", "x")
    ds.coords["longitude"] = (pix, np.array(g["lon"]), {"standard_name": "longitude", "units": "degrees_east"})
    ds.coords["latitude"] = (pix, np.array(g["lat"]), {"standard_name": "latitude", "units": "degrees_north"})
    ds.coords["scan_angle"] = ("x", np.array(g["scan_deg"]), {"long_name": "scan angle of the pixel",
                                                             "units": "degree"})
    for name, (key, standard, long_name) in _ANGLES.items():
        if g.get(key) is not None:
            ds[name] = (pix, np.array(g[key]), {"standard_name": standard, "long_name": long_name,
                                                "units": "degree"})
    ds["pixel_flags"] = (pix, np.array(g["pix_flags"]), {
        "long_name": "pixel geolocation flags",
        "flag_masks": np.array(PIXEL_FLAG_MASKS, dtype=np.uint8),
        "flag_meanings": " ".join(PIXEL_FLAG_MEANINGS)})
