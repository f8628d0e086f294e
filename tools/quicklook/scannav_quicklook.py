#!/usr/bin/python3
"""Quick-look pictures of a pass navigated by navpass.

    /usr/bin/python3 tools/quicklook/scannav_quicklook.py OUT_DIR [--truth FILE] [--png-dir DIR]

reads navpass's netCDF file in OUT_DIR (longitude/latitude when it has
per-pixel geolocation, else the ground points of the scan-line centre and
ends computed from the navigation blocks) and writes, into OUT_DIR (or
--png-dir):

  quicklook-map.png       swath footprint and ground track on a map
  quicklook-attitude.png  yaw, roll, pitch and tilt against time, flagged
                          lines marked
  quicklook-flags.png     the eight flag words as a line-by-bit image
  quicklook-errors.png    with a truth file (a simulated pass, default
                          PASS_DIR/truth.csv): orbit, attitude and
                          centre-pixel geolocation errors against time
  quicklook-coast.png     after navpass --image (OUT_DIR/image_coast.dat):
                          the image channel (--image, default
                          PASS_DIR/image.f32) with the coastlines drawn at
                          the navigated positions (red) and at the
                          corrected ones (cyan), whole and a detail

Everything is drawn offline with matplotlib and cartopy: no map data is
downloaded. The coastlines are the coarse GSHHS shorelines that Debian's
cartopy data package (python-cartopy-data) installs in cartopy's data
folder, read from that file directly (cartopy's own coastlines() would
fetch data from the network); without that file the map has its
graticule only and says so in its title.
"""

import argparse
import csv
import glob
import logging
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

DEFAULT_SCAN_DEG = 55.4   # scan angle of the line ends, degrees
MIN_MARK_FRACTION = 0.002  # narrowest mark of a flagged span, fraction of the time axis


# ---- geometry -------------------------------------------------------------

def ground_points(pos, smat, scan_deg, ellipsoid):
    """Ground point (km, earth-fixed) of the look direction cos(a) row1 +
    sin(a) row3 of each sensor matrix from each position: the nearer
    intersection with the ellipsoid (equatorial radius km, inverse
    flattening); NaN where the ray misses."""
    re_km, flattening = ellipsoid[0], 1.0 / ellipsoid[1]
    a = np.radians(scan_deg)
    d = np.cos(a) * smat[:, 0, :] + np.sin(a) * smat[:, 2, :]
    w = np.array([1.0, 1.0, 1.0 / (1.0 - flattening) ** 2])
    qa = np.sum(w * d * d, axis=1)
    qb = 2.0 * np.sum(w * d * pos, axis=1)
    qc = np.sum(w * pos * pos, axis=1) - re_km ** 2
    disc = qb * qb - 4.0 * qa * qc
    with np.errstate(invalid="ignore"):
        t = (-qb - np.sqrt(disc)) / (2.0 * qa)
    t[~(disc >= 0)] = np.nan
    return pos + t[:, None] * d


def geodetic(g, ellipsoid):
    """Geodetic latitude and longitude (degrees) of earth-fixed points (km)
    on the ellipsoid (equatorial radius km, inverse flattening), by
    fixed-point iteration on the latitude (converges to 1e-12 rad in a few
    steps near the surface)."""
    re_km, flattening = ellipsoid[0], 1.0 / ellipsoid[1]
    e2 = flattening * (2.0 - flattening)
    p = np.hypot(g[:, 0], g[:, 1])
    lat = np.arctan2(g[:, 2], p * (1.0 - e2))
    for _ in range(6):
        n = re_km / np.sqrt(1.0 - e2 * np.sin(lat) ** 2)
        lat = np.arctan2(g[:, 2] + e2 * n * np.sin(lat), p)
    return np.degrees(lat), np.degrees(np.arctan2(g[:, 1], g[:, 0]))


def distance_km(a, b):
    return np.linalg.norm(a - b, axis=1)


# ---- reading ----------------------------------------------------------------

