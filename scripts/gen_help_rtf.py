#!/usr/bin/env python3
"""Writes the help document brimlox.rtf from its readable UTF-8 source.

The help text is kept as plain UTF-8 with a light markup so that it can be
edited and reviewed like any text file; this script turns it into the kind
of RTF a simple word processor writes: one Arial font declared with the
Central European character set, Windows-1250 letters as \\'xx escapes, one
colour for headings and bullets built from \\pn groups. Old readers that
know nothing of Unicode still show the Slovak letters correctly, and the
program's own reader gets a document it can round-trip.

Markup (one construct per line):
    % ...        comment, not written
    # text       document title: centred, large, bold, coloured
    ## text      chapter heading: bold, coloured, an empty line before it
    ### text     sub-heading: bold
    ^ text       a centred line
    * text       a bulleted paragraph
    text         body text; consecutive lines join into one paragraph
    (empty)      ends the paragraph and leaves an empty line
    **text**     bold inside any line
    `text`       not spell-checked inside any line: command lines, file names,
                 examples written without diacritics, English words

The document says it is Slovak (\\lang1051), so it is checked in Slovak
whatever language the reader chose, and the program's own words that no
dictionary knows (OWN_WORDS: its name, key names, file extensions) are
marked "do not check" (\\noproof) wherever they stand, so the help opens
without spelling marks.

Usage: gen_help_rtf.py SOURCE.txt OUTPUT.rtf
"""

import re
import sys

CODE_PAGE = "cp1250"
HEADER = (
    "{\\rtf1\\ansi\\ansicpg1250\\deff0"
    "{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial;}}"
    "{\\colortbl ;\\red0\\green0\\blue128;}\r\n"
    "\\viewkind4\\uc1\\deflang1051"
)
# Slovak: every paragraph says so, as word processors write it.
LANG = "\\lang1051"
# Words of the program itself that are not Slovak words: never marked as misspelt.
OWN_WORDS = ["Brimlox", "brimlox", "Ctrl", "Esc", "Font", "Unicode", "rtf", "txt", "pdf"]
OWN_WORDS_RE = re.compile(r"(?<![\w-])(%s)(?![\w-])" % "|".join(OWN_WORDS))
BODY_SIZE = 20  # half-points: 10 pt
SIZES = {"title": 36, "chapter": 28, "section": 22}
BULLET = "{\\pntext\\f0\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\'b7}}\\fi-200\\li200"
MAX_LINE = 100


class MarkupError(Exception):
    pass


def escape_text(text):
    """Escapes one run of text: RTF specials, Windows-1250 bytes, \\uN beyond it."""
    out = []
    for ch in text:
        if ch in "\\{}":
            out.append("\\" + ch)
        elif ch == "\t":
            out.append("\\tab ")
        elif " " <= ch <= "~":
            out.append(ch)
        else:
            try:
                encoded = ch.encode(CODE_PAGE)
                out.append("".join("\\'%02x" % b for b in encoded))
            except UnicodeEncodeError:
                # Outside the code page: signed 16-bit \uN per UTF-16 unit, "?" for readers without Unicode.
                units = ch.encode("utf-16-le")
                for i in range(0, len(units), 2):
                    value = units[i] | (units[i + 1] << 8)
                    if value > 32767:
                        value -= 65536
                    out.append("\\u%d?" % value)
    return "".join(out)


def no_proof(text):
    """Text that is not spell-checked, as one group."""
    return "{\\noproof " + escape_text(text) + "}"


def checked_text(text, line_no):
    """Text with `unchecked` spans and the program's own words marked not to be checked."""
    parts = text.split("`")
    if len(parts) % 2 == 0:
        raise MarkupError("line %d: unpaired ` in %r" % (line_no, text))
    out = []
    for i, part in enumerate(parts):
        if i % 2 == 1:
            out.append(no_proof(part))
            continue
        last = 0
        for m in OWN_WORDS_RE.finditer(part):
            out.append(escape_text(part[last:m.start()]))
            out.append(no_proof(m.group(1)))
            last = m.end()
        out.append(escape_text(part[last:]))
    return "".join(out)


def inline(text, line_no):
    """Body text with **bold** spans, as RTF."""
    parts = text.split("**")
    if len(parts) % 2 == 0:
        raise MarkupError("line %d: unpaired ** in %r" % (line_no, text))
    out = []
    for i, part in enumerate(parts):
        if i % 2 == 1:
            out.append("\\b " + checked_text(part, line_no) + "\\b0 ")
        else:
            out.append(checked_text(part, line_no))
    return "".join(out)


