#!/usr/bin/env python3
"""Writes a large line-oriented text file, like a log or a CSV export: short lines of
dates, numbers and Slovak words, about 29 bytes each (a 30 MB file has about 1.05 M lines,
a 100 MB file about 3.5 M). Deterministic for a given size.

    gen_lines.py --size 100M --out big.txt [--crlf]
"""
import argparse
import random
import sys

WORDS = ["dom", "mesto", "rieka", "kniha", "okno", "stôl", "cesta", "práca", "ďalší", "šťastie",
         "voda", "hora", "les", "škola", "žena", "muž", "dieťa", "čas", "deň", "noc"]


def parse_size(text):
    units = {"K": 1 << 10, "M": 1 << 20, "G": 1 << 30}
    text = text.strip().upper()
    if text and text[-1] in units:
        return int(float(text[:-1]) * units[text[-1]])
    return int(text)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--size", default="100M", help="target size in bytes (K, M, G suffixes)")
    ap.add_argument("--out", required=True)
    ap.add_argument("--crlf", action="store_true", help="end lines with CR LF instead of LF")
    args = ap.parse_args()
    target = parse_size(args.size)
    rng = random.Random(13)
    eol = "\r\n" if args.crlf else "\n"
    # A pool of lines keeps generation fast; numbering each line keeps them distinct.
    pool = []
    for _ in range(4096):
        pool.append("%02d:%02d;%s;%s;%d" % (rng.randrange(24), rng.randrange(60),
                                         rng.choice(WORDS), rng.choice(WORDS), rng.randrange(1000, 99999)))
    written = 0
    n = 0
    with open(args.out, "w", encoding="utf-8", newline="") as f:
        chunk = []
        chunk_bytes = 0
        while written < target:
            line = "%d;%s%s" % (n, pool[n % len(pool)], eol)
            n += 1
            chunk.append(line)
            chunk_bytes += len(line.encode("utf-8"))
            if chunk_bytes > (1 << 20) or written + chunk_bytes >= target:
                f.write("".join(chunk))
                written += chunk_bytes
                chunk = []
                chunk_bytes = 0
    print("%s: %d bytes, %d lines" % (args.out, written, n), file=sys.stderr)


if __name__ == "__main__":
    main()
