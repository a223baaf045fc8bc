#!/usr/bin/env python3
"""Draws the gadgets' images and end sounds into resources/gadgets/ (plain Python, no libraries).

Images are made at double resolution, as the QML draws them at half their pixel size.
Run again after changing a shape; the output is committed.
"""
import math
import os
import struct
import wave
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources', 'gadgets')
ORANGE = (255, 106, 0, 255)
WHITE = (255, 255, 255, 255)
GREY = (127, 137, 154, 255)
LIGHT = (255, 240, 228, 255)
PRESSED = (234, 234, 234, 255)
DARK = (51, 51, 51, 255)


def write_png(path, w, h, pixels):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    raw = b''.join(b'\x00' + bytes(c for px in pixels[y * w:(y + 1) * w] for c in px) for y in range(h))

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n')
        f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b'IDAT', zlib.compress(raw, 9)))
        f.write(chunk(b'IEND', b''))


def render(w, h, shapes):
    """shapes: list of (inside(x, y) -> bool, rgba), later ones on top; 4x4 supersampling."""
    out = []
    n = 4
    for y in range(h):
        for x in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(n):
                for sx in range(n):
                    px, py = x + (sx + 0.5) / n, y + (sy + 0.5) / n
                    col = None
                    for inside, rgba in reversed(shapes):
                        if inside(px, py):
                            col = rgba
                            break
                    if col:
                        a = col[3] / 255.0
                        acc[0] += col[0] * a
                        acc[1] += col[1] * a
                        acc[2] += col[2] * a
                        acc[3] += a
            a = acc[3] / (n * n)
            if a == 0:
                out.append((0, 0, 0, 0))
            else:
                out.append((int(acc[0] / acc[3]), int(acc[1] / acc[3]), int(acc[2] / acc[3]), int(a * 255)))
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


def segment(ax, ay, bx, by, width):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= (width / 2) ** 2
    return inside


def triangle(p0, p1, p2):
    def side(a, b, x, y):
        return (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0])

    def inside(x, y):
        s0, s1, s2 = side(p0, p1, x, y), side(p1, p2, x, y), side(p2, p0, x, y)
        return (s0 >= 0 and s1 >= 0 and s2 >= 0) or (s0 <= 0 and s1 <= 0 and s2 <= 0)
    return inside


def rotated(inside, cx, cy, degrees):
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    return lambda x, y: inside(cx + (x - cx) * c + (y - cy) * s, cy - (x - cx) * s + (y - cy) * c)


def img(rel, w, h, shapes):
    write_png(os.path.join(ROOT, rel), w, h, render(w, h, shapes))


# Seven segments: a top, b upper right, c lower right, d bottom, e lower left, f upper left, g middle.
DIGITS = {0: 'abcdef', 1: 'bc', 2: 'abged', 3: 'abgcd', 4: 'fgbc', 5: 'afgcd', 6: 'afgedc', 7: 'abc',
          8: 'abcdefg', 9: 'abcdfg'}


def digit_shapes(d, w, h, colour):
    m, t = w * 0.22, w * 0.13
    l, r, top, mid, bot = m, w - m, h * 0.14, h * 0.5, h * 0.86
    seg = {'a': (l, top, r, top), 'b': (r, top, r, mid), 'c': (r, mid, r, bot), 'd': (l, bot, r, bot),
           'e': (l, mid, l, bot), 'f': (l, top, l, mid), 'g': (l, mid, r, mid)}
    return [(segment(*seg[s], t), colour) for s in DIGITS[d]]


def dots(face, x0, size):
    q = size / 4.0
    places = {1: [(2, 2)], 2: [(1, 1), (3, 3)], 3: [(1, 1), (2, 2), (3, 3)], 4: [(1, 1), (3, 1), (1, 3), (3, 3)],
              5: [(1, 1), (3, 1), (2, 2), (1, 3), (3, 3)], 6: [(1, 1), (3, 1), (1, 2), (3, 2), (1, 3), (3, 3)]}
    return [(circle(x0 + i * q, x0 + j * q, size * 0.09), ORANGE) for i, j in places[face]]


