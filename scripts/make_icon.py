#!/usr/bin/env python3
"""Draws the program's icon, a 32 x 32 till, as app/icon.png (pure Python, no libraries).

Usage: scripts/make_icon.py [output.png] [scale]
"""
import struct
import sys
import zlib

SIZE = 32

OUTLINE = (28, 36, 48, 255)
BODY = (58, 82, 112, 255)
BODY_LIGHT = (86, 116, 150, 255)
DRAWER = (44, 62, 86, 255)
HANDLE = (200, 208, 218, 255)
KEY = (226, 230, 236, 255)
KEY_ENTER = (90, 190, 110, 255)
SCREEN = (150, 230, 160, 255)
SCREEN_TEXT = (30, 90, 50, 255)
PAPER = (252, 252, 248, 255)
PAPER_LINE = (170, 170, 170, 255)


def canvas():
    return [[(0, 0, 0, 0) for _ in range(SIZE)] for _ in range(SIZE)]


def rect(image, left, top, right, bottom, colour):
    """Fills the inclusive rectangle."""
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            image[y][x] = colour


def box(image, left, top, right, bottom, fill, outline=OUTLINE):
    rect(image, left, top, right, bottom, outline)
    rect(image, left + 1, top + 1, right - 1, bottom - 1, fill)


def draw():
    image = canvas()
    # Receipt coming out of the printer at the back left.
    box(image, 5, 4, 12, 15, PAPER, PAPER_LINE)
    for y in (7, 9, 11):
        rect(image, 7, y, 10, y, PAPER_LINE)
    # Customer display on its stem at the back right.
    rect(image, 20, 12, 22, 16, OUTLINE)
    box(image, 15, 3, 28, 12, SCREEN)
    rect(image, 17, 6, 20, 9, SCREEN_TEXT)
    rect(image, 22, 8, 26, 9, SCREEN_TEXT)
    # The body with its keypad.
    box(image, 2, 15, 29, 25, BODY)
    rect(image, 3, 16, 28, 16, BODY_LIGHT)
    for row in range(3):
        for column in range(4):
            x = 5 + column * 4
            y = 18 + row * 2
            rect(image, x, y, x + 2, y, KEY)
    rect(image, 22, 18, 26, 22, KEY_ENTER)
    # The cash drawer with its handle.
    box(image, 1, 25, 30, 30, DRAWER)
    rect(image, 12, 27, 19, 28, HANDLE)
    return image


def png(image, scale=1):
    rows = []
    for line in image:
        row = bytearray()
        for pixel in line:
            row.extend(bytes(pixel) * scale)
        rows.extend([b"\x00" + bytes(row)] * scale)
    width = len(image[0]) * scale
    height = len(image) * scale

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) +
            chunk(b"IEND", b""))


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else "app/icon.png"
    scale = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    with open(output, "wb") as file:
        file.write(png(draw(), scale))


if __name__ == "__main__":
    main()
