#!/bin/sh
# Cross-builds 7-Zip's code base from Debian's "7zip" source package for both
# targets: a static library of the 7z-only bundle without its console front
# end (lib/lib7zip.a) with the source tree's headers (include/7zip/C, CPP),
# and that bundle's console program (bin/7zr.exe), the peer of the archive
# library's benchmark. The archive library (archive/) links the library whole.
#
# The compile definitions below must match archive/CMakeLists.txt: some of
# them change the layout of 7-Zip's classes.
set -eu
# shellcheck source=scripts/deps/common.inc
. "$(dirname "$0")/common.inc"
VERSION=$(dpkg-query -W -f='${Version}' 7zip)
BUNDLE=CPP/7zip/Bundles/Alone7z
# Objects of the console front end, left out of the library.
CONSOLE_OBJS="BenchCon ConsoleClose ExtractCallbackConsole HashCon List Main MainAr
  OpenCallbackConsole PercentPrinter UpdateCallbackConsole UserInputUtils resource"

targets_built 7zip "$VERSION" && exit 0
make_work_dir
fetch_source 7zip "$VERSION"

install_headers() {
    (cd "$SRC" && find C CPP -name '*.h') | while read -r h; do
        mkdir -p "$1/include/7zip/$(dirname "$h")"
        cp "$SRC/$h" "$1/include/7zip/$h"
    done
}

build() {
    triple=$1 PREFIX=$2
    OBJ="$WORK/obj-$triple"
    mkdir -p "$OBJ"
    # IS_MINGW selects the Windows sources; MSYSTEM makes the makefile use
    # POSIX rm/mkdir; the warning flags drop the default -Werror.
    make -s -C "$SRC/$BUNDLE" -f makefile.gcc -j"$(nproc)" \
        IS_MINGW=1 MSYSTEM=1 O="$OBJ" CFLAGS_WARN_WALL=-w \
        CC="$triple-gcc-posix" CXX="$triple-g++-posix" RC="$triple-windres" >/dev/null
    mkdir -p "$PREFIX/lib" "$PREFIX/bin"
    objs=$(ls "$OBJ"/*.o)
    for c in $CONSOLE_OBJS; do objs=$(echo "$objs" | grep -v "/$c\.o\$"); done
    # shellcheck disable=SC2086
    "$triple-ar" rcs "$PREFIX/lib/lib7zip.a" $objs
    cp "$OBJ/7zr.exe" "$PREFIX/bin/7zr.exe"
    install_headers "$PREFIX"
}
build_targets 7zip "$VERSION" build
