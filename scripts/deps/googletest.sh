#!/bin/sh
# Cross-builds GoogleTest from Debian's googletest source for both targets.
set -eu
# shellcheck source=scripts/deps/common.inc
. "$(dirname "$0")/common.inc"
SRC=/usr/src/googletest
VERSION=$(dpkg-query -W -f='${Version}' googletest)

targets_built googletest "$VERSION" && exit 0
make_work_dir

build() {
    triple=$1 PREFIX=$2
    BUILD="$WORK/build-$triple"
    cmake -S "$SRC" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_SYSTEM_NAME=Windows \
        -DCMAKE_C_COMPILER=$triple-gcc-posix -DCMAKE_CXX_COMPILER=$triple-g++-posix \
        -DCMAKE_INSTALL_PREFIX="$PREFIX" -Dgtest_disable_pthreads=OFF \
        -DBUILD_GMOCK=ON -DCMAKE_CXX_FLAGS="-static" >/dev/null
    cmake --build "$BUILD" >/dev/null
    cmake --install "$BUILD" >/dev/null
}
build_targets googletest "$VERSION" build
