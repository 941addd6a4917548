#!/bin/sh
# Loading an HTML paragraph full of white space to collapse (not a test: it
# prints, it never fails on a figure): MB megabytes in one P whose inline
# elements each stand between two spaces and whose words hold soft hyphens,
# from the text to the first screen painted, beside the same words with
# single spaces, at growing sizes under wine64. A ratio near the sizes'
# ratio is linear.
#
# usage: bench/blank_runs.sh [MB ...]   (after a win64 build; default 1 2 4)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BENCH=$ROOT/build/win64/bench/html_growth_bench.exe
[ -x "$BENCH" ] || { echo "build the win64 preset first ($BENCH missing)" >&2; exit 1; }
[ $# -gt 0 ] || set -- 1 2 4
"$ROOT/scripts/wine-run" "$BENCH" blanks "$@"
