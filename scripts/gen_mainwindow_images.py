#!/usr/bin/env python3
"""Draws the images of the main window's navigation bar, title bar, about box, settings page and
user card into resources/, writes resources/mainwindow.qrc, and prints the demo account's avatar
as base64 when called with --demo-avatar.

Pure standard library: raster shapes are sampled 4 x 4 per pixel and written as PNG with zlib.
"""
import base64
import math
import os
import struct
import sys
import zlib

RES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
ACCENT = "#FF6A00"


def rgba(hexcolor, alpha=255):
    h = hexcolor.lstrip("#")
    return (int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16), alpha)


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def stroke(ax, ay, bx, by, w):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / float(dx * dx + dy * dy)))
        return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= (w / 2.0) ** 2
    return inside


def triangle(points):
    def inside(x, y):
        odd = False
        for i in range(len(points)):
            (x1, y1), (x2, y2) = points[i], points[(i + 1) % len(points)]
            if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / float(y2 - y1) + x1:
                odd = not odd
        return odd
    return inside


def render(w, h, shapes):
    """shapes: list of (inside, (r, g, b, a)); later ones paint over earlier ones."""
    rows = []
    for py in range(h):
        row = bytearray()
        for px in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(4):
                for sx in range(4):
                    x, y = px + (sx + 0.5) / 4, py + (sy + 0.5) / 4
                    col = (0, 0, 0, 0)
                    for inside, c in shapes:
                        if inside(x, y):
                            a = c[3] / 255.0
                            b = col[3] / 255.0
                            out = a + b * (1 - a)
                            if out > 0:
                                col = tuple(int((c[i] * a + col[i] * b * (1 - a)) / out) for i in range(3)) + (int(out * 255),)
                    for i in range(3):
                        acc[i] += col[i] * col[3]
                    acc[3] += col[3]
            alpha = acc[3] / 16.0
            if acc[3] > 0:
                row += bytes(int(acc[i] / acc[3]) for i in range(3)) + bytes([int(round(alpha))])
            else:
                row += b"\0\0\0\0"
        rows.append(bytes(row))
    return rows


