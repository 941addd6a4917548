#!/bin/sh
# Cross-builds libjpeg (the static libjpeg.a of libjpeg-turbo, without its
# SIMD code and its command-line tools) from Debian's "libjpeg-turbo" source
# package for both targets. The image layer's JPEG pictures decode through it.
set -eu
VERSION=$(apt-cache showsrc libjpeg-turbo | sed -n 's/^Version: //p' | head -n 1)
VERSION=${VERSION#*:}

done_for() { [ -f "$CACHE/libjpeg-turbo-$VERSION/$1/.done" ]; }
if done_for x86_64-w64-mingw32 && done_for i686-w64-mingw32; then exit 0; fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
(cd "$WORK" && apt-get source -qq "libjpeg-turbo" >/dev/null 2>&1)
SRC=$(find "$WORK" -mindepth 1 -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)
[ -n "$SRC" ] || { echo "libjpeg-turbo.sh: apt-get source libjpeg-turbo failed" >&2; exit 1; }

for triple in x86_64-w64-mingw32 i686-w64-mingw32; do
    done_for "$triple" && continue
    PREFIX="$CACHE/libjpeg-turbo-$VERSION/$triple"
    BUILD="$WORK/build-$triple"
    cmake -S "$SRC" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR="${triple%%-*}" \
        -DCMAKE_C_COMPILER="$triple-gcc-posix" -DCMAKE_RC_COMPILER="$triple-windres" \
        -DCMAKE_INSTALL_PREFIX="$PREFIX" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
        -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF -Wno-dev >/dev/null
    cmake --build "$BUILD" --target jpeg-static >/dev/null
    rm -rf "$PREFIX"
    mkdir -p "$PREFIX/lib" "$PREFIX/include"
    cp "$BUILD/libjpeg.a" "$PREFIX/lib/libjpeg.a"
    cp "$SRC/jpeglib.h" "$SRC/jmorecfg.h" "$SRC/jerror.h" "$BUILD/jconfig.h" "$PREFIX/include/"
    touch "$PREFIX/.done"
done
