#!/bin/sh
# Takes the screenshot the AppStream metainfo shows in software centres: the built program
# with its help document, in a real X server, saved to packaging/screenshots/brimlox-main.png.
# Commit the result after a visible change of the main window.
#
# Usage: scripts/make-screenshot.sh [PATH_TO_BRIMLOX] [DISPLAY_NUMBER]
#   PATH_TO_BRIMLOX  default build/src/brimlox
#   DISPLAY_NUMBER   an X display to start Xvfb on (default 99); the script stops it again
# Needs Xvfb, xdotool and ImageMagick's import (scripts/install-deps.sh installs them).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
app=${1:-$root/build/src/brimlox}
display=:${2:-99}
out=$root/packaging/screenshots/brimlox-main.png
case $app in /*) ;; *) app=$(pwd)/$app ;; esac
[ -x "$app" ] || { echo "no program at $app (build first)" >&2; exit 1; }

work=$(mktemp -d)
xvfb=
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
i=0
until xdotool getmouselocation >/dev/null 2>&1; do
    i=$((i + 1)); [ $i -lt 100 ] || { echo "Xvfb did not start on $display" >&2; exit 1; }
    sleep 0.1
done

# The help document, as a reader opens it: a real, formatted document.
cp "$root/doc/brimlox.rtf" "$work/brimlox.rtf"
cd "$work"
"$app" brimlox.rtf >/dev/null 2>&1 &
pid=$!
win=$(xdotool search --sync --onlyvisible --pid "$pid" --name 'Brimlox' | head -1)
xdotool windowsize --sync "$win" 700 500
xdotool windowfocus --sync "$win"
sleep 1.5 # let the layout and the status bar settle
mkdir -p "$(dirname "$out")"
import -window "$win" -strip "$out"
echo "wrote $out ($(identify -format '%wx%h' "$out"))"
