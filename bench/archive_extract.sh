#!/bin/sh
# Extraction benchmark of the archive library (not a test: it prints, it
# never fails on a figure). One archive of about 200 MB of mixed files,
# LZMA2 by default and with 8 MB chunks (-m0=lzma2:c=8m, which decodes in
# parallel), extracted with the same thread count by:
#   zov.lib         the engine's archive request, under wine64
#   7zr.exe         7-Zip's own Windows console program of the same source
#                   (scripts/deps/7zip.sh), under the same wine64: the fair peer
#   7zz (Linux)     the reference for what Wine itself costs
# Each is the best of three runs, whole processes with a warm wineserver.
# Target: zov.lib at least 0.8 of 7zz's speed.
#
# usage: bench/archive_extract.sh [SIZE_MB]   (after a win64 build)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SIZE=${1:-200}
WORK=$ROOT/build/bench/archive
THREADS=$(nproc)
CACHE=${KF_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kestrelforge-deps}
PEER=$(ls "$CACHE"/7zip-*/x86_64-w64-mingw32/bin/7zr.exe | head -n 1)
BENCH=$ROOT/build/win64/bench/zov_extract_bench.exe
WINE=$ROOT/scripts/wine-run
# Every run shares one headless display, started once here rather than
# inside each timed run.
[ -n "${DISPLAY:-}" ] || exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$@"
export WINEPREFIX=$ROOT/build/wineprefix WINEDEBUG=-all
[ -x "$BENCH" ] || { echo "build the win64 preset first ($BENCH missing)" >&2; exit 1; }
"$WINE" cmd /c exit 0 >/dev/null 2>&1  # the prefix exists
. "$ROOT/bench/timing.sh"
keep_wineserver 300

mkdir -p "$WORK"
if [ ! -d "$WORK/tree-$SIZE" ]; then
    python3 "$ROOT/bench/make_bench_tree.py" "$WORK/tree-$SIZE.tmp" "$SIZE"
    mv "$WORK/tree-$SIZE.tmp" "$WORK/tree-$SIZE"
fi

for variant in default c8m; do
    archive=$WORK/bench-$SIZE-$variant.7z
    case $variant in default) method=-m0=lzma2 ;; c8m) method=-m0=lzma2:c=8m ;; esac
    [ -f "$archive" ] || (cd "$WORK/tree-$SIZE" && 7zz a -bd "$method" -mmt="$THREADS" "$archive" . >/dev/null)
    clean="rm -rf '$WORK/out' && mkdir -p '$WORK/out'"
    linux=$(best_of "$clean" 7zz x -bd -y -mmt="$THREADS" -o"$WORK/out" "$archive")
    peer=$(best_of "$clean" "$WINE" "$PEER" x -bd -y -mmt="$THREADS" -o"Z:$WORK/out" "Z:$archive")
    zov=$(best_of "$clean" "$WINE" "$BENCH" "Z:$archive" "Z:$WORK/out")
    echo "$variant ($(du -m "$archive" | cut -f1) MB archive, $SIZE MB unpacked, $THREADS threads):"
    echo "  7zz (Linux) ${linux}s   7zr.exe (Wine) ${peer}s   zov.lib (Wine) ${zov}s"
    echo "  zov.lib speed / 7zr.exe speed: $(ratio "$peer" "$zov")   zov.lib speed / 7zz speed: $(ratio "$linux" "$zov")"
done
rm -rf "$WORK/out"
