#!/bin/bash
# How much of a document's text our pages print, beside LibreOffice's PDF of the same file:
# for every corpus RTF file (under 2 MB) with tables, notes, headers or footers, makes our PDF
# (`brimlox --print-to-pdf`) and LibreOffice's (cached), runs shared/tools/page_words.py on
# the pair, and prints the files sorted by what differs, then the figures summed over the set
# (weighted by the reference's text): missing, extra, files of 100+ characters above 0.02
# either way, oversized words.
#
#   bench/page_words_vs_soffice.sh [BRIMLOX] [WORKDIR] [SHOWN]
#
# BRIMLOX defaults to build/src/brimlox; WORKDIR (default /tmp/page_words) keeps LibreOffice's
# PDFs in ref/ between runs and ours in ours/; SHOWN (default 40) files are listed. The corpus
# and the tool come from BRIMLOX_SHARED (default ../shared beside the repository). Needs soffice,
# pdftotext and python3. LibreOffice runs one file at a time with a profile of its own.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
bin=$(realpath "${1:-$here/build/src/brimlox}")
work=${2:-/tmp/page_words}
shown=${3:-40}
shared=${BRIMLOX_SHARED:-$here/../shared}
corpus=$shared/corpus/rtf
mkdir -p "$work/ref" "$work/ours" "$work/profile"
export QT_QPA_PLATFORM=offscreen
results=$work/results.txt
: > "$results"
(cd "$corpus" && find . -name '*.rtf' -size -2M | sed 's|^\./||' | sort) | while read -r f; do
    grep -aq -e '\\header' -e '\\footer' -e '\\trowd' -e '\\footnote' "$corpus/$f" || continue
    key=$(echo "${f%.rtf}" | tr / _)
    if [ ! -s "$work/ref/$key.pdf" ]; then
        out=$(mktemp -d "$work/lo.XXXX")
        timeout 300 soffice --headless "-env:UserInstallation=file://$work/profile" --convert-to pdf \
            --outdir "$out" "$corpus/$f" >/dev/null 2>&1 || true
        mv "$out"/*.pdf "$work/ref/$key.pdf" 2>/dev/null || true
        rm -rf "$out"
    fi
    [ -s "$work/ref/$key.pdf" ] || continue
    timeout 300 "$bin" --print-to-pdf "$corpus/$f" "$work/ours/$key.pdf" >/dev/null 2>&1 || true
    echo "$f $(python3 "$shared/tools/page_words.py" "$work/ours/$key.pdf" "$work/ref/$key.pdf")" >> "$results"
done
python3 - "$results" "$shown" <<'PY'
import re, sys
rows = []
for line in open(sys.argv[1]):
    m = re.match(r"(\S+) missing=(\S+) extra=(\S+) oversized=(\d+) pages=(\S+) ref_chars=(\d+)", line)
    if m:
        f, mi, ex, ov, pages, rc = m.groups()
        rows.append((f, float(mi), float(ex), int(ov), pages, int(rc)))
total = sum(r[5] for r in rows) or 1
rows.sort(key=lambda r: -(r[1] + r[2]) * r[5])
for r in rows[: int(sys.argv[2])]:
    print(f"{r[0]:58s} missing={r[1]:.4f} extra={r[2]:.4f} pages={r[4]} chars={r[5]}")
above = sum(1 for r in rows if r[5] >= 100 and (r[1] > 0.02 or r[2] > 0.02))
print(f"files={len(rows)} missing={sum(r[1] * r[5] for r in rows) / total:.4f} "
      f"extra={sum(r[2] * r[5] for r in rows) / total:.4f} above_0.02={above} "
      f"oversized={sum(r[3] for r in rows)}")
PY
