#!/bin/sh
# Times the headless conversion of a big RTF document to plain text by brimlox beside
# LibreOffice's headless converter. Uses hyperfine when it is installed, else `time`.
#
#   bench/convert_vs_soffice.sh [BRIMLOX_BINARY] [SIZE]
#
# BRIMLOX_BINARY defaults to the first of build*/src/brimlox found under the repository;
# SIZE (default 10M) is passed to gen_docs.py. Set BRIMLOX_SHARED to the shared folder
# holding tools/gen_docs.py (default: ../shared beside the repository).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
brimlox=${1:-}
size=${2:-10M}
shared=${BRIMLOX_SHARED:-$here/../shared}

if [ -z "$brimlox" ]; then
    for candidate in "$here"/build*/src/brimlox "$here"/build*/brimlox; do
        if [ -x "$candidate" ]; then brimlox=$candidate; break; fi
    done
fi
if [ -z "$brimlox" ] || [ ! -x "$brimlox" ]; then
    echo "brimlox binary not found; pass it as the first argument" >&2
    exit 1
fi
if ! command -v soffice >/dev/null 2>&1; then
    echo "soffice (libreoffice-writer-nogui) is not installed" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
python3 "$shared/tools/gen_docs.py" --size "$size" --out "$work" --name big >/dev/null
mkdir -p "$work/lo" "$work/profile"
# A profile of its own, created before timing, so LibreOffice's first-start work is not counted.
soffice --headless "-env:UserInstallation=file://$work/profile" --convert-to txt --outdir "$work/lo" "$work/big.rtf" >/dev/null 2>&1 || true

export QT_QPA_PLATFORM=offscreen
ours="$brimlox --convert $work/big.rtf $work/ours.txt"
theirs="soffice --headless -env:UserInstallation=file://$work/profile --convert-to txt:Text\ \(encoded\):UTF8 --outdir $work/lo $work/big.rtf"

echo "input: $(wc -c < "$work/big.rtf") bytes of RTF ($size)"
if command -v hyperfine >/dev/null 2>&1; then
    hyperfine --warmup 1 --runs 5 -n brimlox "$ours" -n soffice "$theirs"
else
    echo "brimlox:"; /usr/bin/env time -p sh -c "$ours"
    echo "soffice:"; /usr/bin/env time -p sh -c "$theirs"
fi

# The two texts should agree (word-level score, 1.0 = same words).
if [ -f "$shared/tools/rtf_text_score.py" ] && [ -f "$work/lo/big.txt" ]; then
    printf 'text agreement with LibreOffice: '
    python3 "$shared/tools/rtf_text_score.py" "$work/lo/big.txt" "$work/ours.txt" || true
fi
