#!/bin/sh
# Whole-process `brimlox --print-to-pdf` (and `--convert` back to RTF) on small documents that
# are hard to lay out, made by gen_stress.py: one line of letters without a space (TXT and
# one RTF word), tables nested 1 000 deep, 40 000 table rows. Prints wall and CPU seconds,
# peak RSS and the page count of each.
#
#   bench/stress_pdf.sh [BRIMLOX_BINARY] [LONG_LINE_CHARS...]   (default: 100000 1000000)
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
brimlox=${1:-}
[ $# -gt 0 ] && shift
chars=${*:-100000 1000000}

if [ -z "$brimlox" ]; then
    for candidate in "$here"/build*/src/brimlox; do
        if [ -x "$candidate" ]; then brimlox=$candidate; break; fi
    done
fi
if [ -z "$brimlox" ] || [ ! -x "$brimlox" ]; then
    echo "brimlox binary not found; pass it as the first argument" >&2
    exit 1
fi
[ -x /usr/bin/time ] || { echo "/usr/bin/time (package time) is needed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
export QT_QPA_PLATFORM=offscreen
gen="python3 $here/bench/gen_stress.py"

files=""
for n in $chars; do
    $gen long-line --chars "$n" --out "$work/line$n.txt"
    $gen long-line --chars "$n" --out "$work/word$n.rtf"
    files="$files line$n.txt word$n.rtf"
done
$gen nested-tables --depth 1000 --out "$work/nested1000.rtf"
$gen empty-rows --rows 40000 --out "$work/rows40000.rtf"
files="$files nested1000.rtf rows40000.rtf"

printf '%-18s %-8s %9s %9s %9s %7s\n' file step wall_s cpu_s peak_MB pages
for f in $files; do
    for step in pdf rtf; do
        if [ $step = pdf ]; then
            out="$work/out.pdf"
            /usr/bin/time -f '%e %U %S %M' -o "$work/t" "$brimlox" --print-to-pdf "$work/$f" "$out" >/dev/null 2>&1 || true
            pages=$(pdfinfo "$out" 2>/dev/null | awk '/^Pages:/ { print $2 }')
        else
            /usr/bin/time -f '%e %U %S %M' -o "$work/t" "$brimlox" --convert "$work/$f" "$work/out.rtf" >/dev/null 2>&1 || true
            pages=-
        fi
        read -r wall user sys kb < "$work/t"
        printf '%-18s %-8s %9.2f %9.2f %9.0f %7s\n' "$f" "$step" "$wall" "$(echo "$user + $sys" | bc)" \
            "$(echo "$kb / 1024" | bc)" "${pages:-?}"
    done
done
