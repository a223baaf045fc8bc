#!/usr/bin/env python3
"""Draws the picker's empty-source picture (resources/Image/Common/no_resources.png, 320 x 280,
shown at half size) and writes resources/coursewaresource.qrc.

Reuses the shape sampler and PNG writer of gen_clouddisk_images.py.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from gen_clouddisk_images import RES, circle, rect, render, rgba, ring, segment, write_png  # noqa: E402

COMMON = "Image/Common"


def no_resources():
    # An open, empty box under a soft disc, with a magnifier beside it.
    shapes = [
        (circle(160, 140, 120), rgba("#F3F5F8")),
        (rect(86, 120, 234, 220, 10), rgba("#D6DCE4")),
        (rect(96, 132, 224, 210, 6), rgba("#FFFFFF")),
        (segment(86, 120, 60, 92, 8), rgba("#C9D1DB")),
        (segment(234, 120, 260, 92, 8), rgba("#C9D1DB")),
        (rect(120, 160, 200, 168, 3), rgba("#E1E6EC")),
        (rect(132, 180, 188, 188, 3), rgba("#E1E6EC")),
        (ring(236, 196, 22, 6), rgba("#8592A3")),
        (segment(252, 212, 274, 236, 8), rgba("#8592A3")),
        (segment(70, 250, 250, 250, 5), rgba("#E1E6EC")),
    ]
    return render(320, 280, shapes)


def main():
    out = os.path.join(RES, COMMON)
    os.makedirs(out, exist_ok=True)
    files = {"no_resources.png": no_resources()}
    for name, pixels in files.items():
        write_png(os.path.join(out, name), pixels)
    lines = ['<!DOCTYPE RCC><RCC version="1.0">', '    <qresource prefix="/">']
    lines += ["        <file>%s/%s</file>" % (COMMON, name) for name in sorted(files)]
    lines += ["    </qresource>", "</RCC>", ""]
    with open(os.path.join(RES, "coursewaresource.qrc"), "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
