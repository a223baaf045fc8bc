#!/usr/bin/env python3
"""Draws the running-pig game's pictures into resources/game/ and makes its two sounds with
the ffmpeg command line: the short jump sound (kept in the resources) and the background
music (installed beside the program). Run from anywhere; it rewrites only its own files.
"""
import os
import struct
import subprocess
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "game")
IMG = os.path.join(ROOT, "Image", "OurTessro")


def write_png(path, w, h, px):
    raw = b"".join(b"\x00" + bytes(c for p in px[y * w:(y + 1) * w] for c in p) for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [(0, 0, 0, 0)] * (w * h)

    def shape(self, inside, colour):
        for y in range(self.h):
            for x in range(self.w):
                if inside(x + 0.5, y + 0.5):
                    self.px[y * self.w + x] = colour

    def ellipse(self, cx, cy, rx, ry, colour):
        self.shape(lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1, colour)

    def rect(self, x0, y0, x1, y1, colour):
        self.shape(lambda x, y: x0 <= x < x1 and y0 <= y < y1, colour)

    def save(self, name):
        write_png(os.path.join(IMG, name), self.w, self.h, self.px)


PINK, DARK, NAVY = (244, 160, 180, 255), (200, 90, 120, 255), (42, 53, 84, 255)
WHITE = (255, 255, 255, 255)


def pig(name, leg_phase, eyes="open", up=False):
    c = Canvas(90, 72)
    c.ellipse(42, 36, 30, 20, PINK)
    c.ellipse(70, 30, 15, 14, PINK)
    c.ellipse(80, 32, 6, 5, DARK)
    c.ellipse(64, 14, 5, 7, DARK)
    if eyes == "open":
        c.ellipse(71, 25, 2.5, 2.5, NAVY)
    else:
        c.rect(66, 22, 76, 24, NAVY)
        c.rect(70, 18, 72, 28, NAVY)
    legs = [20, 32, 50, 60]
    for i, lx in enumerate(legs):
        lift = 4 if (i + leg_phase) % 2 else 0
        if up:
            lift = 6
        c.rect(lx, 50, lx + 6, 68 - lift, DARK)
    c.ellipse(12, 30, 4, 3, DARK)
    c.save(name)


def main():
    os.makedirs(IMG, exist_ok=True)
    os.makedirs(os.path.join(ROOT, "sound"), exist_ok=True)
    os.makedirs(os.path.join(ROOT, "Assets", "Sound"), exist_ok=True)
    for i in range(4):
        pig("pig_running_%d.png" % (i + 1), i)
    pig("pig_jump.png", 0, up=True)
    pig("pig_giddiness.png", 0, eyes="dizzy")
    for name, (w, h), colour in [("baffle1.png", (60, 60), (120, 160, 70, 255)),
                                 ("baffle2.png", (48, 58), (150, 110, 70, 255)),
                                 ("baffle3.png", (47, 84), (90, 130, 60, 255)),
                                 ("baffle4.png", (83, 58), (130, 130, 140, 255))]:
        c = Canvas(w, h)
        c.rect(0, h // 4, w, h, colour)
        c.ellipse(w / 2, h / 4, w / 2, h / 4, colour)
        c.save(name)
    for name, (w, h) in [("cloud1.png", (45, 29)), ("cloud2.png", (117, 53)), ("cloud3.png", (74, 48))]:
        c = Canvas(w, h)
        grey = (210, 220, 235, 255)
        c.ellipse(w * 0.3, h * 0.6, w * 0.3, h * 0.4, grey)
        c.ellipse(w * 0.6, h * 0.45, w * 0.35, h * 0.45, grey)
        c.rect(int(w * 0.3), int(h * 0.6), int(w * 0.8), h, grey)
        c.save(name)
    c = Canvas(40, 40)
    c.ellipse(20, 20, 19, 19, (220, 225, 235, 255))
    c.shape(lambda x, y: 11 < x < 29 and 11 < y < 29 and (abs(x - y) < 2 or abs(x + y - 40) < 2), NAVY)
    c.save("close_btn.png")
    c = Canvas(210, 34)
    c.shape(lambda x, y: 17 <= x <= 193 or ((x - 17) ** 2 + (y - 17) ** 2 <= 289) or ((x - 193) ** 2 + (y - 17) ** 2 <= 289), (42, 53, 84, 200))
    # a space bar drawn in the middle: press Space to jump
    c.rect(60, 12, 150, 22, WHITE)
    c.save("remind.png")
    c = Canvas(160, 174)
    c.ellipse(80, 90, 70, 70, (250, 230, 200, 255))
    c.rect(0, 0, 0, 0, WHITE)
    c.save("result.png")
    pig_result = Canvas(160, 174)
    pig_result.px = c.px
    pig_result.ellipse(80, 95, 40, 28, PINK)
    pig_result.ellipse(105, 88, 6, 5, DARK)
    pig_result.save("result.png")
    run = ["ffmpeg", "-y", "-loglevel", "error"]
    subprocess.check_call(run + ["-f", "lavfi", "-i", "sine=frequency=660:duration=0.15",
                                 "-af", "volume=0.4,afade=t=out:st=0.05:d=0.1", "-ar", "22050", "-ac", "1",
                                 os.path.join(ROOT, "sound", "jump.wav")])
    subprocess.check_call(run + ["-f", "lavfi", "-i", "sine=frequency=392:duration=4",
                                 "-f", "lavfi", "-i", "sine=frequency=523:duration=4",
                                 "-filter_complex", "amix=inputs=2,volume=0.3", "-ar", "22050", "-ac", "1",
                                 "-b:a", "32k", os.path.join(ROOT, "Assets", "Sound", "background.mp3")])


if __name__ == "__main__":
    main()
