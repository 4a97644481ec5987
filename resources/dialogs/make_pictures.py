#!/usr/bin/env python3
"""Draws the marker pictures and the About picture as PNG files.

Run from this folder: python3 make_pictures.py. Only the standard library is
needed, so the pictures can be redrawn anywhere.
"""
import math
import struct
import zlib

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


class Canvas:
    def __init__(self, w, h, bg=WHITE):
        self.w, self.h = w, h
        self.px = [[bg for _ in range(w)] for _ in range(h)]

    def set(self, x, y, c=BLACK):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c=BLACK):
        n = int(max(abs(x1 - x0), abs(y1 - y0))) * 2 + 1
        for i in range(n + 1):
            t = i / n
            self.set(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, c)

    def rect(self, x0, y0, x1, y1, c=BLACK, fill=False):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if fill or y in (y0, y1) or x in (x0, x1):
                    self.set(x, y, c)

    def circle(self, cx, cy, r, c=BLACK):
        for i in range(360):
            a = math.radians(i)
            self.set(cx + r * math.cos(a), cy + r * math.sin(a), c)

    def save(self, path):
        raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in self.px)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
            f.write(chunk(b"IEND", b""))


def marker(draw):
    c = Canvas(17, 18)
    draw(c)
    return c


def square(c):
    c.rect(4, 5, 12, 13)


def diamond(c):
    c.line(8, 4, 13, 9); c.line(13, 9, 8, 14); c.line(8, 14, 3, 9); c.line(3, 9, 8, 4)


def triangle(c):
    c.line(8, 4, 14, 14); c.line(14, 14, 2, 14); c.line(2, 14, 8, 4)


def circle(c):
    c.circle(8, 9, 5)


def star(c):
    c.line(8, 3, 8, 15); c.line(2, 9, 14, 9); c.line(4, 5, 12, 13); c.line(12, 5, 4, 13)


def short_bar(c):
    c.rect(6, 8, 10, 9, fill=True)


def long_bar(c):
    c.rect(4, 8, 12, 9, fill=True)


def cross(c):
    c.line(4, 5, 12, 13); c.line(12, 5, 4, 13)


def plus(c):
    c.line(8, 4, 8, 14); c.line(3, 9, 13, 9)


def about():
    """A thermometer beside a small temperature chart."""
    c = Canvas(81, 73)
    red = (200, 0, 0)
    # thermometer: tube, bulb and scale
    c.rect(10, 6, 16, 52)
    c.rect(12, 24, 14, 56, red, fill=True)
    for r in range(1, 8):
        c.circle(13, 60, r, red)
    c.circle(13, 60, 8)
    for y in range(10, 50, 6):
        c.line(17, y, 20, y)
    # chart: axes, grid and a curve
    c.line(28, 62, 76, 62)
    c.line(28, 62, 28, 8)
    for y in range(14, 62, 12):
        for x in range(30, 77, 3):
            c.set(x, y, (170, 170, 170))
    pts = [(28 + i, 40 - 16 * math.sin(i / 8.0) + i / 4.0) for i in range(0, 48)]
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        c.line(x0, y0, x1, y1, (0, 0, 160))
        c.line(x0, y0 + 1, x1, y1 + 1, (0, 0, 160))
    return c


if __name__ == "__main__":
    for name, draw in [("marker_square", square), ("marker_diamond", diamond),
                       ("marker_triangle", triangle), ("marker_circle", circle),
                       ("marker_star", star), ("marker_short_bar", short_bar),
                       ("marker_long_bar", long_bar), ("marker_x", cross),
                       ("marker_plus", plus)]:
        marker(draw).save(name + ".png")
    about().save("about.png")
