#!/usr/bin/env python3
"""Writes the pictures that the form designer shows in the containers of
components that are not controls: 24 x 24 bitmaps, 24 bits a pixel, whose
bottom-left pixel is the colour drawn transparent. "CONTAINER.bmp" is the
picture of any component without its own; the others are named after the
class (upper case) they show: a timer's clock, a popup menu, a main menu and
an image list.

usage: mkbmp.py OUTDIR
"""
import argparse
import math
import struct
from pathlib import Path

SIZE = 24
KEY = (255, 0, 255)        # transparent
INK = (0, 0, 0)
PAPER = (255, 255, 255)
FACE = (192, 192, 192)
BLUE = (0, 0, 160)
RED = (200, 0, 0)
TEAL = (0, 128, 128)


def bmp(pixel):
    stride = (SIZE * 3 + 3) & ~3
    rows = b""
    for y in reversed(range(SIZE)):  # bottom-up
        line = b"".join(bytes((b, g, r)) for r, g, b in (pixel(x, y) for x in range(SIZE)))
        rows += line + b"\0" * (stride - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(rows), 0, 0, 14 + len(info))
    return header + info + rows


def inside(x, y, left, top, right, bottom):
    return left <= x <= right and top <= y <= bottom


def frame(x, y, left, top, right, bottom):
    return inside(x, y, left, top, right, bottom) and x in (left, right) or \
        inside(x, y, left, top, right, bottom) and y in (top, bottom)


def container(x, y):
    # A grey box with a blue gem: some component.
    if frame(x, y, 3, 3, 20, 20):
        return INK
    if abs(x - 11.5) + abs(y - 11.5) <= 5:
        return BLUE
    return FACE if inside(x, y, 3, 3, 20, 20) else KEY


def timer(x, y):
    # A clock face with its hands at three o'clock.
    d = math.hypot(x - 11.5, y - 11.5)
    if 9 <= d < 10.5:
        return INK
    if d < 9:
        if x in (11, 12) and 4 <= y <= 12 or y in (11, 12) and 11 <= x <= 17:
            return RED
        return PAPER
    return KEY


def popup_menu(x, y):
    # A menu with three items, the second highlighted.
    if frame(x, y, 5, 2, 18, 21):
        return INK
    if not inside(x, y, 5, 2, 18, 21):
        return KEY
    if inside(x, y, 6, 9, 17, 14):
        return BLUE if not (y == 11 and 8 <= x <= 15) else PAPER
    return INK if y in (5, 17) and 8 <= x <= 15 else PAPER


def main_menu(x, y):
    # A window with a menu bar.
    if frame(x, y, 1, 3, 22, 20):
        return INK
    if not inside(x, y, 1, 3, 22, 20):
        return KEY
    if inside(x, y, 2, 4, 21, 5):
        return BLUE
    if y == 8 and x in range(3, 7) or y == 8 and x in range(9, 14):
        return INK
    return PAPER if y > 9 else FACE


def image_list(x, y):
    # Three pictures on top of each other, the front one last drawn.
    for offset, colour in ((6, BLUE), (3, RED), (0, TEAL)):
        left, top, right, bottom = 2 + offset, 2 + offset, 15 + offset, 15 + offset
        if frame(x, y, left, top, right, bottom):
            return INK
        if inside(x, y, left, top, right, bottom):
            return colour
    return KEY


PICTURES = {"CONTAINER": container, "TTIMER": timer, "TPOPUPMENU": popup_menu,
            "TMAINMENU": main_menu, "TIMAGELIST": image_list}


def main():
    parser = argparse.ArgumentParser(description="Write the form designer's container pictures.")
    parser.add_argument("outdir")
    out = Path(parser.parse_args().outdir)
    out.mkdir(parents=True, exist_ok=True)
    for name, pixel in PICTURES.items():
        # The transparent colour must be the bottom-left pixel.
        assert pixel(0, SIZE - 1) == KEY, name
        (out / (name + ".bmp")).write_bytes(bmp(pixel))


if __name__ == "__main__":
    main()
