"""Navigator, OrbitTable and Scene: the library's pass and scene navigation.

A Navigator owns the library's working storage (several megabytes, allocated
once): navigators are independent of each other, so scenes may be navigated
on several Python threads, one navigator each (a navigator shared by threads
serves them one at a time). The GIL is released while the library computes.
"""

import functools
import logging
import numbers
import os
import warnings

import numpy as np

from . import _scannav
from .frames import frame_bytes
from .records import FLAG_NAMES, NAVBLK_DTYPE, NAVCTL_DTYPE, NAVQC_DTYPE

__all__ = ["ATTITUDE_ESTIMATORS", "Navigator", "OrbitTable", "OrbitFit", "Scene", "ScannavError", "InitnavError", "NavigationError",
           "ScannavWarning", "getorbit"]

log = logging.getLogger("scannav")

_DIRECTORY_VARIABLES = ("NAVCTL", "NAVQC", "ORBCTL", "ELEMENTS", "NORAD")

# Names of the attitude estimators of the sensor path and their values in the library.
ATTITUDE_ESTIMATORS = {"described": _scannav.ATTITUDE_DESCRIBED, "smoother": _scannav.ATTITUDE_SMOOTHER}


class ScannavError(RuntimeError):
    """A failure reported by the library; ``messages`` holds its message lines.

    The text opens with the failure and the library's last message (its
    reason), then the library's other messages; the echo of the control
    files it read (orbctl.nml's namelist) is left out of the text (it is in
    ``messages``, and logged at the DEBUG level of the "scannav" logger).
    """

    def __init__(self, text, messages=()):
        self.messages = list(messages)
        said = [line.strip() for line in _without_echo(self.messages) if line.strip()]
        head = f"{text}: {said[-1]}" if said else text
        super().__init__(head + "".join("\n  " + line for line in said[:-1]))


class InitnavError(ScannavError):
    """initnav made no orbit, or could not read its parameter files (``orbit``: what it returned)."""

    def __init__(self, text, orbit):
        self.orbit = orbit
        super().__init__(text, orbit.messages)


class NavigationError(ScannavError):
    """zelnav could not navigate a scene (bad time tags, outside the orbit table); ``scene`` holds its flagged result."""

    def __init__(self, text, scene):
        self.scene = scene
        super().__init__(text, scene.messages)


class ScannavWarning(UserWarning):
    """A result the library made with a reservation (an orbit fit that did not converge)."""


def _lines(text):
    return text.splitlines()


def _is_echo(lines):
    """For each line, whether it is part of the echo of a control file: a
    namelist, from its " &name" line to its " /" line."""
    inside, marks = False, []
    for line in lines:
        text = line.strip()
        inside = inside or text.startswith("&")
        marks.append(inside)
        inside = inside and text != "/"
    return marks


def _without_echo(lines):
    return [line for line, echo in zip(lines, _is_echo(lines)) if not echo]


def _log(lines):
    """The library's lines to the "scannav" logger: the echo of control
    files at DEBUG (the verbose level), the others at INFO."""
    for line, echo in zip(lines, _is_echo(lines)):
        log.log(logging.DEBUG if echo else logging.INFO, "%s", line)


def _integer(name, value):
    """value as an int; TypeError naming the argument name when it is not
    an integral number (bool included: a flag is not a count)."""
    if isinstance(value, bool) or not isinstance(value, (numbers.Integral, np.integer)):
        raise TypeError(f"{name}: an integer wanted, not {type(value).__name__}")
    return int(value)


def _directory(name, value):
    """The directory argument as a path string ('' for None), checked to exist."""
    if value is None:
        return ""
    try:
        path = os.fspath(value)
    except TypeError:
        raise TypeError(f"{name}: a path (str or os.PathLike) wanted, not {type(value).__name__}") from None
    if not isinstance(path, str):
        raise TypeError(f"{name}: a path as text wanted, not {type(path).__name__}")
    if not os.path.exists(path):
        raise FileNotFoundError(f"{name}: no such directory: {path!r}")
    if not os.path.isdir(path):
        raise NotADirectoryError(f"{name}: not a directory: {path!r}")
    return os.path.abspath(path)


