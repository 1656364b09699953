#!/bin/sh
# Builds the RTF reader fuzzer with clang in its own build folder and runs it for SECONDS
# (default 60), seeded with the shared RTF corpus. New inputs go to build-fuzz/corpus;
# crashes are written to build-fuzz/artifacts/.
# Usage: fuzz/run.sh [SECONDS] [extra libFuzzer options...]
set -eu
SECONDS_TO_RUN=${1:-60}
[ $# -gt 0 ] && shift
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BRIMLOX_FUZZ_BUILD:-$ROOT/build-fuzz}
SHARED=${BRIMLOX_SHARED:-$ROOT/../shared}

CXX=clang++ CC=clang cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBRIMLOX_FUZZ=ON -DBRIMLOX_TESTS=OFF -DBRIMLOX_BENCH=OFF -DBRIMLOX_BUILD_APP=OFF >/dev/null
cmake --build "$BUILD" --target fuzz_rtfreader -j2

mkdir -p "$BUILD/corpus" "$BUILD/artifacts"
SEEDS=
if [ -d "$SHARED/corpus/rtf" ]; then
    SEEDS="$BUILD/seeds"
    mkdir -p "$SEEDS"
    find "$SHARED/corpus/rtf" -name '*.rtf' -size -200k -exec cp {} "$SEEDS/" \;
fi
[ -d "$ROOT/tests/editor/rtf/data" ] && cp "$ROOT"/tests/editor/rtf/data/*.rtf "$BUILD/corpus/" 2>/dev/null || true

export QT_QPA_PLATFORM=offscreen
exec "$BUILD/fuzz/fuzz_rtfreader" "$BUILD/corpus" $SEEDS \
    -dict="$ROOT/fuzz/rtf.dict" -max_total_time="$SECONDS_TO_RUN" -max_len=16384 \
    -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$BUILD/artifacts/" -print_final_stats=1 "$@"