class PassData:
    """What the pictures need of a navpass output directory. The flag names
    and the ellipsoid are read from the file (the attribute flag_words of
    navigation_quality, the grid mapping crs), which has them from the
    library's vocabulary."""

    def __init__(self, out_dir):
        import netCDF4
        names = sorted(glob.glob(os.path.join(out_dir, "*-*-*-*.nc")))
        if not names:
            raise SystemExit(f"scannav_quicklook: no navpass netCDF file in {out_dir}")
        self.name = names[-1]
        with netCDF4.Dataset(self.name) as nc:
            self.title = f"{nc.platform_name} {nc.sensor}  {nc.start_time[:19]} to {nc.end_time[11:19]} UTC"
            t = nc["scan_time"]
            self.time = np.datetime64(t.units.split("since ")[1].replace(" ", "T"), "us") + \
                nc["scan_time"][:].astype("int64").astype("timedelta64[us]")
            self.flag_names = nc["navigation_quality"].flag_words.split()
            crs = nc["crs"]
            self.ellipsoid = (float(crs.semi_major_axis) / 1000.0, float(crs.inverse_flattening))
            nav = nc["navigation"]
            self.sun = np.asarray(nav["sun"][:], dtype=float)
            self.pos = np.asarray(nav["spacecraft_position"][:], dtype=float)
            self.smat = np.asarray(nav["sensor_matrix"][:], dtype=float)
            self.angles = {k: np.asarray(nav[k][:], dtype=float) for k in ("yaw", "roll", "pitch")}
            self.tilt = np.asarray(nav["tilt"][:], dtype=float)
            self.flags = np.array([np.asarray(nav[k][:]) for k in self.flag_names])
            self.scene = np.asarray(nav["scene"][:])
            self.lat = self.lon = None
            if "latitude" in nc.variables:
                self.lat = np.ma.filled(nc["latitude"][:].astype(float), np.nan)
                self.lon = np.ma.filled(nc["longitude"][:].astype(float), np.nan)
                self.scan = np.asarray(nc["scan_angle"][:], dtype=float)
        self.usable = (self.word("flag_nav") == 0) & (self.word("flag_att") == 0)
        self.moving = self.word("flag_tilt") == 2

    def word(self, name):
        """The flag word name of every line."""
        return self.flags[self.flag_names.index(name)]

    def swath(self, scan_deg=DEFAULT_SCAN_DEG):
        """(lat, lon) of the centre and both ends of every line, degrees:
        from the per-pixel arrays when present, else from the blocks."""
        if self.lat is not None:
            k = [int(np.argmin(np.abs(self.scan))), 0, len(self.scan) - 1]
            return [(self.lat[:, i], self.lon[:, i]) for i in k]
        return [geodetic(ground_points(self.pos, self.smat, a, self.ellipsoid), self.ellipsoid)
                for a in (0.0, -scan_deg, scan_deg)]


def read_truth(name):
    with open(name) as f:
        header = [line for line in f if line.startswith("#")]
    scan = DEFAULT_SCAN_DEG
    for line in header:
        if line.startswith("# scan_angle_deg"):
            scan = float(line.split()[2])
    with open(name) as f:
        rows = list(csv.DictReader(line for line in f if not line.startswith("#")))
    cols = {k: np.array([float(r[k]) for r in rows]) for k in rows[0] if k not in ("line",)}
    return cols, scan


# ---- pictures ----------------------------------------------------------------

def runs(hit):
    """(first, last) line indexes of each run of True in hit."""
    edges = np.flatnonzero(np.diff(np.concatenate([[0], hit.astype(int), [0]])))
    return list(zip(edges[::2], edges[1::2] - 1))


def spans(data, hit):
    """(start, width) in matplotlib date units of each run of lines in hit,
    each at least MIN_MARK_FRACTION of the pass wide so that a run of one
    or two lines stays visible at any pass length."""
    import matplotlib.dates as mdates
    t = mdates.date2num(data.time)
    step = float(np.median(np.diff(t))) if len(t) > 1 else 0.0
    least = MIN_MARK_FRACTION * float(t[-1] - t[0])
    out = []
    for a, b in runs(hit):
        width = max(float(t[b] - t[a]) + step, least)
        out.append((0.5 * float(t[a] + t[b]) - 0.5 * width, width))
    return out


def mark_flagged(ax, data, colour="tab:red"):
    """Shade the time spans of lines that are not usable."""
    for start, width in spans(data, ~data.usable):
        ax.axvspan(start, start + width, color=colour, alpha=0.15, lw=0)


def mark_tilt_move(ax, data, label=True):
    """Shade and label the spans where the tilt is moving."""
    for k, (start, width) in enumerate(spans(data, data.moving)):
        ax.axvspan(start, start + width, color="tab:orange", alpha=0.2, lw=0,
                   label="tilt moving" if label and k == 0 else None)
        if label:
            ax.annotate("tilt move", xy=(start + 0.5 * width, 0.97), xycoords=("data", "axes fraction"),
                        xytext=(3, 0), textcoords="offset points", ha="left", va="top", fontsize=8,
                        color="tab:orange")


