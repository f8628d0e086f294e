#!/bin/sh
# Checks of the scannav-elements command line: create from mean elements and
# from an earth-fixed state, list, and the refusals (usage, bad numbers, an
# existing file, files that are missing, truncated or corrupt).
# Usage: cli_test.sh PATH-TO-scannav-elements
tool="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

# expect RC CMD...: runs CMD, checks its exit status; output in $dir/out, $dir/err.
expect() {
  want=$1; shift
  "$@" >"$dir/out" 2>"$dir/err"
  got=$?
  [ "$got" -eq "$want" ] || fail "exit $got (wanted $want): $*"
}

# Mean elements are stored as given and listed back.
expect 0 "$tool" create "$dir/a.dat" 2020 100 3600.5 7200 0.0011 98.7 40 90 10 0.012
expect 0 "$tool" list "$dir/a.dat"
grep -q "^      2 2020 100   3600.500  7200.000000 0.00110000  98.700000  40.000000  90.000000  10.000000   0.01200  determined$" "$dir/out" ||
  fail "list of a.dat: $(cat "$dir/out")"
[ "$(wc -c <"$dir/a.dat")" -eq 256 ] || fail "a.dat is not two 128-byte records"
# Header magic at byte 0 and the set tag at byte 128.
[ "$(head -c 16 "$dir/a.dat")" = "SCANNAV ELEMENTS" ] || fail "header magic"
[ "$(dd if="$dir/a.dat" bs=1 skip=128 count=4 2>/dev/null)" = "ELEM" ] || fail "set tag"

# An existing file is never overwritten.
cp "$dir/a.dat" "$dir/a.keep"
expect 1 "$tool" create "$dir/a.dat" 2020 100 0 7100 0 98 0 0 0
cmp -s "$dir/a.dat" "$dir/a.keep" || fail "existing file changed"
grep -q "exists" "$dir/err" || fail "no message for an existing file"

# Earth-fixed state: r = 7000 km on the x axis at the ascending node, inertial
# speed sqrt(398600.5 / 7000) = 7.5460 km/s at 98 degrees, so the earth-fixed
# velocity is (0, 7.5460 cos 98 - 7.29211585e-5 * 7000, 7.5460 sin 98)
# = (0, -1.5607, 7.4727). Mean inclination within 0.05 degree of 98, mean a
# within 20 km of 7000 (the J2 short-period terms are about 10 km), small e.
expect 0 "$tool" create "$dir/b.dat" 2020 1 0 --ecef 7000 0 0 0 -1.5607 7.4727
line=$(grep "^      2 " "$dir/out")
echo "$line" | awk '{ if ($5 < 6980 || $5 > 7020 || $6 > 0.002 || $7 < 97.95 || $7 > 98.05) exit 1 }' ||
  fail "mean elements of the earth-fixed state: $line"

# Usage errors and bad values.
expect 2 "$tool"
expect 2 "$tool" create "$dir/c.dat" 2020 100 0 7200 0.001 98
expect 2 "$tool" list
expect 1 "$tool" create "$dir/c.dat" 2020 100 0 7200 0.001 98 40 90 abc
expect 1 "$tool" create "$dir/c.dat" 2020 367 0 7200 0.001 98 40 90 10
expect 1 "$tool" create "$dir/c.dat" 2020 100 0 7200 1.5 98 40 90 10
expect 1 "$tool" create "$dir/c.dat" 2020 100 0 7200 0.001 98 40 90 10 -1
expect 1 "$tool" create "$dir/c.dat" 2020 100 0 --ecef 10 0 0 0 0 0
[ -e "$dir/c.dat" ] && fail "a refused create left a file"

# Files that cannot be listed.
expect 1 "$tool" list "$dir/missing.dat"
: >"$dir/empty.dat"
expect 1 "$tool" list "$dir/empty.dat"
grep -q "is empty" "$dir/err" || fail "empty file message: $(cat "$dir/err")"
head -c 200 "$dir/a.dat" >"$dir/short.dat"
expect 1 "$tool" list "$dir/short.dat"
grep -q "truncated" "$dir/err" || fail "truncated file message: $(cat "$dir/err")"
cp "$dir/a.dat" "$dir/bad.dat"
printf 'X' | dd of="$dir/bad.dat" bs=1 seek=158 conv=notrunc 2>/dev/null
expect 1 "$tool" list "$dir/bad.dat"
grep -q "record 2 is corrupt" "$dir/err" || fail "corrupt record message: $(cat "$dir/err")"

[ "$fails" -eq 0 ] && echo "all scannav-elements checks passed"
[ "$fails" -eq 0 ]
