#!/usr/bin/env python3
"""Draws the raised-hand animation (resources/Lottie/Handup.gif): a hand waving from side to side.

Usage: gen_handup_gif.py [output]   (default: resources/Lottie/Handup.gif beside this script's repo)
"""
import math
import os
import struct
import sys

SIZE = 48
PALETTE = [(0, 0, 0), (255, 200, 61), (214, 140, 20), (255, 226, 140)]  # clear, skin, outline, light
ANGLES = [-14, -8, 0, 8, 14, 8, 0, -8]
PIVOT = (24.0, 44.0)
DELAY_CS = 10


def capsule(px, py, ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    cx, cy = ax + dx * t, ay + dy * t
    return (px - cx) ** 2 + (py - cy) ** 2 <= r * r


def rounded_rect(px, py, x0, y0, x1, y1, r):
    cx = min(max(px, x0 + r), x1 - r)
    cy = min(max(py, y0 + r), y1 - r)
    return x0 <= px <= x1 and y0 <= py <= y1 and (px - cx) ** 2 + (py - cy) ** 2 <= r * r


def in_hand(x, y):
    if rounded_rect(x, y, 13.5, 21, 34.5, 41, 5):
        return True
    for cx, top in ((15.8, 8), (21.2, 4.5), (26.6, 5.5), (32.0, 9.5)):
        if capsule(x, y, cx, top, cx, 24, 2.1):
            return True
    if capsule(x, y, 15, 32, 7.5, 22, 2.8):
        return True
    return rounded_rect(x, y, 18, 38, 30, 47, 1)


def frame(angle):
    a = math.radians(-angle)
    ca, sa = math.cos(a), math.sin(a)
    mask = [[False] * SIZE for _ in range(SIZE)]
    light = [[False] * SIZE for _ in range(SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            # Sample the pixel centre in the hand's own, unrotated coordinates.
            dx, dy = x + 0.5 - PIVOT[0], y + 0.5 - PIVOT[1]
            hx, hy = PIVOT[0] + dx * ca - dy * sa, PIVOT[1] + dx * sa + dy * ca
            mask[y][x] = in_hand(hx, hy)
            light[y][x] = rounded_rect(hx, hy, 17, 24, 23, 31, 2.5)
    pixels = []
    for y in range(SIZE):
        for x in range(SIZE):
            if not mask[y][x]:
                pixels.append(0)
                continue
            edge = any(not (0 <= x + ox < SIZE and 0 <= y + oy < SIZE and mask[y + oy][x + ox])
                       for ox, oy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            pixels.append(2 if edge else (3 if light[y][x] else 1))
    return pixels


class BitWriter:
    def __init__(self):
        self.bytes = bytearray()
        self.acc = 0
        self.bits = 0

    def write(self, code, size):
        self.acc |= code << self.bits
        self.bits += size
        while self.bits >= 8:
            self.bytes.append(self.acc & 0xFF)
            self.acc >>= 8
            self.bits -= 8

    def finish(self):
        if self.bits:
            self.bytes.append(self.acc & 0xFF)
        return bytes(self.bytes)


def lzw(data, min_size):
    clear, end = 1 << min_size, (1 << min_size) + 1
    out = BitWriter()

    def reset():
        return {bytes([i]): i for i in range(clear)}, end + 1, min_size + 1

    table, next_code, size = reset()
    out.write(clear, size)
    word = b""
    for value in data:
        candidate = word + bytes([value])
        if candidate in table:
            word = candidate
            continue
        out.write(table[word], size)
        if next_code == 4096:
            out.write(clear, size)
            table, next_code, size = reset()
        else:
            if next_code >= (1 << size):
                size += 1
            table[candidate] = next_code
            next_code += 1
        word = bytes([value])
    if word:
        out.write(table[word], size)
        if next_code >= (1 << size) and size < 12:
            size += 1
    out.write(end, size)
    return out.finish()


def blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "Lottie", "Handup.gif")
    gif = bytearray(b"GIF89a")
    gif += struct.pack("<HHBBB", SIZE, SIZE, 0x80 | 0x10 | 0x01, 0, 0)  # global table of 4 colours
    for colour in PALETTE:
        gif += bytes(colour)
    gif += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for angle in ANGLES:
        gif += struct.pack("<BBBBHBB", 0x21, 0xF9, 4, (2 << 2) | 1, DELAY_CS, 0, 0)
        gif += struct.pack("<BHHHHB", 0x2C, 0, 0, SIZE, SIZE, 0)
        gif.append(2)
        gif += blocks(lzw(frame(angle), 2))
    gif.append(0x3B)
    with open(target, "wb") as f:
        f.write(gif)


if __name__ == "__main__":
    main()
