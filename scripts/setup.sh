#!/bin/sh
# Installs everything the project needs on a fresh Debian 12 machine and
# cross-builds the source-built dependencies once into a cache outside the
# checkout. Safe to run again: a second run only checks and returns.
set -eu

HERE=$(cd "$(dirname "$0")" && pwd)
CACHE=${KF_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kestrelforge-deps}

PACKAGES="g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64
  mingw-w64-tools libz-mingw-w64-dev wine wine64 xvfb xauth cmake ninja-build ccache
  msitools wixl osslsigncode openssl 7zip python3 googletest dpkg-dev make nginx"

missing_packages() {
    for p in $PACKAGES; do
        dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed' || echo "$p"
    done
}

install_packages() {
    missing=$(missing_packages)
    [ -z "$missing" ] && return 0
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # shellcheck disable=SC2086
    apt-get install -y -qq --no-install-recommends $missing >/dev/null
}

# Source packages are fetched with apt-get source; Debian's base image has
# no deb-src entries, so add them next to the binary ones.
enable_source_lists() {
    f=/etc/apt/sources.list.d/debian.sources
    if [ -f "$f" ] && ! grep -q 'deb-src' "$f"; then
        sed -i 's/^Types: deb$/Types: deb deb-src/' "$f"
        apt-get update -qq
    fi
}

install_packages
enable_source_lists
for dep in "$HERE"/deps/*.sh; do
    [ -e "$dep" ] || continue
    CACHE="$CACHE" sh "$dep"
done
