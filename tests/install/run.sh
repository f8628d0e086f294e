#!/usr/bin/env bash
# Installs the built library into a scratch prefix and links it the ways a
# host does: the exported symbols, a C host through pkg-config, a C++ host
# through find_package, and a gfortran host when gfortran is present (the
# hosts of examples/), each linked as the README says and run without
# LD_LIBRARY_PATH (the prefix's library folder in its RUNPATH). Then the
# installed tools, with nothing of the prefix on PATH: navsim simulates an
# archive of two passes, scannav-batch navigates it (finding navpass beside
# itself) and leaves the archive byte for byte as it was, and its campaign
# report is there (headless Chromium renders it in tests/python/test_report.py).
set -euo pipefail
build=$1 prefix=$2 src=$3
examples=$src/examples  # the hosts users start from
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
lib=$(find "$prefix" -name 'libscannav.so' | head -n 1)
libdir=$(dirname "$lib")
work=$prefix/work
mkdir -p "$work"

# 1. Exports: exactly the C entries of the version script, and C++ symbols
# of the API classes scannav::Navigator and scannav::CoastlineAssessment,
# the geolocation forms, the geoid height and the settings of the
# environment only.
want=$(grep -oE '\b[a-z0-9_]+;' "$src/src/abi/exports.map" | tr -d ';' | sort)
all=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TWDBR]$/ {print $3}' | sed 's/@.*//' | sort)
got=$(echo "$all" | grep -v '^_Z' || true)
stray=$(echo "$all" | grep '^_Z' | c++filt | grep -v -e '^scannav::Navigator::' -e '^scannav::geolocate(' \
  -e '^scannav::geolocate_threads(' -e '^scannav::geoid_height(' -e '^scannav::settings_from_environment(' \
  -e '^scannav::CoastlineAssessment::' || true)
if [ -n "$stray" ]; then
  echo "C++ symbols exported outside scannav::Navigator, scannav::CoastlineAssessment, scannav::geolocate*, scannav::geoid_height and scannav::settings_from_environment:"
  echo "$stray"
  exit 1
fi
if [ "$want" != "$got" ]; then
  echo "exported symbols differ from src/abi/exports.map:"
  diff <(echo "$want") <(echo "$got") || true
  exit 1
fi

unset LD_LIBRARY_PATH
# The library folder in a program's RUNPATH (readelf -d).
runpath_has() {
  if ! readelf -d "$1" | grep -E 'RUNPATH|RPATH' | grep -qF "$2"; then
    echo "$1: no RUNPATH to $2:"
    readelf -d "$1" | grep -E 'RUNPATH|RPATH' || echo "  (none)"
    exit 1
  fi
}

# 2. C host through pkg-config, as the README links it.
export PKG_CONFIG_PATH=$libdir/pkgconfig
cc -std=c11 -Wall -Wextra -Werror -o "$work/c_host" "$examples/c_host.c" $(pkg-config --cflags --libs scannav)
runpath_has "$work/c_host" "$libdir"
"$work/c_host"

# 3. C++ host through find_package.
cmake -S "$examples/cxx_host" -B "$work/cxx" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cxx" >/dev/null
"$work/cxx/cxx_host"

# 4. gfortran host, as the README links it.
if command -v gfortran >/dev/null 2>&1; then
  inc=$(dirname "$(find "$prefix" -name scannav_geolocate.f90 | head -n 1)")
  gfortran -Wall -J "$work" -o "$work/f_host" "$inc/scannav_geolocate.f90" "$examples/f_host.f90" \
    -L"$libdir" -Wl,-rpath,"$libdir" -lscannav
  runpath_has "$work/f_host" "$libdir"
  "$work/f_host"
else
  echo "gfortran not present: Fortran host skipped"
fi

# 5. The Python module finds the prefix's library through its own RUNPATH.
module=$(find "$prefix" -name '_scannav*.so' | head -n 1)
if [ -n "$module" ]; then
  runpath_has "$module" '$ORIGIN'
fi

# 6. The tools a user runs.
for t in navpass navsim scannav-elements scannav-batch scannav-quicklook; do
  [ -x "$prefix/bin/$t" ] || { echo "not installed: bin/$t"; exit 1; }
done

# 7. A campaign from the install, nothing of the prefix on PATH. The
# archive's folder is short: the library takes file names of at most 80
# characters.
if [ -n "$module" ] && /usr/bin/python3 -c 'import distributed, xarray' 2>/dev/null; then
  scratch=$(mktemp -d /tmp/sninst.XXXXXX)
  trap 'rm -rf "$scratch"' EXIT
  clean=(env -i PATH=/usr/bin:/bin HOME="$scratch" LANG=C.UTF-8 MPLBACKEND=Agg)
  "${clean[@]}" "$prefix/bin/navsim" --lac --lines 300 --seed 1 --start 2008-06-15T08:00:00 \
    --out "$scratch/archive/p1" >/dev/null
  "${clean[@]}" "$prefix/bin/navsim" --lac --lines 300 --seed 2 --start 2008-06-15T10:00:00 \
    --out "$scratch/archive/p2" >/dev/null
  state() { (cd "$scratch/archive" && find . -printf '%p %m %T@ %s\n' | sort && find . -type f -print0 | sort -z |
             xargs -0 sha256sum); }
  before=$(state)
  "${clean[@]}" "$prefix/bin/scannav-batch" "$scratch/archive" -o "$scratch/out" --workers 2 --progress none \
    --quicklooks > "$scratch/batch.txt" || { cat "$scratch/batch.txt"; exit 1; }
  grep -q "2 navigated, 0 already complete, 0 failed" "$scratch/batch.txt" || { cat "$scratch/batch.txt"; exit 1; }
  if [ "$(state)" != "$before" ]; then
    echo "the batch changed its input archive:"
    diff <(echo "$before") <(state) || true
    exit 1
  fi
  for f in report.html summary.csv p1/elements.dat p2/quicklook-map.png; do
    [ -s "$scratch/out/$f" ] || { echo "campaign output missing: $f"; exit 1; }
  done
  echo "campaign from the install: ok"
else
  echo "Python package or Dask not present: campaign from the install skipped"
fi
echo "install hosts: ok"
