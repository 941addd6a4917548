#!/bin/sh
# Cross-builds GoogleTest from Debian's googletest source for both targets.
set -eu
SRC=/usr/src/googletest
VERSION=$(dpkg-query -W -f='${Version}' googletest)
for triple in x86_64-w64-mingw32 i686-w64-mingw32; do
    PREFIX="$CACHE/googletest-$VERSION/$triple"
    [ -f "$PREFIX/.done" ] && continue
    BUILD=$(mktemp -d)
    cmake -S "$SRC" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_SYSTEM_NAME=Windows \
        -DCMAKE_C_COMPILER=$triple-gcc-posix -DCMAKE_CXX_COMPILER=$triple-g++-posix \
        -DCMAKE_INSTALL_PREFIX="$PREFIX" -Dgtest_disable_pthreads=OFF \
        -DBUILD_GMOCK=ON -DCMAKE_CXX_FLAGS="-static" >/dev/null
    cmake --build "$BUILD" >/dev/null
    cmake --install "$BUILD" >/dev/null
    rm -rf "$BUILD"
    touch "$PREFIX/.done"
done
