#!/usr/bin/env python3
"""Runs a command and prints its wall time, the CPU time of all the
processes it started, and the CPU time the Wine server spent meanwhile:
"<wall> <cpu> <server cpu>" in seconds; exits with the command's code.

Programs under Wine start others that leave their parent (msiexec through
start.exe), so this process takes them in as a child subreaper and reaps
them, and their time counts with the command's.

usage: cpu_run.py SERVER_PID COMMAND...   (SERVER_PID 0: no server)
"""
import ctypes
import os
import resource
import subprocess
import sys
import time

PR_SET_CHILD_SUBREAPER = 36


def server_seconds(pid):
    if pid == 0:
        return 0.0
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def reap_orphans(bound=1.0):
    """Reaps the taken-in processes, which end a moment after the command
    saw them end; one that runs on past the bound (a Wine system process
    kept for the prefix) is left."""
    end = time.monotonic() + bound
    while time.monotonic() < end:
        try:
            pid, _, _ = os.wait4(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            time.sleep(0.02)


def main():
    server = int(sys.argv[1])
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    # The children's time from before the start (a launcher's, carried over
    # by exec) is not the command's.
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    server_start, start = server_seconds(server), time.monotonic()
    code = subprocess.call(sys.argv[2:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.monotonic() - start
    reap_orphans()
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = usage.ru_utime + usage.ru_stime - before.ru_utime - before.ru_stime
    print(f"{wall:.2f} {cpu:.2f} {server_seconds(server) - server_start:.2f}")
    sys.exit(code)


main()
