#!/usr/bin/env python3
"""Draws the installer's icon (32 x 32, 32-bit colour with alpha): a blue disc with a white
arrow pointing down into a tray. Usage: make-setup-icon.py OUT.ico"""
import struct
import sys

N = 32


def pixel(x, y):
    cx = cy = (N - 1) / 2
    if (x - cx) ** 2 + (y - cy) ** 2 > (N / 2 - 1) ** 2:
        return (0, 0, 0, 0)
    white = (255, 255, 255, 255)
    if 14 <= x <= 17 and 6 <= y <= 17:
        return white
    if 18 <= y <= 22 and abs(x - 15.5) <= 22 - y + 0.5:
        return white
    if 24 <= y <= 25 and 8 <= x <= 23:
        return white
    return (200, 110, 30, 255)  # B, G, R, A


def main():
    rows = []
    for y in reversed(range(N)):  # bottom-up, as in a DIB
        rows.append(b''.join(bytes(pixel(x, y)) for x in range(N)))
    xor = b''.join(rows)
    mask = b'\0' * (N * N // 8)
    header = struct.pack('<IiiHHIIiiII', 40, N, 2 * N, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + mask
    ico = struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', N, N, 0, 0, 1, 32, len(image), 22) + image
    with open(sys.argv[1], 'wb') as f:
        f.write(ico)


if __name__ == '__main__':
    main()