def _date(year, doy):
    """numpy datetime64[ns] of 00:00 of (year, day of year)."""
    return np.datetime64(f"{int(year):04d}-01-01", "ns") + np.timedelta64(int(doy) - 1, "D")


def _times(year, doy, seconds):
    """datetime64[ns] of seconds (array, float64) after 00:00 of (year, day of year); NaN gives NaT."""
    seconds = np.asarray(seconds, dtype=np.float64)
    ns = np.round(seconds * 1e9)
    out = _date(year, doy) + np.where(np.isfinite(ns), ns, 0).astype("timedelta64[ns]")
    out[~np.isfinite(ns)] = np.datetime64("NaT")
    return out


class Navigator:
    """A navigator: initnav for a pass, zelnav for its scenes.

    Parameters
    ----------
    navctl_dir, navqc_dir, orbctl_dir, elements_dir, norad_dir : str or os.PathLike, optional
        Directories of navctl.dat and hs_cal.dat, navqc.dat, orbctl.nml,
        elements.dat (read and rewritten by initnav) and the two-line element
        files. Each one not given is the environment variable NAVCTL, NAVQC,
        ORBCTL, ELEMENTS or NORAD, read when the navigator is made.
    eop_file : str or os.PathLike, optional (keyword only)
        IERS finals file of UT1 - UTC and polar motion ('' for none);
        not given: SCANNAV_EOP.
    norad_id : str or int, optional (keyword only)
        NORAD catalogue number of the spacecraft for getorbit (five digits);
        not given: SCANNAV_NORAD_ID.
    elements_lock_timeout : float, optional (keyword only)
        Longest wait for the elements file's lock, s; not given:
        SCANNAV_ELEMENTS_LOCK_TIMEOUT (60 s when unset).
    elements_source, operator_contact : str, optional (keyword only)
        The texts of the banner of elements too old; not given:
        SCANNAV_ELEMENTS_SOURCE, SCANNAV_OPERATOR_CONTACT.
    attitude_estimator : {"described", "smoother"}, optional (keyword only)
        The estimator of the sensor-attitude path (see the property).

    Raises
    ------
    FileNotFoundError, NotADirectoryError
        A directory given does not exist or is not a directory.

    Notes
    -----
    The settings are the navigator's own (``settings``: all of them, as
    used): they serve its calls only (the process environment is not read
    again nor changed, and navigators with different settings, such as two
    earth-orientation files, run side by side). Messages of the library go to ``OrbitTable.messages`` and
    ``Scene.messages`` (and to the ``logging`` logger "scannav", level INFO),
    not to standard output.
    """

    def __init__(self, navctl_dir=None, navqc_dir=None, orbctl_dir=None, elements_dir=None, norad_dir=None, *,
                 eop_file=None, norad_id=None, elements_lock_timeout=None, elements_source=None,
                 operator_contact=None, attitude_estimator="described"):
        dirs = [_directory(name, value) for name, value in
                zip(("navctl_dir", "navqc_dir", "orbctl_dir", "elements_dir", "norad_dir"),
                    (navctl_dir, navqc_dir, orbctl_dir, elements_dir, norad_dir))]
        self.directories = dict(zip(_DIRECTORY_VARIABLES, (d or None for d in dirs)))
        if eop_file is not None:
            eop_file = os.path.abspath(os.fspath(eop_file)) if os.fspath(eop_file) else ""
        if isinstance(norad_id, int):
            norad_id = f"{norad_id:05d}"
        if elements_lock_timeout is not None:
            elements_lock_timeout = float(elements_lock_timeout)
        self._nav = _scannav._Navigator(*dirs, eop_file=eop_file, norad_id=norad_id,
                                        elements_lock_timeout=elements_lock_timeout,
                                        elements_source=elements_source, operator_contact=operator_contact)
        self.attitude_estimator = attitude_estimator

    @property
    def settings(self):
        """The settings in use: a dict of the constructor's keyword names (directories, eop_file, ...)."""
        return self._nav.settings

    @property
    def attitude_estimator(self):
        """The attitude estimator of the sensor path: "described" or "smoother".

        "described" (the default) is the forward-backward attitude filter;
        "smoother" the attitude smoother (momentum-bias state model, forward
        filter and backward pass, the on-board attitude as a further
        measurement, noises estimated from the scene), which also gives the
        per-line 1-sigma ``Scene.attitude_sigma``. Setting another value
        raises ValueError and changes nothing.
        """
        value = self._nav.attitude_estimator
        return next(name for name, v in ATTITUDE_ESTIMATORS.items() if v == value)

    @attitude_estimator.setter
    def attitude_estimator(self, name):
        if name not in ATTITUDE_ESTIMATORS:
            raise ValueError(f"attitude_estimator: {name!r}; one of {', '.join(map(repr, ATTITUDE_ESTIMATORS))}")
        self._nav.set_attitude_estimator(ATTITUDE_ESTIMATORS[name])

    def __repr__(self):
        given = {k: v for k, v in self.directories.items() if v}
        return f"scannav.Navigator({given or 'directories from the environment'})"

    def initnav(self, frames):
        """Prepare a pass: parameters and the orbit from the frames' GPS vectors.

        Parameters
        ----------
        frames : numpy.ndarray or bytes-like
            The frames of the pass (at least one; see ``frame_bytes``).

        Returns
        -------
        OrbitTable
            navctl, navqc and the earth-fixed orbit at one-minute steps.

        Raises
        ------
        InitnavError
            The parameter files could not be read (status -1) or no orbit was
            made (status 1, no entries); the library's messages are in the
            exception's text and ``messages``.
        TypeError, ValueError
            Frames of a wrong type, shape or length.

        Warns
        -----
        ScannavWarning
            The fit did not converge (status 1): the table holds the orbit of
            the last elements.
        """
        data = frame_bytes(frames)
        orbit = OrbitTable(self._nav.initnav(data))
        _log(orbit.messages)
        if orbit.status == -1:
            raise InitnavError("initnav: navctl.dat or navqc.dat could not be read", orbit)
        if orbit.status != 0 and orbit.nvec == 0:
            raise InitnavError("initnav: no orbit for the pass", orbit)
        if orbit.status != 0:
            warnings.warn(ScannavWarning("initnav: the orbit fit did not converge; the table holds the orbit of "
                                         "the last elements"), stacklevel=2)
        return orbit

    def zelnav(self, frames, orbit, check=True):
        """Navigate one scene.

        Parameters
        ----------
        frames : numpy.ndarray or bytes-like
            The scene's frames; the first frame's ``dtype`` 15 makes the scene
            GAC (5 lines per frame), else LAC (1 line per frame). At most
            16000 scan lines.
        orbit : OrbitTable
            The pass's table from ``initnav``.
        check : bool
            When true (the default), a scene the library could not navigate
            at all raises NavigationError; when false it is returned with its
            flags.

        Returns
        -------
        Scene
            The navigation blocks as named arrays, the tilt, the node, the
            line times and the library's messages.

        Raises
        ------
        NavigationError
            (check true) every line flagged for bad time tags or for lying
            outside the orbit table.
        TypeError, ValueError
            Frames of a wrong type, shape or length, or more than 16000 lines.
        """
        if not isinstance(orbit, OrbitTable):
            raise TypeError(f"orbit: an OrbitTable from initnav wanted, not {type(orbit).__name__}")
        if not isinstance(check, (bool, np.bool_)):
            raise TypeError(f"check: True or False wanted, not {type(check).__name__}")
        scene = Scene(self._nav.zelnav(frame_bytes(frames), orbit._table))
        _log(scene.messages)
        if check and scene.failed:
            raise NavigationError("zelnav: the scene could not be navigated", scene)
        return scene

    def reset(self):
        """Start afresh: the working storage as in a new navigator, in place.

        Everything the navigator carried from its earlier passes and scenes
        is dropped (the orbit control values and their aging, read again
        from orbctl.nml by the next ``initnav``; the horizon-scanner
        calibration table; the attitude filter covariance), so the next
        pass gives what it gives in a new navigator. The settings are
        kept. For navigating unrelated passes one after another with one
        navigator, which keeps its storage (several megabytes) allocated.
        """
        self._nav.reset()

    def getorbit(self, year, day, msec):
        """Orbit number from the two-line elements of this navigator's NORAD directory.

        See ``scannav.getorbit``.
        """
        return _orbit_number(self._nav, year, day, msec)


