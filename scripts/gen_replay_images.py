#!/usr/bin/env python3
"""Draws the replay download panel's picture into resources/Image/Common (a screen with a play
mark, 296 x 113) and writes resources/replay.qrc. The failure panel reuses the failed-conversion
mark of gen_courseware_images.py.

Reuses the shape sampler and PNG writer of gen_clouddisk_images.py.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from gen_clouddisk_images import RES, circle, polygon, rect, render, rgba, segment, write_png  # noqa: E402

COMMON = "Image/Common"


def pic_start():
    # A screen on a stand with an orange play mark, a film strip and two soft dots beside it.
    shapes = [
        (lambda x, y: ((x - 148) / 120.0) ** 2 + ((y - 104) / 8.0) ** 2 <= 1, rgba("#E9ECF0")),
        (circle(52, 34, 14), rgba("#FFE4CC")),
        (circle(246, 66, 10), rgba("#FFE4CC")),
        (circle(232, 24, 5), rgba("#FFD0A6")),
        (rect(196, 76, 270, 96, 3), rgba("#D6DCE4")),
        (rect(26, 66, 100, 86, 3), rgba("#D6DCE4")),
        (rect(96, 8, 200, 86, 8), rgba("#C9D1DB")),
        (rect(102, 14, 194, 80, 4), rgba("#FFFFFF")),
        (rect(140, 86, 156, 98), rgba("#C9D1DB")),
        (rect(124, 96, 172, 102, 3), rgba("#C9D1DB")),
        (circle(148, 47, 22), rgba("#FF8000")),
        (polygon([(141, 35), (141, 59), (161, 47)]), rgba("#FFFFFF")),
        (segment(112, 72, 184, 72, 3), rgba("#FFE4CC")),
        (segment(112, 72, 150, 72, 3), rgba("#FF5E00")),
    ]
    for x in range(32, 100, 12):
        shapes.append((rect(x, 70, x + 6, 74, 1), rgba("#FFFFFF")))
        shapes.append((rect(x, 78, x + 6, 82, 1), rgba("#FFFFFF")))
    for x in range(202, 270, 12):
        shapes.append((rect(x, 80, x + 6, 84, 1), rgba("#FFFFFF")))
        shapes.append((rect(x, 88, x + 6, 92, 1), rgba("#FFFFFF")))
    return render(296, 113, shapes)


def main():
    out = os.path.join(RES, COMMON)
    os.makedirs(out, exist_ok=True)
    files = {"pic_start.png": pic_start()}
    for name, pixels in files.items():
        write_png(os.path.join(out, name), pixels)
    lines = ['<!DOCTYPE RCC><RCC version="1.0">', '    <qresource prefix="/">']
    lines += ["        <file>%s/%s</file>" % (COMMON, name) for name in sorted(files)]
    lines += ["    </qresource>", "</RCC>", ""]
    with open(os.path.join(RES, "replay.qrc"), "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
