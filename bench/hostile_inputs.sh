#!/bin/sh
# The longer run of the hostile-input test (not a test: it prints what it
# tried and what failed, it never fails): every reader's seeds with SCALE
# times as many random truncations, bit flips and surrogates as the CI run.
#
# usage: bench/hostile_inputs.sh [SCALE]   (after a win64 build; default 20)
ROOT=$(cd "$(dirname "$0")/.." && pwd)
TESTS=$ROOT/build/win64/tests/hostile/hostile_tests.exe
[ -x "$TESTS" ] || { echo "build the win64 preset first ($TESTS missing)" >&2; exit 0; }
start=$(date +%s)
KF_HOSTILE_SCALE=${1:-20} "$ROOT/scripts/wine-run" "$TESTS" --gtest_filter='Hostile.*:HostilePages.*' \
    2>&1 | grep -vE '^\[ RUN|^\[       OK|^\[----------\]|^$' || true
echo "scale ${1:-20}: $(( $(date +%s) - start )) s"
exit 0
