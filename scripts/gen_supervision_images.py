#!/usr/bin/env python3
"""Draws the supervision window's images into resources/Image/Supervision (the page buttons in
their four states, the absent-host placeholder of a tile, the no-course picture) and writes
resources/supervision_images.qrc. Pure standard library: shapes are sampled 4 x 4 per pixel."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.join(HERE, "..", "resources")
DIR = "Image/Supervision"


def rgba(hexcolor, alpha=255):
    h = hexcolor.lstrip("#")
    return (int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16), alpha)


def rrect(x0, y0, x1, y1, r):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r + 1e-9
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def segment(ax, ay, bx, by, w):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        px, py = ax + t * dx, ay + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (w / 2) ** 2
    return inside


def render(w, h, shapes, ss=4):
    pixels = []
    for py in range(h):
        row = []
        for px in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(ss):
                for sx in range(ss):
                    x, y = px + (sx + 0.5) / ss, py + (sy + 0.5) / ss
                    colour = None
                    for inside, c in shapes:
                        if inside(x, y):
                            colour = c
                    if colour:
                        a = colour[3] / 255.0
                        for i in range(3):
                            acc[i] += colour[i] * a
                        acc[3] += a
            n = ss * ss
            alpha = acc[3] / n
            if acc[3] > 0:
                row.append(tuple(int(acc[i] / acc[3] + 0.5) for i in range(3)) + (int(alpha * 255 + 0.5),))
            else:
                row.append((0, 0, 0, 0))
        pixels.append(row)
    return pixels


def write_png(path, pixels):
    h, w = len(pixels), len(pixels[0])
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def chevron(left, back, fore):
    shapes = [(rrect(2, 2, 32, 32, 4), back)] if back else []
    if left:
        shapes += [(segment(20, 10, 13, 17, 2.6), fore), (segment(13, 17, 20, 24, 2.6), fore)]
    else:
        shapes += [(segment(14, 10, 21, 17, 2.6), fore), (segment(21, 17, 14, 24, 2.6), fore)]
    return render(34, 34, shapes)


def main():
    out = os.path.join(RES, DIR)
    os.makedirs(out, exist_ok=True)
    names = []
    states = {
        "nor": (rgba("#555555"), rgba("#FFFFFF")),
        "hover": (rgba("#666666"), rgba("#FFFFFF")),
        "selected": (rgba("#03B5AD"), rgba("#FFFFFF")),
        "disabled": (rgba("#444444"), rgba("#777777")),
    }
    for kind, left in (("last", True), ("next", False)):
        for state, (back, fore) in states.items():
            name = "btn_%s_%s.png" % (kind, state)
            write_png(os.path.join(out, name), chevron(left, back, fore))
            names.append(name)
    # A host who is not on camera: a grey bust.
    grey = rgba("#7A7A7A")
    write_png(os.path.join(out, "host_absent.png"),
              render(48, 48, [(circle(24, 17, 9), grey), (rrect(8, 30, 40, 48, 12), grey)]))
    names.append("host_absent.png")
    # No course: an empty screen with a stand.
    light = rgba("#8A8A8A")
    dark = rgba("#3E3E3E")
    write_png(os.path.join(out, "none_course.png"),
              render(74, 22, [(rrect(22, 1, 52, 17, 2), light), (rrect(24, 3, 50, 15, 1), dark),
                              (rrect(33, 17, 41, 21, 0.5), light), (segment(30, 9, 44, 9, 1.5), light)]))
    names.append("none_course.png")
    with open(os.path.join(RES, "supervision_images.qrc"), "w") as f:
        f.write('<!DOCTYPE RCC><RCC version="1.0">\n    <qresource prefix="/Image/Supervision">\n')
        for n in names:
            f.write('        <file alias="%s">%s/%s</file>\n' % (n, DIR, n))
        f.write("    </qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
