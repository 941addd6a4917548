#!/bin/sh
# Cross-builds the static 16-bit PCRE2 library (libpcre2-16.a, no JIT, no
# tools) from Debian's "pcre2" source package for both targets. The engine's
# texts are UTF-16, so "Match Regular Expression" matches them without a
# conversion through this code-unit width.
set -eu
# shellcheck source=scripts/deps/common.inc
. "$(dirname "$0")/common.inc"
# The newest source version the mirrors still serve (a security update's
# source can be gone from them while its version is still listed).
VERSIONS=$(apt-cache showsrc pcre2 | sed -n 's/^Version: //p' | sort -Vr)
for VERSION in $VERSIONS; do
    targets_built pcre2 "${VERSION#*:}" && exit 0
done
make_work_dir
for VERSION in $VERSIONS; do
    (cd "$WORK" && apt-get source -qq "pcre2=$VERSION" >/dev/null 2>&1) && break
    rm -rf "${WORK:?}"/*
done
VERSION=${VERSION#*:}
SRC=$(find "$WORK" -mindepth 1 -maxdepth 1 -type d -name "pcre2-*" | head -n 1)
[ -n "$SRC" ] || { echo "$(basename "$0"): apt-get source pcre2 failed" >&2; exit 1; }

build() {
    triple=$1 PREFIX=$2
    BUILD="$WORK/build-$triple"
    cross_cmake "$triple" "$BUILD" -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON \
        -DPCRE2_BUILD_PCRE2_8=OFF -DPCRE2_BUILD_PCRE2_16=ON -DPCRE2_BUILD_PCRE2_32=OFF \
        -DPCRE2_SUPPORT_JIT=OFF -DPCRE2_SUPPORT_UNICODE=ON -DPCRE2_BUILD_PCRE2GREP=OFF \
        -DPCRE2_BUILD_TESTS=OFF
    cmake --build "$BUILD" --target pcre2-16-static >/dev/null
    mkdir -p "$PREFIX/lib" "$PREFIX/include"
    cp "$BUILD/libpcre2-16.a" "$PREFIX/lib/libpcre2-16.a"
    cp "$BUILD/pcre2.h" "$PREFIX/include/"
}
build_targets pcre2 "$VERSION" build
