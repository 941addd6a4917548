#!/bin/sh
# Start-up benchmark (not a test: it prints, it never fails on a figure):
# the time from starting the demo's setup.exe (examples/demo, assembled with
# this build's stub and archive library) to its first wizard page on screen,
# against a bare Win32 program that shows one window (bench/BareWindow.cpp),
# both under the same wine64 and display, alternated RUNS times after one
# unmeasured start of each. Headless through the project's Wine runner
# (Xvfb when no display is set).
#
# usage: bench/first_page.sh [RUNS]   (after a win64 build)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${1:-5}
WORK=$ROOT/build/bench/first-page
BIN=$ROOT/build/win64
for f in bench/first_page_bench.exe bench/bare_window.exe stub/zovstub.exe archive/zov.lib; do
    [ -f "$BIN/$f" ] || { echo "build the win64 preset first ($BIN/$f missing)" >&2; exit 1; }
done
rm -rf "$WORK" && mkdir -p "$WORK"
python3 "$ROOT/tools/mkpackage" "$ROOT/examples/demo" "$WORK/package" \
    --stub "$BIN/stub/zovstub.exe" --library "$BIN/archive/zov.lib" >/dev/null
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
PREFIX=${WINEPREFIX:-$ROOT/build/wineprefix}
support_folders() { ls -d "$PREFIX"/drive_c/users/*/Temp/zov* 2>/dev/null || true; }
BEFORE=$(support_folders)
"$ROOT/scripts/wine-run" "$BIN/bench/first_page_bench.exe" "$RUNS" "$(winpath "$WORK/package/setup.exe")" \
    Welcome "$(winpath "$BIN/bench/bare_window.exe")" "Bare window"
# An ended setup leaves its support folder behind in the prefix's temporary
# folder: the ones that were not there before go.
for folder in $(support_folders); do
    echo "$BEFORE" | grep -qx "$folder" || rm -rf "$folder"
done
