#!/usr/bin/env python3
"""Writes the PNG test images: a small image of every colour type and an
interlaced one, each pixel given by the formulas below, so that a test can
compute what every pixel must decode to; and the start-up window's logo
"kestrelforge.png" (32 x 32, a shaded disc). The writer is independent of
the engine's PNG code on purpose.

With --back-arrows it writes instead the sixteen images of the back button
that the programs carry in their resources (AEROBUTTONS_BACK_*.png): a
glossy round button with a white left arrow, and the flat arrow of the
newer systems, each normal, hot, down and disabled, in 30 and 38 pixels.

usage: mkpng.py OUTDIR
       mkpng.py --back-arrows OUTDIR
"""
import argparse
import struct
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


def rgba_png(size, pixel):
    """An 8-bit RGBA image of size x size; pixel(x, y) gives (r, g, b, a)."""
    raw = bytearray()
    for y in range(size):
        raw.append(0)
        for x in range(size):
            raw += bytes(pixel(x, y))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw))) +
            chunk(b"IEND", b""))


def logo():
    def pixel(x, y):
        d = ((x - 15.5) ** 2 + (y - 15.5) ** 2) ** 0.5
        inside = max(0.0, min(1.0, 15.0 - d))
        shade = max(0.3, 1.0 - d / 28.0)
        return int(230 * shade), int(120 * shade), int(30 * shade), int(255 * inside)
    return rgba_png(32, pixel)


# The back arrows, in coordinates where the image is 1 x 1: a shaft and two
# arms meeting at the tip on the left. Edges are smoothed by sampling each
# pixel 4 x 4 times.
SAMPLES = [(i + 0.5) / 4 for i in range(4)]
ARROW = [((0.25, 0.5), (0.76, 0.5)), ((0.25, 0.5), (0.48, 0.27)), ((0.25, 0.5), (0.48, 0.73))]


def segment_distance(px, py, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return ((px - ax - t * dx) ** 2 + (py - ay - t * dy) ** 2) ** 0.5


def coverage(size, x, y, inside):
    hits = sum(inside((x + sx) / size, (y + sy) / size) for sx in SAMPLES for sy in SAMPLES)
    return hits / 16.0


def on_arrow(width):
    return lambda u, v: any(segment_distance(u, v, a, b) <= width / 2 for a, b in ARROW)


def mix(c1, c2, t):
    return tuple(int(round(a + (b - a) * t)) for a, b in zip(c1, c2))


def glossy_button(size, top, bottom, arrow):
    """A round button shaded from Top to Bottom, a gloss over its upper half
    and a darker rim, with a left arrow in the colour Arrow."""
    disc = lambda u, v: (u - 0.5) ** 2 + (v - 0.5) ** 2 <= 0.47 ** 2
    inner = lambda u, v: (u - 0.5) ** 2 + (v - 0.5) ** 2 <= (0.47 - 1.2 / size) ** 2
    gloss = lambda u, v: ((u - 0.5) / 0.38) ** 2 + ((v - 0.3) / 0.22) ** 2 <= 1
    shape = on_arrow(0.12)

    def pixel(x, y):
        alpha = coverage(size, x, y, disc)
        if alpha == 0:
            return 0, 0, 0, 0
        face = mix(top, bottom, (y + 0.5) / size)
        face = mix(face, (255, 255, 255), 0.35 * coverage(size, x, y, gloss))
        face = mix(mix(bottom, (0, 0, 0), 0.25), face, coverage(size, x, y, inner))
        face = mix(face, arrow, coverage(size, x, y, shape))
        return face + (int(round(255 * alpha)),)
    return rgba_png(size, pixel)


def flat_arrow(size, colour):
    shape = on_arrow(0.1)
    return rgba_png(size, lambda x, y: colour + (int(round(255 * coverage(size, x, y, shape))),))


# Per state: the glossy button's top and bottom shade and arrow, and the
# flat arrow's colour.
BACK_STATES = {
    "": ((96, 156, 232), (22, 74, 170), (255, 255, 255), (96, 96, 96)),
    "_HOT": ((140, 196, 255), (50, 118, 214), (255, 255, 255), (51, 153, 255)),
    "_DOWN": ((58, 108, 180), (12, 44, 110), (235, 235, 235), (0, 84, 166)),
    "_DISABLED": ((206, 206, 206), (150, 150, 150), (236, 236, 236), (200, 200, 200)),
}


def back_arrows(out):
    for scale, size in (("100", 30), ("125", 38)):
        for state, (top, bottom, arrow, flat) in BACK_STATES.items():
            name = "AEROBUTTONS_BACK_" + scale + state
            (out / (name + ".png")).write_bytes(glossy_button(size, top, bottom, arrow))
            (out / (name + "_8.png")).write_bytes(flat_arrow(size, flat))


def main():
    parser = argparse.ArgumentParser(description="Write the PNG test images, or the back button's images.")
    parser.add_argument("--back-arrows", action="store_true", help="write the back button's sixteen images instead")
    parser.add_argument("outdir")
    args = parser.parse_args()
    out = Path(args.outdir)
    out.mkdir(parents=True, exist_ok=True)
    if args.back_arrows:
        back_arrows(out)
        return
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
