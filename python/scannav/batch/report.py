"""The campaign report of a batch run: OUTPUT/report.html, a static page
(no script, no network, no server) with plots across every pass of the
summary against the passes' start times, the table of failed passes with
their reasons, and links to each pass's quick-look pictures.

The plots are drawn with matplotlib (Agg, offline) as PNG pictures
embedded in the page (data: URLs), so the page is one file that cannot
clash with a pass's output directory.  Each panel plots the summary columns it knows
that the rows hold, so the page follows the columns the passes' summaries
carry:

  usable lines     usable_lines / lines (flag_nav and flag_att 0)
  orbit fit        columns named fit_*, orbit_fit_*, gps_* (the fit's
                   iterations, corrections, residuals, rejected vectors)
  attitude         yaw/roll/pitch _mean_deg and _std_deg over usable lines
  node             node_longitude_deg, the first scene's descending node
  assessment       columns named assess_* or assessment_* (the image
                   assessment's yaw, roll, pitch and time corrections),
                   a panel only when some pass has them

A column with no finite value in any pass is left out, a panel without
columns too.  The page is written under a temporary name and renamed.
"""

import base64
import datetime
import glob
import html
import io
import math
import os

from .files import write_atomic

REPORT_NAME = "report.html"
QUICKLOOK_PATTERN = "quicklook-*.png"
_FIT_PREFIXES = ("fit_", "orbit_fit_", "gps_")
_ASSESSMENT_PREFIXES = ("assess_", "assessment_")
_ATTITUDE_COLUMNS = tuple(f"{a}_{s}_deg" for s in ("mean", "std") for a in ("yaw", "roll", "pitch"))


def _number(value):
    """A summary value as a float (NaN when empty or not a number)."""
    try:
        return float(value)
    except (TypeError, ValueError):
        return math.nan


def _start(row):
    """The pass's start as a datetime (None when unknown)."""
    text = str(row.get("start_utc") or "")
    try:
        return datetime.datetime.fromisoformat(text.removesuffix("Z"))
    except ValueError:
        return None


def _usable_fraction(row):
    lines = _number(row.get("lines"))
    return _number(row.get("usable_lines")) / lines if lines > 0 else math.nan


def _prefixed(rows, prefixes):
    """The columns of the rows whose names start with one of prefixes."""
    names = {k for r in rows for k in r if k.startswith(prefixes)}
    return sorted(names)


def panels(rows):
    """The panels of the report for the navigated rows: a list of (title,
    [(subplot label, [(series label, function of a row giving a float)])])."""
    column = lambda name: (name, lambda r, n=name: _number(r.get(n)))  # noqa: E731
    one = lambda name: (name, [column(name)])  # noqa: E731
    attitude = [(f"{stat} (deg)", [column(f"{a}_{stat}_deg") for a in ("yaw", "roll", "pitch")])
                for stat in ("mean", "std")]
    found = [
        ("Usable lines (flag_nav and flag_att 0)", [("fraction of the lines",
                                                    [("usable_lines / lines", _usable_fraction)])]),
        ("Orbit fit", [one(c) for c in _prefixed(rows, _FIT_PREFIXES)]),
        ("Attitude over the usable lines", attitude),
        ("Descending node of the first scene", [("longitude (deg east)", [column("node_longitude_deg")])]),
        ("Image assessment corrections", [one(c) for c in _prefixed(rows, _ASSESSMENT_PREFIXES)]),
    ]
    kept = []
    for title, subplots in found:
        subplots = [(label, [(name, f) for name, f in series if any(math.isfinite(f(r)) for r in rows)])
                    for label, series in subplots]
        subplots = [(label, series) for label, series in subplots if series]
        if subplots:
            kept.append((title, subplots))
    return kept