_default_navigator = None


def _orbit_number(nav, year, day, msec):
    orbit, status, line1, line2, messages = nav.getorbit(_integer("year", year), _integer("day", day),
                                                         _integer("msec", msec))
    lines = _lines(messages)
    _log(lines)
    if status != 0:
        raise ScannavError(f"getorbit: status {status}", lines)
    return orbit, line1.rstrip(), line2.rstrip()


def getorbit(year, day, msec):
    """Revolution (orbit) number at a time from NORAD two-line elements.

    Element files are ``$NORAD/selDDDYY.dat``; the spacecraft is the set whose
    catalogue number is ``SCANNAV_NORAD_ID`` (five digits, default 99999).
    The newest file dated within the 30 days up to the day is used.

    Parameters
    ----------
    year : int
        Year, 1901-2099.
    day : int
        Day of year.
    msec : int
        Milliseconds of day.

    Returns
    -------
    (orbit, line1, line2) : (int, str, str)
        The revolution number (truncated) and the spacecraft's two element
        lines.

    Raises
    ------
    ScannavError
        No element file, the spacecraft not in it, an unreadable file (status
        1) or an element set that gives no orbit (status 2); the library's
        messages are in the text.
    """
    global _default_navigator
    if _default_navigator is None:
        _default_navigator = _scannav._Navigator("", "", "", "", "")
    _default_navigator.use_environment()  # read at each call, as the C entry does
    return _orbit_number(_default_navigator, year, day, msec)


