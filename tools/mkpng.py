#!/usr/bin/env python3
"""Writes the PNG test images: a small image of every colour type and an
interlaced one, each pixel given by the formulas below, so that a test can
compute what every pixel must decode to; and the start-up window's logo
"kestrelforge.png" (32 x 32, a shaded disc). The writer is independent of
the engine's PNG code on purpose.

usage: mkpng.py OUTDIR
"""
import struct
import sys
import zlib
from pathlib import Path

W, H = 5, 5  # odd sizes leave some interlace passes short or empty
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def red(x, y): return x * 50
def green(x, y): return y * 60
def blue(x, y): return (x + y) * 25
def grey(x, y): return (x * 5 + y) % 16         # 4-bit grey level
def alpha(x, y): return 255 - x * 60
def index(x, y): return (x + 2 * y) % 4         # 2-bit palette index


PALETTE = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (10, 20, 30)]


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def pack_bits(values, depth):
    out, acc, used = bytearray(), 0, 0
    for v in values:
        acc = (acc << depth) | v
        used += depth
        if used == 8:
            out.append(acc)
            acc, used = 0, 0
    if used:
        out.append(acc << (8 - used))
    return bytes(out)


def rows(pixel, depth, passes):
    raw = bytearray()
    for x0, y0, dx, dy in passes:
        xs = range(x0, W, dx)
        for y in range(y0, H, dy):
            if not xs:
                continue
            samples = [s for x in xs for s in pixel(x, y)]
            if depth == 16:
                line = b"".join(struct.pack(">H", s * 257) for s in samples)
            else:
                line = pack_bits(samples, depth)
            raw += b"\x01" + sub_filter(line, max(1, len(pixel(0, 0)) * depth // 8))
    return bytes(raw)


def sub_filter(line, bpp):
    return bytes((line[i] - (line[i - bpp] if i >= bpp else 0)) & 0xFF for i in range(len(line)))


def png(color_type, depth, pixel, extra=b"", interlace=False):
    header = struct.pack(">IIBBBBB", W, H, depth, color_type, 0, 0, 1 if interlace else 0)
    data = zlib.compress(rows(pixel, depth, ADAM7 if interlace else [(0, 0, 1, 1)]))
    # The image data split over two chunks, as encoders may do.
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra + chunk(b"tEXt", b"Comment\x00test") +
            chunk(b"IDAT", data[:7]) + chunk(b"IDAT", data[7:]) + chunk(b"IEND", b""))


def logo():
    size = 32
    raw = bytearray()
    for y in range(size):
        raw.append(0)
        for x in range(size):
            d = ((x - 15.5) ** 2 + (y - 15.5) ** 2) ** 0.5
            inside = max(0.0, min(1.0, 15.0 - d))
            shade = max(0.3, 1.0 - d / 28.0)
            raw += bytes((int(230 * shade), int(120 * shade), int(30 * shade), int(255 * inside)))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw))) +
            chunk(b"IEND", b""))


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    plte = chunk(b"PLTE", bytes(c for rgb in PALETTE for c in rgb))
    images = {
        "palette.png": png(3, 2, lambda x, y: [index(x, y)], plte + chunk(b"tRNS", b"\xff\x00")),
        "grey.png": png(0, 4, lambda x, y: [grey(x, y)], chunk(b"tRNS", b"\x00\x05")),
        "alpha.png": png(6, 8, lambda x, y: [red(x, y), green(x, y), blue(x, y), alpha(x, y)]),
        "interlaced.png": png(2, 16, lambda x, y: [red(x, y), green(x, y), blue(x, y)], interlace=True),
    }
    images["kestrelforge.png"] = logo()
    for name, data in images.items():
        (out / name).write_bytes(data)


if __name__ == "__main__":
    main()
