#!/usr/bin/env python3
"""Writes app_icon.ico: the application icon in nine 32-bit sizes (PNG-compressed entries).

A rounded teal square with a white T, drawn with 4x4 supersampling. Standard library only.
Run it again only to change the icon; the generated file is kept in the repository.
"""
import os
import struct
import zlib

SIZES = [16, 20, 24, 32, 40, 48, 64, 128, 256]
BACKGROUND = (0x14, 0x7A, 0x86)
FOREGROUND = (0xFF, 0xFF, 0xFF)


def coverage(x, y):
    """0 outside the icon, 1 on the background, 2 on the letter; x, y in 0..1."""
    radius = 0.2
    cx = min(max(x, radius), 1 - radius)
    cy = min(max(y, radius), 1 - radius)
    if (x - cx) ** 2 + (y - cy) ** 2 > radius ** 2:
        return 0
    in_bar = 0.22 <= x <= 0.78 and 0.22 <= y <= 0.36
    in_stem = 0.43 <= x <= 0.57 and 0.22 <= y <= 0.80
    return 2 if in_bar or in_stem else 1


def render(size):
    samples = 4
    rows = []
    for py in range(size):
        row = bytearray([0])  # PNG filter: none
        for px in range(size):
            counts = [0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) / size
                    y = (py + (sy + 0.5) / samples) / size
                    counts[coverage(x, y)] += 1
            inside = counts[1] + counts[2]
            if inside == 0:
                row += bytes(4)
                continue
            mix = counts[2] / inside
            colour = [round(b + (f - b) * mix) for b, f in zip(BACKGROUND, FOREGROUND)]
            row += bytes(colour + [round(255 * inside / samples ** 2)])
        rows.append(bytes(row))
    return png(size, b"".join(rows))


def png(size, raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    images = [render(size) for size in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(SIZES, images):
        edge = 0 if size == 256 else size
        out += struct.pack("<BBBBHHII", edge, edge, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    out += b"".join(images)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "app_icon.ico")
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
