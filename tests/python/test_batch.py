"""The batch driver on a local Dask cluster of worker processes: failures
isolated, outputs as the reference host writes them, reruns that skip what is
complete, a run killed halfway, a worker killed during a pass, and passes
sharing one elements file navigated alike on 4 workers and on 1."""

import csv
import json
import os
import signal
import stat
import subprocess
import sys
import time

import shutil
import tempfile

import pathlib

import pytest

from batch_support import (NAVPASS, batch_command, clean_environment, copy_tree, navpass_reference, outputs,
                           run_batch, shared_elements, simulate, tools_present, tree_state)

pytestmark = pytest.mark.skipif(not tools_present(), reason="navsim or navpass not built")

PASSES = ["p1", "p2", "p3", "p4", "p5"]


@pytest.fixture
def short_tmp():
    """A short scratch directory: the library takes file names of at most
    80 characters ("$NAVCTL/navctl.dat" expanded)."""
    d = tempfile.mkdtemp(prefix="snb", dir="/tmp")
    yield pathlib.Path(d)
    shutil.rmtree(d, ignore_errors=True)


def summary(output):
    with open(os.path.join(output, "summary.csv")) as f:
        return {r["name"]: r for r in csv.DictReader(f)}


def slow_navpass(short_tmp, body):
    """A navpass wrapper script: body (shell) runs first, then navpass."""
    script = short_tmp / "navpass-wrapper"
    script.write_text(f"#!/bin/sh\n{body}\nexec {NAVPASS} \"$@\"\n")
    script.chmod(script.stat().st_mode | stat.S_IXUSR)
    return script


@pytest.fixture(scope="module")
def archive():
    """Five short passes on one day (each with its own elements file), and a
    sixth whose frames file is cut short."""
    top = tempfile.mkdtemp(prefix="snba", dir="/tmp")
    root = pathlib.Path(top) / "mission"
    for k, name in enumerate(PASSES, 1):
        simulate(root / "2008" / name, k, f"2008-06-15T{6 + 2 * k:02d}:00:00")
    simulate(root / "2008" / "bad", 9, "2008-06-15T20:00:00")
    frames = root / "2008" / "bad" / "frames.dat"
    with open(frames, "r+b") as f:
        f.truncate(frames.stat().st_size - 1000)
    yield root
    shutil.rmtree(top, ignore_errors=True)


@pytest.fixture(scope="module")
def shared_archive():
    """Four passes two hours apart sharing one elements file: each pass's
    lookup meets the records its predecessors wrote back."""
    top = tempfile.mkdtemp(prefix="snbs", dir="/tmp")
    root = pathlib.Path(top)
    names = [f"s{k}" for k in range(1, 5)]
    for k, name in enumerate(names, 1):
        simulate(root / "arch" / name, k, f"2008-06-15T{8 + 2 * k:02d}:00:00", elements_age="0.5")
    shared_elements([root / "arch" / n for n in names], root / "elements")
    yield root, names
    shutil.rmtree(top, ignore_errors=True)


def parameter_files(pass_output):
    """The netCDF attribute parameter_files of a pass's output, {file:
    path}, or None when navpass writes no netCDF file."""
    found = list(pathlib.Path(pass_output).glob("*.nc"))
    if not found:
        return None
    netCDF4 = pytest.importorskip("netCDF4")
    with netCDF4.Dataset(found[0]) as ds:
        text = ds.getncattr("parameter_files")
    return dict(part.split(": ", 1) for part in text.split("; "))


