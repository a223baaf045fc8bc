#!/usr/bin/env python3
"""Draws the cloud disk's images into resources/Image/Content/Filesystem (type icons, check boxes,
row buttons, message-panel pictures, the transfer animations) and the loading animation of
resources/Image/Content/schedule, and writes resources/clouddisk.qrc.

Pure standard library: shapes are sampled 4 x 4 per pixel; PNGs are written with zlib, GIFs with
a plain LZW stream that restarts its table before the codes grow.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.join(HERE, "..", "resources")
FS = "Image/Content/Filesystem"
SCHEDULE = "Image/Content/schedule"


def rgba(hexcolor, alpha=255):
    h = hexcolor.lstrip("#")
    return (int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16), alpha)


# Shapes: each is (inside(x, y) -> bool, colour); later shapes paint over earlier ones.
def rect(x0, y0, x1, y1, r=0.0):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r + 1e-9
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, w):
    return lambda x, y: (r - w) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def segment(ax, ay, bx, by, w):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        px, py = ax + t * dx, ay + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (w / 2) ** 2
    return inside


def polygon(points):
    def inside(x, y):
        c = False
        n = len(points)
        for i in range(n):
            (x1, y1), (x2, y2) = points[i], points[(i + 1) % n]
            if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                c = not c
        return c
    return inside


def render(w, h, shapes, ss=4):
    rows = []
    for py in range(h):
        row = []
        for px in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(ss):
                for sx in range(ss):
                    x, y = px + (sx + 0.5) / ss, py + (sy + 0.5) / ss
                    col = (0, 0, 0, 0)
                    for inside, c in shapes:
                        if inside(x, y):
                            col = c
                    a = col[3] / 255.0
                    acc[0] += col[0] * a
                    acc[1] += col[1] * a
                    acc[2] += col[2] * a
                    acc[3] += a
            n = ss * ss
            a = acc[3] / n
            if a > 0:
                row.append((int(acc[0] / acc[3] + 0.5), int(acc[1] / acc[3] + 0.5), int(acc[2] / acc[3] + 0.5),
                            int(a * 255 + 0.5)))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def write_png(path, pixels):
    h, w = len(pixels), len(pixels[0])
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def lzw_literals(indices, min_size=8):
    """Every index as a literal code; the table is cleared before the code width would grow."""
    clear, eoi = 1 << min_size, (1 << min_size) + 1
    width = min_size + 1
    out, bits, nbits = bytearray(), 0, 0

    def put(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    for i in range(0, len(indices), 200):
        put(clear)
        for v in indices[i:i + 200]:
            put(v)
    put(eoi)
    if nbits:
        out.append(bits & 0xFF)
    blocks = bytearray()
    for i in range(0, len(out), 255):
        part = out[i:i + 255]
        blocks += bytes([len(part)]) + part
    return bytes([min_size]) + bytes(blocks) + b"\x00"


def write_gif(path, frames, delay_cs=8):
    """frames: lists of RGBA rows of one size; fully transparent pixels use palette entry 0."""
    h, w = len(frames[0]), len(frames[0][0])
    palette = [(0, 0, 0)]
    lookup = {}
    encoded = []
    for frame in frames:
        idx = []
        for row in frame:
            for r, g, b, a in row:
                if a < 128:
                    idx.append(0)
                    continue
                key = (r >> 3, g >> 3, b >> 3)
                if key not in lookup:
                    lookup[key] = len(palette)
                    palette.append((r, g, b))
                idx.append(lookup[key])
        encoded.append(idx)
    assert len(palette) <= 256, "too many colours"
    palette += [(0, 0, 0)] * (256 - len(palette))
    data = b"GIF89a" + struct.pack("<HHBBB", w, h, 0xF7, 0, 0) + bytes(v for c in palette for v in c)
    data += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for idx in encoded:
        data += b"\x21\xF9\x04" + struct.pack("<BHBB", 0x09, delay_cs, 0, 0)
        data += b"\x2C" + struct.pack("<HHHHB", 0, 0, w, h, 0) + lzw_literals(idx)
    data += b"\x3B"
    with open(path, "wb") as f:
        f.write(data)


def document(colour, mark):
    """A page with a folded corner and a mark of the kind."""
    page = polygon([(4, 1.5), (14, 1.5), (19, 6.5), (19, 20.5), (4, 20.5)])
    fold = polygon([(14, 1.5), (19, 6.5), (14, 6.5)])
    return [(page, rgba(colour)), (fold, rgba("#FFFFFF", 140))] + [(m, rgba("#FFFFFF")) for m in mark]


def lines():
    return [rect(7, 10, 16, 11.2), rect(7, 13, 16, 14.2), rect(7, 16, 13, 17.2)]


ICONS = {
    "icon_icloud_folder": [(rect(1.5, 4, 10, 8, 1.2), rgba("#F5B23C")), (rect(1.5, 6, 20.5, 19, 1.5), rgba("#FFC857"))],
    "icon_shared": [(rect(1.5, 4, 10, 8, 1.2), rgba("#3C8BF5")), (rect(1.5, 6, 20.5, 19, 1.5), rgba("#5FA4FF")),
                    (circle(11, 11, 2.2), rgba("#FFFFFF")), (rect(7.5, 14, 14.5, 17, 1.5), rgba("#FFFFFF"))],
    "icon_icloud_word": document("#2F6FD6", lines()),
    "icon_icloud_pdf": document("#E5483F", [rect(7, 10, 9, 17), rect(7, 10, 13, 12), rect(11, 10, 13, 14),
                                            rect(7, 13, 13, 14)]),
    "icon_icloud_ppt": document("#F07A2A", [ring(11.5, 13.5, 4, 1.8), rect(11, 9.5, 15.6, 13.5)]),
    "icon_icloud_video": document("#8A57E0", [polygon([(9, 9.5), (15.5, 13.5), (9, 17.5)])]),
    "icon_icloud_music": document("#E0479B", [circle(9.5, 16, 2), rect(10.4, 9, 11.6, 16), rect(10.4, 9, 15, 10.5)]),
    "icon_icloud_photo": document("#2BB673", [polygon([(6.5, 18), (10.5, 12), (13, 15.5), (14.5, 13.5), (17.5, 18)]),
                                              circle(15, 10, 1.5)]),
    "icon_icloud_html": document("#17A2B8", [segment(10, 10, 7.5, 13.5, 1.4), segment(7.5, 13.5, 10, 17, 1.4),
                                             segment(13, 10, 15.5, 13.5, 1.4), segment(15.5, 13.5, 13, 17, 1.4)]),
    "icon_icloud_bs": document("#03B5AD", [segment(7, 17, 15.5, 9.5, 1.8), rect(6.5, 17.5, 9, 18.5)]),
    "icon_icloud_zip": document("#8D6E63", [rect(10.5, 2, 12.5, 4), rect(12.5, 4, 14.5, 6), rect(10.5, 6, 12.5, 8),
                                            rect(12.5, 8, 14.5, 10), rect(10, 11, 15, 16, 1)]),
    "icon_icloud_unknownfile": document("#9AA3AE", [circle(11.5, 17, 1), ring(11.5, 11, 3, 1.4),
                                                    rect(10.8, 12.5, 12.2, 15)]),
}


def main():
    out = os.path.join(RES, FS)
    os.makedirs(out, exist_ok=True)
    os.makedirs(os.path.join(RES, SCHEDULE), exist_ok=True)
    files = []

    def png(name, w, h, shapes, folder=FS):
        write_png(os.path.join(RES, folder, name + ".png"), render(w, h, shapes))
        files.append(folder + "/" + name + ".png")

    for name, shapes in ICONS.items():
        png(name, 22, 22, shapes)
    png("cloud_unchecked", 12, 12, [(rect(0.5, 0.5, 11.5, 11.5, 2), rgba("#B8BFC9")),
                                     (rect(1.5, 1.5, 10.5, 10.5, 1.2), rgba("#FFFFFF"))])
    png("cloud_checked", 12, 12, [(rect(0.5, 0.5, 11.5, 11.5, 2), rgba("#FF6A00")),
                                   (segment(3, 6.2, 5.2, 8.4, 1.6), rgba("#FFFFFF")),
                                   (segment(5.2, 8.4, 9.2, 3.8, 1.6), rgba("#FFFFFF"))])
    dots = lambda c: [(circle(x, 9, 1.7), rgba(c)) for x in (4, 9, 14)]
    png("icon_icould_operation", 18, 18, dots("#7F899A"))
    png("icon_icould_operation_selected", 18, 18, [(circle(9, 9, 9), rgba("#FF6A00"))] + dots("#FFFFFF"))
    png("icon_errmsg", 18, 18, [(circle(9, 9, 8), rgba("#FF4F4F")), (rect(8, 4, 10, 10.5, 1), rgba("#FFFFFF")),
                                (circle(9, 13.2, 1.2), rgba("#FFFFFF"))])
    png("icon_forbid", 22, 22, [(ring(11, 11, 9.5, 2.4), rgba("#FF4F4F")), (segment(4.8, 17.2, 17.2, 4.8, 2.4), rgba("#FF4F4F"))])
    png("tooltip_arrow", 10, 20, [(polygon([(10, 2), (0.5, 10), (10, 18)]), rgba("#000000", 204))])
    png("icon_msg_box_trans_failed", 40, 40, [(circle(20, 20, 19), rgba("#FF4F4F")),
                                              (segment(13, 13, 27, 27, 3.5), rgba("#FFFFFF")),
                                              (segment(27, 13, 13, 27, 3.5), rgba("#FFFFFF"))])
    png("icon_empty_folder", 140, 140, [(polygon([(20, 60), (120, 60), (130, 118), (10, 118)]), rgba("#E1E6EC")),
                                        (rect(22, 40, 64, 62, 5), rgba("#D3D9E1")),
                                        (rect(20, 50, 120, 118, 8), rgba("#EBEEF2")),
                                        (rect(48, 82, 92, 86, 2), rgba("#C6CACF"))])
    png("icon_net_error", 140, 140, [(ring(70, 78, 52, 8), rgba("#D3D9E1")), (ring(70, 78, 34, 8), rgba("#D3D9E1")),
                                     (rect(0, 80, 140, 140), (0, 0, 0, 0)), (circle(70, 96, 8), rgba("#D3D9E1")),
                                     (segment(30, 30, 110, 118, 8), rgba("#FF4F4F"))])

    # Option bar and path trail.
    def upload_arrow(c):
        return [(segment(8, 3.5, 8, 11.5, 1.6), rgba(c)), (segment(8, 3.2, 4.6, 6.6, 1.6), rgba(c)),
                (segment(8, 3.2, 11.4, 6.6, 1.6), rgba(c)), (rect(2.5, 12, 13.5, 13.6, 0.6), rgba(c))]
    png("icon_icloud_upload", 16, 16, upload_arrow("#FFFFFF"))
    png("icon_icloud_upload_black", 16, 16, upload_arrow("#333333"))

    def folder_plus(c):
        return [(polygon([(1.5, 4), (6, 4), (7.5, 5.5), (14.5, 5.5), (14.5, 13.5), (1.5, 13.5)]), rgba(c)),
                (rect(2.8, 6.8, 13.2, 12.2, 0.5), rgba("#FFFFFF")),
                (segment(8, 7.6, 8, 11.4, 1.3), rgba(c)), (segment(6.1, 9.5, 9.9, 9.5, 1.3), rgba(c))]
    png("icon_icould_newfolder", 16, 16, folder_plus("#333333"))
    png("icon_cloud_newdir_disable", 16, 16, folder_plus("#BBBBBB"))

    def bin_(c):
        return [(rect(3, 3.2, 13, 4.6, 0.5), rgba(c)), (rect(6.3, 1.8, 9.7, 3.4, 0.5), rgba(c)),
                (polygon([(4, 5.4), (12, 5.4), (11.2, 14.2), (4.8, 14.2)]), rgba(c)),
                (segment(6.6, 7.2, 6.8, 12.4, 1.0), rgba("#FFFFFF")), (segment(9.4, 7.2, 9.2, 12.4, 1.0), rgba("#FFFFFF"))]
    png("icon_icould_delete", 16, 16, bin_("#333333"))
    png("icon_cloud_delete_disable", 16, 16, bin_("#BBBBBB"))
    png("icon_cloud_path", 10, 10, [(segment(3.5, 1.8, 7, 5, 1.4), rgba("#999999")),
                                    (segment(7, 5, 3.5, 8.2, 1.4), rgba("#999999"))])

    def spinner(size, colour, frames=8, r_in=0.28, r_out=0.45, width=0.09):
        out_frames = []
        c = size / 2
        for f in range(frames):
            shapes = []
            for k in range(frames):
                a = 2 * math.pi * k / frames
                age = (f - k) % frames
                alpha = 255 if age == 0 else max(60, 255 - age * 32)
                shapes.append((segment(c + math.cos(a) * size * r_in, c + math.sin(a) * size * r_in,
                                       c + math.cos(a) * size * r_out, c + math.sin(a) * size * r_out, size * width),
                               rgba(colour, 255) if alpha == 255 else rgba(blend(colour, alpha), 255)))
            out_frames.append(render(size, size, shapes, ss=2))
        return out_frames

    def blend(colour, alpha):
        r, g, b, _ = rgba(colour)
        t = alpha / 255.0
        return "#%02X%02X%02X" % tuple(int(v * t + 255 * (1 - t)) for v in (r, g, b))

    write_gif(os.path.join(RES, FS, "file_transing.gif"), spinner(20, "#03B5AD"))
    files.append(FS + "/file_transing.gif")
    write_gif(os.path.join(RES, FS, "file_transing_selected.gif"), spinner(20, "#FF6A00"))
    files.append(FS + "/file_transing_selected.gif")
    write_gif(os.path.join(RES, SCHEDULE, "loading.gif"), spinner(90, "#FF6A00", 12))
    files.append(SCHEDULE + "/loading.gif")

    with open(os.path.join(RES, "clouddisk.qrc"), "w") as f:
        f.write('<!DOCTYPE RCC><RCC version="1.0">\n    <qresource prefix="/">\n')
        for name in files:
            f.write("        <file>%s</file>\n" % name)
        f.write('        <file alias="clouddisk.css">Filesystem/clouddisk.css</file>\n')
        f.write("    </qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
