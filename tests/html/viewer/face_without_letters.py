#!/usr/bin/env python3
"""Writes a copy of a TrueType face whose character map lacks some letters,
under a family name of its own: a face that has a script but not all of its
letters, which no installed face is.

usage: face_without_letters.py SOURCE TARGET FAMILY HEX[-HEX]...
"""
import struct
import sys


def tables(font):
    count = struct.unpack_from('>H', font, 4)[0]
    found = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack_from('>4sLLL', font, 12 + 16 * i)
        found[tag] = font[offset:offset + length]
    return found


def character_map(cmap):
    """Character to glyph of the Windows Unicode subtable of format 4."""
    count = struct.unpack_from('>H', cmap, 2)[0]
    for i in range(count):
        platform, encoding, offset = struct.unpack_from('>HHL', cmap, 4 + 8 * i)
        if (platform, encoding) == (3, 1) and struct.unpack_from('>H', cmap, offset)[0] == 4:
            break
    else:
        sys.exit('no Windows Unicode character map of format 4')
    segments = struct.unpack_from('>H', cmap, offset + 6)[0] // 2
    at = offset + 14
    ends = struct.unpack_from('>%dH' % segments, cmap, at)
    starts = struct.unpack_from('>%dH' % segments, cmap, at + 2 * segments + 2)
    deltas = struct.unpack_from('>%dh' % segments, cmap, at + 4 * segments + 2)
    ranges_at = at + 6 * segments + 2
    glyphs = {}
    for s in range(segments):
        range_offset = struct.unpack_from('>H', cmap, ranges_at + 2 * s)[0]
        for ch in range(starts[s], ends[s] + 1):
            if ch == 0xFFFF:
                continue
            if range_offset == 0:
                glyph = (ch + deltas[s]) & 0xFFFF
            else:
                glyph = struct.unpack_from('>H', cmap, ranges_at + 2 * s + range_offset + 2 * (ch - starts[s]))[0]
                glyph = (glyph + deltas[s]) & 0xFFFF if glyph else 0
            if glyph:
                glyphs[ch] = glyph
    return glyphs


def format4(glyphs):
    """A character map table of one Windows Unicode subtable of format 4."""
    segments = []
    for ch in sorted(glyphs):
        last = segments[-1] if segments else None
        if last and last[1] + 1 == ch and glyphs[last[1]] + 1 == glyphs[ch]:
            last[1] = ch
        else:
            segments.append([ch, ch])
    segments.append([0xFFFF, 0xFFFF])
    n = len(segments)
    deltas = [(glyphs[s[0]] - s[0]) & 0xFFFF if s[0] != 0xFFFF else 1 for s in segments]
    power = 1
    while power * 2 <= n:
        power *= 2
    body = struct.pack('>%dH' % n, *[s[1] for s in segments]) + b'\0\0'
    body += struct.pack('>%dH' % n, *[s[0] for s in segments])
    body += struct.pack('>%dH' % n, *deltas) + b'\0\0' * n
    sub = struct.pack('>7H', 4, 14 + len(body), 0, 2 * n, 2 * power, (power.bit_length() - 1), 2 * n - 2 * power) + body
    return struct.pack('>HHHHL', 0, 1, 3, 1, 12) + sub


def names(family):
    records = [(1, family), (2, 'Regular'), (4, family), (6, family.replace(' ', ''))]
    strings = b''
    heads = b''
    for name_id, text in records:
        data = text.encode('utf-16-be')
        heads += struct.pack('>6H', 3, 1, 0x409, name_id, len(data), len(strings))
        strings += data
    return struct.pack('>3H', 0, len(records), 6 + len(heads)) + heads + strings


def checksum(data):
    data += b'\0' * (-len(data) % 4)
    return sum(struct.unpack('>%dL' % (len(data) // 4), data)) & 0xFFFFFFFF


def write(found, target):
    tags = sorted(found)
    n = len(tags)
    power = 1
    while power * 2 <= n:
        power *= 2
    found[b'head'] = found[b'head'][:8] + b'\0\0\0\0' + found[b'head'][12:]
    offset = 12 + 16 * n
    directory = struct.pack('>LHHHH', 0x00010000, n, 16 * power, power.bit_length() - 1, 16 * n - 16 * power)
    body = b''
    for tag in tags:
        data = found[tag]
        directory += struct.pack('>4sLLL', tag, checksum(data), offset + len(body), len(data))
        body += data + b'\0' * (-len(data) % 4)
    font = bytearray(directory + body)
    head_at = offset + body.index(found[b'head'])
    struct.pack_into('>L', font, head_at + 8, (0xB1B0AFBA - checksum(bytes(font))) & 0xFFFFFFFF)
    with open(target, 'wb') as out:
        out.write(font)


def main():
    source, target, family = sys.argv[1:4]
    dropped = set()
    for item in sys.argv[4:]:
        low, _, high = item.partition('-')
        dropped.update(range(int(low, 16), int(high or low, 16) + 1))
    with open(source, 'rb') as f:
        found = tables(f.read())
    glyphs = {ch: g for ch, g in character_map(found[b'cmap']).items() if ch not in dropped}
    found[b'cmap'] = format4(glyphs)
    found[b'name'] = names(family)
    write(found, target)


if __name__ == '__main__':
    main()
