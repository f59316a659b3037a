#!/usr/bin/python3
"""A screenshot of one output of KDE Plasma's compositor, as an 8-bit RGB PNG.

usage: kwin_screenshot.py OUTPUT FILE

The compositor's ScreenShot2 interface on the session bus writes the
output's pixels, at their native resolution, into a pipe and replies with
their layout. It answers only callers it trusts: the tests start it with
KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1. Exit code 1 with one line on
failure (no such output, no compositor on the bus).
"""
import os
import struct
import sys
import threading
import zlib

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

# QImage's formats, as the reply names them.
FORMAT_RGB32 = 4
FORMAT_ARGB32 = 5
FORMAT_ARGB32_PREMULTIPLIED = 6


def capture(output):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reading, writing = os.pipe()
    fds = Gio.UnixFDList.new()
    index = fds.append(writing)
    os.close(writing)
    chunks = []

    # The compositor writes the pixels after it replies: the pipe is drained
    # beside the call, or a picture larger than the pipe's buffer would stall.
    def drain():
        with os.fdopen(reading, "rb") as stream:
            while True:
                chunk = stream.read(1 << 20)
                if not chunk:
                    break
                chunks.append(chunk)

    reader = threading.Thread(target=drain)
    reader.start()
    try:
        reply, _ = bus.call_with_unix_fd_list_sync(
            "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2",
            "CaptureScreen",
            GLib.Variant("(sa{sv}h)", (output, {"native-resolution": GLib.Variant("b", True)},
                                       index)),
            GLib.VariantType("(a{sv})"), Gio.DBusCallFlags.NONE, 10000, fds, None)
    finally:
        # The bus keeps no copy of the writing end once the call is over: the
        # reader sees the end of the pipe when the compositor closes its own.
        del fds
        reader.join(20)
    return reply.unpack()[0], b"".join(chunks)


def rgb_rows(layout, pixels):
    width, height, stride = layout["width"], layout["height"], layout["stride"]
    if layout["format"] not in (FORMAT_RGB32, FORMAT_ARGB32, FORMAT_ARGB32_PREMULTIPLIED):
        raise ValueError("pixel format %d is not 32-bit BGRA" % layout["format"])
    if len(pixels) < stride * height:
        raise ValueError("%d bytes for %dx%d (stride %d)" % (len(pixels), width, height, stride))
    rows = []
    for y in range(height):
        row = pixels[y * stride:y * stride + 4 * width]
        rgb = bytearray(3 * width)
        # Little-endian 32-bit ARGB words are B, G, R, A in memory.
        rgb[0::3] = row[2::4]
        rgb[1::3] = row[1::4]
        rgb[2::3] = row[0::4]
        rows.append(b"\0" + bytes(rgb))
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                  chunk(b"IDAT", zlib.compress(b"".join(rows), 1)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 3:
        print("usage: kwin_screenshot.py OUTPUT FILE", file=sys.stderr)
        return 2
    try:
        layout, pixels = capture(sys.argv[1])
        write_png(sys.argv[2], *rgb_rows(layout, pixels))
    except (GLib.Error, ValueError, OSError) as error:
        print("kwin_screenshot.py: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
