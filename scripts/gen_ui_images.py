#!/usr/bin/env python3
"""Draws the widget kit's skin images into resources/: the window-button, media and navigation
SVGs with their _normal/_hover/_pressed/_disable variants, and the raster logo (PNG and ICO).

Run from anywhere; it rewrites the files it owns (and resources/ui.qrc) and nothing else.
Pure standard library.
"""
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")

# Glyph and plate colours per state: (glyph, plate or None).
STATES = {
    "normal": ("#666666", None),
    "hover": ("#333333", "#EEEEEE"),
    "pressed": ("#333333", "#DDDDDD"),
    "disable": ("#CCCCCC", None),
}
# The close button turns red under the pointer, as window buttons usually do.
CLOSE_STATES = {
    "normal": ("#666666", None),
    "hover": ("#FFFFFF", "#D60031"),
    "pressed": ("#FFFFFF", "#A80027"),
    "disable": ("#CCCCCC", None),
}
# Media buttons sit on dark bars: a light glyph, an accent plate when pressed.
MEDIA_STATES = {
    "normal": ("#FFFFFF", None),
    "hover": ("#FFFFFF", "#FFFFFF33"),
    "pressed": ("#FFFFFF", "#FF8000"),
    "disable": ("#888888", None),
}


def svg(size, body, plate):
    plate_svg = ""
    if plate:
        fill, opacity = plate[:7], ""
        if len(plate) == 9:
            opacity = ' fill-opacity="%.2f"' % (int(plate[7:], 16) / 255.0)
        plate_svg = '  <rect x="0" y="0" width="%d" height="%d" rx="4" fill="%s"%s/>\n' % (
            size, size, fill, opacity)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="{s}" height="{s}" '
            'viewBox="0 0 {s} {s}">\n{p}{b}</svg>\n').format(s=size, p=plate_svg, b=body)


def window_glyph(kind, c):
    stroke = 'fill="none" stroke="%s" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"' % c
    if kind == "close":
        return '  <path d="M8 8 L18 18 M18 8 L8 18" %s/>\n' % stroke
    if kind == "min":
        return '  <path d="M7.5 13 L18.5 13" %s/>\n' % stroke
    if kind == "enter_full":
        return ('  <path d="M8 11 L8 8 L11 8 M15 8 L18 8 L18 11 M18 15 L18 18 L15 18 '
                'M11 18 L8 18 L8 15" %s/>\n' % stroke)
    if kind == "leave_full":
        return ('  <path d="M11 8 L11 11 L8 11 M15 8 L15 11 L18 11 M18 15 L15 15 L15 18 '
                'M8 15 L11 15 L11 18" %s/>\n' % stroke)
    raise ValueError(kind)


def media_glyph(kind, c):
    if kind == "play":
        return '  <path d="M10 7.5 L19.5 13 L10 18.5 Z" fill="%s"/>\n' % c
    if kind == "pause":
        return ('  <rect x="8.5" y="7.5" width="3" height="11" rx="1" fill="%s"/>\n'
                '  <rect x="14.5" y="7.5" width="3" height="11" rx="1" fill="%s"/>\n' % (c, c))
    raise ValueError(kind)


# Navigation column icons follow the text colours of their buttons: dark, white when selected.
MENU_STATES = {
    "normal": "#333333",
    "hover": "#333333",
    "pressed": "#FFFFFF",
    "disable": "#BBBBBB",
}


def menu_glyph(kind, c):
    stroke = ('fill="none" stroke="%s" stroke-width="1.3" stroke-linecap="round" '
              'stroke-linejoin="round"' % c)
    if kind == "homepage":
        return '  <path d="M2.5 7.5 L8 3 L13.5 7.5 M4 6.5 L4 13 L12 13 L12 6.5 M6.8 13 L6.8 9.5 L9.2 9.5 L9.2 13" %s/>\n' % stroke
    if kind == "class":
        return ('  <circle cx="6" cy="5.5" r="2.2" %s/>\n'
                '  <path d="M2 13 C2 10 4 9 6 9 C8 9 10 10 10 13" %s/>\n'
                '  <path d="M10.5 3.6 C12 3.8 12.6 6.6 10.8 7.4 M11.5 9.2 C13 9.6 14 10.6 14 13" %s/>\n'
                % (stroke, stroke, stroke))
    if kind == "icloud":
        return ('  <path d="M4.5 12.5 C2.5 12.5 1.8 10.9 2.2 9.7 C2.6 8.6 3.6 8.2 4.4 8.3 '
                'C4.6 5.9 6.3 4.5 8.3 4.5 C10.5 4.5 12 6.1 12.1 8.2 C13.4 8.3 14.2 9.3 14.2 10.4 '
                'C14.2 11.6 13.3 12.5 12 12.5 Z" %s/>\n' % stroke)
    if kind == "equipment":
        return ('  <rect x="2" y="3" width="12" height="8" rx="1.2" %s/>\n'
                '  <path d="M8 11 L8 13.5 M5 13.5 L11 13.5" %s/>\n'
                '  <circle cx="8" cy="7" r="1.6" %s/>\n' % (stroke, stroke, stroke))
    if kind == "setting":
        teeth = []
        for i in range(8):
            a = math.pi / 4 * i
            teeth.append("M%.2f %.2f L%.2f %.2f" % (8 + 4.2 * math.cos(a), 8 + 4.2 * math.sin(a),
                                                   8 + 5.8 * math.cos(a), 8 + 5.8 * math.sin(a)))
        return ('  <circle cx="8" cy="8" r="4.2" %s/>\n  <circle cx="8" cy="8" r="1.6" %s/>\n'
                '  <path d="%s" %s/>\n' % (stroke, stroke, " ".join(teeth),
                                           stroke.replace("1.3", "1.8")))
    raise ValueError(kind)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(path, mode) as f:
        f.write(data)