def circular_mean(lon):
    """Mean direction of longitudes (degrees), in -180..180."""
    return float(np.degrees(np.arctan2(np.mean(np.sin(np.radians(lon))), np.mean(np.cos(np.radians(lon))))))


def subsolar_longitude(sun):
    """Mean longitude (degrees east) of the sub-solar point of the lines,
    from their earth-fixed unit vectors toward the sun."""
    good = np.all(np.isfinite(sun), axis=1)
    return circular_mean(np.degrees(np.arctan2(sun[good, 1], sun[good, 0])))


def map_extent(lat, lon, sun):
    """(central longitude, [lon0, lon1, lat0, lat1] or None for the whole
    globe) of a map around the points, with a margin. A whole-globe map
    (an orbit or more) is centred on the sub-solar longitude, so that the
    daylit half of the pass is in the middle of the map, not split at its
    edge."""
    good = np.isfinite(lat) & np.isfinite(lon)
    centre = circular_mean(lon[good])
    rel = (lon[good] - centre + 180.0) % 360.0 - 180.0
    lat_span = np.ptp(lat[good])
    if np.ptp(rel) > 150.0 or lat_span > 120.0:
        return subsolar_longitude(sun), None
    margin = 8.0
    return centre, [centre + rel.min() - margin, centre + rel.max() + margin,
                    max(-90.0, lat[good].min() - margin), min(90.0, lat[good].max() + margin)]


