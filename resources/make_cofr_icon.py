#!/usr/bin/python3
"""Draws cofrIcon.ico, the tray icon: a blue padlock with a quill across it.

Standard library only, and the same bytes on every run. Usage:
    make_cofr_icon.py [output.ico]   (default: cofrIcon.ico beside this script)
"""
import math
import os
import struct
import sys

SIZES = (16, 24, 32, 48)
SAMPLES = 4  # per pixel and axis, for smooth edges


def rounded_box(x, y, left, top, right, bottom, radius):
    """Signed distance to a rounded rectangle (negative inside)."""
    cx, cy = (left + right) / 2, (top + bottom) / 2
    hx, hy = (right - left) / 2 - radius, (bottom - top) / 2 - radius
    qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def shackle(x, y):
    """Distance to the centre line of the lock's U-shaped bar."""
    cx, cy, r, leg_end = 0.5, 0.36, 0.2, 0.56
    if y <= cy:
        return abs(math.hypot(x - cx, y - cy) - r)
    dy = max(y - leg_end, 0.0)
    return min(math.hypot(x - (cx - r), dy), math.hypot(x - (cx + r), dy))


def quill(x, y):
    """(distance to the vane's edge, negative inside; distance to the shaft)."""
    angle = math.radians(-52)
    ox, oy = 0.55, 0.66
    u = (x - ox) * math.cos(angle) - (y - oy) * math.sin(angle)
    v = (x - ox) * math.sin(angle) + (y - oy) * math.cos(angle)
    # A vane pointed at both ends, widest a little above the middle.
    length, width = 0.3, 0.085
    t = u / length
    half = width * max(0.0, 1 - t * t) * (1.0 - 0.25 * t)
    vane = max(abs(v) - half, abs(u) - length)
    shaft = math.hypot(max(abs(u + 0.06) - 0.36, 0.0), v)
    return vane, shaft


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def over(top, bottom):
    """Porter-Duff 'over' on straight RGBA floats."""
    ta, ba = top[3], bottom[3]
    a = ta + ba * (1 - ta)
    if a == 0:
        return (0.0, 0.0, 0.0, 0.0)
    rgb = [(top[i] * ta + bottom[i] * ba * (1 - ta)) / a for i in range(3)]
    return (rgb[0], rgb[1], rgb[2], a)


def sample(x, y, pixel):
    colour = (0.0, 0.0, 0.0, 0.0)
    edge = 0.9 * pixel  # width of the dark outlines

    bar = shackle(x, y)
    if bar < 0.065:
        shade = 0.78 - 0.25 * (bar / 0.065)
        tone = (shade, shade + 0.03, shade + 0.07, 1.0)
        if bar > 0.065 - edge:
            tone = (0.25, 0.28, 0.33, 1.0)
        colour = over(tone, colour)

    body = rounded_box(x, y, 0.14, 0.46, 0.86, 0.93, 0.09)
    if body < 0:
        t = (y - 0.46) / 0.47
        tone = mix((0.27, 0.52, 0.86, 1.0), (0.09, 0.22, 0.47, 1.0), t)
        if body > -edge:
            tone = (0.05, 0.13, 0.3, 1.0)
        colour = over(tone, colour)

    vane, shaft = quill(x, y)
    if vane < 0:
        tone = (0.98, 0.9, 0.66, 1.0)
        if vane > -edge * 0.8:
            tone = (0.62, 0.45, 0.16, 1.0)
        colour = over(tone, colour)
    if shaft < max(0.012, pixel * 0.45):
        colour = over((0.55, 0.36, 0.1, 1.0), colour)
    return colour


def render(size):
    """Rows of straight RGBA bytes, top row first."""
    pixel = 1.0 / size
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) * pixel
                    y = (py + (sy + 0.5) / SAMPLES) * pixel
                    r, g, b, a = sample(x, y, pixel)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if alpha > 0:
                rgb = [min(255, round(255 * c / acc[3])) for c in acc[:3]]
            else:
                rgb = [0, 0, 0]
            row.append((rgb[0], rgb[1], rgb[2], round(255 * alpha)))
        rows.append(row)
    return rows


def bitmap_entry(size):
    """One icon image: a 32-bit bitmap and its transparency mask."""
    rows = render(size)
    mask_stride = ((size + 31) // 32) * 4
    pixels = bytearray()
    mask = bytearray()
    for row in reversed(rows):  # bitmaps are stored bottom row first
        bits = bytearray(mask_stride)
        for x, (r, g, b, a) in enumerate(row):
            pixels += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                         len(pixels) + len(mask), 0, 0, 0, 0)
    return header + bytes(pixels) + bytes(mask)


def icon_file(sizes):
    images = [bitmap_entry(s) for s in sizes]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    for image in images:
        out += image
    return bytes(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "cofrIcon.ico")
    with open(target, "wb") as f:
        f.write(icon_file(SIZES))


if __name__ == "__main__":
    main()
