#!/usr/bin/env python3
"""Draws the widget kit's small raster images (shadows, search, clear, warning, slider handle).

Run from this folder; it rewrites the PNG files under Image/. Shapes are drawn with signed
distances so that their edges are smooth without any imaging library.
"""
import math
import os
import struct
import zlib


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(bytes(max(0, min(255, int(round(c)))) for c in pixel(x + 0.5, y + 0.5)))
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def cover(distance):
    """Coverage of a pixel whose centre lies at a signed distance from an edge (inside < 0)."""
    return max(0.0, min(1.0, 0.5 - distance))


def seg_distance(px, py, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
    return math.hypot(px - (ax + t * vx), py - (ay + t * vy))


def over(top, bottom):
    """Source-over of two straight-alpha RGBA colours."""
    ta, ba = top[3] / 255.0, bottom[3] / 255.0
    a = ta + ba * (1 - ta)
    if a <= 0:
        return (0, 0, 0, 0)
    rgb = [(top[i] * ta + bottom[i] * ba * (1 - ta)) / a for i in range(3)]
    return (rgb[0], rgb[1], rgb[2], a * 255)


def shadow(name, s, fx, fy):
    """An s x s shadow piece; fx/fy give the inward direction (-1, 0, +1) on each axis."""
    def pixel(x, y):
        dx = (x if fx > 0 else s - x) if fx else s
        dy = (y if fy > 0 else s - y) if fy else s
        # Distance into the piece from its outer edges: 0 outside, s where it meets the content.
        depth = min(dx, dy) if fx and fy else (dx if fx else dy)
        if fx and fy:
            depth = max(0.0, s - math.hypot(s - dx, s - dy))
        a = 60.0 * (depth / s) ** 2
        return (0, 0, 0, a)
    write_png("Image/Common/shadow_%s.png" % name, s, s, pixel)


def search_icon():
    def pixel(x, y):
        ring = abs(math.hypot(x - 5.0, y - 5.0) - 3.6) - 0.8
        handle = seg_distance(x, y, 7.8, 7.8, 11.0, 11.0) - 0.9
        return (0x99, 0x99, 0x99, 255 * cover(min(ring, handle)))
    write_png("Image/UserList/icon_search.png", 12, 12, pixel)


def cross_in_circle(path, size, circle_rgba, cross_rgba, arm):
    c = size / 2.0
    def pixel(x, y):
        disc = (circle_rgba[0], circle_rgba[1], circle_rgba[2],
                circle_rgba[3] * cover(math.hypot(x - c, y - c) - (c - 0.5)))
        d = min(seg_distance(x, y, c - arm, c - arm, c + arm, c + arm),
                seg_distance(x, y, c - arm, c + arm, c + arm, c - arm)) - size / 16.0
        mark = (cross_rgba[0], cross_rgba[1], cross_rgba[2], cross_rgba[3] * cover(d))
        return over(mark, disc)
    write_png(path, size, size, pixel)


def warning_icon():
    def pixel(x, y):
        disc = (0xF1, 0x42, 0x42, 255 * cover(math.hypot(x - 6, y - 6) - 5.6))
        bar = seg_distance(x, y, 6, 3.2, 6, 6.8) - 0.7
        dot = math.hypot(x - 6, y - 8.9) - 0.8
        mark = (255, 255, 255, 255 * cover(min(bar, dot)))
        return over(mark, disc)
    write_png("Image/Login/warning-circle.png", 12, 12, pixel)


def slider_handle():
    def pixel(x, y):
        r = math.hypot(x - 8, y - 8)
        halo = (0, 0, 0, 40 * cover(r - 7.6))
        disc = (255, 255, 255, 255 * cover(r - 6.5))
        return over(disc, halo)
    write_png("Image/Bottombar/slider.png", 16, 16, pixel)


if __name__ == "__main__":
    s = 5
    shadow("left", s, 1, 0)
    shadow("right", s, -1, 0)
    shadow("top", s, 0, 1)
    shadow("bottom", s, 0, -1)
    shadow("left_top", s, 1, 1)
    shadow("right_top", s, -1, 1)
    shadow("right_bottom", s, -1, -1)
    shadow("left_bottom", s, 1, -1)
    search_icon()
    cross_in_circle("Image/UserList/icon_clear.png", 16, (0xCC, 0xCC, 0xCC, 255), (255, 255, 255, 255), 3.0)
    cross_in_circle("Image/Login/btn_text_delete.png", 20, (0xCC, 0xCC, 0xCC, 255), (255, 255, 255, 255), 3.5)
    warning_icon()
    slider_handle()
