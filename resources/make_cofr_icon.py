#!/usr/bin/python3
"""Draws the program's picture, a blue padlock with a quill across it: the
tray icon cofrIcon.ico and the desktop's icons, all from one drawing.

Standard library only, and the same bytes on every run. Usage:
    make_cofr_icon.py [output.ico]   (default: cofrIcon.ico beside this script)
    make_cofr_icon.py --theme DIR    (DIR/hicolor/NxN/apps/quillock.png for
                                      each size, DIR/hicolor/scalable/apps/quillock.svg)
"""
import math
import os
import struct
import sys
import zlib

SIZES = (16, 24, 32, 48)
THEME_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
ICON_NAME = "quillock"
SAMPLES = 4  # per pixel and axis, for smooth edges


def rounded_box(x, y, left, top, right, bottom, radius):
    """Signed distance to a rounded rectangle (negative inside)."""
    cx, cy = (left + right) / 2, (top + bottom) / 2
    hx, hy = (right - left) / 2 - radius, (bottom - top) / 2 - radius
    qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


# The shapes, in a unit square with y pointing down. The raster and the
# vector drawing below both take their measures from here.
SHACKLE = dict(cx=0.5, cy=0.36, r=0.2, leg_end=0.56, half_width=0.065)
BODY = dict(left=0.14, top=0.46, right=0.86, bottom=0.93, radius=0.09)
QUILL = dict(angle=math.radians(-52), ox=0.55, oy=0.66, length=0.3, width=0.085,
             shaft_shift=0.06, shaft_half=0.36, shaft_radius=0.012)
BODY_TOP, BODY_BOTTOM = (0.27, 0.52, 0.86, 1.0), (0.09, 0.22, 0.47, 1.0)
BODY_EDGE = (0.05, 0.13, 0.3, 1.0)
BAR_EDGE = (0.25, 0.28, 0.33, 1.0)
VANE, VANE_EDGE = (0.98, 0.9, 0.66, 1.0), (0.62, 0.45, 0.16, 1.0)
SHAFT = (0.55, 0.36, 0.1, 1.0)


def shackle(x, y):
    """Distance to the centre line of the lock's U-shaped bar."""
    cx, cy, r, leg_end = SHACKLE["cx"], SHACKLE["cy"], SHACKLE["r"], SHACKLE["leg_end"]
    if y <= cy:
        return abs(math.hypot(x - cx, y - cy) - r)
    dy = max(y - leg_end, 0.0)
    return min(math.hypot(x - (cx - r), dy), math.hypot(x - (cx + r), dy))


def vane_half_width(u):
    """A vane pointed at both ends, widest a little above the middle."""
    t = u / QUILL["length"]
    return QUILL["width"] * max(0.0, 1 - t * t) * (1.0 - 0.25 * t)


def quill_point(u, v):
    """From the quill's own axes (u along the shaft) to the square's."""
    a = QUILL["angle"]
    return (QUILL["ox"] + u * math.cos(a) + v * math.sin(a),
            QUILL["oy"] - u * math.sin(a) + v * math.cos(a))


def quill(x, y):
    """(distance to the vane's edge, negative inside; distance to the shaft)."""
    angle = QUILL["angle"]
    ox, oy = QUILL["ox"], QUILL["oy"]
    u = (x - ox) * math.cos(angle) - (y - oy) * math.sin(angle)
    v = (x - ox) * math.sin(angle) + (y - oy) * math.cos(angle)
    vane = max(abs(v) - vane_half_width(u), abs(u) - QUILL["length"])
    shaft = math.hypot(max(abs(u + QUILL["shaft_shift"]) - QUILL["shaft_half"], 0.0), v)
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
    bar_half = SHACKLE["half_width"]
    if bar < bar_half:
        shade = 0.78 - 0.25 * (bar / bar_half)
        tone = (shade, shade + 0.03, shade + 0.07, 1.0)
        if bar > bar_half - edge:
            tone = BAR_EDGE
        colour = over(tone, colour)

    b = BODY
    body = rounded_box(x, y, b["left"], b["top"], b["right"], b["bottom"], b["radius"])
    if body < 0:
        t = (y - b["top"]) / (b["bottom"] - b["top"])
        tone = mix(BODY_TOP, BODY_BOTTOM, t)
        if body > -edge:
            tone = BODY_EDGE
        colour = over(tone, colour)

    vane, shaft = quill(x, y)
    if vane < 0:
        tone = VANE
        if vane > -edge * 0.8:
            tone = VANE_EDGE
        colour = over(tone, colour)
    if shaft < max(QUILL["shaft_radius"], pixel * 0.45):
        colour = over(SHAFT, colour)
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


