#!/usr/bin/env python3
"""Draws Patch's own artwork and writes it as Windows resource files.

    make_art.py OUTDIR

Writes into OUTDIR:

  banner.bmp  the confirmation dialog's banner (bitmap 155): 120 x 235 pixels, 24 bits a pixel.
              A calm blue gradient with a sheet of paper, an amber arrow and an open tray: the
              new files going into the suite.
  patch.ico   the application icon (icon 128): the same sheet and arrow on a blue tile, 32 x 32
              and 16 x 16, 32 bits a pixel with an alpha channel and the AND mask older systems use.

Standard library only; every byte depends only on this script, so two runs give identical files.
"""

import os
import struct
import sys

BANNER_WIDTH = 120
BANNER_HEIGHT = 235
# Sub-samples per pixel along each axis: shape edges are smoothed by their coverage.
SAMPLES = 4


def lerp(a, b, t):
    return a + (b - a) * t


def mix(colour_a, colour_b, t):
    return tuple(lerp(a, b, t) for a, b in zip(colour_a, colour_b))


def inside_polygon(points, x, y):
    """Even-odd rule: whether (x, y) lies inside the closed polygon `points`."""
    result = False
    j = len(points) - 1
    for i, (xi, yi) in enumerate(points):
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            result = not result
        j = i
    return result


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def rounded_rect_test(x0, y0, x1, y1, radius):
    def test(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2
    return test


def polygon_test(points):
    return lambda x, y: inside_polygon(points, x, y)


def union_test(*tests):
    return lambda x, y: any(test(x, y) for test in tests)


def difference_test(keep, remove):
    return lambda x, y: keep(x, y) and not remove(x, y)


class Canvas:
    """RGBA pixels (floats 0..255 for colour, 0..1 for alpha), top row first."""

    def __init__(self, width, height, background):
        self.width = width
        self.height = height
        self.pixels = [[background(x, y) for x in range(width)] for y in range(height)]

    def fill(self, test, colour, opacity=1.0, scale=1.0, bounds=None):
        """Blends `colour` (or `colour(x, y)` of the pixel, when it is a function) over every
        pixel by the share of its sub-samples that `test` accepts; `test` takes coordinates in
        units of `scale` pixels."""
        x_range = range(self.width)
        y_range = range(self.height)
        if bounds is not None:
            x0, y0, x1, y1 = bounds
            x_range = range(max(0, int(x0 * scale) - 1), min(self.width, int(x1 * scale) + 2))
            y_range = range(max(0, int(y0 * scale) - 1), min(self.height, int(y1 * scale) + 2))
        step = 1.0 / SAMPLES
        for y in y_range:
            row = self.pixels[y]
            for x in x_range:
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if test((x + (sx + 0.5) * step) / scale, (y + (sy + 0.5) * step) / scale):
                            hits += 1
                if hits == 0:
                    continue
                coverage = opacity * hits / (SAMPLES * SAMPLES)
                paint = colour(x, y) if callable(colour) else colour
                r, g, b, a = row[x]
                out_a = coverage + a * (1 - coverage)
                if out_a <= 0:
                    continue
                blend = [(c * coverage + old * a * (1 - coverage)) / out_a for c, old in zip(paint, (r, g, b))]
                row[x] = (blend[0], blend[1], blend[2], out_a)

    def rgba_bytes(self, bottom_up):
        rows = range(self.height - 1, -1, -1) if bottom_up else range(self.height)
        for y in rows:
            yield [tuple(int(round(min(255.0, max(0.0, c)))) for c in p[:3]) + (int(round(p[3] * 255)),)
                   for p in self.pixels[y]]


PAPER = (250, 252, 255)
FOLD = (196, 212, 236)
INK = (146, 172, 214)
AMBER = (251, 202, 106)
SHADOW = (10, 30, 70)


def draw_sheet_and_arrow(canvas, scale, ox, oy, lines=5, tray=True, arrow_dx=0, arrow_dy=0):
    """The motif, in a 60 x 130 unit frame whose top-left corner is (ox, oy), `scale` pixels a
    unit: the sheet at the top, the arrow below it (moved by arrow_dx, arrow_dy) and the tray."""
    def at(points):
        return [(ox + x, oy + y) for x, y in points]

    sheet = at([(0, 0), (40, 0), (54, 14), (54, 72), (0, 72)])
    shadow = [(x + 3, y + 3) for x, y in sheet]
    bounds = (ox - 2, oy - 2, ox + 60, oy + 132)
    canvas.fill(polygon_test(shadow), SHADOW, 0.28, scale, bounds)
    canvas.fill(polygon_test(sheet), PAPER, 1.0, scale, bounds)
    canvas.fill(polygon_test(at([(40, 0), (40, 14), (54, 14)])), FOLD, 1.0, scale, bounds)
    for k in range(lines):
        right = 47 if k < lines - 1 else 32
        canvas.fill(polygon_test(at(rect(7, 22 + 9 * k, right, 25 + 9 * k))), INK, 1.0, scale, bounds)

    def moved(points):
        return at([(x + arrow_dx, y + arrow_dy) for x, y in points])

    arrow = union_test(polygon_test(moved(rect(20, 80, 34, 102))), polygon_test(moved([(9, 100), (45, 100), (27, 121)])))
    canvas.fill(arrow, AMBER, 1.0, scale, bounds)
    if tray:
        outer = polygon_test(at(rect(-4, 110, 58, 132)))
        inner = polygon_test(at(rect(2, 104, 52, 126)))
        canvas.fill(difference_test(outer, inner), PAPER, 0.9, scale, bounds)


def banner():
    top = (98, 146, 208)
    bottom = (26, 62, 124)

    def background(x, y):
        t = y / (BANNER_HEIGHT - 1)
        colour = mix(top, bottom, t)
        # A faint band of light across the upper half, falling to the right.
        glow = max(0.0, 1.0 - abs((y - 0.45 * x) - 40) / 60.0) * 0.18
        colour = mix(colour, (255, 255, 255), glow)
        return colour + (1.0,)

    canvas = Canvas(BANNER_WIDTH, BANNER_HEIGHT, background)
    draw_sheet_and_arrow(canvas, 1.0, 33, 48)
    for k, y in enumerate((206, 213, 220)):
        canvas.fill(polygon_test(rect(14, y, 106 - 12 * k, y + 2)), (255, 255, 255), 0.16)
    return canvas


def icon(size):
    def clear(x, y):
        return (0.0, 0.0, 0.0, 0.0)

    canvas = Canvas(size, size, clear)
    scale = size / 32.0
    # The tile, lighter at the top as the banner is.
    canvas.fill(rounded_rect_test(0.5, 0.5, 31.5, 31.5, 5),
                lambda x, y: mix((98, 146, 208), (26, 62, 124), y / max(1, size - 1)), 1.0, scale)
    # The motif at a third of the banner's size, without the tray: the arrow lies over the lower
    # right of the sheet, so that both fit the tile (60 x 81 units), and the small icon has fewer
    # lines of text.
    share = 0.34
    draw_sheet_and_arrow(canvas, scale * share, (32 / share - 60) / 2, (32 / share - 81) / 2,
                         lines=3 if size >= 32 else 2, tray=False, arrow_dx=14, arrow_dy=-40)
    return canvas


def bmp_bytes(canvas):
    stride = (canvas.width * 3 + 3) & ~3
    pixels = bytearray()
    for row in canvas.rgba_bytes(bottom_up=True):
        line = bytearray()
        for r, g, b, _ in row:
            line += bytes((b, g, r))
        line += bytes(stride - len(line))
        pixels += line
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, canvas.width, canvas.height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + bytes(pixels)


def icon_image_bytes(canvas):
    xor = bytearray()
    mask = bytearray()
    mask_stride = ((canvas.width + 31) // 32) * 4
    for row in canvas.rgba_bytes(bottom_up=True):
        bits = bytearray(mask_stride)
        for x, (r, g, b, a) in enumerate(row):
            xor += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    info = struct.pack("<IiiHHIIiiII", 40, canvas.width, canvas.height * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return info + bytes(xor) + bytes(mask)


def ico_bytes(canvases):
    images = [icon_image_bytes(c) for c in canvases]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for canvas, image in zip(canvases, images):
        out += struct.pack("<BBBBHHII", canvas.width % 256, canvas.height % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


def write(path, data):
    # Written beside the target and renamed, so a build that stops half-way leaves no torn file.
    temporary = path + ".tmp"
    with open(temporary, "wb") as f:
        f.write(data)
    os.replace(temporary, path)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    write(os.path.join(out, "banner.bmp"), bmp_bytes(banner()))
    write(os.path.join(out, "patch.ico"), ico_bytes([icon(32), icon(16)]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
