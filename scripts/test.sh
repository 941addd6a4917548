#!/bin/sh
# The README's test command: set-up, both builds, all tests (under wine64).
set -eu
cd "$(dirname "$0")/.."
if [ "$(id -u)" = 0 ]; then sh scripts/setup.sh; else sudo sh scripts/setup.sh; fi
for preset in win64 win32; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
done
ctest --preset win64 -j "$(nproc)"