class OrbitTable:
    """What initnav returns for a pass.

    Attributes
    ----------
    status : int
        0 success; 1 the fit did not converge (the orbit of the last elements).
    nvec : int
        Entries of the table.
    year, day : int
        Reference date (year, day of year) of the times.
    times : numpy.ndarray, (nvec,) float64
        Seconds from 00:00 of the reference date.
    time : numpy.ndarray, (nvec,) datetime64[ns]
        The same as dates.
    positions : numpy.ndarray, (nvec, 3) float64
        Earth-fixed positions, km.
    velocities : numpy.ndarray, (nvec, 3) float64
        Earth-fixed velocities, km/s.
    navctl, navqc : numpy.ndarray, 0-d of NAVCTL_DTYPE, NAVQC_DTYPE
        The parameters read (writable: a change applies to the scenes
        navigated with this table, e.g. ``navctl['attsrc'] = 0`` for the
        spacecraft's own attitude).
    messages : list of str
        The library's message lines.
    fit : OrbitFit
        The quality of the orbit determination.

    The arrays are views on the table the library filled (no copies).
    """

    def __init__(self, table):
        self._table = table
        self.status = table.status
        self.nvec = table.nvec
        self.year = table.year
        self.day = table.day
        self.times = table.times
        self.positions = table.positions
        self.velocities = table.velocities
        self.navctl = table.navctl_bytes.view(NAVCTL_DTYPE).reshape(())
        self.navqc = table.navqc_bytes.view(NAVQC_DTYPE).reshape(())
        self.messages = _lines(table.messages)
        self.fit = OrbitFit(table.fit_quality)

    @property
    def time(self):
        """Times of the entries, datetime64[ns]."""
        return _times(self.year, self.day, self.times)

    def __len__(self):
        return self.nvec

    def __repr__(self):
        return f"scannav.OrbitTable({self.nvec} entries from {self.year}-{self.day:03d}, status {self.status})"