def test_corrupt_pass_fails_others_match_navpass_and_rerun_skips(archive, short_tmp):
    work = copy_tree(archive, short_tmp / "in")
    reference = copy_tree(archive, short_tmp / "ref")
    out = short_tmp / "out"
    archived = tree_state(work)
    r = run_batch(work, out, "--workers", 3)
    assert r.returncode == 1, r.stdout + r.stderr
    rows = summary(out)
    assert set(rows) == {f"2008/{n}" for n in PASSES + ["bad"]}
    assert rows["2008/bad"]["status"] == "failed"
    assert "truncated" in rows["2008/bad"]["error"]
    assert "scannav-batch: failed: 2008/bad:" in r.stdout
    assert "5 navigated, 0 already complete, 1 failed" in r.stdout
    assert not (out / "2008" / "bad").exists()
    page = (out / "report.html").read_text()  # the campaign report (its rendering: test_report.py)
    assert "2008/bad" in page and "truncated" in page and page.count('<img src="data:image/png;base64,') >= 4

    navpass_reference(reference / "2008", PASSES)
    for n in PASSES:
        row = rows[f"2008/{n}"]
        assert row["status"] == "ok" and int(row["lines"]) == 400, row
        assert outputs(out / "2008" / n) == outputs(reference / "2008" / n / "navpass"), n
        # The pass's own elements file is extended as navpass extends it, in
        # the output tree: the archive stays as it was, byte for byte.
        assert (out / "2008" / n / "elements.dat").read_bytes() == \
            (reference / "2008" / n / "elements.dat").read_bytes(), n
        assert int(row["attempts"]) == 1, row
    assert tree_state(work) == archived
    assert int(rows["2008/bad"]["attempts"]) == 3  # the first try and --retries 2
    # Regression: parameter_files named a temporary directory gone after the run.
    files = parameter_files(out / "2008" / "p1")
    if files is not None:
        assert files["elements.dat"] == str(work / "2008" / "p1" / "elements.dat")
        assert all(os.path.exists(path) for path in files.values()), files
    assert int(rows["2008/p1"]["orbit_number"]) > 0 and rows["2008/p1"]["node_longitude_deg"]
    # The orbit fit's quality columns are those of navpass's report.
    report = dict(line.split(" = ") for line in (out / "2008" / "p1" / "report.txt").read_text().splitlines())
    for c in ("fit_converged", "fit_vectors_used", "fit_vectors_rejected", "fit_position_rms_m", "fit_prior_used"):
        assert float(rows["2008/p1"][c]) == float(report[c]), c
    assert float(rows["2008/p1"]["fit_converged"]) == 1.0 and float(rows["2008/p1"]["fit_vectors_used"]) > 0
    # Regression: each run used to rewrite ARCHIVE/<pass>/elements.dat, so a
    # second run into a fresh output tree started from other elements and
    # gave other numbers.
    again = short_tmp / "again"
    run_batch(work, again, "--workers", 3)
    for n in PASSES:
        assert outputs(again / "2008" / n) == outputs(out / "2008" / n), n
    if list((out / "2008" / "p1").glob("*.nc")):  # navpass built with netCDF: the table as netCDF too
        xr = pytest.importorskip("xarray")
        with xr.open_dataset(out / "summary.nc") as ds:
            got = {str(n): (str(st), float(lines)) for n, st, lines in
                   zip(ds["name"].values, ds["status"].values, ds["lines"].values)}
        assert got["2008/p1"] == ("ok", 400.0)
        assert got["2008/bad"][0] == "failed" and got["2008/bad"][1] != got["2008/bad"][1]  # NaN lines

    # A rerun navigates nothing that is complete and leaves its files alone.
    before = {n: os.stat(out / "2008" / n / "navigation.dat").st_ino for n in PASSES}
    r = run_batch(work, out, "--workers", 2, "--retries", 0)
    assert r.returncode == 1, r.stdout + r.stderr
    assert "0 navigated, 5 already complete, 1 failed" in r.stdout
    assert {n: os.stat(out / "2008" / n / "navigation.dat").st_ino for n in PASSES} == before
    assert tree_state(work) == archived
    assert all(summary(out)[f"2008/{n}"]["status"] == "skipped" for n in PASSES)

    # --force navigates them again, to the same outputs.
    r = run_batch(work, out, "--workers", 2, "--retries", 0, "--force")
    assert "5 navigated, 0 already complete, 1 failed" in r.stdout, r.stdout + r.stderr
    for n in PASSES:
        assert os.stat(out / "2008" / n / "navigation.dat").st_ino != before[n]
        assert outputs(out / "2008" / n) == outputs(reference / "2008" / n / "navpass"), n