def main():
    # Close button of every gadget.
    for name, fill in (('CloseButton', GREY), ('CloseButtonHovered', ORANGE), ('CloseButtonPressed', DARK)):
        img('Qml/Gadgets/Image/%s.png' % name, 40, 40,
            [(circle(20, 20, 19), fill), (segment(13, 13, 27, 27, 4), WHITE), (segment(27, 13, 13, 27, 4), WHITE)])
    # Round buttons of the dice and the race.
    for folder, size in (('Dice', 200), ('Race', 260)):
        c = size / 2
        for name, fill in (('CircleButton', WHITE), ('CircleButtonHovered', LIGHT), ('CircleButtonPressed', PRESSED)):
            img('Qml/Gadgets/%s/Image/%s.png' % (folder, name), size, size,
                [(circle(c, c, c - 1), ORANGE), (circle(c, c, c - 7), fill)])
    # Dice faces and the rolling frames.
    for face in range(1, 7):
        img('Qml/Gadgets/Dice/Image/%d.png' % face, 120, 120,
            [(rrect(6, 6, 114, 114, 18), WHITE), (ring(60, 60, 0, 0), WHITE)] + dots(face, 6, 108)
            + [(lambda x, y: False, WHITE)])
    for frame, angle in ((1, 25), (2, 45), (3, 65)):
        body = [(rotated(rrect(14, 14, 106, 106, 16), 60, 60, angle), WHITE)]
        pips = [(rotated(s, 60, 60, angle), col) for s, col in dots(frame + 2, 14, 92)]
        img('Qml/Gadgets/Dice/Image/Animation%d.png' % frame, 120, 120, body + pips)
    # Timer: box, digits and their reflections, start and restart buttons.
    img('Qml/Gadgets/Timer/Image/Box.png', 340, 192,
        [(rrect(0, 0, 340, 192, 24), (221, 226, 234, 255)), (rrect(4, 4, 336, 188, 20), (246, 247, 250, 255))])
    for d in range(10):
        img('Qml/Gadgets/Timer/Image/Number%d.png' % d, 56, 92, digit_shapes(d, 56, 92, DARK))
        img('Qml/Gadgets/Timer/Image/Shadow%d.png' % d, 56, 92, digit_shapes(d, 56, 92, (51, 51, 51, 70)))
    for name, fill in (('', ORANGE), ('Hovered', (255, 135, 51, 255)), ('Pressed', (214, 89, 0, 255))):
        img('Qml/Gadgets/Timer/Image/StartButton%s.png' % name, 120, 40,
            [(rrect(0, 0, 120, 40, 20), fill), (triangle((52, 10), (52, 30), (70, 20)), WHITE)])
        img('Qml/Gadgets/Timer/Image/RestartButton%s.png' % name, 120, 40,
            [(rrect(0, 0, 120, 40, 20), fill),
             (lambda x, y: ring(60, 20, 7, 11)(x, y) and not (x > 60 and y < 20), WHITE),
             (triangle((60, 4), (60, 16), (69, 10)), WHITE)])
    sounds()


def tone(path, beeps, rate=8000):
    """beeps: list of (start s, length s, frequency Hz); the file lasts until the last one ends."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    total = max(s + l for s, l, _ in beeps)
    frames = bytearray()
    for i in range(int(total * rate)):
        t = i / rate
        v = 0.0
        for s, l, f in beeps:
            if s <= t < s + l:
                env = min(1.0, (t - s) * 50, (s + l - t) * 50)
                v += 0.5 * env * math.sin(2 * math.pi * f * (t - s))
        frames += struct.pack('<h', int(max(-1.0, min(1.0, v)) * 32767))
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def sounds():
    tone(os.path.join(ROOT, 'sound', 'Timer.wav'), [(0, 0.15, 880), (1, 0.15, 880), (2, 0.15, 880), (3, 0.6, 1320)])
    tone(os.path.join(ROOT, 'sound', 'TimerLess3s.wav'), [(0, 0.6, 1320)])


if __name__ == '__main__':
    main()
