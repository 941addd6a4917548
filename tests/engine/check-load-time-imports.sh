#!/bin/sh
# Fails when a program or library binds at load time a library that is not
# on the system's KnownDLLs list: Windows looks for such a library beside the
# program first, so one planted beside a downloaded setup would run in it.
# Nor one whose start is slow and that the first page does not need: the
# common dialogs library starts the print spooler's libraries, the image
# help library the debug-help library.
# Usage: check-load-time-imports.sh OBJDUMP FILE [OBJDUMP FILE]...
set -u
known="kernel32 user32 gdi32 advapi32 shell32 ole32 oleaut32 shlwapi msvcrt imagehlp comdlg32 rpcrt4
       ws2_32 setupapi psapi imm32 normaliz gdiplus shcore combase sechost wldap32"
slow="comdlg32 winspool imagehlp"
status=0
while [ $# -ge 2 ]; do
    objdump=$1 file=$2
    shift 2
    if [ ! -f "$file" ]; then
        echo "not built: $file"
        status=1
        continue
    fi
    imports=$("$objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name: \(.*\)\.dll$/\1/Ip' | tr 'A-Z' 'a-z')
    if [ -z "$imports" ]; then
        echo "no import table read from $file"
        status=1
        continue
    fi
    for name in $imports; do
        case " $slow " in
            *" $name "*) echo "$file binds $name.dll at load time, which slows every start"; status=1; continue ;;
        esac
        case " $(echo $known) " in
            *" $name "*) ;;
            *) echo "$file binds $name.dll at load time"; status=1 ;;
        esac
    done
done
exit $status
