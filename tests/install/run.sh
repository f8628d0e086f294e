#!/usr/bin/env bash
# Installs the built library into a scratch prefix and links it the ways a
# host does: the exported symbols, a C host through pkg-config, a C++ host
# through find_package, and a gfortran host when gfortran is present (the
# hosts of examples/).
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
# the geolocation forms and the geoid height only.
want=$(grep -oE '\b[a-z0-9_]+;' "$src/src/abi/exports.map" | tr -d ';' | sort)
all=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TWDBR]$/ {print $3}' | sed 's/@.*//' | sort)
got=$(echo "$all" | grep -v '^_Z' || true)
stray=$(echo "$all" | grep '^_Z' | c++filt | grep -v -e '^scannav::Navigator::' -e '^scannav::geolocate(' \
  -e '^scannav::geolocate_threads(' -e '^scannav::geoid_height(' -e '^scannav::CoastlineAssessment::' || true)
if [ -n "$stray" ]; then
  echo "C++ symbols exported outside scannav::Navigator, scannav::CoastlineAssessment, scannav::geolocate* and scannav::geoid_height:"
  echo "$stray"
  exit 1
fi
if [ "$want" != "$got" ]; then
  echo "exported symbols differ from src/abi/exports.map:"
  diff <(echo "$want") <(echo "$got") || true
  exit 1
fi

# 2. C host through pkg-config.
export PKG_CONFIG_PATH=$libdir/pkgconfig
cc -std=c11 -Wall -Wextra -Werror -o "$work/c_host" "$examples/c_host.c" $(pkg-config --cflags --libs scannav)
LD_LIBRARY_PATH=$libdir "$work/c_host"

# 3. C++ host through find_package.
cmake -S "$examples/cxx_host" -B "$work/cxx" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cxx" >/dev/null
LD_LIBRARY_PATH=$libdir "$work/cxx/cxx_host"

# 4. gfortran host.
if command -v gfortran >/dev/null 2>&1; then
  inc=$(dirname "$(find "$prefix" -name scannav_geolocate.f90 | head -n 1)")
  gfortran -Wall -J "$work" -o "$work/f_host" "$inc/scannav_geolocate.f90" "$examples/f_host.f90" -L"$libdir" -lscannav
  LD_LIBRARY_PATH=$libdir "$work/f_host"
else
  echo "gfortran not present: Fortran host skipped"
fi
echo "install hosts: ok"
