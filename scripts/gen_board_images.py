#!/usr/bin/env python3
"""Draws the whiteboard's pen pictures (64 x 64 PNG) and sticker SVGs into resources/board/,
and writes resources/board.qrc that names them ":/Image/Pen/..." and ":/Sticker/...".

Run from anywhere; it rewrites the files it owns and nothing else. Pure standard library.
"""
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
OUT = os.path.join(ROOT, "board")
SIZE = 64

# Pen pictures of the palette codes 1..8, in that order.
PENS = [
    ("PenRed", "#EC3450"),
    ("PenBlue", "#3381FF"),
    ("PenBlack", "#1D1E20"),
    ("PenGreen", "#48BD32"),
    ("PenPurple", "#A429CA"),
    ("PenGrey", "#D8D8D8"),
    ("PenYellow", "#FFCC01"),
    ("PenPink", "#FF8787"),
]


def rgb(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                + chunk(b"IEND", b""))


def canvas():
    return [[(0, 0, 0, 0) for _ in range(SIZE)] for _ in range(SIZE)]


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy), t


def inside(poly, x, y):
    hit = False
    for i in range(len(poly)):
        (x1, y1), (x2, y2) = poly[i], poly[i - 1]
        if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
            hit = not hit
    return hit


def pen(colour):
    # A pen lying on the diagonal with its tip on the top-left corner (the cursor's hot spot).
    body = rgb(colour)
    dark = tuple(int(c * 0.55) for c in body)
    img = canvas()
    for y in range(SIZE):
        for x in range(SIZE):
            cx, cy = x + 0.5, y + 0.5
            d, _ = seg_dist(cx, cy, 14, 14, 58, 58)
            if d < 7:
                img[y][x] = (*(dark if d > 5.5 else body), 255)
                continue
            d, t = seg_dist(cx, cy, 1, 1, 14, 14)
            if d < 7 * t:
                img[y][x] = (*dark, 255)
    return img


def eraser():
    img = canvas()
    block = [(4, 30), (30, 4), (60, 34), (34, 60)]
    band = [(4, 30), (17, 17), (47, 47), (34, 60)]
    for y in range(SIZE):
        for x in range(SIZE):
            if inside(block, x + 0.5, y + 0.5):
                img[y][x] = (240, 120, 140, 255) if inside(band, x + 0.5, y + 0.5) else (250, 250, 250, 255)
    return img


def pointer():
    img = canvas()
    for y in range(SIZE):
        for x in range(SIZE):
            d = math.hypot(x + 0.5 - 32, y + 0.5 - 32)
            if d < 10:
                img[y][x] = (255, 40, 40, 255)
            elif d < 30:
                img[y][x] = (255, 40, 40, int(160 * (30 - d) / 20))
    return img


def mouse_select():
    img = canvas()
    arrow = [(2, 2), (2, 52), (16, 40), (26, 60), (34, 56), (24, 36), (42, 36)]
    for y in range(SIZE):
        for x in range(SIZE):
            if inside(arrow, x + 0.5, y + 0.5):
                edge = not all(inside(arrow, x + 0.5 + dx, y + 0.5 + dy)
                               for dx, dy in ((-2, 0), (2, 0), (0, -2), (0, 2)))
                img[y][x] = (20, 20, 20, 255) if edge else (255, 255, 255, 255)
    return img


def star_points():
    points = []
    for i in range(10):
        r = 50 if i % 2 == 0 else 20
        a = math.pi / 2 + i * math.pi / 5
        points.append((50 + r * math.cos(a), 53 - r * math.sin(a)))
    return " ".join("%.1f,%.1f" % p for p in points)


STICKERS = {
    "Star.svg": (100, 95, '<g id="main" fill="#FFCC01"><polygon points="%s"/></g>' % star_points()),
    "Heart.svg": (60, 50, '<g id="main" fill="#EC3450"><path d="M30 48 C8 34 0 24 0 14 C0 6 6 0 15 0 '
                          'C22 0 27 4 30 10 C33 4 38 0 45 0 C54 0 60 6 60 14 C60 24 52 34 30 48 Z"/></g>'),
    "Cloud.svg": (187, 127, '<g id="main" fill="#FFFFFF" stroke="#3381FF" stroke-width="6">'
                            '<path d="M40 120 C15 120 4 102 8 86 C12 70 28 62 42 66 C44 38 66 20 92 24 '
                            'C112 8 146 14 154 40 C174 42 184 60 180 78 C178 100 160 120 140 120 Z"/></g>'),
}


def main():
    os.makedirs(os.path.join(OUT, "Image", "Pen"), exist_ok=True)
    os.makedirs(os.path.join(OUT, "Sticker"), exist_ok=True)
    images = [("Eraser", eraser()), ("Pointer", pointer()), ("MouseSelect", mouse_select())]
    images += [(name, pen(colour)) for name, colour in PENS]
    files = []
    for name, img in images:
        rel = "Image/Pen/%s.png" % name
        png(os.path.join(OUT, rel), img)
        files.append(rel)
    for name, (w, h, body) in STICKERS.items():
        rel = "Sticker/" + name
        with open(os.path.join(OUT, rel), "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                    '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
                    '<g>%s</g></svg>\n' % (w, h, w, h, body))
        files.append(rel)
    with open(os.path.join(ROOT, "board.qrc"), "w") as f:
        f.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n  <qresource prefix="/">\n')
        for rel in files:
            f.write('    <file alias="%s">board/%s</file>\n' % (rel, rel))
        f.write("  </qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
