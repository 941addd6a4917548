#!/usr/bin/env python3
"""Writes a deterministic tree of about SIZE_MB megabytes of mixed files for
the extraction benchmark: text (compresses well), x86-like code (BCJ's
kind), and incompressible data, in files from a few kilobytes to several
megabytes, spread over nested folders.

usage: make_bench_tree.py FOLDER SIZE_MB
"""
import os
import random
import sys

WORDS = ("setup install archive folder file registry value engine wizard page "
         "progress cancel extract compress license readme version product").split()


def text_block(rng, size):
    out = []
    length = 0
    while length < size:
        line = " ".join(rng.choice(WORDS) for _ in range(rng.randint(4, 14))) + "\r\n"
        out.append(line)
        length += len(line)
    return "".join(out).encode()[:size]


def code_block(rng, size):
    out = bytearray()
    while len(out) < size:
        out += bytes([0x55, 0x8B, 0xEC, 0xE8]) + rng.randrange(1 << 20).to_bytes(4, "little")
        out += rng.randbytes(rng.randint(2, 12))
    return bytes(out[:size])


def main():
    root, total = sys.argv[1], int(sys.argv[2]) * 1_000_000
    rng = random.Random(20261212)
    kinds = (text_block, code_block, lambda r, n: r.randbytes(n))
    written = index = 0
    while written < total:
        size = min(int(rng.lognormvariate(11, 1.6)), 8_000_000, total - written) or 1
        folder = os.path.join(root, f"dir{index % 23:02d}", f"sub{index % 7}")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, f"file{index:05d}.bin"), "wb") as f:
            f.write(kinds[index % 3](rng, size))
        written += size
        index += 1


if __name__ == "__main__":
    main()