class OrbitFit:
    """The quality of a pass's orbit determination (``OrbitTable.fit``).

    Attributes
    ----------
    fitted : bool
        The table comes from a converged fit.
    vectors_read, vectors_used, vectors_rejected : int
        GPS vectors of the pass, those that weighed in the final fit, and
        those rejected as outliers (beyond 5 robust sigma of the residuals).
    iterations : int
        Fit iterations, summed over the refits.
    position_rms_m, velocity_rms_m_s : float
        RMS of the GPS position (m) and velocity (m/s) residuals of the used vectors.
    sigma : numpy.ndarray, (6,) float64
        1 sigma of the fitted mean elements from the normal matrix: a (km),
        e, i, RAAN, argp with u held, u = argp + M (degrees).
    prior_used, prior_dropped : bool
        The stored elements weighed in the final fit as a prior; they were
        found inconsistent with the data and the fit made without them.
    prior_element : int
        1..6, the element of the largest normalised departure from the
        stored elements (0 none), ``prior_sigma`` that departure in sigma.
    covariance : numpy.ndarray, (6, 6) float64
        Covariance of the elements (units of ``sigma`` squared).
    state_time : float
        Seconds from 00:00 of the table's date: the time of ``state_covariance``.
    state_covariance : numpy.ndarray, (6, 6) float64
        Earth-fixed position and velocity covariance there (km^2, km^2/s,
        km^2/s^2); zero without a fit.
    """

    _FIELDS = ("fitted", "vectors_read", "vectors_used", "vectors_rejected", "iterations", "position_rms_m",
               "velocity_rms_m_s", "sigma", "prior_used", "prior_dropped", "prior_element", "prior_sigma",
               "covariance", "state_time", "state_covariance")

    def __init__(self, quality):
        for name in self._FIELDS:
            setattr(self, name, quality[name])

    @property
    def prior(self):
        """'used', 'dropped' or 'none': the stored elements as the fit's prior."""
        return "used" if self.prior_used else ("dropped" if self.prior_dropped else "none")

    def __repr__(self):
        return (f"scannav.OrbitFit(fitted={self.fitted}, used {self.vectors_used} of {self.vectors_read} GPS vectors, "
                f"{self.vectors_rejected} rejected, RMS {self.position_rms_m:.2f} m, prior {self.prior})")


