"""The worked example of docs/python.md runs as it stands, on the demo pass;
the README's demo transcript is what the demo prints."""

import difflib
import os
import re
import shlex
import struct
import subprocess

from conftest import BUILD, SOURCE, simulate


def test_worked_example(tmp_path, monkeypatch):
    text = (SOURCE / "docs" / "python.md").read_text()
    blocks = re.findall(r"```python\n(.*?)```", text, re.S)
    assert len(blocks) == 1
    # The demo pass where the example expects it (make demo's LAC pass).
    simulate(tmp_path / "build" / "demo" / "lac", "--lac", "--lines", "4000")
    monkeypatch.chdir(tmp_path)
    exec(compile(blocks[0], "docs/python.md", "exec"), {"__name__": "example"})
    png = (tmp_path / "footprint.png").read_bytes()
    assert png[:8] == b"\x89PNG\r\n\x1a\n"
    width, height = struct.unpack(">II", png[16:24])
    assert (width, height) == (480, 480)


def readme_demo():
    """The commands of the README's demo transcript, each with the lines
    the README says it prints (the block that `make demo` echoes)."""
    lines = (SOURCE / "README.md").read_text().splitlines()
    start = lines.index("    rm -rf build/demo")
    runs = []
    for line in lines[start + 1:]:
        if not line.startswith("    "):
            break
        text = line[4:]
        if text.startswith(("build/tools/", "env -u ")):
            runs.append((text, []))
        else:
            runs[-1][1].append(text)
    return runs


def test_readme_demo_transcript_is_what_the_demo_prints(tmp_path):
    # Regression: the README's figures had drifted from what `make demo`
    # prints (LAC roll 0.00112 deg against 0.00082 deg, centre median 25.6 m
    # against 21.4 m). The demo's commands run here as the README writes
    # them (from a folder whose build/tools is the build's), and each must
    # print exactly the lines the README shows. After a change of the
    # figures on purpose, SCANNAV_WRITE_README=1 writes what they print
    # into the README's transcript (then check the diff).
    (tmp_path / "build").mkdir()
    (tmp_path / "build" / "tools").symlink_to((BUILD / "tools").resolve())
    runs = readme_demo()
    assert [c.split()[0] for c in (cmd for cmd, _ in runs)] == ["build/tools/navsim/navsim", "env"] * 2
    env = {k: v for k, v in os.environ.items() if k not in ("NAVCTL", "NAVQC", "ORBCTL", "ELEMENTS", "NORAD")}
    printed = []
    for command, want in runs:
        r = subprocess.run(shlex.split(command), cwd=tmp_path, env=env, capture_output=True, text=True, timeout=300)
        assert r.returncode == 0, (command, r.stderr)
        printed.append((command, r.stdout.splitlines()))
    if os.environ.get("SCANNAV_WRITE_README") == "1":
        write_readme_demo(printed)
    for (command, want), (_, got) in zip(runs, printed):
        assert got == want, (command, "\n".join(difflib.unified_diff(want, got, "README", "printed", lineterm="")))


def write_readme_demo(printed):
    """Replaces the README's demo transcript by the commands and what they
    printed."""
    path = SOURCE / "README.md"
    lines = path.read_text().split("\n")
    start = lines.index("    rm -rf build/demo")
    end = start + 1
    while lines[end].startswith("    "):
        end += 1
    lines[start + 1:end] = ["    " + text for command, out in printed for text in [command, *out]]
    path.write_text("\n".join(lines))