def draw_map(data, png):
    import cartopy.crs as ccrs
    centre, first, last = data.swath()
    lon_c, extent = map_extent(np.concatenate([first[0], last[0]]), np.concatenate([first[1], last[1]]), data.sun)
    projection = ccrs.Robinson(central_longitude=lon_c) if extent is None else ccrs.PlateCarree(central_longitude=lon_c)
    fig = plt.figure(figsize=(11, 7.5) if extent is None else (8.5, 8.5))
    ax = fig.add_subplot(1, 1, 1, projection=projection)
    if extent is None:
        ax.set_global()
    else:
        ax.set_extent(extent, crs=ccrs.PlateCarree())
    ax.set_facecolor("#e8f0f7")
    geo = ccrs.Geodetic()
    # The footprint: every k-th scan line from end to end (great circles,
    # which also cross the date line cleanly), and both edges.
    good = np.flatnonzero(np.isfinite(first[0]) & np.isfinite(last[0]))
    step = max(1, len(good) // 400)
    for i in good[::step]:
        ax.plot([first[1][i], centre[1][i], last[1][i]], [first[0][i], centre[0][i], last[0][i]], transform=geo,
                color="tab:orange", alpha=0.35, lw=1.2)
    for edge in (first, last):
        ax.plot(edge[1], edge[0], transform=geo, color="tab:orange", lw=1.0)
    ax.plot([], [], color="tab:orange", lw=4, alpha=0.5, label="swath footprint")
    ax.plot(centre[1], centre[0], transform=geo, color="tab:blue", lw=2.0, label="ground track (centre pixel)")
    bad = ~data.usable
    if bad.any():
        ax.plot(centre[1][bad], centre[0][bad], ".", transform=ccrs.PlateCarree(), color="tab:red", ms=3,
                label=f"flagged lines ({int(bad.sum())})")
    ax.plot(centre[1][:1], centre[0][:1], "o", transform=ccrs.PlateCarree(), color="tab:blue", ms=7,
            label="first line")
    gl = ax.gridlines(draw_labels=True, color="grey", alpha=0.6, linestyle=":",
                      xlocs=range(-180, 181, 10 if extent else 60), ylocs=range(-90, 91, 10 if extent else 30))
    gl.top_labels = gl.right_labels = False
    coast = draw_coastlines(ax, ccrs)
    note = "coarse GSHHS shorelines" if coast else "graticule only: no coastline data installed"
    ax.set_title(data.title + f"\nswath footprint and ground track ({note})", fontsize=10)
    # The legend below the map, never over the swath.
    ax.legend(loc="upper center", bbox_to_anchor=(0.5, -0.06), ncol=4, fontsize=8, frameon=False)
    fig.savefig(png, dpi=110, bbox_inches="tight")
    plt.close(fig)


def coastline_file():
    """The bundled coarse GSHHS shoreline file, or None when it is not installed."""
    import cartopy

    path = os.path.join(cartopy.config["repo_data_dir"], "shapefiles", "gshhs", "c", "GSHHS_c_L1.shp")
    return path if os.path.exists(path) else None


def draw_coastlines(ax, ccrs):
    """Draws the bundled shorelines on ax; False when there are none."""
    path = coastline_file()
    if path is None:
        return False
    from cartopy.feature import ShapelyFeature
    from cartopy.io.shapereader import Reader

    # The shapefile reader warns of GSHHS's lake-only polygons, which are
    # drawn correctly as outlines all the same.
    logging.getLogger("shapefile").setLevel(logging.ERROR)

    ax.add_feature(ShapelyFeature(Reader(path).geometries(), ccrs.PlateCarree()), facecolor="none",
                   edgecolor="0.35", linewidth=0.6)
    return True


def draw_attitude(data, png):
    fig, axes = plt.subplots(4, 1, figsize=(11, 8.5), sharex=True)
    colours = {"yaw": "tab:blue", "roll": "tab:green", "pitch": "tab:purple"}
    for ax, name in zip(axes, ("yaw", "roll", "pitch")):
        ax.plot(data.time, data.angles[name], color=colours[name], lw=0.9)
        mark_flagged(ax, data)
        ax.set_ylabel(f"{name} (deg)")
        ax.grid(alpha=0.3)
    axes[3].plot(data.time, data.tilt, color="black", lw=1.0)
    if data.moving.any():
        axes[3].plot(data.time[data.moving], data.tilt[data.moving], ".", color="tab:orange", ms=2)
        mark_tilt_move(axes[3], data)
        axes[3].legend(loc="best", fontsize=8)
    mark_flagged(axes[3], data)
    axes[3].set_ylabel("tilt (deg)")
    axes[3].set_xlabel("time (UTC)")
    axes[3].grid(alpha=0.3)
    axes[0].set_title(data.title + "\nattitude and tilt; shaded: lines with flag_nav or flag_att", fontsize=10)
    fig.autofmt_xdate()
    fig.savefig(png, dpi=110, bbox_inches="tight")
    plt.close(fig)


def draw_flags(data, png):
    """One row per flag word, a bar over every run of lines whose word is
    set, at least MIN_MARK_FRACTION of the pass wide (so that a line flagged
    once or twice stays visible at any pass length)."""
    fig, ax = plt.subplots(figsize=(11, 3.8))
    names = data.flag_names
    for k, name in enumerate(names):
        ax.axhspan(k - 0.45, k + 0.45, color="#f2f2f2", lw=0)
        words = data.flags[k]
        marks = [(words == 2, "#ff9f1c"), (words == 1, "#d62728")] if name == "flag_tilt" else [(words != 0, "#d62728")]
        for hit, colour in marks:
            if hit.any():
                ax.broken_barh(spans(data, hit), (k - 0.4, 0.8), color=colour, lw=0)
    if data.moving.any():
        mark_tilt_move(ax, data, label=False)
    for s in np.flatnonzero(np.diff(data.scene)):
        ax.axvline(data.time[s + 1], color="black", lw=0.8, ls="--")
    ax.set_ylim(len(names) - 0.5, -0.5)
    ax.set_xlim(data.time[0], data.time[-1])
    counts = (data.flags != 0).sum(axis=1)
    ax.set_yticks(range(len(names)))
    ax.set_yticklabels([f"{n} ({c})" for n, c in zip(names, counts)], fontsize=8)
    ax.set_title(data.title + "\nflag words per line (red: set; orange: tilt moving; dashed: scene boundary; "
                 "in brackets: lines flagged)", fontsize=9)
    ax.set_xlabel("time (UTC)")
    fig.autofmt_xdate()
    fig.savefig(png, dpi=110, bbox_inches="tight")
    plt.close(fig)


def truth_at_file_times(data, truth, n):
    """The truth carried from its exact line times to the file's (which come
    from millisecond frame tags: up to half a millisecond apart, 3.7 m of
    orbit): positions by their velocity, attitude angles and centre ground
    points by their slope between neighbouring lines.  A dict of the
    carried columns."""
    day = np.array([np.datetime64(f"{int(y):04d}-01-01") + np.timedelta64(int(d) - 1, "D")
                    for y, d in zip(truth["year"][:n], truth["day"][:n])], dtype="datetime64[us]")
    exact = day + np.round(truth["seconds"][:n] * 1e6).astype("int64").astype("timedelta64[us]")
    dt = (data.time[:n] - exact) / np.timedelta64(1, "s")
    at = {c: truth[c][:n] + truth["v" + c][:n] * dt for c in ("x", "y", "z")}
    if n < 2:
        return dict(at, **{c: truth[c][:n] for c in ("yaw", "roll", "pitch", "gx", "gy", "gz")})
    seconds = (exact - exact[0]) / np.timedelta64(1, "s")
    for c in ("yaw", "roll", "pitch", "gx", "gy", "gz"):
        at[c] = truth[c][:n] + np.gradient(truth[c][:n], seconds) * dt
    return at


def draw_errors(data, truth, scan, png):
    n = min(len(truth["x"]), len(data.time))
    ok = data.usable[:n]
    fig, axes = plt.subplots(3, 1, figsize=(11, 8), sharex=True)
    t = data.time[:n]
    truth = truth_at_file_times(data, truth, n)  # the offset alone made bands by line
    pos_err = distance_km(data.pos[:n], np.column_stack([truth[c][:n] for c in ("x", "y", "z")])) * 1e3
    # Every panel draws the usable lines only (outside the shaded spans);
    # the orbit panel also leaves out lines without an orbit or a time.
    good_orbit = ok & (data.word("flag_orb")[:n] == 0) & (data.word("flag_time")[:n] == 0)
    axes[0].plot(t[good_orbit], pos_err[good_orbit], ".", color="tab:blue", ms=1.0, alpha=0.5,
                 label=f"RMS {np.sqrt(np.mean(pos_err[good_orbit] ** 2)):.2f} m" if good_orbit.any() else "")
    axes[0].legend(loc="upper right", fontsize=8, markerscale=8)
    axes[0].set_ylabel("orbit position\nerror (m)")
    for name, colour in (("yaw", "tab:blue"), ("roll", "tab:green"), ("pitch", "tab:purple")):
        e = data.angles[name][:n] - truth[name][:n]
        axes[1].plot(t[ok], e[ok], ".", ms=1.5, color=colour,
                     label=f"{name}: RMS {np.sqrt(np.mean(e[ok] ** 2)):.4f} deg" if ok.any() else name)
    axes[1].set_ylabel("attitude error\n(deg)")
    axes[1].legend(loc="upper right", fontsize=8, markerscale=6)
    centre = ground_points(data.pos[:n], data.smat[:n], 0.0, data.ellipsoid)
    g_err = distance_km(centre, np.column_stack([truth[c][:n] for c in ("gx", "gy", "gz")])) * 1e3
    axes[2].semilogy(t[ok], g_err[ok], ".", ms=1.5, color="tab:red",
                     label=f"median {np.nanmedian(g_err[ok]):.0f} m" if ok.any() else "")
    axes[2].set_ylabel("centre-pixel\ngeolocation error (m)")
    axes[2].set_xlabel("time (UTC)")
    axes[2].legend(loc="upper right", fontsize=8, markerscale=6)
    for ax in axes:
        ax.grid(alpha=0.3, which="both")
        mark_flagged(ax, data)
    axes[0].set_title(data.title + "\nerrors against the simulator's truth (usable lines)", fontsize=10)
    fig.autofmt_xdate()
    fig.savefig(png, dpi=110, bbox_inches="tight")
    plt.close(fig)


def read_image(name):
    """An image file (SNIMAGE1: int32 lines, pixels, then float32 values)."""
    raw = open(name, "rb").read()
    if raw[:8] != b"SNIMAGE1":
        raise ValueError(f"{name}: not an image file")
    lines, pixels = np.frombuffer(raw, "<i4", 2, 8)
    return np.frombuffer(raw, "<f4", offset=16).reshape(lines, pixels)


def read_coast_masks(name):
    """navpass's image_coast.dat: land at the navigated (bit 0) and the
    corrected (bit 1) position of every image pixel, 255 none."""
    raw = open(name, "rb").read()
    if raw[:8] != b"SNCOAST1":
        raise ValueError(f"{name}: not a coastline mask file")
    lines, pixels = np.frombuffer(raw, "<i4", 2, 8)
    return np.frombuffer(raw, np.uint8, offset=16).reshape(lines, pixels)


def assessment_title(out_dir):
    """The assessment's figures from navpass's report, as a title line."""
    r = {}
    with open(os.path.join(out_dir, "report.txt")) as f:
        for line in f:
            name, _, value = line.partition(" = ")
            if name.startswith("assess_"):
                r[name[7:]] = float(value)
    if r.get("status", 1) != 0:
        return "assessment: too few coastline chips, no correction"
    return (f"correction: yaw {r['yaw_deg']:.4f}±{r['yaw_deg_sigma']:.4f}, roll {r['roll_deg']:.4f}±"
            f"{r['roll_deg_sigma']:.4f}, pitch {r['pitch_deg']:.4f}±{r['pitch_deg_sigma']:.4f} deg, "
            f"time {r['time_offset_s']:.3f}±{r['time_offset_s_sigma']:.3f} s; "
            f"{r['chips_used']:.0f} chips, residual {r['residual_m']:.0f} m")


def draw_coast_check(out_dir, image_name, png):
    """The image with the coastlines at the navigated positions (red) and
    at the corrected ones (cyan): the whole image and a detail of the
    stretch richest in coast."""
    image = read_image(image_name)
    masks = read_coast_masks(os.path.join(out_dir, "image_coast.dat"))
    if masks.shape != image.shape:
        raise ValueError(f"{image_name}: {image.shape}, the coastline masks {masks.shape}")
    have = masks != 255
    before = np.where(have, masks & 1, np.nan)
    after = np.where(have, (masks >> 1) & 1, np.nan)
    # The detail: the window of 128 x 128 pixels with the most coast (land
    # changes along the lines) at the navigated positions.
    side = min(128, *image.shape)
    edge = np.abs(np.diff(np.nan_to_num(before), axis=1, append=0))
    nl, nk = image.shape[0] // side, image.shape[1] // side
    blocks = edge[:nl * side, :nk * side].reshape(nl, side, nk, side).sum(axis=(1, 3))
    bl, bk = np.unravel_index(int(np.argmax(blocks)), blocks.shape)
    l0, k0 = int(bl) * side, int(bk) * side
    lo, hi = np.nanpercentile(image, [1, 99])
    fig, axes = plt.subplots(1, 2, figsize=(14, 7))
    for ax, (ls, ks) in zip(axes, ((slice(None), slice(None)), (slice(l0, l0 + side), slice(k0, k0 + side)))):
        ax.imshow(image[ls, ks], cmap="gray", vmin=lo, vmax=hi, interpolation="nearest")
        ax.contour(before[ls, ks], levels=[0.5], colors="red", linewidths=1.0)
        ax.contour(after[ls, ks], levels=[0.5], colors="cyan", linewidths=0.6)
        ax.set_xlabel("pixel")
        ax.set_ylabel("line")
    axes[0].set_title("image; coastlines navigated (red), corrected (cyan)", fontsize=10)
    axes[1].set_title(f"detail: lines {l0}-{l0 + side}, pixels {k0}-{k0 + side}", fontsize=10)
    fig.suptitle(assessment_title(out_dir), fontsize=9)
    fig.savefig(png, dpi=110, bbox_inches="tight")
    plt.close(fig)


def main(argv=None):
    parser = argparse.ArgumentParser(description="Quick-look pictures of a pass navigated by navpass.")
    parser.add_argument("out_dir", help="navpass output directory")
    parser.add_argument("--truth", help="truth file (default: truth.csv of the pass directory, when present)")
    parser.add_argument("--png-dir", help="where the pictures go (default: out_dir)")
    parser.add_argument("--image", help="image channel of the coastline picture (default: PASS_DIR/image.f32)")
    args = parser.parse_args(argv)
    data = PassData(args.out_dir)
    png_dir = args.png_dir or args.out_dir
    os.makedirs(png_dir, exist_ok=True)
    truth_name = args.truth or os.path.join(os.path.dirname(os.path.abspath(args.out_dir)), "truth.csv")
    written = []

    def path(name):
        written.append(os.path.join(png_dir, name))
        return written[-1]

    draw_map(data, path("quicklook-map.png"))
    draw_attitude(data, path("quicklook-attitude.png"))
    draw_flags(data, path("quicklook-flags.png"))
    if os.path.exists(truth_name):
        truth, scan = read_truth(truth_name)
        draw_errors(data, truth, scan, path("quicklook-errors.png"))
    image_name = args.image or os.path.join(os.path.dirname(os.path.abspath(args.out_dir)), "image.f32")
    if os.path.exists(os.path.join(args.out_dir, "image_coast.dat")) and os.path.exists(image_name):
        draw_coast_check(args.out_dir, image_name, path("quicklook-coast.png"))
    for name in written:
        print(f"scannav_quicklook: wrote {name}")
    return written


if __name__ == "__main__":
    main(sys.argv[1:])
