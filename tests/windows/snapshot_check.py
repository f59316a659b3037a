#!/usr/bin/env python3
"""Checks a snapshot written by the Windows executable.

    snapshot_check.py FILE WIDTH HEIGHT

Exit status 0 when FILE is a complete 8-bit RGB PNG of WIDTH x HEIGHT whose
text chunks are tEXt "Title" (its own name), tEXt "Author" and zTXt
"Description", and whose picture is a drawn figure: many colours and a fair
share of lit pixels, not a cleared or half-drawn frame. Prints what it found.
"""
import os
import struct
import sys
import zlib


def chunks(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("no PNG signature")
    at = 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        crc = struct.unpack(">I", data[at + 8 + length:at + 12 + length])[0]
        if zlib.crc32(kind + body) != crc:
            raise ValueError("bad CRC in " + kind.decode("latin-1"))
        yield kind.decode("latin-1"), body
        at += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter(raw, width, height):
    stride = width * 3
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - 3] if i >= 3 else 0
            up = previous[i]
            upLeft = previous[i - 3] if i >= 3 else 0
            predictor = (0, left, up, (left + up) // 2, paeth(left, up, upLeft))[kind]
            line[i] = (line[i] + predictor) & 0xFF
        rows.append(bytes(line))
        previous = line
    return rows


def main():
    path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    data = open(path, "rb").read()
    found = list(chunks(data))
    kinds = [kind for kind, _ in found]
    if kinds[0] != "IHDR" or kinds[-1] != "IEND":
        raise ValueError("chunks out of order: %s" % kinds)
    w, h, depth, colour = struct.unpack(">IIBB", found[0][1][:10])
    if (w, h, depth, colour) != (width, height, 8, 2):
        raise ValueError("header %dx%d depth %d colour type %d" % (w, h, depth, colour))

    texts = {}
    for kind, body in found:
        if kind == "tEXt":
            key, value = body.split(b"\0", 1)
            texts[key.decode("latin-1")] = ("tEXt", value.decode("latin-1"))
        elif kind == "zTXt":
            key, rest = body.split(b"\0", 1)
            texts[key.decode("latin-1")] = ("zTXt", zlib.decompress(rest[1:]).decode("latin-1"))
    expected = {
        "Title": ("tEXt", os.path.basename(path)),
        "Author": ("tEXt", "Ostrevane"),
        "Description": ("zTXt", "Kaleidoscope Snapshot"),
    }
    if texts != expected:
        raise ValueError("text chunks %s" % texts)

    rows = unfilter(zlib.decompress(b"".join(b for k, b in found if k == "IDAT")), w, h)
    colours, lit = set(), 0
    for row in rows[::4]:
        for x in range(0, w * 3, 12):
            pixel = row[x:x + 3]
            colours.add(pixel)
            lit += max(pixel) > 24
    sampled = len(rows[::4]) * len(range(0, w * 3, 12))
    print("%s: %dx%d, %d colours, %.1f%% lit, texts %s" %
          (path, w, h, len(colours), 100.0 * lit / sampled, sorted(texts)))
    if len(colours) < 64 or lit < sampled // 20:
        raise ValueError("the picture holds no drawn figure")


if __name__ == "__main__":
    try:
        main()
    except (ValueError, OSError, zlib.error, struct.error, IndexError) as problem:
        print("%s: %s" % (sys.argv[1] if len(sys.argv) > 1 else "?", problem))
        sys.exit(1)
