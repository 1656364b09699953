#!/usr/bin/env python3
"""Generate a rich RTF document for speed measurements: the shared generator's text with
tables and pictures spread evenly through it.

usage: gen_rich_doc.py --out DIR [--size 10M] [--tables 1000] [--pictures 200] [--shared DIR]

Writes DIR/rich<size>.rtf. The text comes from ../shared/tools/gen_docs.py (deterministic);
tables are 3 rows of 4 cells with borders, pictures are 64x48 PNGs (noise, so they do not
compress) shown at 2 x 1.5 inches, every tenth one inside a \\shppict/\\nonshppict pair.
"""
import argparse
import os
import random
import struct
import subprocess
import sys
import tempfile
import zlib


def png(width, height, rng):
    rows = b"".join(b"\x00" + bytes(rng.getrandbits(8) for _ in range(width * 3)) for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def picture(i, rng):
    data = png(64, 48, rng).hex()
    lines = "\r\n".join(data[j:j + 128] for j in range(0, len(data), 128))
    pict = "{\\pict\\pngblip\\picw64\\pich48\\picwgoal2880\\pichgoal2160\r\n" + lines + "}"
    if i % 10 == 0:
        return "{\\*\\shppict" + pict + "}{\\nonshppict{\\pict\\wmetafile8\\picw1000\\pich750 0100}}"
    return pict


def table(i):
    out = []
    for r in range(3):
        out.append("\\trowd\\trgaph108\\trleft0")
        for c in range(4):
            out.append("\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                       "\\clbrdrr\\brdrs\\brdrw10\\cellx%d" % (2000 * (c + 1)))
        out.append("\r\n")
        for c in range(4):
            out.append("\\pard\\intbl Tabulka %d riadok %d bunka %d\\cell " % (i, r + 1, c + 1))
        out.append("\\row\r\n")
    return "".join(out) + "\\pard\r\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--size", default="10M")
    ap.add_argument("--tables", type=int, default=1000)
    ap.add_argument("--pictures", type=int, default=200)
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--shared", default=os.path.join(here, "..", "..", "shared"))
    a = ap.parse_args()
    rng = random.Random(9)
    tables = [table(i + 1) for i in range(a.tables)]
    pictures = [picture(i, rng) for i in range(a.pictures)]
    extra = sum(map(len, tables)) + sum(map(len, pictures))
    mult = {"K": 1024, "M": 1024 * 1024}
    target = int(a.size[:-1]) * mult[a.size[-1]] if a.size[-1] in mult else int(a.size)
    text_size = max(100 * 1024, target - extra)
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([sys.executable, os.path.join(a.shared, "tools", "gen_docs.py"), "--size", str(text_size),
                        "--out", tmp, "--name", "base"], check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(tmp, "base.rtf"), encoding="latin-1") as f:
            base = f.read()
    # Insert after paragraph ends, evenly through the body.
    ends = [i + 4 for i in range(len(base)) if base.startswith("\\par", i) and not base[i + 4:i + 5].isalpha()]
    ends = ends[:-1]
    items = []
    for i in range(max(a.tables, a.pictures)):
        if i < a.tables:
            items.append(tables[i])
        if i < a.pictures:
            items.append(pictures[i])
    step = max(1, len(ends) // (len(items) + 1))
    out, last = [], 0
    for n, item in enumerate(items):
        at = ends[min(len(ends) - 1, (n + 1) * step)]
        if at <= last:
            continue
        out.append(base[last:at])
        out.append("\r\n" + item)
        last = at
    out.append(base[last:])
    os.makedirs(a.out, exist_ok=True)
    path = os.path.join(a.out, "rich%s.rtf" % a.size.lower())
    with open(path, "w", encoding="latin-1", newline="") as f:
        f.write("".join(out))
    print(path, os.path.getsize(path))


if __name__ == "__main__":
    main()
