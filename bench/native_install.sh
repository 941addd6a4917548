#!/bin/sh
# Native install benchmark (not a test: it prints, it never fails on a
# figure). Two file sets, 10,000 small files (1-8 KB) and 1 GB in eight
# large files, installed under wine64 by:
#   engine       the native engine's "Install Files" from the payload as the
#                setup's own extracted media of a web build that keeps none:
#                each file moved into place with its folder's access list
#   engine-copy  the same with "NATIVE_HARDLINK" off: every file copied
#   engine-traced  engine-copy with the trace file on ("/l=")
#   msiexec      Windows Installer with a package of the same files built by
#                wixl (msitools), cabinet embedded, silent (/qn)
#   copy         a plain CopyFileW of each extracted file (the floor)
# and removed again by:
#   uninstall    the engine's replay of the undo record of an engine-copy run
#   msiexec /x   Windows Installer removing the package
# The payload lies on drive C like a setup's support folder. Each figure is
# the best of RUNS whole-process wall times with a warm wineserver, each
# round timing every way once; the ratios are the other ways' times over
# the engine's.
#
# usage: bench/native_install.sh [RUNS] [SETS]   (after a win64 build; SETS
# defaults to "small large")
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${1:-2}
WORK=$ROOT/build/bench/install
# NATIVE_INSTALL_BENCH: another build of the bench program (a copy of an
# earlier one, to time two versions in one go).
BENCH=${NATIVE_INSTALL_BENCH:-$ROOT/build/win64/bench/native_install_bench.exe}
WINE=$ROOT/scripts/wine-run
# Every run shares one headless display, started once here rather than
# inside each timed run.
[ -n "${DISPLAY:-}" ] || exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$@"
export WINEPREFIX=$ROOT/build/wineprefix WINEDEBUG=-all
DRIVE_C=$WINEPREFIX/drive_c
[ -x "$BENCH" ] || { echo "build the win64 preset first ($BENCH missing)" >&2; exit 1; }
command -v wixl >/dev/null || { echo "wixl missing (Debian package wixl)" >&2; exit 1; }
"$WINE" cmd /c exit 0 >/dev/null 2>&1  # the prefix exists
. "$ROOT/bench/timing.sh"
keep_wineserver 600

# The files a removal left behind (a removal that removed nothing is no figure).
left_files() { find "$1" -type f 2>/dev/null | wc -l; }

mkdir -p "$WORK"
for kind in ${2:-small large}; do
    set_dir=$WORK/$kind
    if [ ! -f "$set_dir/package.msi" ]; then
        rm -rf "$set_dir" && mkdir -p "$set_dir"
        python3 "$ROOT/bench/make_install_bench.py" "$set_dir" "$kind"
        (cd "$set_dir" && wixl -o package.msi package.wxs 2>/dev/null)
    fi
    payload=kfbench\\payload-$kind
    mkdir -p "$DRIVE_C/kfbench"
    # The linking install moves the staging copy into place: each of its
    # runs, and the copying run after it, gets the payload afresh.
    stage="rm -rf '$DRIVE_C/kfbench/payload-$kind' && cp -r '$set_dir/files' '$DRIVE_C/kfbench/payload-$kind'"
    out=$DRIVE_C/kfbench/out
    clean="rm -rf '$out' '$DRIVE_C/kfbench/cache'"

    msi="Z:$(echo "$set_dir/package.msi" | tr / '\\\\')"
    # Wine's msiexec finds the files to remove under the folder it is given
    # again, not the one the install used: without INSTALLDIR, /x removes nothing.
    msi_dir='INSTALLDIR=C:\kfbench\out\'
    uninstall="$WINE msiexec /x '$msi' /qn '$msi_dir'; rm -rf '$out'"
    # Each round times every way once, so that a slow spell of the machine
    # falls on all of them rather than on the way timed during it.
    engine= engine_copy= engine_traced= copy= msiexec=
    for _ in $(seq "$RUNS"); do
        engine=$(least "$engine" "$(time_once "$clean; $stage" "$WINE" "$BENCH" engine "C:\\$payload" 'C:\kfbench\out' 'C:\kfbench\cache')")
        engine_copy=$(least "$engine_copy" "$(time_once "$clean; $stage" "$WINE" "$BENCH" engine-copy "C:\\$payload" 'C:\kfbench\out' 'C:\kfbench\cache')")
        engine_traced=$(least "$engine_traced" "$(time_once "$clean" "$WINE" "$BENCH" engine-traced "C:\\$payload" 'C:\kfbench\out' 'C:\kfbench\cache')")
        copy=$(least "$copy" "$(time_once "$clean" "$WINE" "$BENCH" copy "C:\\$payload" 'C:\kfbench\out' 'C:\kfbench\cache')")
        msiexec=$(least "$msiexec" "$(time_once "$clean; $uninstall" "$WINE" msiexec /i "$msi" /qn "$msi_dir")")
    done
    sh -c "$uninstall"
    # Each removal takes away what an untimed install just put there.
    engine_install="$clean; $WINE '$BENCH' engine-copy 'C:\\$payload' 'C:\kfbench\out' 'C:\kfbench\cache' >/dev/null"
    engine_remove=$(best_of "$engine_install" "$WINE" "$BENCH" uninstall "C:\\$payload" 'C:\kfbench\out' 'C:\kfbench\cache')
    engine_left=$(left_files "$out")
    msi_install="$WINE msiexec /i '$msi' /qn '$msi_dir'"
    msiexec_remove=$(best_of "$msi_install" "$WINE" msiexec /x "$msi" /qn "$msi_dir")
    msiexec_left=$(left_files "$out")

    echo "$kind ($(du -sm "$set_dir/files" | cut -f1) MB, $(find "$set_dir/files" -type f | wc -l) files):"
    echo "  engine ${engine}s   engine-copy ${engine_copy}s   msiexec ${msiexec}s   plain copy ${copy}s"
    echo "  msiexec time / engine-copy time: $(ratio "$msiexec" "$engine_copy")" \
         "  plain copy time / engine-copy time: $(ratio "$copy" "$engine_copy")" \
         "  engine (links) time / engine-copy time: $(ratio "$engine" "$engine_copy")" \
         "  engine-copy traced / untraced: $(ratio "$engine_traced" "$engine_copy")"
    echo "  removal: engine ${engine_remove}s   msiexec /x ${msiexec_remove}s" \
         "  msiexec /x time / engine time: $(ratio "$msiexec_remove" "$engine_remove")"
    echo "  files left after the removal: engine $engine_left   msiexec /x $msiexec_left"
    rm -rf "$DRIVE_C/kfbench/payload-$kind"
done
