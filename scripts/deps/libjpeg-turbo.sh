#!/bin/sh
# Cross-builds libjpeg (the static libjpeg.a of libjpeg-turbo, without its
# SIMD code and its command-line tools) from Debian's "libjpeg-turbo" source
# package for both targets. The image layer's JPEG pictures decode through it.
set -eu
# shellcheck source=scripts/deps/common.inc
. "$(dirname "$0")/common.inc"
VERSION=$(apt-cache showsrc libjpeg-turbo | sed -n 's/^Version: //p' | head -n 1)
VERSION=${VERSION#*:}

targets_built libjpeg-turbo "$VERSION" && exit 0
make_work_dir
fetch_source libjpeg-turbo

build() {
    triple=$1 PREFIX=$2
    BUILD="$WORK/build-$triple"
    cross_cmake "$triple" "$BUILD" -DCMAKE_INSTALL_PREFIX="$PREFIX" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
        -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF
    cmake --build "$BUILD" --target jpeg-static >/dev/null
    mkdir -p "$PREFIX/lib" "$PREFIX/include"
    cp "$BUILD/libjpeg.a" "$PREFIX/lib/libjpeg.a"
    cp "$SRC/jpeglib.h" "$SRC/jmorecfg.h" "$SRC/jerror.h" "$BUILD/jconfig.h" "$PREFIX/include/"
}
build_targets libjpeg-turbo "$VERSION" build
