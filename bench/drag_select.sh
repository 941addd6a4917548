#!/bin/sh
# A selection dragged down the first screen, and on to the end, of right-to-left pages
# (presentation forms, bidi controls, Persian and Urdu, Arabic with marks,
# each of 361 characters in its own style, a thousand faces), each beside
# the same page in Latin letters (not a test: it prints, it never fails on
# a figure), under wine64. The font files of each FONT-FOLDER are
# registered for the program first; without one, the Noto Arabic faces of
# the dependency cache. docs/benchmarks.md says how to take all of Debian's
# Noto faces, as a machine with fonts-noto-core installed has them.
#
# usage: bench/drag_select.sh [FONT-FOLDER...]   (after a win64 build)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BENCH=$ROOT/build/win64/bench/drag_select_bench.exe
[ -x "$BENCH" ] || { echo "build the win64 preset first ($BENCH missing)" >&2; exit 1; }
# Wine's drive Z: is the root of the file system.
for folder in "$@"; do
    set -- "$@" "Z:$(cd "$folder" && pwd | tr / '\\')"
    shift
done
"$ROOT/scripts/wine-run" "$BENCH" "$@"
