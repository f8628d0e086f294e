"""The campaign report (scannav.batch.report): the panels follow the summary
columns the rows carry, and headless Chromium loads the page without a
script error, every picture of it loaded, and takes a screenshot."""

import os
import pathlib
import shutil
import struct
import subprocess

import pytest

pytest.importorskip("matplotlib")
from scannav.batch import report  # noqa: E402

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"


def row(name, start, **extra):
    r = {"name": name, "status": "ok", "start_utc": start, "lines": "400", "usable_lines": "380",
         "node_longitude_deg": "37.5", "fit_iterations": "3", "yaw_mean_deg": "0.1", "yaw_std_deg": "0.01",
         "roll_mean_deg": "0.2", "roll_std_deg": "0.02", "pitch_mean_deg": "-0.1", "pitch_std_deg": "0.03",
         "attempts": "1"}
    r.update(extra)
    return r


ROWS = [row("2008/p1", "2008-06-15T08:00:00.000Z"), row("2008/p2", "2008-06-15T10:00:00.000Z"),
        {"name": "2008/bad", "status": "failed", "error": "frames.dat: truncated <short>", "attempts": 3}]


@pytest.mark.parametrize("extra, titles", [
    ({}, ["Usable lines", "Orbit fit", "Attitude", "Descending node"]),
    # Columns other parts of the batch add: plotted when present.
    ({"fit_rejected_vectors": "2", "fit_rms_m": "3.1", "assess_yaw_correction_deg": "0.004"},
     ["Usable lines", "Orbit fit", "Attitude", "Descending node", "Image assessment"]),
    # A column no pass has a value for is left out, and its panel with it.
    ({"assess_roll_correction_deg": ""}, ["Usable lines", "Orbit fit", "Attitude", "Descending node"]),
])
def test_panels_follow_the_columns_present(extra, titles):
    rows = [dict(r, **extra) for r in ROWS[:2]]
    got = report.panels(rows)
    assert len(got) == len(titles) and all(t.startswith(w) for (t, _), w in zip(got, titles)), got
    series = {name for _, subplots in got for _, s in subplots for name, _ in s}
    for c, v in extra.items():
        assert (c in series) == (v != ""), c
    usable = next(s for t, subplots in got if t.startswith("Usable") for _, s in subplots)
    assert usable[0][1](ROWS[0]) == 380 / 400


def chromium(url, profile, *extra):
    """Headless Chromium on url with a fresh profile; returns its output."""
    args = [CHROMIUM, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            f"--user-data-dir={profile}", "--enable-logging=stderr", "--v=0", *extra, url]
    if os.geteuid() == 0:
        args.insert(1, "--no-sandbox")  # Chromium refuses root without it
    # Not the sanitizer runtimes a sanitized build preloads into the tests.
    env = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "ASAN_OPTIONS", "UBSAN_OPTIONS")}
    return subprocess.run(args, env=env, capture_output=True, text=True, timeout=120)


@pytest.mark.skipif(not os.path.exists(CHROMIUM), reason="chromium not installed")
def test_chromium_renders_the_report(tmp_path):
    out = tmp_path / "out"
    (out / "2008" / "p1").mkdir(parents=True)
    (out / "2008" / "p1" / "quicklook-map.png").write_bytes(b"\x89PNG\r\n\x1a\n")  # a link, not drawn
    page = report.write_report(str(out), ROWS)
    text = open(page).read()
    assert "http:" not in text and "https:" not in text  # nothing fetched from a network
    assert "frames.dat: truncated &lt;short&gt;" in text and 'href="2008/p1/quicklook-map.png"' in text

    # A copy of the page that logs, after loading, how many of its pictures loaded.
    probe = out / "probe.html"
    probe.write_text(text.replace("</body>", '<script>window.addEventListener("load", () => console.log('
                                  '"pictures " + [...document.images].filter(i => i.complete && i.naturalWidth > 0)'
                                  '.length + "/" + document.images.length));</script></body>'))
    r = chromium(probe.as_uri(), tmp_path / "profile-1", "--dump-dom")
    console = [ln for ln in r.stderr.splitlines() if ":CONSOLE" in ln]
    assert r.returncode == 0, r.stderr
    assert len(console) == 1 and f'"pictures {len(report.panels(ROWS[:2]))}/' in console[0], console
    counts = console[0].split('"pictures ')[1].split('"')[0].split("/")
    assert counts[0] == counts[1], console
    assert "Failed passes" in r.stdout and "2008/bad" in r.stdout

    # The page itself: no script error, and a screenshot of it.
    shot = tmp_path / "report.png"
    r = chromium(pathlib.Path(page).as_uri(), tmp_path / "profile-2", f"--screenshot={shot}",
                 "--window-size=1000,1600", "--hide-scrollbars")
    assert r.returncode == 0, r.stderr
    assert not [ln for ln in r.stderr.splitlines() if ":CONSOLE" in ln], r.stderr
    data = shot.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    width, height = struct.unpack(">II", data[16:24])
    assert (width, height) == (1000, 1600)
