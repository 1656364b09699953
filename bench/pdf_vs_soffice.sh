#!/bin/sh
# Times `brimlox --print-to-pdf` beside LibreOffice's headless PDF export of the same
# generated RTF document, and compares peak memory and page counts.
#
#   bench/pdf_vs_soffice.sh [BRIMLOX_BINARY] [SIZE]...
#
# BRIMLOX_BINARY defaults to the first of build*/src/brimlox under the repository; SIZEs
# (default "1M 10M") are passed to gen_docs.py. BRIMLOX_SHARED names the shared folder
# holding tools/gen_docs.py (default: ../shared beside the repository).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
brimlox=${1:-}
[ $# -gt 0 ] && shift
sizes=${*:-1M 10M}
shared=${BRIMLOX_SHARED:-$here/../shared}

if [ -z "$brimlox" ]; then
    for candidate in "$here"/build*/src/brimlox; do
        if [ -x "$candidate" ]; then brimlox=$candidate; break; fi
    done
fi
if [ -z "$brimlox" ] || [ ! -x "$brimlox" ]; then
    echo "brimlox binary not found; pass it as the first argument" >&2
    exit 1
fi
for tool in soffice pdfinfo; do
    if ! command -v $tool >/dev/null 2>&1; then echo "$tool is not installed" >&2; exit 1; fi
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time (package time) is needed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$work/lo" "$work/profile"
export QT_QPA_PLATFORM=offscreen

pages() { pdfinfo "$1" 2>/dev/null | awk '/^Pages:/ { print $2 }'; }

# wall seconds, CPU seconds (user + system) and peak KB of one command, from GNU time.
# On a shared, loaded machine the CPU time is the fairer comparison.
measure() {
    /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" >/dev/null 2>&1 || echo "failed: $*" >&2
    awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$work/time"
}

for size in $sizes; do
    python3 "$shared/tools/gen_docs.py" --size "$size" --out "$work" --name "doc$size" >/dev/null
    rtf="$work/doc$size.rtf"
    # LibreOffice's first start builds its profile; keep that out of the timing.
    soffice --headless "-env:UserInstallation=file://$work/profile" --convert-to pdf --outdir "$work/lo" \
        "$rtf" >/dev/null 2>&1 || true
    set -- $(measure "$brimlox" --print-to-pdf "$rtf" "$work/ours.pdf")
    ours_s=$1 ours_cpu=$2 ours_kb=$3
    set -- $(measure soffice --headless "-env:UserInstallation=file://$work/profile" --convert-to pdf \
        --outdir "$work/lo" "$rtf")
    lo_s=$1 lo_cpu=$2 lo_kb=$3
    ours_p=$(pages "$work/ours.pdf")
    lo_p=$(pages "$work/lo/doc$size.pdf")
    echo "doc$size.rtf ($(wc -c < "$rtf") bytes)"
    echo "  brimlox --print-to-pdf:   ${ours_s} s wall, ${ours_cpu} s CPU, peak RSS $((ours_kb / 1024)) MB, $ours_p pages"
    echo "  soffice --convert-to pdf: ${lo_s} s wall, ${lo_cpu} s CPU, peak RSS $((lo_kb / 1024)) MB, $lo_p pages"
    awk -v a="$ours_s" -v b="$lo_s" -v c="$ours_cpu" -v d="$lo_cpu" -v p="$ours_p" -v q="$lo_p" 'BEGIN {
        if (a > 0) printf "  speed-up %.1fx wall", b / a;
        if (c > 0) printf ", %.1fx CPU", d / c;
        if (q > 0) printf ", page count %+.1f %% against LibreOffice", (p - q) * 100 / q;
        printf "\n" }'
done
