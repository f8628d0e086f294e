"""Helpers of the batch tests: simulated archives, the tools of the build
tree, and running the batch driver as a user does."""

import os
import shutil
import subprocess
import sys

BUILD = os.environ.get("SCANNAV_BUILD_DIR", "")
NAVSIM = os.path.join(BUILD, "tools", "navsim", "navsim")
NAVPASS = os.path.join(BUILD, "tools", "navpass", "navpass")
OUTPUT_FILES = ("navigation.dat", "navigation.csv", "scenes.csv", "report.txt", "library.log")
DIRECTORY_VARIABLES = ("NAVCTL", "NAVQC", "ORBCTL", "ELEMENTS", "NORAD")


def tools_present():
    return all(os.path.exists(p) for p in (NAVSIM, NAVPASS))


def clean_environment(**extra):
    env = {k: v for k, v in os.environ.items() if k not in DIRECTORY_VARIABLES}
    # The package as the build assembled it (PYTHONPATH set by ctest).
    env["PYTHONPATH"] = os.environ.get("PYTHONPATH") or os.path.join(BUILD, "python")
    env.update(extra)
    return env


def simulate(directory, seed, start, elements_age="6", lines=400):
    """A short LAC pass from navsim."""
    subprocess.run([NAVSIM, "--lac", "--lines", str(lines), "--seed", str(seed), "--start", start,
                    "--elements-age", elements_age, "--out", str(directory)],
                   check=True, stdout=subprocess.DEVNULL, env=clean_environment())


def shared_elements(passes, directory):
    """One elements file holding the element sets of every pass's own file
    (header of the first, then all their 128-byte records in turn)."""
    os.makedirs(directory, exist_ok=True)
    header, records = None, b""
    for p in passes:
        with open(os.path.join(p, "elements.dat"), "rb") as f:
            data = f.read()
        header = header or data[:128]
        records += data[128:]
    with open(os.path.join(directory, "elements.dat"), "wb") as f:
        f.write(header + records)


def batch_command(archive, output, *options, navpass=NAVPASS):
    return [sys.executable, "-m", "scannav.batch", str(archive), "-o", str(output), "--navpass", str(navpass),
            "--progress", "lines", *map(str, options)]


def tree_state(top):
    """Every file, folder and link under top with its content, mode and
    modification time: equal before and after a run that only read it."""
    state = {}
    for root, dirs, files in os.walk(top):
        for name in dirs + files:
            path = os.path.join(root, name)
            st = os.lstat(path)
            data = open(path, "rb").read() if os.path.isfile(path) and not os.path.islink(path) else None
            state[os.path.relpath(path, top)] = (st.st_mode, st.st_mtime_ns, data)
    return state


def run_batch(archive, output, *options, navpass=NAVPASS, **popen):
    return subprocess.run(batch_command(archive, output, *options, navpass=navpass), env=clean_environment(),
                          capture_output=True, text=True, timeout=120, **popen)


def navpass_reference(archive, names, elements=None):
    """navpass run directly on each pass of a copy of the archive, in the
    given (time) order, with ELEMENTS set when the passes share a file."""
    env = clean_environment()
    if elements:
        env["ELEMENTS"] = str(elements)
    for n in names:
        subprocess.run([NAVPASS, os.path.join(archive, n)], env=env, check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def outputs(directory):
    """The output files of a pass directory; the host's log names its own
    directory, which is written <out> here."""
    files = {f: open(os.path.join(directory, f), "rb").read() for f in OUTPUT_FILES}
    files["library.log"] = files["library.log"].replace(os.fsencode(str(directory)), b"<out>")
    return files


def copy_tree(src, dst):
    shutil.copytree(src, dst, symlinks=True)
    return dst
