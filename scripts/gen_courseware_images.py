#!/usr/bin/env python3
"""Draws the pictures of the courseware status panels into resources/Image/Common (the failed
conversion mark, 48 x 48, and the failed page, 180 x 180) and writes resources/courseware.qrc.

Reuses the shape sampler and PNG writer of gen_clouddisk_images.py.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from gen_clouddisk_images import RES, circle, rect, render, rgba, ring, segment, write_png  # noqa: E402

COMMON = "Image/Common"


def convert_failed():
    # A grey document with a red round mark and a white cross in its lower right corner.
    shapes = [
        (rect(8, 4, 34, 40, 3), rgba("#C9D1DB")),
        (rect(12, 12, 30, 14), rgba("#FFFFFF")),
        (rect(12, 19, 30, 21), rgba("#FFFFFF")),
        (rect(12, 26, 24, 28), rgba("#FFFFFF")),
        (circle(35, 35, 11), rgba("#FFFFFF")),
        (circle(35, 35, 9.5), rgba("#FF4F4F")),
        (segment(31, 31, 39, 39, 2.6), rgba("#FFFFFF")),
        (segment(39, 31, 31, 39, 2.6), rgba("#FFFFFF")),
    ]
    return render(48, 48, shapes)


def load_fail():
    # A browser page with a torn corner and a sad face.
    shapes = [
        (circle(90, 96, 78), rgba("#F3F5F8")),
        (rect(38, 40, 142, 132, 8), rgba("#D6DCE4")),
        (rect(42, 58, 138, 128, 4), rgba("#FFFFFF")),
        (circle(52, 49, 3.5), rgba("#FF8080")),
        (circle(63, 49, 3.5), rgba("#FFC266")),
        (circle(74, 49, 3.5), rgba("#8FD18F")),
        (circle(74, 84, 5), rgba("#8592A3")),
        (circle(106, 84, 5), rgba("#8592A3")),
        (ring(90, 114, 10, 3.5), rgba("#8592A3")),
        (rect(76, 114, 104, 127), rgba("#FFFFFF")),
        (segment(52, 146, 128, 146, 4), rgba("#E1E6EC")),
    ]
    return render(180, 180, shapes)


def main():
    out = os.path.join(RES, COMMON)
    os.makedirs(out, exist_ok=True)
    files = {"convert_failed.png": convert_failed(), "load_fail.png": load_fail()}
    for name, pixels in files.items():
        write_png(os.path.join(out, name), pixels)
    lines = ['<!DOCTYPE RCC><RCC version="1.0">', '    <qresource prefix="/">']
    lines += ["        <file>%s/%s</file>" % (COMMON, name) for name in sorted(files)]
    lines += ["    </qresource>", "</RCC>", ""]
    with open(os.path.join(RES, "courseware.qrc"), "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
