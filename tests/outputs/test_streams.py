"""What navpass prints where: its summary on standard output, the
library's messages in library.log, progress on standard error (a live line
on a terminal, plain lines otherwise, nothing with --quiet)."""

import os
import pty
import shutil
import subprocess

from conftest import NAVPASS, clean_env


def fresh_copy(p, tmp_path):
    d = tmp_path / "pass"
    shutil.copytree(p.dir, d, ignore=shutil.ignore_patterns("navpass"))
    return d


def test_summary_on_stdout_messages_in_the_log(lac, tmp_path):
    # Regression: with the log as the process-wide message sink, navpass's
    # own summary and error report went into library.log instead of
    # standard output.
    d = fresh_copy(lac, tmp_path)
    r = subprocess.run([NAVPASS, str(d), "--scene-lines", "300"], env=clean_env(), capture_output=True, text=True)
    assert r.returncode == 0, r.stderr
    assert "lines flagged per flag word" in r.stdout and "errors against the truth" in r.stdout
    log = (d / "navpass/library.log").read_text()
    assert "READ_GPS" in log and "lines flagged per flag word" not in log
    # Progress: plain lines on a pipe, one per scene.
    lines = [line for line in r.stderr.splitlines() if "scenes," in line]
    assert [line.split()[1] for line in lines] == ["1/3", "2/3", "3/3"] and "\r" not in r.stderr
    assert all(line.endswith("lines/s") for line in lines)
    q = subprocess.run([NAVPASS, str(d), "--quiet"], env=clean_env(), capture_output=True, text=True)
    assert q.returncode == 0 and q.stderr == ""


def test_live_progress_on_a_terminal(lac, tmp_path):
    d = fresh_copy(lac, tmp_path)
    leader, follower = pty.openpty()
    r = subprocess.run([NAVPASS, str(d), "--scene-lines", "300"], env=clean_env(), stdout=subprocess.DEVNULL,
                       stderr=follower)
    os.close(follower)
    out = b""
    while True:
        try:
            chunk = os.read(leader, 65536)
        except OSError:
            break
        if not chunk:
            break
        out += chunk
    os.close(leader)
    assert r.returncode == 0
    text = out.decode()
    assert text.count("\r") >= 4 and "3/3 scenes" in text and text.endswith("\n")
