#!/bin/sh
# XML at size (not a test: it prints, it never fails on a figure): "Get XML
# File Settings" and "Evaluate XPath Query" run as script lines on a file of
# N elements and on one of N/10, under wine64, and Wine's own MSXML (libxml2
# inside) loading the same files and selecting the same nodes as the peer.
# A time ratio near 10 is linear, near 100 quadratic; memory (the working
# set a run added at its peak) is printed as a multiple of the file's size,
# whole and past what the same run on a file of one element takes (the
# start of the interpreter or of MSXML, which no file size changes).
#   elements: N elements <a x="1">t</a>, a line each, each one selected
#   comments: N empty comments before the root's end, a line each, no
#             element selected
# and "Edit XML File" adding one element to each (so that it lays the whole
# file out again, without its white space).
#
# usage: bench/xml_size.sh [N]   (after a win64 build)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BENCH=$ROOT/build/win64/bench/xml_size_bench.exe
[ -x "$BENCH" ] || { echo "build the win64 preset first ($BENCH missing)" >&2; exit 1; }
N=${1:-1000000}
WORK=$ROOT/build/bench/xml_size
rm -rf "$WORK" && mkdir -p "$WORK"
xmlfile() {  # xmlfile KIND COUNT OUT
    python3 - "$1" "$2" > "$3" <<'PY'
import sys
kind, count = sys.argv[1], int(sys.argv[2])
item = '<a x="1">t</a>\n' if kind == 'elements' else '<!---->\n'
sys.stdout.write('<root>\n' + item * count + '</root>\n')
PY
}
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
measure() {  # measure MODE FILE ARGS...: "seconds megabytes result"
    "$ROOT/scripts/wine-run" "$BENCH" "$@" 2>/dev/null | tr -d '\r' | tail -1
}
run() {  # run LABEL MODE ARGS...: the mode on the file and on its tenth
    label=$1 mode=$2 && shift 2
    big=$(measure "$mode" "$(winpath "$WORK/$kind.xml")" "$@")
    small=$(measure "$mode" "$(winpath "$WORK/$kind-tenth.xml")" "$@")
    one=$(measure "$mode" "$(winpath "$WORK/one.xml")" "$@")
    python3 - "$label" "$size" "$big" "$small" "$one" <<'PY'
import sys
label, size, big, small, one = sys.argv[1], float(sys.argv[2]), *(a.split() for a in sys.argv[3:6])
seconds, megabytes, result = float(big[0]), float(big[1]), big[2]
tenth, start = float(small[0]), float(one[1])
print(f"{label:36} {seconds:8.2f} s (tenth {tenth:6.3f} s, ratio {seconds / tenth if tenth else 0:5.1f})"
      f"  memory {megabytes:7.1f} MB = {megabytes / size:5.1f} x the file, {(megabytes - start) / size:5.1f} x"
      f" past the {start:4.1f} MB of a one-element file  (result {result})")
PY
}
printf '<root><a x="1">t</a></root>\n' > "$WORK/one.xml"
for kind in elements comments; do
    xmlfile $kind "$N" "$WORK/$kind.xml"
    xmlfile $kind $((N / 10)) "$WORK/$kind-tenth.xml"
    size=$(python3 -c "import os,sys; print(round(os.path.getsize(sys.argv[1]) / 1048576, 1))" "$WORK/$kind.xml")
    if [ $kind = elements ]; then name=a attribute=x; else name=b attribute=; fi
    echo "== $N $kind ($size MB)"
    run "Get XML File Settings" settings "root\\$name" "$attribute"
    run "Evaluate XPath Query" xpath "$name"
    run "Edit XML File" edit "root\\b"
    run "peer: Wine's MSXML, the same nodes" peer "/root/$name"
done
