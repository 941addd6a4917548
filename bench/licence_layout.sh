#!/bin/sh
# Layout of a 1 MB licence document (not a test: it prints, it never fails
# on a figure): the viewer's line layout through the GDI device and the
# first screen drawn, against the system's word-wrapping DrawText on the
# same text, in one process under wine64.
#
# usage: bench/licence_layout.sh [CHARACTERS]   (after a win64 build)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BENCH=$ROOT/build/win64/bench/licence_layout_bench.exe
[ -x "$BENCH" ] || { echo "build the win64 preset first ($BENCH missing)" >&2; exit 1; }
"$ROOT/scripts/wine-run" "$BENCH" "${1:-1048576}"
