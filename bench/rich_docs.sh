#!/bin/bash
# Whole-process speed on a rich document (tables and pictures) beside the plain one of the same
# size: loading (--convert to text: read + a text write), --convert to RTF (read + write back)
# and --print-to-pdf. Wall and CPU seconds and peak RSS, best of RUNS runs.
#
# usage: bench/rich_docs.sh [BRIMLOX] [SIZE] [RUNS]    (defaults: build/src/brimlox 10M 3)
# Needs python3, /usr/bin/time and ../shared/tools/gen_docs.py beside the repository.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-build/src/brimlox}
size=${2:-10M}
runs=${3:-3}
shared=${BRIMLOX_SHARED_DIR:-$here/../../shared}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

python3 "$shared/tools/gen_docs.py" --size "$size" --out "$work" >/dev/null
python3 "$here/gen_rich_doc.py" --size "$size" --out "$work" --shared "$shared" >/dev/null
lower=$(echo "$size" | tr 'A-Z' 'a-z')
plain="$work/doc$lower.rtf"
rich="$work/rich$lower.rtf"

measure() { # label, then the arguments
    local label=$1; shift
    local best=""
    for _ in $(seq "$runs"); do
        local line
        line=$(/usr/bin/time -f "%e %U %S %M" "$bin" "$@" 2>&1 >/dev/null | tail -1)
        if [ -z "$best" ] || awk -v a="$line" -v b="$best" 'BEGIN{split(a,x," ");split(b,y," ");exit !(x[2]+x[3]<y[2]+y[3])}'; then
            best=$line
        fi
    done
    set -- $best
    printf "%-28s wall %6.2f s   CPU %6.2f s   peak RSS %5d MB\n" "$label" "$1" "$(echo "$2 + $3" | bc)" $(($4 / 1024))
}

echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg)"
for doc in "$plain" "$rich"; do
    name=$(basename "$doc")
    echo "$name: $(stat -c %s "$doc") bytes"
    measure "  load (--convert to .txt)" --convert "$doc" "$work/out.txt"
    measure "  --convert to .rtf" --convert "$doc" "$work/out.rtf"
    measure "  --print-to-pdf" --print-to-pdf "$doc" "$work/out.pdf"
done
