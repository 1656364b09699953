#!/usr/bin/env python3
"""Generate a numbered RTF document for speed measurements: the shared generator's text with
every paragraph an item of one decimal list (1., 2., ... up to the last paragraph), as a word
processor writes a long numbered list (\\listtable, \\listoverridetable, \\ls1 on every \\pard).

usage: gen_numbered_doc.py --out DIR [--size 10M] [--shared DIR]

Writes DIR/numbered<size>.rtf. The text comes from ../shared/tools/gen_docs.py (deterministic);
its own bullets (\\pn groups) are taken out, so that every paragraph is in the one numbered list.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

LIST_TABLE = (r"{\*\listtable{\list\listtemplateid1{\listlevel\levelnfc0\levelstartat1"
              r"{\leveltext\'02\'00.;}{\levelnumbers\'01;}\fi-360\li720}\listid1}}"
              "\r\n" r"{\*\listoverridetable{\listoverride\listid1\listoverridecount0\ls1}}" "\r\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--size", default="10M")
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--shared", default=os.path.join(here, "..", "..", "shared"))
    a = ap.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([sys.executable, os.path.join(a.shared, "tools", "gen_docs.py"), "--size", a.size,
                        "--out", tmp, "--name", "base"], check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(tmp, "base.rtf"), encoding="latin-1") as f:
            base = f.read()
    base = base.replace(r"{\pntext\f1\'B7\tab}", "")
    base = base.replace(r"{\*\pn\pnlvlblt\pnf1\pnindent0{\pntxtb\'B7}}\fi-200\li200", "")
    # Every paragraph is a list item: \ls1 after each \pard (a \pard ends the list otherwise).
    body = re.sub(r"\\pard(?![a-z])", r"\\pard\\ls1\\fi-360\\li720", base)
    at = body.index(r"\viewkind4")
    out = body[:at] + LIST_TABLE + body[at:]
    os.makedirs(a.out, exist_ok=True)
    path = os.path.join(a.out, "numbered%s.rtf" % a.size.lower())
    with open(path, "w", encoding="latin-1", newline="") as f:
        f.write(out)
    print(path, os.path.getsize(path))


if __name__ == "__main__":
    main()
