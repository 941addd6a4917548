#!/bin/sh
# The archives that the workers tests made through zov.lib, checked by the
# Linux 7-Zip: every archive passes "7zz t" (those named *-encrypted.7z with
# the password), and an archive with a ".names" file lists exactly those
# names (one a line, in any order).
set -eu
MADE=$1
PASSWORD=$(cat "$2")
count=0
# 7zz with the password for the encrypted archives.
seven() {
    archive=$1; shift
    case "$archive" in
        *-encrypted.7z) 7zz "$@" "-p$PASSWORD" "$archive" ;;
        *) 7zz "$@" "$archive" ;;
    esac
}
for archive in "$MADE"/*.7z; do
    seven "$archive" t >/dev/null || { echo "7zz t failed: $archive"; exit 1; }
    if [ -f "$archive.names" ]; then
        expected=$(sort "$archive.names")
        listed=$(seven "$archive" l -slt -sccUTF-8 | sed -n 's/^Path = //p' | tail -n +2 | tr '/' '\\' | sort)
        [ "$expected" = "$listed" ] || { echo "listing differs: $archive"; exit 1; }
    fi
    count=$((count + 1))
done
[ "$count" -gt 0 ] || { echo "no archives in $MADE"; exit 1; }
echo "$count archives accepted by 7zz"
