#!/bin/sh
# The README's main command: builds the 64-bit engine, assembles the demo
# package from examples/demo/ with tools/mkpackage, runs it under Wine and
# says what happened. With a display the wizard waits for you; without one
# a driver clicks through it and saves a screenshot of the start-up window
# and of every page into build/demo/screenshots.
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)
OUT=$ROOT/build/demo

if [ "$(id -u)" = 0 ]; then sh scripts/setup.sh; else sudo sh scripts/setup.sh; fi
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target zovstub zov demo_wizard_driver

rm -rf "$OUT"
mkdir -p "$OUT"
python3 tools/mkpackage examples/demo "$OUT/package"

# Wine's own messages go to build/demo/wine.log.
# Windows paths of the build folder (Wine maps the host's root to Z:).
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
TRACE=$OUT/trace.log
WINE_TEMP=$(scripts/wine-run cmd /c 'echo %TEMP%' 2>/dev/null | tr -d '\r')
# wine-run exits with 255 for a code above 255 and names the whole code in
# its last line of wine.log (which may end in CR LF).
whole_code() {
    if [ "$1" = 255 ]; then
        tr -d '\r' <"$OUT/wine.log" | sed -n 's/^wine-run: .* ended with exit code \([0-9]*\)$/\1/p' | tail -1
    else
        echo "$1"
    fi
}
. scripts/exit-code-meaning.sh
support_folders() { scripts/wine-run cmd /c "dir /b \"$WINE_TEMP\\zov*\"" 2>/dev/null | tr -d '\r' || true; }

echo "== The package ($OUT/package)"
ls -l "$OUT/package"
echo "   payload setup.res:"
7zz l -ba "$OUT/package/setup.res" | sed 's/^/     /'

echo
echo "== Running setup.exe under Wine (trace: build/demo/trace.log)"
BEFORE=$(support_folders)
set +e
if [ -n "${DISPLAY:-}" ]; then
    echo "   the wizard is on your display: click through it"
    timeout 900 scripts/wine-run "$OUT/package/setup.exe" "/l=$(winpath "$TRACE")" 2>>"$OUT/wine.log"
    CODE=$?
else
    echo "   no display: a driver watches the start-up window and clicks through the wizard (screenshots: build/demo/screenshots)"
    mkdir -p "$OUT/screenshots"
    timeout 300 scripts/wine-run build/win64/tests/dialogs/demo_wizard_driver.exe "$(winpath "$OUT/screenshots")" \
        "$(winpath "$OUT/package/setup.exe")" "/l=$(winpath "$TRACE")" 2>>"$OUT/wine.log"
    CODE=$?
fi
set -e
CODE=$(whole_code "$CODE")
MEANING=$(exit_code_meaning "$CODE")
echo "   exit code: $CODE ($MEANING)"
echo "   trace file:"
iconv -f UTF-16LE -t UTF-8 "$TRACE" | tr -d '\r' | sed 's/^/     /'
echo "   the script's log (%TEMP%\\kestrelforge-demo.log):"
scripts/wine-run cmd /c 'type %TEMP%\kestrelforge-demo.log' 2>/dev/null | tr -d '\r' | sed 's/^\xEF\xBB\xBF//; s/^/     /' || true
scripts/wine-run cmd /c 'del %TEMP%\kestrelforge-demo.log' >/dev/null 2>&1 || true
if [ -d "$OUT/screenshots" ]; then
    echo "   screenshots of the start-up window and the pages (build/demo/screenshots):"
    ls "$OUT/screenshots" | sed 's/^/     /'
fi
AFTER=$(support_folders)
if [ "$BEFORE" = "$AFTER" ]; then
    printf '   support folder (zov and a number in %s): removed at the end\n' "$WINE_TEMP"
else
    printf '   support folder left behind in %s: %s\n' "$WINE_TEMP" "$AFTER"
fi

