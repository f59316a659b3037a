#!/usr/bin/env python3
"""Measures a screenshot of the X server (a binary PPM, as `import -window root
ppm:FILE` writes it).

    screen_check.py drawn FILE           exit status 0 when the screen shows a
                                         drawn figure: many colours and a fair
                                         share of lit pixels
    screen_check.py turn FILE DEGREES    prints the mean luminance difference
                                         between the picture and itself turned
                                         about its centre (5 x 5 box-blurred)
"""
import math
import sys


def read_ppm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at) + 1
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise ValueError("not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at + 1:at + 1 + width * height * 3]
    if len(pixels) != width * height * 3:
        raise ValueError("truncated PPM")
    return width, height, pixels


def drawn(path):
    width, height, pixels = read_ppm(path)
    colours, lit, sampled = set(), 0, 0
    for y in range(0, height, 4):
        row = y * width * 3
        for x in range(0, width, 4):
            pixel = pixels[row + 3 * x:row + 3 * x + 3]
            colours.add(pixel)
            lit += max(pixel) > 24
            sampled += 1
    print("%s: %dx%d, %d colours, %.1f%% lit" % (path, width, height, len(colours),
                                                  100.0 * lit / sampled))
    return len(colours) >= 64 and lit >= sampled // 20


def turn(path, degrees):
    width, height, pixels = read_ppm(path)
    # Summed-area table of the luminance, for 5 x 5 box means in O(1).
    table = [[0.0] * (width + 1) for _ in range(height + 1)]
    for y in range(height):
        running, row, above, here = 0.0, y * width * 3, table[y], table[y + 1]
        for x in range(width):
            i = row + 3 * x
            running += (pixels[i] + pixels[i + 1] + pixels[i + 2]) / 3.0
            here[x + 1] = above[x + 1] + running

    def box(x, y):
        x0, y0 = max(0, x - 2), max(0, y - 2)
        x1, y1 = min(width, x + 3), min(height, y + 3)
        total = table[y1][x1] - table[y0][x1] - table[y1][x0] + table[y0][x0]
        return total / ((x1 - x0) * (y1 - y0))

    cx, cy, size = (width - 1) / 2.0, (height - 1) / 2.0, min(width, height)
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))

    # The logo banner (bottom right) is not part of the figure.
    def excluded(x, y):
        return x > 0.6 * width and y > 0.85 * height

    total, samples = 0.0, 0
    for y in range(0, height, 2):
        for x in range(0, width, 2):
            dx, dy = x - cx, y - cy
            r = math.hypot(dx, dy)
            if r < 0.08 * size or r > 0.45 * size:
                continue
            tx, ty = cx + dx * c - dy * s, cy + dx * s + dy * c
            if excluded(x, y) or excluded(tx, ty):
                continue
            x0, y0 = int(tx), int(ty)
            fx, fy = tx - x0, ty - y0
            turned = ((box(x0, y0) * (1 - fx) + box(x0 + 1, y0) * fx) * (1 - fy) +
                      (box(x0, y0 + 1) * (1 - fx) + box(x0 + 1, y0 + 1) * fx) * fy)
            total += abs(box(x, y) - turned)
            samples += 1
    print("%.3f" % (total / samples if samples else 0.0))
    return True


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "drawn":
        return 0 if drawn(sys.argv[2]) else 1
    if len(sys.argv) == 4 and sys.argv[1] == "turn":
        return 0 if turn(sys.argv[2], float(sys.argv[3])) else 1
    print(__doc__.strip(), file=sys.stderr)
    return 2


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (ValueError, OSError) as problem:
        print("%s: %s" % (sys.argv[2] if len(sys.argv) > 2 else "?", problem))
        sys.exit(1)
