"""The command line the source checks share: the source root in, one line a
fault out, exit status 1 when there is any."""
import pathlib
import sys


def run(faults):
    found = list(faults(pathlib.Path(sys.argv[1])))
    for fault in found:
        print(fault)
    return 1 if found else 0
