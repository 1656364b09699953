#!/usr/bin/env python3
"""Generate an RTF document of big pictures for memory measurements.

usage: gen_picture_doc.py --out DIR [--pictures 24] [--side 5600] [--goal-inches 6]

Writes DIR/pictures<N>x<side>.rtf (or ...-nogoal.rtf with --goal-inches 0): a line of text,
then N PNG pictures of side x side pixels, one to a paragraph. Each PNG is one solid colour,
so it deflates to almost nothing (about 91 KB for 5600 x 5600) while it takes 94 to 125 MB
once decoded at full size: 24 of them make a 4.4 MB file that costs gigabytes when every
picture is decoded and kept. The pictures are shown --goal-inches wide and tall
(\\picwgoal/\\pichgoal); with 0 they carry no shown size and come out at their pixel size
at 96 dpi (capped by the reader at 22 inches).
"""
import argparse
import os
import struct
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def solid_png(side, rgb):
    # Fed row by row: the whole image (94 MB at 5600 px) is never held here.
    row = b"\x00" + bytes(rgb) * side
    z = zlib.compressobj(9)
    parts = [z.compress(row) for _ in range(side)]
    parts.append(z.flush())
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", b"".join(parts)) + chunk(b"IEND", b""))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--pictures", type=int, default=24)
    ap.add_argument("--side", type=int, default=5600)
    ap.add_argument("--goal-inches", type=float, default=6.0)
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    name = "pictures%dx%d%s.rtf" % (args.pictures, args.side, "" if args.goal_inches > 0 else "-nogoal")
    path = os.path.join(args.out, name)
    goal = ""
    if args.goal_inches > 0:
        twips = int(args.goal_inches * 1440)
        goal = "\\picwgoal%d\\pichgoal%d" % (twips, twips)
    with open(path, "w", newline="") as out:
        out.write("{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n"
                  "\\pard\\f0\\fs24 Obr\\'e1zky vo ve\\'beskosti %d x %d\\par\r\n" % (args.side, args.side))
        for i in range(args.pictures):
            rgb = ((i * 53) % 256, (i * 97 + 80) % 256, (i * 31 + 160) % 256)
            data = solid_png(args.side, rgb).hex()
            lines = "\r\n".join(data[j:j + 128] for j in range(0, len(data), 128))
            out.write("\\pard {\\pict\\pngblip\\picw%d\\pich%d%s\r\n%s}\\par\r\n" % (args.side, args.side, goal, lines))
        out.write("\\pard Koniec\\par\r\n}\r\n")
    print(path)


if __name__ == "__main__":
    main()
