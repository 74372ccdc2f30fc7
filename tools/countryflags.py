#!/usr/bin/env python3
"""Draws the country flag strip resources/bitmaps/country_flags.png: one
simplified flag per EU country in the order of the built-in country list
(0 Belgien ... 27 Zypern), then the EU flag. Each flag is 28 x 20 pixels
with a grey frame, centred in a 32 x 32 cell on the transparent colour
0x800080. Run it from the repository root and commit the bitmap it writes."""
import math
import struct
import zlib

CELL, W, H, X0, Y0 = 32, 28, 20, 2, 6
CLEAR = (128, 0, 128)

RED, WHITE, BLUE, GREEN = (206, 17, 38), (255, 255, 255), (0, 56, 147), (0, 146, 70)
YELLOW, BLACK, ORANGE, GOLD = (252, 209, 22), (0, 0, 0), (255, 136, 62), (255, 206, 0)


def horizontal(*colours, weights=None):
    weights = weights or [1] * len(colours)
    total = sum(weights)
    def paint(x, y):
        edge = 0
        for colour, w in zip(colours, weights):
            edge += w
            if y * total < edge * H:
                return colour
        return colours[-1]
    return paint


def vertical(*colours, weights=None):
    weights = weights or [1] * len(colours)
    total = sum(weights)
    def paint(x, y):
        edge = 0
        for colour, w in zip(colours, weights):
            edge += w
            if x * total < edge * W:
                return colour
        return colours[-1]
    return paint


def nordic(field, cross):
    return lambda x, y: cross if 8 <= x < 12 or 8 <= y < 12 else field


def greece(x, y):
    if x < 11 and y < 11:
        return WHITE if 4 <= x < 7 or 4 <= y < 7 else (13, 94, 175)
    return (13, 94, 175) if (y * 9 // H) % 2 == 0 else WHITE


def with_block(base, box, colour):
    left, top, right, bottom = box
    return lambda x, y: colour if left <= x < right and top <= y < bottom else base(x, y)


def portugal(x, y):
    if (x - 11) ** 2 + (y - 10) ** 2 <= 16:
        return YELLOW
    return vertical((0, 102, 0), RED, weights=[2, 3])(x, y)


def czech(x, y):
    if x + 0.5 <= (H / 2 - abs(y + 0.5 - H / 2)) * 1.3:
        return (17, 69, 126)
    return WHITE if y < H // 2 else (215, 20, 26)


def britain(x, y):
    if 12 <= x < 16 or 8 <= y < 12:
        return RED if 13 <= x < 15 or 9 <= y < 11 else WHITE
    if abs(x * H - y * W) < 2 * W or abs(x * H - (H - 1 - y) * W) < 2 * W:
        return WHITE
    return (1, 33, 105)


def cyprus(x, y):
    if ((x - 14) / 8) ** 2 + ((y - 8) / 3.5) ** 2 <= 1:
        return (215, 120, 40)
    if 13 <= y < 15 and 9 <= x < 19:
        return (0, 120, 60)
    return WHITE


def europe(x, y):
    for k in range(12):
        a = 2 * math.pi * k / 12
        sx, sy = 14 + 6.5 * math.cos(a), 10 + 6.5 * math.sin(a)
        if (x + 0.5 - sx) ** 2 + (y + 0.5 - sy) ** 2 <= 1.3:
            return GOLD
    return (0, 51, 153)


FLAGS = [
    vertical(BLACK, (253, 218, 36), (239, 51, 64)),              # Belgien
    horizontal(WHITE, (0, 150, 110), (214, 38, 18)),             # Bulgarien
    nordic((200, 16, 46), WHITE),                                # Dänemark
    horizontal(BLACK, (221, 0, 0), GOLD),                        # Deutschland
    horizontal((0, 114, 206), BLACK, WHITE),                     # Estland
    nordic(WHITE, (0, 47, 108)),                                 # Finnland
    vertical((0, 35, 149), WHITE, (237, 41, 57)),                # Frankreich
    greece,                                                      # Griechenland
    vertical((22, 155, 98), WHITE, ORANGE),                      # Irland
    vertical((0, 140, 69), WHITE, (205, 33, 42)),                # Italien
    with_block(horizontal(RED, WHITE, (23, 23, 150)), (11, 5, 17, 13), (200, 16, 46)),  # Kroatien
    horizontal((158, 48, 57), WHITE, (158, 48, 57), weights=[2, 1, 2]),  # Lettland
    horizontal((253, 185, 19), (0, 106, 68), (193, 39, 45)),     # Litauen
    horizontal((237, 41, 57), WHITE, (0, 161, 222)),             # Luxemburg
    vertical(WHITE, (207, 20, 43)),                              # Malta
    horizontal((174, 28, 40), WHITE, (33, 70, 139)),             # Niederlande
    horizontal((200, 16, 46), WHITE, (200, 16, 46)),             # Österreich
    horizontal(WHITE, (220, 20, 60)),                            # Polen
    portugal,                                                    # Portugal
    vertical((0, 43, 127), (252, 209, 22), (206, 17, 38)),       # Rumänien
    nordic((0, 106, 167), (254, 204, 0)),                        # Schweden
    with_block(horizontal(WHITE, (11, 78, 162), (238, 28, 37)), (6, 5, 12, 14), (238, 28, 37)),  # Slowakei
    with_block(horizontal(WHITE, (0, 93, 164), (237, 28, 36)), (5, 3, 10, 9), (0, 93, 164)),  # Slowenien
    horizontal((170, 21, 27), (241, 191, 0), (170, 21, 27), weights=[1, 2, 1]),  # Spanien
    czech,                                                       # Tschechien
    horizontal((206, 41, 57), WHITE, (71, 112, 80)),             # Ungarn
    britain,                                                     # Grossbritannien
    cyprus,                                                      # Zypern
    europe,                                                      # EU
]


def pixel(flag, x, y):
    fx, fy = x - X0, y - Y0
    if not (0 <= fx < W and 0 <= fy < H):
        return CLEAR
    if fx in (0, W - 1) or fy in (0, H - 1):
        return (120, 120, 120)
    return flag(fx, fy)


def write_png(path, width, height, rows):
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


rows = [[pixel(FLAGS[i // CELL], i % CELL, y) for i in range(CELL * len(FLAGS))] for y in range(CELL)]
write_png("resources/bitmaps/country_flags.png", CELL * len(FLAGS), CELL, rows)
