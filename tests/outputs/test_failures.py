"""navpass on an output directory it cannot write or that fills up: a clear
message, a non-zero exit status, and no partial file."""

import os
import resource
import shutil

import pytest

from conftest import run_navpass

DATA_SUFFIXES = (".dat", ".csv", ".nc", ".oem", ".aem", ".txt")


def leftovers(directory):
    """Temporary files of the writers (".NAME.partPID")."""
    return [n for n in os.listdir(directory) if n.startswith(".")] if os.path.isdir(directory) else []


def test_output_directory_cannot_be_created(lac, tmp_path):
    blocker = tmp_path / "a-file"
    blocker.write_text("not a directory\n")
    r = run_navpass(lac.dir, "--out", str(blocker / "out"), check=False)
    assert r.returncode == 1
    assert "navpass: cannot create" in r.stderr and str(blocker / "out") in r.stderr


@pytest.mark.skipif(os.geteuid() == 0, reason="root writes into read-only directories")
def test_output_directory_not_writable(lac, tmp_path):
    out = tmp_path / "ro"
    out.mkdir()
    out.chmod(0o555)
    r = run_navpass(lac.dir, "--out", str(out), check=False)
    assert r.returncode == 1 and "navpass: cannot write" in r.stderr
    assert os.listdir(out) == []


def sizes(directory):
    return {n: os.path.getsize(os.path.join(directory, n)) for n in os.listdir(directory) if n.endswith(DATA_SUFFIXES)}


def test_output_fills_up(lac, tmp_path):
    """A file-size limit (RLIMIT_FSIZE) as a full disk: each output in turn
    is made the first that does not fit. Files written before it are
    complete; it and the later ones do not exist; no temporary file stays.
    Every run starts from the same copy of the pass (initnav rewrites the
    elements file, so a second run of one directory differs slightly)."""
    base = tmp_path / "base"
    shutil.copytree(lac.dir, base, ignore=shutil.ignore_patterns("navpass"))

    def navigate(name, limit=None):
        pass_dir = tmp_path / name
        shutil.copytree(base, pass_dir)
        def cap():
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        r = run_navpass(pass_dir, "--scene-lines", "300", check=False, preexec_fn=cap if limit else None)
        return r, pass_dir / "navpass"

    r, reference = navigate("reference")
    assert r.returncode == 0, r.stderr
    full = sizes(reference)
    order = ["navigation.dat", "navigation.csv"] + [n for n in full if n.endswith(".nc")]
    tried = []
    for name in order:
        limit = full[name] - 1
        if any(full[earlier] > limit for earlier in order[:order.index(name)]):
            continue  # an earlier file would fail first
        r, out = navigate(f"limit-{len(tried)}", limit)
        tried.append(name)
        assert r.returncode == 1, (name, r.stderr)
        assert "navpass: cannot write" in r.stderr and name in r.stderr and "File too large" in r.stderr, r.stderr
        now = sizes(out)
        assert name not in now and leftovers(out) == [], (name, os.listdir(out))
        for written in now:
            with open(out / written, "rb") as f, open(reference / written, "rb") as g:
                assert f.read() == g.read(), written
    assert tried[0] == "navigation.dat", tried
    assert any(n.endswith(".nc") for n in tried) or not any(n.endswith(".nc") for n in full), tried


@pytest.mark.parametrize("args, said", [
    # Regression: a refused argument gave the usage alone, not which one.
    (["--pixels", "abc"], "navpass: --pixels abc: not an integer from 1 to "),
    (["--pixels", "0"], "navpass: --pixels 0: not an integer from 1 to "),
    (["--surface", "moon"], "navpass: --surface moon: not ellipsoid or geoid"),
    (["--scene-lines", "4"], "navpass: --scene-lines 4: not an integer from 5 to "),
    (["--platform", "A=B"], "navpass: --platform A=B: letters, digits and '_' only"),
    (["--bogus"], "navpass: --bogus: unknown option"),
    (["--out"], "navpass: --out: needs a value"),
    (["second-dir"], "navpass: second-dir: a second pass directory"),
    (["--pixels", "5", "--scan-angles", "f"], "navpass: --pixels: not with --scan-angles"),
])
def test_refused_argument_is_named(lac, args, said):
    r = run_navpass(lac.dir, *args, check=False)
    assert r.returncode == 2 and r.stderr.startswith(said) and "usage: navpass" in r.stderr, r.stderr