class Scene:
    """What zelnav returns for one scene: one navigation block per scan line.

    Attributes (arrays are read-only views on the library's output, no copies)
    ----------
    nlines : int
        Scan lines.
    lines_per_frame : int
        1 (LAC) or 5 (GAC).
    blocks : (nlines,) NAVBLK_DTYPE
        The raw navigation blocks.
    position : (nlines, 3) float32
        Spacecraft position, km, earth-fixed (the orbit table's frame).
    nadir : (nlines, 3) float32
        Unit vector toward the geodetic nadir.
    sun : (nlines, 3) float32
        Unit vector toward the sun, earth-fixed.
    attitude : (nlines, 3) float32
        Yaw, roll, pitch, degrees (also ``yaw``, ``roll``, ``pitch``).
    sensor_matrix : (nlines, 3, 3) float32
        Sensor orientation matrix, ``sensor_matrix[l, i-1, j-1]`` = element (i, j).
    ellipse : (nlines, 6) float32
        Scan-path ellipse coefficients.
    flags : (nlines, 8) int32
        The eight flag words, in the order of ``FLAG_NAMES`` (also by name:
        ``scene.flag("flag_nav")``).
    tilt : (nlines,) float32
        Tilt of each line, degrees.
    attitude_sigma : (nlines, 3) float32
        Smoothed 1-sigma of yaw, roll, pitch, degrees, from the attitude
        smoother; NaN where it did not estimate the line (the described
        filter, the spacecraft-attitude path, lines without orbit).
    tilt_ranges : list of (state, first line, last line)
        The scene's tilt ranges (state 0, 1, 2 static, 3 moving; lines 1-based).
    node_longitude : float
        Longitude of the descending node, degrees, (-180, 180].
    node_time_ms : int
        Node time, ms from 00:00 of the reference day.
    reference : (year, day of year, seconds of day)
        The reference time of the line times.
    seconds : (nlines,) float64
        Line times, s after the reference time.
    time : (nlines,) datetime64[ns]
        Line times as dates (NaT when the scene's times are unusable).
    messages : list of str
        The library's message lines.
    failed : bool
        True when the library could not navigate the scene at all (every line
        flagged for its time tags or for the orbit).
    geolocation : dict or None
        The last ``geolocate`` result for this scene.
    """

    def __init__(self, result):
        self._result = result
        self.nlines = result.nlines
        self.lines_per_frame = result.lines_per_frame
        self.failed = result.failed
        self.node_longitude = float(result.xlon_node)
        self.node_time_ms = result.tnode_ms
        self.reference = result.timref
        self.messages = _lines(result.messages)
        self.geolocation = None

    # The views are made on first use (each keeps the library's output alive).
    blocks = functools.cached_property(lambda self: self._result.blocks_bytes.view(NAVBLK_DTYPE).reshape(-1))
    position = functools.cached_property(lambda self: self._result.position)
    nadir = functools.cached_property(lambda self: self._result.nadir)
    sun = functools.cached_property(lambda self: self._result.sun)
    attitude = functools.cached_property(lambda self: self._result.attitude)
    sensor_matrix = functools.cached_property(lambda self: self._result.sensor_matrix)
    ellipse = functools.cached_property(lambda self: self._result.ellipse)
    flags = functools.cached_property(lambda self: self._result.flags)
    tilt = functools.cached_property(lambda self: self._result.tilt)
    attitude_sigma = functools.cached_property(lambda self: self._result.attitude_sigma)
    tilt_ranges = functools.cached_property(lambda self: self._result.tilt_ranges)
    seconds = functools.cached_property(lambda self: self._result.seconds)

    yaw = property(lambda self: self.attitude[:, 0], doc="Yaw, degrees, (nlines,) float32.")
    roll = property(lambda self: self.attitude[:, 1], doc="Roll, degrees, (nlines,) float32.")
    pitch = property(lambda self: self.attitude[:, 2], doc="Pitch, degrees, (nlines,) float32.")

    def flag(self, name):
        """The flag word ``name`` (one of ``FLAG_NAMES``) of every line, (nlines,) int32."""
        return self.flags[:, FLAG_NAMES.index(name)]

    @property
    def time(self):
        """Scan-line times, datetime64[ns]; NaT when the scene's times are unusable."""
        if self.failed and (self.flag("flag_time") != 0).all():
            return np.full(self.nlines, np.datetime64("NaT"), dtype="datetime64[ns]")
        year, doy, sec = self.reference
        return _times(year, doy, sec + self.seconds)

    @property
    def node_time(self):
        """Time of the descending node, datetime64[ns]."""
        year, doy, _ = self.reference
        return _date(year, doy) + np.timedelta64(int(self.node_time_ms), "ms")

    def geolocate(self, scan_deg, pixel_dt=None, angles=True):
        """Per-pixel geolocation of this scene; see ``scannav.geolocate``."""
        from .geolocation import geolocate
        return geolocate(self, scan_deg, pixel_dt=pixel_dt, angles=angles)

    def to_xarray(self, geolocation=None, **names):
        """The scene as an xarray.Dataset; see ``scannav.dataset.to_xarray``
        (``platform=``, ``sensor=``)."""
        from .dataset import to_xarray
        return to_xarray(self, geolocation, **names)

    def __len__(self):
        return self.nlines

    def __repr__(self):
        kind = "GAC" if self.lines_per_frame == 5 else "LAC"
        return f"scannav.Scene({kind}, {self.nlines} lines, {int((self.flags[:, 0] != 0).sum())} with flag_nav)"
