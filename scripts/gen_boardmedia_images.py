#!/usr/bin/env python3
"""Draws the board media controls' images into resources/boardmedia/ and writes
resources/boardmedia.qrc: the audio card's frame, buttons and slider, the video thumbnail's
default picture and play button, and the player window's buttons and slider.

Run from anywhere; it rewrites only the files it owns. Pure standard library; the drawing
helpers are shared with gen_media_images.py.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_media_images as g  # noqa: E402

ROOT = g.ROOT
OUT = os.path.join(ROOT, "boardmedia")
BLUE = g.rgba("#3381FE")
BLUE_LIGHT = g.rgba("#5C9BFF")
WHITE = g.WHITE
g.SS = 3


def paint(w, h, layers):
    return w, h, g.render(w, h, layers)


def triangle(cx, cy, r):
    # A play sign pointing right, its weight a little right of centre.
    return g.polygon([(cx - r * 0.45, cy - r * 0.75), (cx + r * 0.8, cy), (cx - r * 0.45, cy + r * 0.75)])


def round_button(size, fill, sign):
    c = size / 2
    return lambda: paint(size, size, [(g.circle(c, c, c - 0.5), fill), (sign(c), WHITE)])


def play_sign(c):
    return triangle(c + c * 0.06, c, c * 0.42)


def pause_sign(c):
    w = c * 0.16
    return g.union(g.rrect(c - 2.2 * w, c - c * 0.38, c - 0.6 * w, c + c * 0.38, w * 0.4),
                   g.rrect(c + 0.6 * w, c - c * 0.38, c + 2.2 * w, c + c * 0.38, w * 0.4))


def close_sign(c):
    d = c * 0.3
    return g.union(g.segment(c - d, c - d, c + d, c + d, 3), g.segment(c - d, c + d, c + d, c - d, 3))


def corners(c, outward):
    # Four corner brackets: pointing out to maximise, in to restore.
    d, l = c * 0.36, c * 0.22
    parts = []
    for sx in (-1, 1):
        for sy in (-1, 1):
            x, y = c + sx * d, c + sy * d
            if outward:
                parts += [g.segment(x, y, x - sx * l, y, 3), g.segment(x, y, x, y - sy * l, 3)]
            else:
                x, y = c + sx * (d - l), c + sy * (d - l)
                parts += [g.segment(x, y, x + sx * l, y, 3), g.segment(x, y, x, y + sy * l, 3)]
    return g.union(*parts)


def replay_sign(c):
    r0, r1 = c * 0.3, c * 0.42
    arc = g.minus(g.ring(c, c, r0, r1), lambda x, y: x > c and y < c)
    head = g.polygon([(c, c - r1 - 5), (c + 7, c - (r0 + r1) / 2), (c, c - r0 + 5)])
    return g.union(arc, head)


def frame_image(w, h, r, fill):
    return lambda: paint(w, h, [(g.rrect(0.5, 0.5, w - 0.5, h - 0.5, r), fill)])


def bar(w, h, thickness, fill):
    return lambda: paint(w, h, [(g.rrect(0, (h - thickness) / 2, w, (h + thickness) / 2, thickness / 2), fill)])


def handle(w, h, fill, ring_colour=None):
    c = h / 2
    layers = [(g.circle(w / 2, c, c - 1.5), fill)]
    if ring_colour:
        layers.append((g.ring(w / 2, c, c - 4, c - 1.5), ring_colour))
    return lambda: paint(w, h, layers)


def video_icon():
    w, h = 256, 144
    return paint(w, h, [(g.rrect(0, 0, w, h, 10), g.rgba("#2E3D4B")),
                           (g.rrect(78, 42, 178, 102, 8), g.rgba("#4A5C6E")),
                           (triangle(130, 72, 20), g.rgba("#8FA3B6"))])


IMAGES = [
    ("Image/Multimedia/AudioFrame.png", frame_image(522, 104, 14, g.rgba("#FFFFFF"))),
    ("Image/Multimedia/AudioPlayButton.png", round_button(65, BLUE, play_sign)),
    ("Image/Multimedia/AudioPlayButtonHovered.png", round_button(65, BLUE_LIGHT, play_sign)),
    ("Image/Multimedia/AudioPauseButton.png", round_button(65, BLUE, pause_sign)),
    ("Image/Multimedia/AudioSliderLeft.png", bar(8, 19, 4, BLUE)),
    ("Image/Multimedia/AudioSliderRight.png", bar(8, 19, 4, g.rgba("#E5E5E5"))),
    ("Image/Multimedia/AudioSliderHandle.png", handle(29, 19, BLUE, WHITE)),
    ("Image/Multimedia/AudioSliderHandleHovered.png", handle(29, 19, BLUE_LIGHT, WHITE)),
    ("Image/Multimedia/AudioSliderHandlePressed.png", handle(29, 19, g.rgba("#1F66D9"), WHITE)),
    ("Image/Multimedia/AudioSliderHandleDisabled.png", handle(29, 19, g.rgba("#BFBFBF"), WHITE)),
    ("Image/Multimedia/VideoIcon.png", video_icon),
    ("Image/Multimedia/VideoPlayButton.png", round_button(61, g.rgba("#99000000"), play_sign)),
    ("Image/Multimedia/VideoPlayButtonHovered.png", round_button(61, g.rgba("#CC3381FE"), play_sign)),
    ("Image/Multimedia/PlayerPlayButton.png", round_button(84, g.rgba("#99000000"), play_sign)),
    ("Image/Multimedia/PlayerPlayButtonHovered.png", round_button(84, g.rgba("#CC3381FE"), play_sign)),
    ("Image/Multimedia/PlayerReplayButton.png", round_button(84, g.rgba("#99000000"), replay_sign)),
    ("Image/Multimedia/PlayerReplayButtonHovered.png", round_button(84, g.rgba("#CC3381FE"), replay_sign)),
    ("Image/Multimedia/PlayerCloseButton.png", round_button(50, g.rgba("#66000000"), close_sign)),
    ("Image/Multimedia/PlayerCloseButtonHovered.png", round_button(50, g.rgba("#CC3381FE"), close_sign)),
    ("Image/Multimedia/PlayerEnterMaxButton.png",
     round_button(50, g.rgba("#66000000"), lambda c: corners(c, True))),
    ("Image/Multimedia/PlayerEnterMaxButtonHovered.png",
     round_button(50, g.rgba("#CC3381FE"), lambda c: corners(c, True))),
    ("Image/Multimedia/PlayerLeaveMaxButton.png",
     round_button(50, g.rgba("#66000000"), lambda c: corners(c, False))),
    ("Image/Multimedia/PlayerLeaveMaxButtonHovered.png",
     round_button(50, g.rgba("#CC3381FE"), lambda c: corners(c, False))),
    ("Image/Multimedia/PlayerSliderLeft.png", bar(8, 26, 4, BLUE)),
    ("Image/Multimedia/PlayerSliderRight.png", bar(8, 26, 4, g.rgba("#80FFFFFF"))),
    ("Image/Multimedia/PlayerSliderHandle.png", handle(40, 26, WHITE, BLUE)),
    ("Image/Multimedia/PlayerSliderHandleHovered.png", handle(40, 26, WHITE, BLUE_LIGHT)),
]


def main():
    files = []
    for name, draw in IMAGES:
        w, h, pixels = draw()
        g.write_png(os.path.join(OUT, name), w, h, pixels)
        files.append(name)
    with open(os.path.join(ROOT, "boardmedia.qrc"), "w") as f:
        f.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n  <qresource prefix="/">\n')
        for name in files:
            f.write('    <file alias="%s">boardmedia/%s</file>\n' % (name, name))
        f.write("  </qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
