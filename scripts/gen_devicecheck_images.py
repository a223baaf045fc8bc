#!/usr/bin/env python3
"""Draws the device check page's icons, its switch and state images into resources/ and writes
resources/devicecheck.qrc. Uses the raster helpers of gen_mainwindow_images.py."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_mainwindow_images import disc, png, rgba, rounded, stroke, triangle, write  # noqa: E402

DIR = "Image/Content/Dev/"
TEAL = rgba("#03B5AD")
GREY = rgba("#B4B4B4")
WHITE = rgba("#FFFFFF")


def ring(cx, cy, r0, r1):
    return lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1


def mic(s, color, plate=None):
    # A capsule on a stand, in a box of s x s.
    shapes = [(disc(s / 2, s / 2, s / 2), plate)] if plate else []
    k = s / 51.0
    shapes += [(rounded(20 * k, 10 * k, 31 * k, 30 * k, 5.5 * k), color),
               (lambda x, y: ring(25.5 * k, 26 * k, 8 * k, 10 * k)(x, y) and y >= 26 * k, color),
               (stroke(25.5 * k, 36 * k, 25.5 * k, 41 * k, 2 * k), color),
               (stroke(20 * k, 41.5 * k, 31 * k, 41.5 * k, 2 * k), color)]
    return shapes


def speaker(s, color, plate=None):
    shapes = [(disc(s / 2, s / 2, s / 2), plate)] if plate else []
    k = s / 51.0
    shapes += [(rounded(12 * k, 20 * k, 19 * k, 31 * k, 1 * k), color),
               (triangle([(17 * k, 20 * k), (27 * k, 12 * k), (27 * k, 39 * k), (17 * k, 31 * k)]), color),
               (lambda x, y: ring(27 * k, 25.5 * k, 5 * k, 7 * k)(x, y) and x >= 31 * k, color),
               (lambda x, y: ring(27 * k, 25.5 * k, 10 * k, 12 * k)(x, y) and x >= 34 * k, color)]
    return shapes


def camera(s, color, plate=None):
    shapes = [(disc(s / 2, s / 2, s / 2), plate)] if plate else []
    k = s / 51.0
    shapes += [(rounded(10 * k, 17 * k, 33 * k, 35 * k, 3 * k), color),
               (triangle([(34 * k, 24 * k), (42 * k, 19 * k), (42 * k, 33 * k), (34 * k, 28 * k)]), color)]
    return shapes


def switch(on):
    track = TEAL if on else rgba("#D8D8D8")
    knob_x = 39 if on else 7
    return [(rounded(0, 0, 46, 14, 7), track), (disc(knob_x, 7, 5.5), WHITE)]


def main():
    files = []
    files.append(png(DIR + "icon_detect_suc.png", 13, 13,
                     [(disc(6.5, 6.5, 6.5), rgba("#21C17A")),
                      (stroke(3.5, 6.8, 5.7, 9, 1.6), WHITE), (stroke(5.7, 9, 9.8, 4.4, 1.6), WHITE)]))
    files.append(png(DIR + "icon_detect_failed.png", 13, 13,
                     [(disc(6.5, 6.5, 6.5), rgba("#F14970")),
                      (stroke(4.2, 4.2, 8.8, 8.8, 1.6), WHITE), (stroke(8.8, 4.2, 4.2, 8.8, 1.6), WHITE)]))
    files.append(png(DIR + "icon_mic_big.png", 51, 51, mic(51, WHITE, TEAL)))
    files.append(png(DIR + "icon_speaker_big.png", 51, 51, speaker(51, WHITE, TEAL)))
    files.append(png(DIR + "icon_camera_big.png", 51, 51, camera(51, WHITE, TEAL)))
    files.append(png(DIR + "icon_mic_small.png", 20, 20, mic(20, TEAL)))
    files.append(png(DIR + "icon_speaker_small.png", 20, 20, speaker(20, TEAL)))
    files.append(png(DIR + "icon_camera_none.png", 50, 50,
                     camera(50, GREY) + [(stroke(12, 12, 38, 38, 2.5), GREY)]))
    files.append(png(DIR + "switch_on.png", 46, 14, switch(True)))
    files.append(png(DIR + "switch_off.png", 46, 14, switch(False)))
    entries = ["    <file>%s</file>" % f for f in files]
    # The answer buttons name their icons without the extension.
    entries += ['    <file alias="%s">%s</file>' % (DIR + n, DIR + n + ".png")
                for n in ("icon_detect_suc", "icon_detect_failed")]
    write("devicecheck.qrc", '<!DOCTYPE RCC><RCC version="1.0">\n  <qresource prefix="/">\n'
          + "\n".join(entries) + "\n  </qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
