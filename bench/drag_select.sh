#!/bin/sh
# A selection dragged down the first screen, and on to the end, of right-to-left pages
# (presentation forms, bidi controls, Persian and Urdu, Arabic with marks,
# many styles, a thousand faces), each beside the same page in Latin
# letters (not a test: it prints, it never fails on a figure), under wine64.
#
# usage: bench/drag_select.sh   (after a win64 build)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BENCH=$ROOT/build/win64/bench/drag_select_bench.exe
[ -x "$BENCH" ] || { echo "build the win64 preset first ($BENCH missing)" >&2; exit 1; }
"$ROOT/scripts/wine-run" "$BENCH"
