#!/usr/bin/env python3
"""Draws the button glyphs, a green check mark and a red cross, and the archive list's white arrow, as
ConfigureTools/glyphs/*.png at 16 x 16 and, for screens at twice the density, 32 x 32 (pure Python, no
libraries).

Usage: scripts/make_glyphs.py [output folder]
"""
import math
import os
import sys

from make_icon import png

# Shapes are drawn on a 16-unit square: strokes with round ends, a dark edge round a lighter body
# that is lighter still at the top.
GLYPHS = {
    "check": {
        "strokes": [[(3.0, 8.5), (6.5, 12.0), (13.0, 4.0)]],
        "edge": (38, 104, 38),
        "top": (134, 204, 110),
        "bottom": (70, 154, 62),
    },
    "cross": {
        "strokes": [[(4.0, 4.0), (12.0, 12.0)], [(12.0, 4.0), (4.0, 12.0)]],
        "edge": (128, 28, 28),
        "top": (236, 120, 110),
        "bottom": (200, 52, 48),
    },
    # White on the list's blue: the edge too.
    "arrow": {
        "strokes": [[(4.5, 6.5), (8.0, 10.0), (11.5, 6.5)]],
        "edge": (255, 255, 255),
        "top": (255, 255, 255),
        "bottom": (255, 255, 255),
    },
}
EDGE_HALF_WIDTH = 2.1
BODY_HALF_WIDTH = 1.2
SAMPLES = 4  # per pixel and axis


def segment_distance(x, y, start, end):
    (ax, ay), (bx, by) = start, end
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def distance(x, y, strokes):
    return min(segment_distance(x, y, line[i], line[i + 1]) for line in strokes for i in range(len(line) - 1))


def mix(top, bottom, y):
    return tuple(round(a + (b - a) * y / 16) for a, b in zip(top, bottom))


def draw(glyph, size):
    image = []
    for row in range(size):
        line = []
        for column in range(size):
            covered = 0
            total = [0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (column + (sx + 0.5) / SAMPLES) * 16 / size
                    y = (row + (sy + 0.5) / SAMPLES) * 16 / size
                    d = distance(x, y, glyph["strokes"])
                    if d > EDGE_HALF_WIDTH:
                        continue
                    colour = mix(glyph["top"], glyph["bottom"], y) if d <= BODY_HALF_WIDTH else glyph["edge"]
                    covered += 1
                    total = [t + c for t, c in zip(total, colour)]
            if covered:
                line.append(tuple(round(t / covered) for t in total) + (round(255 * covered / SAMPLES**2),))
            else:
                line.append((0, 0, 0, 0))
        image.append(line)
    return image


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "ConfigureTools/glyphs"
    os.makedirs(folder, exist_ok=True)
    for name, glyph in GLYPHS.items():
        for size, suffix in ((16, ""), (32, "@2x")):
            with open(os.path.join(folder, name + suffix + ".png"), "wb") as file:
                file.write(png(draw(glyph, size)))


if __name__ == "__main__":
    main()
