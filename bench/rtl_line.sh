#!/bin/sh
# One long right-to-left line (an Arabic word in a table cell, a Hebrew PRE
# line, Arabic words in a block styled not to wrap, which the viewer wraps
# since it does not read white-space) loaded and its first screen painted,
# against the same page in Latin letters (not a test: it prints, it never
# fails on a figure), under wine64.
#
# usage: bench/rtl_line.sh [CHARACTERS]   (after a win64 build; default 40000)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BENCH=$ROOT/build/win64/bench/rtl_line_bench.exe
[ -x "$BENCH" ] || { echo "build the win64 preset first ($BENCH missing)" >&2; exit 1; }
"$ROOT/scripts/wine-run" "$BENCH" "${1:-40000}"
