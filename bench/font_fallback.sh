#!/bin/sh
# A page of distinct BMP characters that no installed face has, loaded and
# its first screen painted, against the same page of characters the page's
# font has (not a test: it prints, it never fails on a figure), under wine64.
#
# usage: bench/font_fallback.sh [CHARACTERS]   (after a win64 build; default 20000)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BENCH=$ROOT/build/win64/bench/font_fallback_bench.exe
[ -x "$BENCH" ] || { echo "build the win64 preset first ($BENCH missing)" >&2; exit 1; }
"$ROOT/scripts/wine-run" "$BENCH" "${1:-20000}"