def _draw(title, subplots, rows):
    """One panel as PNG bytes: a subplot each, its series against the
    passes' start times (or their order when a start is unknown)."""
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    starts = [_start(r) for r in rows]
    by_time = all(t is not None for t in starts)
    x = starts if by_time else list(range(1, len(rows) + 1))
    fig, axes = plt.subplots(len(subplots), 1, figsize=(9, 1.9 + 1.6 * len(subplots)), sharex=True, squeeze=False)
    for ax, (label, series) in zip(axes[:, 0], subplots):
        for name, f in series:
            ax.plot(x, [f(r) for r in rows], "o-", markersize=3, linewidth=0.8, label=name)
        if len(series) > 1:
            ax.legend(fontsize=7, loc="best")
        ax.set_ylabel(label, fontsize=8)
        ax.grid(True, linewidth=0.3)
    axes[0, 0].set_title(title)
    axes[-1, 0].set_xlabel("pass start (UTC)" if by_time else "pass (in name order)")
    fig.autofmt_xdate()
    fig.tight_layout()
    picture = io.BytesIO()
    fig.savefig(picture, format="png", dpi=90)
    plt.close(fig)
    return picture.getvalue()


def _quicklooks(output, name):
    """The quick-look pictures of a pass's output directory, as links
    relative to the report."""
    found = sorted(glob.glob(os.path.join(glob.escape(os.path.join(output, name)), QUICKLOOK_PATTERN)))
    return [os.path.relpath(p, output) for p in found]


def _page(rows, pictures, output):
    """The HTML text of the report."""
    e = html.escape
    ok = [r for r in rows if r["status"] in ("ok", "skipped")]
    failed = sorted((r for r in rows if r["status"] == "failed"), key=lambda r: r["name"])
    out = ["<!DOCTYPE html>", '<html lang="en">', "<head>", '<meta charset="utf-8">',
           "<title>scannav campaign report</title>",
           "<style>body{font-family:sans-serif;margin:1.5em}table{border-collapse:collapse}"
           "td,th{border:1px solid #999;padding:2px 6px;font-size:90%}img{max-width:100%}</style>",
           "</head>", "<body>", "<h1>Campaign report</h1>",
           f"<p>{len(rows)} passes: {len(ok)} navigated or already complete, {len(failed)} failed.</p>"]
    out.append("<h2>Across the passes</h2>")
    if not pictures:
        out.append("<p>No navigated pass to plot.</p>")
    for title, picture in pictures:
        data = base64.b64encode(picture).decode("ascii")
        out.append(f'<figure><img src="data:image/png;base64,{data}" alt="{e(title)}"></figure>')
    out.append("<h2>Failed passes</h2>")
    if failed:
        out.append("<table><tr><th>pass</th><th>tries</th><th>reason</th></tr>")
        for r in failed:
            out.append(f"<tr><td>{e(r['name'])}</td><td>{e(str(r.get('attempts', '')))}</td>"
                       f"<td>{e(str(r.get('error', '')))}</td></tr>")
        out.append("</table>")
    else:
        out.append("<p>None.</p>")
    out.append("<h2>Passes</h2>")
    out.append("<table><tr><th>pass</th><th>start (UTC)</th><th>status</th><th>lines</th><th>usable</th>"
               "<th>quick-looks</th></tr>")
    for r in sorted(rows, key=lambda r: r["name"]):
        links = " ".join(f'<a href="{e(p)}">{e(os.path.basename(p).removeprefix("quicklook-").removesuffix(".png"))}'
                         "</a>" for p in _quicklooks(output, r["name"]))
        out.append(f"<tr><td>{e(r['name'])}</td><td>{e(str(r.get('start_utc', '')))}</td><td>{e(r['status'])}</td>"
                   f"<td>{e(str(r.get('lines', '')))}</td><td>{e(str(r.get('usable_lines', '')))}</td>"
                   f"<td>{links or '&mdash;'}</td></tr>")
    out += ["</table>", "</body>", "</html>", ""]
    return "\n".join(out)


def write_report(output, rows):
    """Writes OUTPUT/report.html for the summary rows of a run; returns the
    page's path."""
    ok = sorted((r for r in rows if r["status"] in ("ok", "skipped")),
                key=lambda r: (_start(r) or datetime.datetime.min, r["name"]))
    pictures = [(title, _draw(title, subplots, ok)) for title, subplots in panels(ok)]
    path = os.path.join(output, REPORT_NAME)
    write_atomic(path, _page(rows, pictures, output).encode())
    return path
