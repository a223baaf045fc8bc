#!/usr/bin/env python3
"""Draws the media controls' images into resources/media/ and writes resources/media.qrc:
the tool bar's play, pause, loop and single-play buttons, the key time mark and its label,
the big pause sign, the loading backdrop and the turning loading animation (GIF).

Run from anywhere; it rewrites only the files it owns. Pure standard library.
"""
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
OUT = os.path.join(ROOT, "media")
SS = 4  # samples per pixel side, for smooth edges


def rgba(text):
    text = text.lstrip("#")
    if len(text) == 6:
        text += "FF"
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4, 6))


def write_png(path, width, height, pixels):
    raw = b"".join(b"\x00" + bytes(c for px in pixels[y * width:(y + 1) * width] for c in px)
                   for y in range(height))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def render(width, height, layers):
    """layers: list of (inside(x, y) -> bool, colour). Later layers paint over earlier ones."""
    out = []
    for py in range(height):
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied
            for sy in range(SS):
                for sx in range(SS):
                    x = px + (sx + 0.5) / SS
                    y = py + (sy + 0.5) / SS
                    c = [0.0, 0.0, 0.0, 0.0]
                    for inside, colour in layers:
                        if inside(x, y):
                            a = colour[3] / 255.0
                            for i in range(3):
                                c[i] = colour[i] / 255.0 * a + c[i] * (1 - a)
                            c[3] = a + c[3] * (1 - a)
                    for i in range(4):
                        acc[i] += c[i]
            n = SS * SS
            a = acc[3] / n
            if a <= 0:
                out.append((0, 0, 0, 0))
            else:
                out.append(tuple(int(round(acc[i] / n / a * 255)) for i in range(3))
                           + (int(round(a * 255)),))
    return out


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1):
    return lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1


