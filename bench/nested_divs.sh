#!/bin/sh
# Loading a deeply nested HTML document (not a test: it prints, it never
# fails on a figure): N nested DIVs, each with a line of text, from the text
# to the first screen painted, beside the bare nesting, at growing sizes
# under wine64. A ratio near the sizes' ratio is linear.
#
# usage: bench/nested_divs.sh [N ...]   (after a win64 build; default 10000 20000 40000 50000)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BENCH=$ROOT/build/win64/bench/html_growth_bench.exe
[ -x "$BENCH" ] || { echo "build the win64 preset first ($BENCH missing)" >&2; exit 1; }
[ $# -gt 0 ] || set -- 10000 20000 40000 50000
"$ROOT/scripts/wine-run" "$BENCH" nested "$@"