echo
echo "== What the setup installed (natively, with \"Apply Changes\")"
# The prefix scripts/wine-run runs in: WINEPREFIX when set.
DRIVE_C=${WINEPREFIX:-$ROOT/build/wineprefix}/drive_c
TARGET="$DRIVE_C/Program Files/Kestrelforge Demo"
CACHE="$DRIVE_C/ProgramData/{6B657374-7265-6C00-0000-00000000DE02}"
UNINSTALL_KEY='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Kestrelforge Demo'
show_installed() {
    echo "   files in C:\\Program Files\\Kestrelforge Demo:"
    (cd "$TARGET" 2>/dev/null && find . | sort | sed 's/^/     /') || echo "     none"
    echo "   product cache C:\\ProgramData\\{...DE02}:"
    (cd "$CACHE" 2>/dev/null && ls -A | sed 's/^/     /') || echo "     none"
    echo "   uninstall entry:"
    ENTRY=$(scripts/wine-run reg query "$UNINSTALL_KEY" 2>/dev/null | tr -d '\r' | grep REG_ || true)
    if [ -n "$ENTRY" ]; then printf '%s\n' "$ENTRY" | sed 's/^ */     /'; else echo "     none"; fi
}
show_installed
# What failed, for the end: the run, the removal, the extraction.
FAILED=
[ "$CODE" = 0 ] || FAILED="$FAILED
   the setup run ended with exit code $CODE ($MEANING)"
if [ -x "$CACHE/setup.exe" ]; then
    echo
    echo "== Removal: the cached setup with REMOVE=TRUE, as the uninstall entry runs it"
    set +e
    timeout 300 scripts/wine-run "$CACHE/setup.exe" REMOVE=TRUE /s 2>>"$OUT/wine.log"
    RCODE=$(whole_code $?)
    set -e
    # The demo's script ends with 1603 when "Apply Changes" did not answer SUCCESS.
    RMEANING=$(exit_code_meaning "$RCODE")
    echo "   exit code: $RCODE ($RMEANING)"
    show_installed
    [ "$RCODE" = 0 ] || FAILED="$FAILED
   the removal ended with exit code $RCODE ($RMEANING)"
    [ -z "$ENTRY" ] || FAILED="$FAILED
   the removal left the uninstall entry"
    [ ! -d "$TARGET" ] || [ -z "$(cd "$TARGET" && find . -type f)" ] || FAILED="$FAILED
   the removal left files in C:\\Program Files\\Kestrelforge Demo"
    LEFT=$(ls -d "$DRIVE_C/ProgramData/"~* 2>/dev/null | sed "s|^$DRIVE_C/|     C:/|" || true)
    if [ -n "$LEFT" ]; then
        echo "   the cached setup could not delete itself while it ran: its folder waits for the next restart in"
        printf '%s\n' "$LEFT"
    else
        echo "   the cached setup's folder: removed"
    fi
elif [ "$CODE" = 0 ]; then
    FAILED="$FAILED
   the setup left no cached setup to remove the product with"
fi

echo
echo "== Extraction mode: setup.exe OutOfProcessExtract REQUEST"
REQUEST=$OUT/extract.request
printf '%s\r\n\r\n%s\r\nTRUE\r\nTRUE\r\n' "$(winpath "$OUT/package/setup.res")" "$(winpath "$OUT/extracted/")" >"$REQUEST"
set +e
timeout 120 scripts/wine-run "$OUT/package/setup.exe" OutOfProcessExtract "$(winpath "$REQUEST")" 2>>"$OUT/wine.log"
XCODE=$?
set -e
printf '   exit code: %s; error text: "%s"\n' "$XCODE" "$(tr -d '\r\n' <"$REQUEST")"
echo "   extracted into build/demo/extracted:"
(cd "$OUT/extracted" 2>/dev/null && find . -type f | sort | sed 's/^/     /') || echo "     nothing"
[ "$XCODE" = 0 ] || FAILED="$FAILED
   the extraction ended with exit code $XCODE"
if [ -n "$FAILED" ]; then
    echo
    echo "== The demo failed:$FAILED"
    exit 1
fi