def rrect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def polygon(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def segment(ax, ay, bx, by, w):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return (x - ax - dx * t) ** 2 + (y - ay - dy * t) ** 2 <= (w / 2) ** 2
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


WHITE = rgba("#FFFFFF")


def play_button():
    return render(20, 20, [(polygon([(5.5, 3.5), (16.5, 10), (5.5, 16.5)]), WHITE)])


def pause_button():
    return render(20, 20, [(rrect(4.5, 3.5, 8, 16.5, 1), WHITE), (rrect(12, 3.5, 15.5, 16.5, 1), WHITE)])


def loop_arrows(width, height):
    # Two arcs of a rounded loop with an arrow head on each.
    cx, cy = width / 2, height / 2
    body = union(
        minus(rrect(cx - 10, cy - 6, cx + 10, cy + 6, 6), rrect(cx - 8, cy - 4, cx + 8, cy + 4, 4)),
    )
    gap_top = lambda x, y: cx - 1 <= x <= cx + 3 and y < cy
    gap_bottom = lambda x, y: cx - 3 <= x <= cx + 1 and y > cy
    arrows = union(polygon([(cx - 1.5, cy - 9), (cx + 3.5, cy - 5), (cx - 1.5, cy - 1)]),
                   polygon([(cx + 1.5, cy + 1), (cx - 3.5, cy + 5), (cx + 1.5, cy + 9)]))
    return union(minus(body, union(gap_top, gap_bottom)), arrows)


def loop_button():
    return render(30, 20, [(loop_arrows(30, 20), WHITE)])


def not_loop_button():
    # One straight arrow: play once.
    return render(30, 20, [(segment(5, 10, 21, 10, 2), WHITE),
                           (polygon([(20, 5.5), (26, 10), (20, 14.5)]), WHITE)])


def key_mark():
    return render(4, 12, [(rrect(0, 0, 4, 12, 2), rgba("#FFC300"))])


def key_time_label():
    # A speech bubble pointing down at the mark.
    return render(76, 33, [(union(rrect(0.5, 0.5, 75.5, 26, 6),
                                  polygon([(32, 25), (44, 25), (38, 32.5)])), rgba("#CC000000"))])


def big_pause():
    return render(60, 60, [(circle(30, 30, 29.5), rgba("#99000000")),
                           (rrect(21, 18, 27, 42, 2), WHITE), (rrect(33, 18, 39, 42, 2), WHITE)])


def loading_backdrop():
    return render(60, 60, [(rrect(0, 0, 60, 60, 12), rgba("#99000000"))])


# ---- the loading animation: a bright arc turning on a faint ring, as a looping GIF ----

GIF_SIZE = 48
GIF_FRAMES = 12
GIF_PALETTE = [(0, 0, 0), (255, 255, 255), (150, 150, 150), (90, 90, 90)]  # clear, arc, ring, edge


def gif_frame(step):
    cx = cy = GIF_SIZE / 2
    start = step * 2 * math.pi / GIF_FRAMES
    pixels = []
    for y in range(GIF_SIZE):
        for x in range(GIF_SIZE):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            r = math.hypot(dx, dy)
            index = 0
            if 15 <= r <= 20:
                angle = (math.atan2(dy, dx) - start) % (2 * math.pi)
                if angle < math.pi * 0.6:
                    index = 1
                elif 16 <= r <= 19:
                    index = 2
            elif 14.5 <= r < 15 or 20 < r <= 20.5:
                index = 0
            pixels.append(index)
    return pixels


def lzw_encode(indices, min_code_size):
    clear = 1 << min_code_size
    end = clear + 1
    table = {(i,): i for i in range(clear)}
    next_code = end + 1
    width = min_code_size + 1
    out_bits, bit_count, data = 0, 0, bytearray()

    def emit(code):
        nonlocal out_bits, bit_count
        out_bits |= code << bit_count
        bit_count += width
        while bit_count >= 8:
            data.append(out_bits & 0xFF)
            out_bits >>= 8
            bit_count -= 8

    emit(clear)
    current = ()
    for value in indices:
        candidate = current + (value,)
        if candidate in table:
            current = candidate
            continue
        emit(table[current])
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        else:
            emit(clear)
            table = {(i,): i for i in range(clear)}
            next_code = end + 1
            width = min_code_size + 1
        current = (value,)
    if current:
        emit(table[current])
    emit(end)
    if bit_count:
        data.append(out_bits & 0xFF)
    return bytes(data)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        part = data[i:i + 255]
        out.append(len(part))
        out += part
    out.append(0)
    return bytes(out)


def write_gif(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", GIF_SIZE, GIF_SIZE, 0x80 | 0x01, 0, 0)  # 4-colour table
    for colour in GIF_PALETTE:
        out += bytes(colour)
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for step in range(GIF_FRAMES):
        out += b"\x21\xF9\x04" + struct.pack("<BHBB", 0x09, 6, 0, 0)  # restore, 60 ms, clear index 0
        out += b"\x2C" + struct.pack("<HHHHB", 0, 0, GIF_SIZE, GIF_SIZE, 0)
        out += b"\x02" + sub_blocks(lzw_encode(gif_frame(step), 2))
    out += b"\x3B"
    with open(path, "wb") as f:
        f.write(out)


IMAGES = [
    ("Image/Bottombar/play.png", 20, 20, play_button),
    ("Image/Bottombar/pause.png", 20, 20, pause_button),
    ("Image/Bottombar/loop.png", 30, 20, loop_button),
    ("Image/Bottombar/not_loop.png", 30, 20, not_loop_button),
    ("Image/Replay/icon_mark.png", 4, 12, key_mark),
    ("Image/Replay/icon_course_time.png", 76, 33, key_time_label),
    ("Image/Replay/icon_stop.png", 60, 60, big_pause),
    ("Image/Common/loading_bg.png", 60, 60, loading_backdrop),
]
ANIMATION = "Image/Main/ReloadIcon.gif"


def main():
    files = []
    for name, w, h, draw in IMAGES:
        write_png(os.path.join(OUT, name), w, h, draw())
        files.append(name)
    write_gif(os.path.join(OUT, ANIMATION))
    files.append(ANIMATION)
    with open(os.path.join(ROOT, "media.qrc"), "w") as f:
        f.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n  <qresource prefix="/">\n')
        for name in files:
            f.write('    <file alias="%s">media/%s</file>\n' % (name, name))
        f.write("  </qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
