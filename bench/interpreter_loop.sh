#!/bin/sh
# Interpreter overhead benchmark (not a test: it prints, it never fails on a
# figure): a script loop of "Set Variable", "If" and "Mathematics" over a
# million lines run by the interpreter, against the same variable-store
# calls made directly, in one process under wine64.
#
# usage: bench/interpreter_loop.sh [LINES]   (after a win64 build)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BENCH=$ROOT/build/win64/bench/interpreter_bench.exe
[ -x "$BENCH" ] || { echo "build the win64 preset first ($BENCH missing)" >&2; exit 1; }
"$ROOT/scripts/wine-run" "$BENCH" "${1:-1000000}"