def paragraph(kind, text, line_no):
    """One paragraph: its \\pard settings, its text, and \\par."""
    return paragraph_in_language(kind, text, line_no).replace("\\pard", "\\pard" + LANG, 1)


def paragraph_in_language(kind, text, line_no):
    if kind == "empty":
        return "\\pard\\fs%d\\par" % BODY_SIZE
    body = inline(text, line_no)
    if kind == "title":
        return "\\pard\\qc\\cf1\\b\\fs%d %s\\cf0\\b0\\fs%d\\par" % (SIZES["title"], body, BODY_SIZE)
    if kind == "chapter":
        return "\\pard\\cf1\\b\\fs%d %s\\cf0\\b0\\fs%d\\par" % (SIZES["chapter"], body, BODY_SIZE)
    if kind == "section":
        return "\\pard\\b\\fs%d %s\\b0\\fs%d\\par" % (SIZES["section"], body, BODY_SIZE)
    if kind == "centre":
        return "\\pard\\qc\\fs%d %s\\par" % (BODY_SIZE, body)
    if kind == "bullet":
        return "\\pard%s\\fs%d %s\\par" % (BULLET, BODY_SIZE, body)
    return "\\pard\\fs%d %s\\par" % (BODY_SIZE, body)


def parse(source):
    """Yields (kind, text, line number) paragraphs from the markup."""
    pending = []  # lines of the body paragraph being collected
    pending_line = 0
    previous = None

    def flush():
        nonlocal pending
        if pending:
            yield ("body", " ".join(pending), pending_line)
            pending = []

    for line_no, raw in enumerate(source.splitlines(), start=1):
        line = raw.rstrip()
        if line.startswith("%"):
            continue
        if not line.strip():
            yield from flush()
            previous = "empty"
            yield ("empty", "", line_no)
            continue
        for prefix, kind in (("### ", "section"), ("## ", "chapter"), ("# ", "title"), ("^ ", "centre"),
                             ("* ", "bullet")):
            if line.startswith(prefix):
                yield from flush()
                if kind == "chapter" and previous not in (None, "empty"):
                    yield ("empty", "", line_no)
                previous = kind
                yield (kind, line[len(prefix):].strip(), line_no)
                break
        else:
            if not pending:
                pending_line = line_no
            pending.append(line.strip())
            previous = "body"
    yield from flush()


def squeeze(paragraphs):
    """Drops leading, trailing, repeated and post-heading empty paragraphs."""
    out = []
    for p in paragraphs:
        # No empty line after a heading or another empty line: headings carry their own space.
        if p[0] == "empty" and (not out or out[-1][0] in ("empty", "title", "chapter", "section")):
            continue
        out.append(p)
    while out and out[-1][0] == "empty":
        out.pop()
    return out


def wrap(rtf_line):
    """Breaks a long paragraph after text blanks; a line break in RTF text is ignored by readers."""
    if len(rtf_line) <= MAX_LINE:
        return [rtf_line]
    lines = []
    start = 0
    last_break = -1
    i = 0
    while i < len(rtf_line):
        ch = rtf_line[i]
        if ch == "\\":
            # Skip the whole control word or symbol and the blank that ends it: that blank is syntax.
            j = i + 1
            if j < len(rtf_line) and rtf_line[j].isalpha():
                while j < len(rtf_line) and rtf_line[j].isalpha():
                    j += 1
                while j < len(rtf_line) and (rtf_line[j].isdigit() or rtf_line[j] == "-"):
                    j += 1
                if j < len(rtf_line) and rtf_line[j] == " ":
                    j += 1
            elif j < len(rtf_line) and rtf_line[j] == "'":
                j += 3
            else:
                j += 1
            i = j
            continue
        if ch == " ":
            last_break = i + 1
        if i - start >= MAX_LINE and last_break > start:
            lines.append(rtf_line[start:last_break])
            start = last_break
        i += 1
    lines.append(rtf_line[start:])
    return lines


def convert(source):
    out = [HEADER]
    for kind, text, line_no in squeeze(list(parse(source))):
        out.extend(wrap(paragraph(kind, text, line_no)))
    out.append("}")
    return "\r\n".join(out) + "\r\n"


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__.split("Usage: ")[1])
        return 2
    with open(argv[1], encoding="utf-8") as f:
        source = f.read()
    try:
        rtf = convert(source)
    except MarkupError as e:
        sys.stderr.write("%s: %s\n" % (argv[1], e))
        return 1
    with open(argv[2], "w", encoding="ascii", newline="") as f:
        f.write(rtf)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
