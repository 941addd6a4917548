#!/bin/sh
# Takes the Arabic faces of Debian's "fonts-noto-core" (Noto Kufi Arabic,
# Noto Naskh Arabic, Noto Sans Arabic) and Noto Sans, which has no Arabic,
# all of regular weight, into $CACHE/fonts-noto-core-VERSION/fonts/, without
# installing the package: the viewer's tests of right-to-left text register
# them for their own process, so that the faces they show, and the face the
# Arabic of a Noto Sans page falls back to, are the same on every machine.
set -eu
# shellcheck source=scripts/deps/common.inc
. "$(dirname "$0")/common.inc"
VERSION=$(apt-cache show --no-all-versions fonts-noto-core | sed -n 's/^Version: //p' | head -n 1)
[ -n "$VERSION" ] || { echo "$(basename "$0"): no fonts-noto-core package known to apt" >&2; exit 1; }
OUT="$CACHE/fonts-noto-core-${VERSION#*:}/fonts"
FACES="NotoKufiArabic-Regular.ttf NotoNaskhArabic-Regular.ttf NotoSansArabic-Regular.ttf NotoSans-Regular.ttf"

[ -f "$OUT/.done" ] && exit 0
make_work_dir
(cd "$WORK" && apt-get download -qq "fonts-noto-core=$VERSION" >/dev/null 2>&1) ||
    { echo "$(basename "$0"): apt-get download fonts-noto-core failed" >&2; exit 1; }
dpkg-deb -x "$WORK"/fonts-noto-core_*.deb "$WORK/tree"
rm -rf "$OUT"
mkdir -p "$OUT"
for face in $FACES; do cp "$WORK/tree/usr/share/fonts/truetype/noto/$face" "$OUT/"; done
touch "$OUT/.done"
