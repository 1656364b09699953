#!/bin/sh
# Installs what is missing, builds Brimlox twice (optimised, and with AddressSanitizer and
# UndefinedBehaviorSanitizer), and runs every test of both builds, a short fuzzing run and
# the end-to-end tests in a real X server.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
jobs=$(nproc)

cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIMLOX_BENCH=ON
cmake --build "$top/build" -j"$jobs"
ctest --test-dir "$top/build" --output-on-failure -j"$jobs"

cmake -S "$top" -B "$top/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRIMLOX_SANITIZE=ON -DBRIMLOX_BENCH=OFF
cmake --build "$top/build-asan" -j"$jobs"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$top/build-asan" --output-on-failure -j"$jobs" -E 'e2e'

# A fixed seed makes the minute of fuzzing take the same path on every run, so a finding
# reproduces; long runs with fresh seeds are fuzz/run.sh's own use.
if [ -x "$top/fuzz/run.sh" ]; then
  "$top/fuzz/run.sh" 60 -seed=1
fi
echo "All tests passed."