def png_file(size):
    """A PNG of straight RGBA, drawn by render()."""
    raw = bytearray()
    for row in render(size):
        raw.append(0)  # no filter
        for pixel in row:
            raw += bytes(pixel)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def svg_colour(tone):
    return "#%02x%02x%02x" % tuple(round(255 * c) for c in tone[:3])


def svg_file():
    """The same shapes as vectors. The outlines are as wide as the raster's
    at 64 pixels: sizes below have their own pictures."""
    edge = 0.9 / 64
    n = lambda value: ("%.4f" % value).rstrip("0").rstrip(".")
    s, b, q = SHACKLE, BODY, QUILL
    left, right = s["cx"] - s["r"], s["cx"] + s["r"]
    bar_path = "M%s %s V%s A%s %s 0 0 1 %s %s V%s" % (
        n(left), n(s["leg_end"]), n(s["cy"]), n(s["r"]), n(s["r"]), n(right), n(s["cy"]),
        n(s["leg_end"]))
    steps = 40
    upper = [(-q["length"] + 2 * q["length"] * i / steps) for i in range(steps + 1)]
    outline = [quill_point(u, vane_half_width(u)) for u in upper]
    outline += [quill_point(u, -vane_half_width(u)) for u in reversed(upper)]
    vane_points = " ".join("%s,%s" % (n(x), n(y)) for x, y in outline)
    shaft_from = quill_point(-q["shaft_shift"] - q["shaft_half"], 0)
    shaft_to = quill_point(-q["shaft_shift"] + q["shaft_half"], 0)
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 1 1">',
        '<title>Quillock</title>',
        '<defs><linearGradient id="body" x1="0" y1="%s" x2="0" y2="%s" '
        'gradientUnits="userSpaceOnUse"><stop offset="0" stop-color="%s"/>'
        '<stop offset="1" stop-color="%s"/></linearGradient>'
        '<linearGradient id="bar" x1="0" y1="0" x2="1" y2="0">'
        '<stop offset="0" stop-color="#8d949e"/><stop offset="0.5" stop-color="#c7cfd9"/>'
        '<stop offset="1" stop-color="#8d949e"/></linearGradient></defs>'
        % (n(b["top"]), n(b["bottom"]), svg_colour(BODY_TOP), svg_colour(BODY_BOTTOM)),
        '<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round"/>'
        % (bar_path, svg_colour(BAR_EDGE), n(2 * s["half_width"])),
        '<path d="%s" fill="none" stroke="url(#bar)" stroke-width="%s" stroke-linecap="round"/>'
        % (bar_path, n(2 * (s["half_width"] - edge))),
        '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s"/>'
        % (n(b["left"]), n(b["top"]), n(b["right"] - b["left"]), n(b["bottom"] - b["top"]),
           n(b["radius"]), svg_colour(BODY_EDGE)),
        '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="url(#body)"/>'
        % (n(b["left"] + edge), n(b["top"] + edge), n(b["right"] - b["left"] - 2 * edge),
           n(b["bottom"] - b["top"] - 2 * edge), n(b["radius"] - edge)),
        '<polygon points="%s" fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round"/>'
        % (vane_points, svg_colour(VANE), svg_colour(VANE_EDGE), n(0.8 * edge)),
        '<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="%s" stroke-width="%s" stroke-linecap="round"/>'
        % (n(shaft_from[0]), n(shaft_from[1]), n(shaft_to[0]), n(shaft_to[1]), svg_colour(SHAFT),
           n(2 * q["shaft_radius"])),
        '</svg>',
    ]
    return ("\n".join(lines) + "\n").encode()


def write(path, data):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def write_theme(folder):
    base = os.path.join(folder, "hicolor")
    for size in THEME_SIZES:
        write(os.path.join(base, "%dx%d" % (size, size), "apps", ICON_NAME + ".png"), png_file(size))
    write(os.path.join(base, "scalable", "apps", ICON_NAME + ".svg"), svg_file())


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    if len(sys.argv) == 3 and sys.argv[1] == "--theme":
        write_theme(sys.argv[2])
        return
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "cofrIcon.ico")
    write(target, icon_file(SIZES))


if __name__ == "__main__":
    main()
