#!/bin/sh
# Download benchmark of the HTTP client (not a test: it prints, it never
# fails on a figure). One document of SIZE MiB (1024 by default) from two
# loopback servers, the Python source of bench/http_source.py and Debian's
# nginx (a file of zeros on disk; skipped where nginx is not installed),
# fetched by:
#   THttpCli        the engine's client under wine64, the bytes thrown away
#   THttpCli, file  the same writing into a file, as the download thread does
#   WinINet         the system's client under the same wine64 (Python only)
#   curl (Linux)    thrown away, and written into a file on the same disk
# Times are measured inside each program (the transfer, not Wine's start);
# each is the best of three runs. The figure that counts: the client
# writing the file against curl writing it (goal 0.8).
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
# curl writes where the client's file goes: the prefix's disk.
CURL_FILE=$WINEPREFIX/drive_c/http_download_bench_curl.tmp

WORK=$(mktemp -d)
SERVERS=
trap 'for p in $SERVERS; do kill "$p" 2>/dev/null; done; rm -rf "$WORK" "$CURL_FILE"' EXIT
python3 "$ROOT/bench/http_source.py" "$WORK/python.port" &
SERVERS=$!
while [ ! -s "$WORK/python.port" ]; do sleep 0.1; done

# nginx on a free port, with a folder, pid, logs and temporary paths of its own.
NGINX=$(command -v nginx || { [ -x /usr/sbin/nginx ] && echo /usr/sbin/nginx; } || true)
if [ -n "$NGINX" ]; then
    mkdir -p "$WORK/nginx/html" "$WORK/nginx/temp"
    dd if=/dev/zero of="$WORK/nginx/html/$SIZE" bs=1M count="$SIZE" status=none
    NGINX_PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    cat > "$WORK/nginx/nginx.conf" <<CONF
daemon off;
master_process off;
pid $WORK/nginx/nginx.pid;
error_log $WORK/nginx/error.log;
events { worker_connections 16; }
http {
    access_log off;
    client_body_temp_path $WORK/nginx/temp/body;
    proxy_temp_path $WORK/nginx/temp/proxy;
    fastcgi_temp_path $WORK/nginx/temp/fastcgi;
    uwsgi_temp_path $WORK/nginx/temp/uwsgi;
    scgi_temp_path $WORK/nginx/temp/scgi;
    sendfile on;
    server { listen 127.0.0.1:$NGINX_PORT; root $WORK/nginx/html; }
}
CONF
    "$NGINX" -p "$WORK/nginx" -c "$WORK/nginx/nginx.conf" -e "$WORK/nginx/error.log" &
    SERVERS="$SERVERS $!"
    tries=0
    until curl -s -o /dev/null "http://127.0.0.1:$NGINX_PORT/"; do
        tries=$((tries + 1))
        [ $tries -lt 100 ] || { echo "nginx did not start" >&2; cat "$WORK/nginx/error.log" >&2; exit 1; }
        sleep 0.1
    done
fi

. "$ROOT/bench/timing.sh"
# best_download COMMAND...: the shortest of three runs ("<bytes> <seconds>",
# and for the client its time split), as that run's line.
best_download() {
    best=
    for _ in 1 2 3; do
        rm -f "$CURL_FILE"
        sync
        out=$("$@")
        bytes=${out%% *}
        [ "$bytes" = $((SIZE * 1048576)) ] || { echo "short download: $out" >&2; exit 1; }
        best=$(echo "$out|$best" | awk -F'|' '{ split($1, a, " "); split($2, b, " ") }
            END { print ($2 == "" || a[2] < b[2]) ? $1 : $2 }')
    done
    echo "$best"
}
seconds() { echo "$1" | awk '{ print $2 }'; }
curl_run() { curl -s -o "${2:-/dev/null}" -w '%{size_download} %{time_total}' "$1"; }
# Where the client's time went, per MiB: handling the socket's data events
# (the receives and the body; the body alone), and waiting for the next.
split_line() {
    echo "$1" | awk -v size="$SIZE" '{ printf "%d data events; per MiB %.2f ms in all: %.2f handling events (%.3f of it the body), %.2f waiting for them",
        $3, 1000 * $2 / size, 1000 * $4 / size, 1000 * $5 / size, 1000 * ($2 - $4) / size }'
}
rate() { awk "BEGIN { printf \"%.0f MiB/s\", $SIZE / $1 }"; }

# measure NAME URL [WININET]: the client and curl from one server.
measure() {
    client_run=$(best_download "$WINE" "$BENCH" client "$2")
    client=$(seconds "$client_run")
    file_run=$(best_download "$WINE" "$BENCH" file "$2")
    file=$(seconds "$file_run")
    native=$(seconds "$(best_download curl_run "$2")")
    native_file=$(seconds "$(best_download curl_run "$2" "$CURL_FILE")")
    echo "$SIZE MiB from $1, best of three:"
    echo "  THttpCli (wine64)  ${client} s  $(rate "$client")"
    echo "  THttpCli, file     ${file} s  $(rate "$file")"
    if [ -n "${3:-}" ]; then
        wininet=$(seconds "$(best_download "$WINE" "$BENCH" wininet "$2")")
        echo "  WinINet  (wine64)  ${wininet} s  $(rate "$wininet")"
    fi
    echo "  curl     (Linux)   ${native} s  $(rate "$native")"
    echo "  curl, file         ${native_file} s  $(rate "$native_file")"
    [ -n "${3:-}" ] && echo "  speed of THttpCli against WinINet: $(ratio "$wininet" "$client")"
    echo "  speed of THttpCli against curl:    $(ratio "$native" "$client")"
    echo "  speed of THttpCli, file against curl, file: $(ratio "$native_file" "$file") (goal: 0.8 or more)"
    echo "  THttpCli: $(split_line "$client_run")"
    echo "  THttpCli, file: $(split_line "$file_run")"
}

measure "the Python source" "http://127.0.0.1:$(cat "$WORK/python.port")/$SIZE" wininet
if [ -n "$NGINX" ]; then
    measure "nginx" "http://127.0.0.1:$NGINX_PORT/$SIZE"
else
    echo "nginx is not installed: no run against it"
fi
