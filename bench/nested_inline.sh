#!/bin/sh
# Loading HTML whose inline elements are never closed (not a test: it
# prints, it never fails on a figure): N runs of B, FONT, A and SPAN, each
# run inside the one before, from the text to the first screen painted,
# beside the same runs each closed at once, at growing sizes under wine64;
# then, in a process of its own, the second size after a first page of the
# first size, and again after many blocks of 1 to 3 KB were freed between
# blocks that stay. A ratio near the sizes' ratio is linear.
#
# usage: bench/nested_inline.sh [N ...]   (after a win64 build; default 10000 40000)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BENCH=$ROOT/build/win64/bench/html_growth_bench.exe
[ -x "$BENCH" ] || { echo "build the win64 preset first ($BENCH missing)" >&2; exit 1; }
[ $# -gt 0 ] || set -- 10000 40000
"$ROOT/scripts/wine-run" "$BENCH" inline "$@"
[ $# -lt 2 ] || "$ROOT/scripts/wine-run" "$BENCH" after "$1" "$2"
