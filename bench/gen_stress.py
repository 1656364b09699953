#!/usr/bin/env python3
"""Writes documents that are small but hard to lay out, deterministic for given arguments:

    gen_stress.py long-line --chars 1000000 --out line.txt    # one line of letters, no spaces
    gen_stress.py long-line --chars 400000 --out word.rtf     # the same as one RTF word
    gen_stress.py nested-tables --depth 1000 --out nested.rtf # tables nested in one cell each
    gen_stress.py empty-rows --rows 40000 --out rows.rtf      # table rows without \\cell

The format follows the name's extension (.txt or .rtf) for long-line; the tables are RTF.
"""
import argparse
import sys

LETTERS = "abcdefghijklmnopqrstuvwxyzáäčďéíľĺňóôŕšťúýž"


def long_line_text(chars):
    # Letters only, with no break opportunity anywhere; not a repetition of a short period,
    # so that nothing can be shaped once and reused.
    out = []
    state = 12345
    for _ in range(chars):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        out.append(LETTERS[(state >> 16) % len(LETTERS)])
    return "".join(out)


def rtf_escape(text):
    parts = []
    for ch in text:
        code = ord(ch)
        parts.append(ch if code < 128 else "\\u%d?" % code)
    return "".join(parts)


def rtf_header():
    return "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20\r\n"


def nested_tables(depth):
    # The innermost table first: each level's only cell holds the table of the level below,
    # as a word processor writes nested tables (\itap, \nestcell, \nesttableprops).
    out = [rtf_header()]
    for level in range(depth, 1, -1):
        width = 1000 + 10 * level
        text = "bunka%d" % level if level == depth else ""
        out.append("\\pard\\intbl\\itap%d %s\\nestcell{\\*\\nesttableprops\\trowd\\cellx%d\\nestrow}"
                   "{\\nonesttables\\par}\r\n" % (level, text, width))
    out.append("\\pard\\intbl\\itap1 \\cell\\trowd\\cellx9000\\row\r\n\\pard koniec\\par\r\n}")
    return "".join(out)


def empty_rows(rows):
    # Each row defines one cell and holds a letter, but no \cell ends it: the row does.
    out = [rtf_header(), "\\pard pred\\par\r\n"]
    out.extend("\\trowd\\cellx1000\\pard\\intbl x\\row\r\n" for _ in range(rows))
    out.append("\\pard po\\par\r\n}")
    return "".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("kind", choices=["long-line", "nested-tables", "empty-rows"])
    ap.add_argument("--chars", type=int, default=1000000)
    ap.add_argument("--depth", type=int, default=1000)
    ap.add_argument("--rows", type=int, default=40000)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    if args.kind == "long-line":
        text = long_line_text(args.chars)
        if args.out.lower().endswith(".rtf"):
            data = (rtf_header() + "\\pard " + rtf_escape(text) + "\\par\r\n}").encode("ascii")
        else:
            data = (text + "\n").encode("utf-8")
    elif args.kind == "nested-tables":
        data = nested_tables(args.depth).encode("ascii")
    else:
        data = empty_rows(args.rows).encode("ascii")
    with open(args.out, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