def png_bytes(w, h, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write(rel, data):
    path = os.path.join(RES, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(path, mode) as f:
        f.write(data)
    return rel


def png(rel, w, h, shapes):
    return write(rel, png_bytes(w, h, render(w, h, shapes)))


def person(cx, cy, scale, color):
    return [(disc(cx, cy - 0.12 * scale, 0.2 * scale), color),
            (lambda x, y: (x - cx) ** 2 / (0.36 * scale) ** 2 + (y - cy - 0.42 * scale) ** 2 / (0.3 * scale) ** 2 <= 1
             and y <= cy + 0.4 * scale, color)]


def menu_background():
    # A white card with a hairline edge and a small pointer on its left towards the button.
    edge, fill = rgba("#E5E5E5"), rgba("#FFFFFF")
    return [(rounded(4, 0, 110, 114, 6), edge), (triangle([(0, 96), (5, 90), (5, 102)]), edge),
            (rounded(5, 1, 109, 113, 5), fill), (triangle([(1.4, 96), (6, 91), (6, 101)]), fill)]


def logo():
    teal, white = rgba("#03B5AD"), rgba("#FFFFFF")
    return [(rounded(4, 4, 76, 76, 18), teal),
            (stroke(24, 28, 56, 28, 9), white), (stroke(40, 28, 40, 58, 9), white),
            (disc(58, 56, 5), rgba(ACCENT))]


def pen(color):
    c = rgba(color)
    return [(stroke(4, 12, 11.5, 4.5, 2.6), c), (triangle([(2.5, 13.5), (3, 10.8), (5.2, 13)]), c),
            (stroke(3, 14.5, 13, 14.5, 1), c)]


def delete_button(plate):
    return [(disc(8, 8, 7), rgba(plate)), (stroke(5.2, 5.2, 10.8, 10.8, 1.6), rgba("#FFFFFF")),
            (stroke(10.8, 5.2, 5.2, 10.8, 1.6), rgba("#FFFFFF"))]


def search_icon():
    c = rgba("#999999")
    return [(lambda x, y: 4.3 ** 2 <= (x - 7) ** 2 + (y - 7) ** 2 <= 5.8 ** 2, c), (stroke(11, 11, 14.5, 14.5, 2), c)]


def default_avatar():
    return [(disc(30, 30, 30), rgba("#E6E9EE"))] + person(30, 30, 52, rgba("#B5BCC7"))


def demo_avatar():
    return [(disc(36, 36, 36), rgba("#FFB27A"))] + person(36, 36, 62, rgba("#FFFFFF"))


SVG_HEAD = '<svg xmlns="http://www.w3.org/2000/svg" width="{0}" height="{1}" viewBox="0 0 {0} {1}">'


def svg(rel, w, h, body):
    return write(rel, SVG_HEAD.format(w, h) + body + "</svg>\n")


def refresh_svg(color, plate):
    back = '<rect width="26" height="26" rx="4" fill="%s"/>' % plate if plate else ""
    return (back + '<path d="M19 9.5A7 7 0 1 0 20 14" fill="none" stroke="%s" stroke-width="1.8" '
            'stroke-linecap="round"/><path d="M20.5 5.5V10.5H15.5" fill="none" stroke="%s" stroke-width="1.8" '
            'stroke-linecap="round" stroke-linejoin="round"/>' % (color, color))


def main():
    if "--demo-avatar" in sys.argv:
        print(base64.b64encode(png_bytes(72, 72, render(72, 72, demo_avatar()))).decode())
        return
    files = [
        png("Image/Content/Nav/bg_110x114.png", 110, 114, menu_background()),
        png("Image/Common/icon_logo.png", 80, 80, logo()),
        png("Image/Content/Nav/default_avatar.png", 60, 60, default_avatar()),
        png("Image/Content/Nav/btn_myheadportrait_pen_nor.png", 16, 16, pen("#999999")),
        png("Image/Content/Nav/btn_myheadportrait_pen_hover.png", 16, 16, pen(ACCENT)),
        png("Image/Content/Nav/btn_myheadportrait_pen_press.png", 16, 16, pen("#EA6100")),
        png("Image/Content/schedule/btn_inputbox_delete_nor.png", 16, 16, delete_button("#CCCCCC")),
        png("Image/Content/schedule/btn_inputbox_delete_hover.png", 16, 16, delete_button("#AAAAAA")),
        png("Image/Content/schedule/btn_inputbox_delete_press.png", 16, 16, delete_button("#888888")),
        png("Image/Content/Filesystem/icon_icloud_search.png", 16, 16, search_icon()),
        svg("style/svg/Common/clickselect_nor.svg", 16, 16,
            '<circle cx="8" cy="8" r="7.25" fill="#FFFFFF" stroke="#CCCCCC" stroke-width="1.5"/>'),
        svg("style/svg/Common/clickselect_selected.svg", 16, 16,
            '<circle cx="8" cy="8" r="7.25" fill="#FFFFFF" stroke="%s" stroke-width="1.5"/>'
            '<circle cx="8" cy="8" r="4" fill="%s"/>' % (ACCENT, ACCENT)),
        svg("style/svg/Common/icon_Folder.svg", 22, 22,
            '<path d="M2 5.5A1.5 1.5 0 0 1 3.5 4H9l2 2h7.5A1.5 1.5 0 0 1 20 7.5V17a1.5 1.5 0 0 1-1.5 1.5h-15'
            'A1.5 1.5 0 0 1 2 17Z" fill="#FFC445"/><rect x="2" y="8" width="18" height="10.5" rx="1.5" fill="#FFD66E"/>'),
        svg("style/svg/Common/icon_me_organization.svg", 20, 20,
            '<rect x="4" y="3" width="8" height="14" rx="1" fill="none" stroke="#999999" stroke-width="1.4"/>'
            '<rect x="12" y="8" width="4.5" height="9" rx="1" fill="none" stroke="#999999" stroke-width="1.4"/>'
            '<path d="M6.5 6.5h3M6.5 9.5h3M6.5 12.5h3" stroke="#999999" stroke-width="1.4"/>'),
    ]
    for state, (color, plate) in {"normal": ("#666666", None), "hover": ("#333333", "#EEEEEE"),
                                  "pressed": ("#333333", "#DDDDDD"), "disable": ("#CCCCCC", None)}.items():
        files.append(svg("image_svg/btn_currency_refresh_%s.svg" % state, 26, 26, refresh_svg(color, plate)))
    entries = "".join("    <file>%s</file>\n" % f for f in files)
    with open(os.path.join(RES, "mainwindow.qrc"), "w") as f:
        f.write('<!DOCTYPE RCC><RCC version="1.0">\n  <qresource prefix="/">\n%s  </qresource>\n</RCC>\n' % entries)


if __name__ == "__main__":
    main()