def svgs():
    out = os.path.join(ROOT, "image_svg")
    for kind in ("close", "min", "enter_full", "leave_full"):
        states = CLOSE_STATES if kind == "close" else STATES
        for state, (glyph, plate) in states.items():
            write(os.path.join(out, "btn_currency_windows_%s_%s.svg" % (kind, state)),
                  svg(26, window_glyph(kind, glyph), plate))
    menu = os.path.join(ROOT, "image_svg_invariable")
    for kind in ("homepage", "class", "icloud", "equipment", "setting"):
        for state, glyph in MENU_STATES.items():
            write(os.path.join(menu, "icon_menu_%s_%s.svg" % (kind, state)),
                  svg(16, menu_glyph(kind, glyph), None))
    for kind in ("play", "pause"):
        for state, (glyph, plate) in MEDIA_STATES.items():
            write(os.path.join(out, "btn_%s_%s.svg" % (kind, state)),
                  svg(26, media_glyph(kind, glyph), plate))


# ---- raster logo: an accent rounded square with a white "T" bar, 4x4 supersampled ----

def logo_pixels(n):
    """Returns n*n RGBA tuples, rows top to bottom."""
    ss = 4
    radius = n * 0.22
    top, bottom = (0xFF, 0x80, 0x00), (0xFF, 0x5E, 0x00)

    def inside_round_rect(x, y):
        cx = min(max(x, radius), n - radius)
        cy = min(max(y, radius), n - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2

    def in_glyph(x, y):
        u, v = x / n, y / n
        bar = 0.24 <= u <= 0.76 and 0.26 <= v <= 0.38
        stem = 0.43 <= u <= 0.57 and 0.26 <= v <= 0.76
        return bar or stem

    pixels = []
    for py in range(n):
        for px in range(n):
            cover = glyph = 0
            for sy in range(ss):
                for sx in range(ss):
                    x = px + (sx + 0.5) / ss
                    y = py + (sy + 0.5) / ss
                    if inside_round_rect(x, y):
                        cover += 1
                        if in_glyph(x, y):
                            glyph += 1
            total = ss * ss
            if cover == 0:
                pixels.append((0, 0, 0, 0))
                continue
            t = py / max(1, n - 1)
            base = [round(top[i] + (bottom[i] - top[i]) * t) for i in range(3)]
            g = glyph / cover
            rgb = [round(base[i] * (1 - g) + 255 * g) for i in range(3)]
            pixels.append((rgb[0], rgb[1], rgb[2], round(255 * cover / total)))
    return pixels


def png(n, pixels):
    raw = b"".join(b"\x00" + bytes(c for p in pixels[y * n:(y + 1) * n] for c in p) for y in range(n))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(sizes):
    """A classic icon file: one 32-bit DIB per size, bottom-up, with an AND mask."""
    images = []
    for n in sizes:
        pixels = logo_pixels(n)
        header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
        xor = b"".join(bytes((p[2], p[1], p[0], p[3])) for y in reversed(range(n))
                       for p in pixels[y * n:(y + 1) * n])
        row_bytes = ((n + 31) // 32) * 4
        mask = b""
        for y in reversed(range(n)):
            bits = bytearray(row_bytes)
            for x in range(n):
                if pixels[y * n + x][3] == 0:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bytes(bits)
        images.append((n, header + xor + mask))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for n, data in images:
        out += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def qrc():
    """resources/ui.qrc: the style sheets and every image drawn here."""
    files = ["skin.css", "all.css", "style/skin.css", "style/png/logo@2x.png", "Icon/logo.ico"]
    for folder in ("image_svg", "image_svg_invariable"):
        files += sorted(folder + "/" + f for f in os.listdir(os.path.join(ROOT, folder)))
    body = "".join("    <file>%s</file>\n" % f for f in files)
    write(os.path.join(ROOT, "ui.qrc"), '<!DOCTYPE RCC>\n<RCC version="1.0">\n  <qresource prefix="/">\n'
          + body + "  </qresource>\n</RCC>\n")


def main():
    svgs()
    write(os.path.join(ROOT, "Icon", "logo.ico"), ico([16, 32, 48]))
    write(os.path.join(ROOT, "style", "png", "logo@2x.png"), png(64, logo_pixels(64)))
    qrc()


if __name__ == "__main__":
    main()
