"""The GIL is released while the library navigates: another Python thread
keeps running during a long zelnav call."""

import threading
import time

import pytest

import scannav
from conftest import navigator_for, simulate


@pytest.fixture(scope="module")
def long_scene(short_tmp):
    """A full LAC scene of 16000 lines on the sensor path (tens of ms a call)."""
    d = simulate(short_tmp("gil") / "pass", "--lac", "--lines", "16000")
    frames = scannav.read_frames(d / "frames.dat")
    nav = navigator_for(d)
    orbit = nav.initnav(frames)
    nav.zelnav(frames, orbit)  # the first call loads the calibration table
    return nav, frames, orbit


def longest_pause_during_a_call(nav, frames, orbit):
    """(longest pause of a Python loop on this thread, duration of the zelnav call on another), s."""
    span = {}

    def navigate():
        span["start"] = time.perf_counter()
        nav.zelnav(frames, orbit)
        span["end"] = time.perf_counter()

    worker = threading.Thread(target=navigate)
    ticks = []
    worker.start()
    while worker.is_alive():
        ticks.append(time.perf_counter())
    worker.join()
    inside = [t for t in ticks if span["start"] <= t <= span["end"]]
    edges = [span["start"], *inside, span["end"]]
    return max(b - a for a, b in zip(edges, edges[1:])), span["end"] - span["start"]


def test_another_thread_runs_during_zelnav(long_scene):
    # With the GIL held, this thread would stand still for the whole call;
    # released, its longest pause is a scheduling slice. Three tries, so that
    # one descheduling on a busy machine does not decide.
    results = [longest_pause_during_a_call(*long_scene) for _ in range(3)]
    assert any(pause < 0.5 * call for pause, call in results), results
