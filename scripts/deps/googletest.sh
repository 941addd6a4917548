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
    cross_cmake "$triple" "$BUILD" -DCMAKE_INSTALL_PREFIX="$PREFIX" -Dgtest_disable_pthreads=OFF \
        -DBUILD_GMOCK=ON -DCMAKE_CXX_FLAGS="-static"
    cmake --build "$BUILD" >/dev/null
    cmake --install "$BUILD" >/dev/null
}
build_targets googletest "$VERSION" build
