#!/usr/bin/env python3
"""Draws the chat's pictures as small PNG files under resources/: the 48 emotion faces
(Emotion/1.png ... 48.png) and the plain frames, buttons and arrows of Image/ChatView/.

Each face differs from the others by its colour, its eyes and its mouth, so that every number
can be told apart on screen. Only the standard library is used.
"""
import math
import os
import struct
import sys
import zlib

SIZE = 24
COLOURS = [(255, 204, 51), (255, 140, 90), (120, 200, 255), (150, 230, 120)]
EYES = ["dots", "wide", "closed"]
MOUTHS = ["smile", "frown", "flat", "open"]


def png(pixels, width=SIZE, height=SIZE):
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def face(number):
    colour = COLOURS[(number - 1) // 12]
    eyes = EYES[(number - 1) % 3]
    mouth = MOUTHS[((number - 1) // 3) % 4]
    c = (SIZE - 1) / 2.0
    k = SIZE / 48.0  # the face was drawn for 48 pixels
    radius = SIZE / 2.0 - 1
    dark = (60, 40, 30, 255)
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            dx, dy = x - c, y - c
            d = math.hypot(dx, dy)
            px = (0, 0, 0, 0)
            if d <= radius:
                px = colour + (255,)
            if radius - 1.2 < d <= radius:
                px = dark
            # eyes at (c -/+ 8, c - 6)
            for ex in (c - 8 * k, c + 8 * k):
                ey = c - 6 * k
                if eyes == "dots" and math.hypot(x - ex, y - ey) <= 2.5 * k + 0.3:
                    px = dark
                elif eyes == "wide" and math.hypot(x - ex, y - ey) <= 4.5 * k:
                    px = (255, 255, 255, 255) if math.hypot(x - ex, y - ey) > 2 * k else dark
                elif eyes == "closed" and abs(y - ey) <= 0.6 and abs(x - ex) <= 4 * k:
                    px = dark
            my = c + 8 * k
            if mouth == "smile" and abs(dx) <= 10 * k and abs((y - (my - 4 * k)) - (dx * dx) / (25.0 * k)) <= 0.8:
                px = dark
            elif mouth == "frown" and abs(dx) <= 10 * k and abs((y - (my + 2 * k)) + (dx * dx) / (25.0 * k)) <= 0.8:
                px = dark
            elif mouth == "flat" and abs(y - my) <= 0.6 and abs(dx) <= 9 * k:
                px = dark
            elif mouth == "open" and math.hypot(dx / 1.3, y - my) <= 4.5 * k:
                px = dark
            row.extend(px)
        rows.append(row)
    return rows


def panel(width, height, fill, radius, arrow=None):
    """A rounded rectangle; arrow "left" or "right" adds a white triangle in its middle."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            cx = min(max(x, radius), width - 1 - radius)
            cy = min(max(y, radius), height - 1 - radius)
            inside = math.hypot(x - cx, y - cy) <= radius
            px = fill if inside else (0, 0, 0, 0)
            if arrow and inside:
                ax = x - width / 2.0
                ay = abs(y - height / 2.0)
                if arrow == "right":
                    ax = -ax
                if -3 <= ax <= 3 and ay <= (ax + 3) * 0.9:
                    px = (255, 255, 255, 255)
            row.extend(px)
        rows.append(row)
    return png(rows, width, height)


CHAT_IMAGES = {
    "PublicChatStandaloneFrame2x.png": (544, 824, (58, 58, 58, 235), 8, None),
    "ChatEmotionFrame.png": (264, 153, (40, 40, 40, 240), 6, None),
    "NewMessageButton.png": (138, 44, (255, 106, 0, 220), 22, None),
    "NewMessageButtonHovered.png": (138, 44, (255, 136, 40, 235), 22, None),
    "NewMessageButtonPressed.png": (138, 44, (210, 85, 0, 255), 22, None),
    "icon_group.png": (32, 32, (255, 255, 255, 255), 16, None),
    "btn_left_nor.png": (24, 24, (90, 90, 90, 255), 4, "left"),
    "btn_left_hover.png": (24, 24, (130, 130, 130, 255), 4, "left"),
    "btn_left_disable.png": (24, 24, (70, 70, 70, 120), 4, "left"),
    "btn_right_nor.png": (24, 24, (90, 90, 90, 255), 4, "right"),
    "btn_right_hover.png": (24, 24, (130, 130, 130, 255), 4, "right"),
    "btn_right_disable.png": (24, 24, (70, 70, 70, 120), 4, "right"),
}


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources")
    emotions = os.path.join(root, "Emotion")
    os.makedirs(emotions, exist_ok=True)
    for n in range(1, 49):
        with open(os.path.join(emotions, "%d.png" % n), "wb") as f:
            f.write(png(face(n)))
    images = os.path.join(root, "Image", "ChatView")
    os.makedirs(images, exist_ok=True)
    for name, (w, h, fill, radius, arrow) in CHAT_IMAGES.items():
        with open(os.path.join(images, name), "wb") as f:
            f.write(panel(w, h, fill, radius, arrow))


if __name__ == "__main__":
    main()
