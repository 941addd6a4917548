#!/bin/sh
# Download benchmark of the HTTP client (not a test: it prints, it never
# fails on a figure). One document of SIZE MiB (1024 by default) from a
# loopback server, fetched and thrown away by:
#   THttpCli        the engine's client, under wine64
#   THttpCli, file  the same writing into a file, as the download thread does
#   WinINet         the system's client under the same wine64: the fair peer
#   curl (Linux)    the reference for what the loopback server allows
# Times are measured inside each program (the transfer, not Wine's start);
# each is the best of three runs. Target: the client at least as fast as
# WinINet.
#
# usage: bench/http_download.sh [SIZE_MB]   (after a win64 build)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SIZE=${1:-1024}
BENCH=$ROOT/build/win64/bench/http_download_bench.exe
WINE=$ROOT/scripts/wine-run
export WINEPREFIX=$ROOT/build/wineprefix WINEDEBUG=-all
[ -x "$BENCH" ] || { echo "build the win64 preset first ($BENCH missing)" >&2; exit 1; }
"$WINE" cmd /c exit 0 >/dev/null 2>&1  # the prefix exists

PORTFILE=$(mktemp)
python3 "$ROOT/bench/http_source.py" "$PORTFILE" &
SERVER=$!
trap 'kill $SERVER 2>/dev/null; rm -f "$PORTFILE"' EXIT
while [ ! -s "$PORTFILE" ]; do sleep 0.1; done
URL="http://127.0.0.1:$(cat "$PORTFILE")/$SIZE"

. "$ROOT/bench/timing.sh"
# best_download COMMAND...: the shortest of three runs ("<bytes> <seconds>",
# and for the client its time split), as that run's line.
best_download() {
    best=
    for _ in 1 2 3; do
        out=$("$@")
        bytes=${out%% *}
        [ "$bytes" = $((SIZE * 1048576)) ] || { echo "short download: $out" >&2; exit 1; }
        best=$(echo "$out|$best" | awk -F'|' '{ split($1, a, " "); split($2, b, " ") }
            END { print ($2 == "" || a[2] < b[2]) ? $1 : $2 }')
    done
    echo "$best"
}
seconds() { echo "$1" | awk '{ print $2 }'; }
curl_run() { curl -s -o /dev/null -w '%{size_download} %{time_total}' "$URL"; }
# Where the client's time went, per MiB: handling the socket's data events
# (the receives and the body; the body alone), and waiting for the next.
split_line() {
    echo "$1" | awk -v size="$SIZE" '{ printf "%d data events; per MiB %.2f ms in all: %.2f handling events (%.3f of it the body), %.2f waiting for them",
        $3, 1000 * $2 / size, 1000 * $4 / size, 1000 * $5 / size, 1000 * ($2 - $4) / size }'
}
rate() { awk "BEGIN { printf \"%.0f MiB/s\", $SIZE / $1 }"; }

client_run=$(best_download "$WINE" "$BENCH" client "$URL")
client=$(seconds "$client_run")
file_run=$(best_download "$WINE" "$BENCH" file "$URL")
file=$(seconds "$file_run")
wininet=$(seconds "$(best_download "$WINE" "$BENCH" wininet "$URL")")
native=$(seconds "$(best_download curl_run)")
echo "$SIZE MiB from a loopback server, best of three:"
echo "  THttpCli (wine64)  ${client} s  $(rate "$client")"
echo "  THttpCli, file     ${file} s  $(rate "$file")"
echo "  WinINet  (wine64)  ${wininet} s  $(rate "$wininet")"
echo "  curl     (Linux)   ${native} s  $(rate "$native")"
echo "  speed of THttpCli against WinINet: $(ratio "$wininet" "$client") (target: 1.00 or more)"
echo "  speed of THttpCli against curl:    $(ratio "$native" "$client")"
echo "  THttpCli: $(split_line "$client_run")"
echo "  THttpCli, file: $(split_line "$file_run")"
