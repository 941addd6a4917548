#!/bin/sh
# Growth benchmark (not a test: it prints, it never fails on a figure): the
# cost of expanding a settings query's result of N values, of showing a
# dialog page of N labels, of reading an XML file of N MB, and of "Edit INI
# File" on a value of N characters and on N/16 lines, each against twice the
# size in the same process under wine64. A ratio near 2 is linear; near 4
# quadratic.
#
# usage: bench/growth.sh [VALUES] [LABELS] [XML_MB] [INI_CHARS]   (after a win64 build)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BENCH=$ROOT/build/win64/bench/growth_bench.exe
[ -x "$BENCH" ] || { echo "build the win64 preset first ($BENCH missing)" >&2; exit 1; }
VALUES=${1:-1000000}
LABELS=${2:-2000}
XML_MB=${3:-25}
INI_CHARS=${4:-16000000}
WORK=$ROOT/build/bench/growth
rm -rf "$WORK" && mkdir -p "$WORK"
page() {  # page LABELS OUT: a page of that many labels in rows
    python3 - "$1" > "$WORK/page.txt" <<'PY'
import sys
count = int(sys.argv[1])
print("object Labels: TPoolTemplate\n  ClientHeight = 480\n  ClientWidth = 640\n  Caption = 'Labels'")
for i in range(count):
    print(f"  object Label{i}: TLabel\n    Left = {8 + (i % 6) * 100}\n    Top = {8 + (i // 6) % 40 * 11}\n"
          f"    Caption = 'Label {i}'\n  end")
print("end")
PY
    python3 "$ROOT/tools/mkform.py" "$WORK/page.txt" -o "$2"
    : > "$2.zovf"  # the page's rules file, without rules
}
page "$LABELS" "$WORK/small.dfm"
page $((LABELS * 2)) "$WORK/big.dfm"
xml() {  # xml MB OUT: settings elements, each with an attribute, a child and text
    python3 - "$1" > "$2" <<'PY'
import sys
size = int(sys.argv[1]) << 20
out = ['<?xml version="1.0" encoding="UTF-8"?>\n<settings>\n']
length, i = len(out[0]), 0
while length < size:
    item = (f'  <setting name="key{i}" kind="text">value {i} &amp; more'
            f'<note lang="en">note {i % 97}</note></setting>\n')
    out.append(item)
    length += len(item)
    i += 1
out.append('</settings>\n')
sys.stdout.write(''.join(out))
PY
}
xml "$XML_MB" "$WORK/small.xml"
xml $((XML_MB * 2)) "$WORK/big.xml"
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
"$ROOT/scripts/wine-run" "$BENCH" expand "$VALUES"
"$ROOT/scripts/wine-run" "$BENCH" page "$(winpath "$WORK")" "$(winpath "$WORK/small.dfm")" "$(winpath "$WORK/big.dfm")"
"$ROOT/scripts/wine-run" "$BENCH" xml "$(winpath "$WORK/small.xml")" "$(winpath "$WORK/big.xml")"
"$ROOT/scripts/wine-run" "$BENCH" ini "$INI_CHARS" "$(winpath "$WORK")"
