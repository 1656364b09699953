#!/bin/sh
# Installs what is missing, builds Brimlox and starts it (optionally on a file).
# Help from disk looks for brimlox.rtf in the current folder: the editor starts in the
# folder that holds the help document unless BRIMLOX_KEEP_CWD is set.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" --target brimlox
file=""
if [ $# -gt 0 ]; then
  file=$(realpath -m -- "$1")
fi
if [ -z "${BRIMLOX_KEEP_CWD:-}" ]; then
  cd "$top/doc"
fi
if [ -n "$file" ]; then
  exec "$top/build/src/brimlox" "$file"
fi
exec "$top/build/src/brimlox"
