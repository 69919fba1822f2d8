#!/usr/bin/env python3
"""Writes qelmor.ico: five PNG images (16, 32, 48, 64, 256 px) of the app mark,
a near-black monitor outline with a pale-blue screen. Standard library only."""
import math
import struct
import sys
import zlib

SIZES = (16, 32, 48, 64, 256)
FRAME = (26, 28, 30)
SCREEN = (234, 246, 255)
ACCENT = (47, 128, 237)


def coverage(inside, x, y, samples=4):
    hits = 0
    for sy in range(samples):
        for sx in range(samples):
            if inside(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples):
                hits += 1
    return hits / (samples * samples)


def rounded_rect(left, top, right, bottom, radius):
    def inside(px, py):
        if not (left <= px <= right and top <= py <= bottom):
            return False
        cx = min(max(px, left + radius), right - radius)
        cy = min(max(py, top + radius), bottom - radius)
        return math.hypot(px - cx, py - cy) <= radius
    return inside


def image(size):
    s = size / 256.0
    body = rounded_rect(16 * s, 40 * s, 240 * s, 196 * s, 20 * s)
    screen = rounded_rect(32 * s, 56 * s, 224 * s, 180 * s, 8 * s)
    stand = rounded_rect(104 * s, 196 * s, 152 * s, 220 * s, 2 * s)
    foot = rounded_rect(72 * s, 216 * s, 184 * s, 232 * s, 6 * s)
    ring_outer, ring_inner = 44 * s, 28 * s

    def ring(px, py):
        d = math.hypot(px - 128 * s, py - 118 * s)
        return ring_inner <= d <= ring_outer or (px - 150 * s > 0 and py - 140 * s > 0 and
                                                 abs((px - 150 * s) - (py - 140 * s)) < 9 * s and px < 182 * s)

    rows = []
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            frame_a = max(coverage(body, x, y), coverage(stand, x, y), coverage(foot, x, y))
            screen_a = coverage(screen, x, y)
            ring_a = coverage(ring, x, y) * screen_a
            r, g, b = FRAME
            r = r * (1 - screen_a) + SCREEN[0] * screen_a
            g = g * (1 - screen_a) + SCREEN[1] * screen_a
            b = b * (1 - screen_a) + SCREEN[2] * screen_a
            r = r * (1 - ring_a) + ACCENT[0] * ring_a
            g = g * (1 - ring_a) + ACCENT[1] * ring_a
            b = b * (1 - ring_a) + ACCENT[2] * ring_a
            row += bytes((round(r), round(g), round(b), round(255 * frame_a)))
        rows.append(bytes(row))
    return png(size, b"".join(rows))


def png(size, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main(path):
    images = [image(size) for size in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(SIZES, images):
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "qelmor.ico")