@pytest.mark.parametrize("program, said", [
    ("/nowhere/navpass", "scannav-batch: navpass program not found: /nowhere/navpass (give --navpass PROGRAM)"),
    ("/bin/true", "scannav-batch: /bin/true does not run as navpass"),
])
def test_engine_checked_once_before_any_pass(archive, short_tmp, program, said):
    # Regression: a missing navpass failed every pass, one message each,
    # with a passes-per-second figure for the failures.
    out = short_tmp / "out"
    r = run_batch(archive, out, "--workers", 2, navpass=program)
    assert r.returncode == 1 and r.stdout == "", r.stdout + r.stderr
    assert r.stderr.count("\n") == 1 and r.stderr.startswith(said), r.stderr
    assert not (out / "summary.csv").exists()


def test_run_killed_halfway_resumes_without_redoing(archive, short_tmp):
    work = copy_tree(archive, short_tmp / "in")
    out = short_tmp / "out"
    slow = slow_navpass(short_tmp, "sleep 1")
    proc = subprocess.Popen(batch_command(work, out, "--workers", 2, navpass=slow), env=clean_environment(),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    deadline = time.monotonic() + 60
    try:
        while time.monotonic() < deadline:
            done = [n for n in PASSES if (out / "2008" / n / "summary.json").exists()]
            if len(done) >= 2:
                break
            time.sleep(0.05)
    finally:
        os.killpg(proc.pid, signal.SIGKILL)  # the driver, its cluster and the navpass runs
        proc.wait()
    assert 2 <= len(done) < len(PASSES), done
    # No partial output: a pass directory is there only with its summary.
    for n in PASSES:
        d = out / "2008" / n
        assert not d.exists() or (d / "summary.json").exists(), n
    kept = {n: os.stat(out / "2008" / n / "navigation.dat").st_ino for n in done}

    r = run_batch(work, out, "--workers", 2)
    assert r.returncode == 1, r.stdout + r.stderr  # the corrupt pass
    rows = summary(out)
    assert set(done) <= {n for n in PASSES if rows[f"2008/{n}"]["status"] == "skipped"}
    assert all(rows[f"2008/{n}"]["status"] in ("ok", "skipped") for n in PASSES)
    assert {n: os.stat(out / "2008" / n / "navigation.dat").st_ino for n in done} == kept
    assert not list((out / "2008").glob(".*"))  # leftovers of the killed run removed

    # The resumed archive equals one navigated in one go.
    reference = copy_tree(archive, short_tmp / "ref")
    navpass_reference(reference / "2008", PASSES)
    for n in PASSES:
        assert outputs(out / "2008" / n) == outputs(reference / "2008" / n / "navpass"), n
        assert (out / "2008" / n / "elements.dat").read_bytes() == \
            (reference / "2008" / n / "elements.dat").read_bytes(), n


def test_worker_killed_during_a_pass_does_not_lose_it(archive, short_tmp):
    work = copy_tree(archive, short_tmp / "in")
    out = short_tmp / "out"
    marker = short_tmp / "killed"
    # The first navpass of pass p3 kills the worker process that started it.
    killer = slow_navpass(short_tmp, f'case "$1" in */p3) [ -e {marker} ] || {{ touch {marker}; '
                                    f'kill -9 $PPID; sleep 5; }};; esac')
    r = run_batch(work, out, "--workers", 2, navpass=killer)
    assert marker.exists()
    rows = summary(out)
    assert r.returncode == 1, r.stdout + r.stderr
    # A pass whose output was complete when its worker died is found
    # complete when it is rescheduled ("skipped"): neither lost nor redone.
    assert [n for n in PASSES if rows[f"2008/{n}"]["status"] not in ("ok", "skipped")] == [], rows
    assert rows["2008/p3"]["status"] == "ok"
    assert rows["2008/p3"]["attempts"] == "2"  # the output says the pass was tried again
    reference = copy_tree(archive, short_tmp / "ref")
    navpass_reference(reference / "2008", PASSES)
    for n in PASSES:
        assert outputs(out / "2008" / n) == outputs(reference / "2008" / n / "navpass"), n


@pytest.mark.parametrize("workers", [4, 1])
def test_shared_elements_file_same_on_any_number_of_workers(shared_archive, short_tmp, workers):
    root, names = shared_archive
    reference = copy_tree(root, short_tmp / "ref")
    navpass_reference(reference / "arch", names, elements=reference / "elements")  # sequential, in time order
    work = copy_tree(root, short_tmp / "in")
    out = short_tmp / "out"
    calls = short_tmp / "calls"
    logged = slow_navpass(short_tmp, f'echo "$@" >> {calls}')  # every navpass run, with its arguments
    r = run_batch(work / "arch", out, "--workers", workers, "--elements", work / "elements", navpass=logged)
    assert r.returncode == 0, r.stdout + r.stderr
    # One orbit determination per pass: the chain's (--initnav-only) for
    # all but the last, whose navigation determines its own; the others'
    # navigation takes the chain's (--initnav-from). Regression: the orbit
    # was determined twice, in the chain and again in navpass.
    runs = [line.split() for line in calls.read_text().splitlines() if line.strip()]
    for n in names:
        mine = [a for a in runs if a[0] == str(work / "arch" / n)]
        determined = [a for a in mine if "--initnav-from" not in a]
        assert len(determined) == 1 and len(mine) == (1 if n == names[-1] else 2), (n, mine)
    assert (work / "elements" / "elements.dat").read_bytes() == (reference / "elements" / "elements.dat").read_bytes()
    assert (work / "elements" / "elements.dat").read_bytes() != (root / "elements" / "elements.dat").read_bytes()
    for n in names:
        assert outputs(out / n) == outputs(reference / "arch" / n / "navpass"), n
        files = parameter_files(out / n)
        if files is not None:  # what the pass read, kept by the chain
            read = pathlib.Path(files["elements.dat"])
            assert read.is_file() and read.is_relative_to(out), files
    # The passes did not all read the same elements: the chain mattered.
    assert len({summary(out)[n]["elements_in"] for n in names}) > 1

    # A rerun does nothing: every pass complete, the elements file as it was.
    final = (work / "elements" / "elements.dat").read_bytes()
    r = run_batch(work / "arch", out, "--workers", workers, "--elements", work / "elements")
    assert r.returncode == 0 and "0 navigated, 4 already complete, 0 failed" in r.stdout, r.stdout + r.stderr
    assert (work / "elements" / "elements.dat").read_bytes() == final


def test_two_worker_processes_on_a_running_scheduler(archive, short_tmp):
    # Two "nodes" on this machine: a scheduler and two dask worker
    # processes, as docs/batch.md starts them on a cluster.
    env = clean_environment()
    info = short_tmp / "scheduler.json"
    dask = [sys.executable, "-m", "dask"]
    procs = [subprocess.Popen(dask + ["scheduler", "--host", "127.0.0.1", "--port", "0", "--dashboard-address",
                                      "127.0.0.1:0", "--scheduler-file", str(info)],
                              env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)]
    try:
        deadline = time.monotonic() + 60
        while not info.exists() and time.monotonic() < deadline:
            time.sleep(0.1)
        address = json.loads(info.read_text())["address"]
        for node in ("node1", "node2"):
            procs.append(subprocess.Popen(dask + ["worker", address, "--nworkers", "1", "--nthreads", "1", "--name",
                                                  node, "--host", "127.0.0.1", "--dashboard-address", "127.0.0.1:0",
                                                  "--local-directory", str(short_tmp / node)],
                                          env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        work = copy_tree(archive, short_tmp / "in")
        out = short_tmp / "out"
        r = run_batch(work, out, "--scheduler", address)
        assert r.returncode == 1 and "5 navigated, 0 already complete, 1 failed" in r.stdout, r.stdout + r.stderr
        reference = copy_tree(archive, short_tmp / "ref")
        navpass_reference(reference / "2008", PASSES)
        for n in PASSES:
            assert outputs(out / "2008" / n) == outputs(reference / "2008" / n / "navpass"), n
        r = run_batch(work, out, "--scheduler", address)
        assert "0 navigated, 5 already complete, 1 failed" in r.stdout, r.stdout + r.stderr
    finally:
        for p in reversed(procs):
            p.terminate()
        for p in procs:
            p.wait(timeout=30)
