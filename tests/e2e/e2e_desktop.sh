#!/bin/sh
# The desktop's side of the program, in a real X server: the window's class is the one the
# desktop entry names, a file dragged onto the window from another program opens (after the
# save question), and a text dragged onto the editor is inserted.
#
# Usage (under xvfb-run): e2e_desktop.sh PATH_TO_BRIMLOX PATH_TO_DRAGSOURCE DESKTOP_ENTRY
# Exit codes: 0 passed, 1 failed, 77 skipped (no X server or no xdotool).

set -u
app=${1:?usage: e2e_desktop.sh PATH_TO_BRIMLOX PATH_TO_DRAGSOURCE DESKTOP_ENTRY}
source=${2:?missing drag source}
entry=${3:?missing desktop entry}
case $app in /*) ;; *) app=$(pwd)/$app ;; esac
case $source in /*) ;; *) source=$(pwd)/$source ;; esac
case $entry in /*) ;; *) entry=$(pwd)/$entry ;; esac

e2e_name=e2e_desktop
. "$(dirname "$0")/e2e_common.sh"

# drag KIND PAYLOAD X Y: presses the mouse on a new drag source, moves to X,Y on the main
# window in steps (the protocol follows the pointer) and releases there.
drag() {
    "$source" "--$1" "$2" >"$work/drag.out" 2>/dev/null &
    spid=$!
    found_source() { swin=$(xdotool search --onlyvisible --pid "$spid" --name '^drag source$' 2>/dev/null | head -1) && [ -n "$swin" ]; }
    poll 15 found_source || fail "the drag source did not show"
    xdotool mousemove --sync 880 340
    sleep 0.3
    xdotool mousedown 1
    sleep 0.3
    for step in 1 2 3 4 5 6 7 8; do
        xdotool mousemove $((880 + ($3 - 880) * step / 8)) $((340 + ($4 - 340) * step / 8))
        sleep 0.1
    done
    sleep 0.3
    xdotool mouseup 1
    source_done() { ! kill -0 "$spid" 2>/dev/null; }
    poll 10 source_done || fail "the drag did not end"
    wait "$spid"
    spid=
    [ "$(cat "$work/drag.out")" = "dropped" ] || fail "the window did not take the drop ($(cat "$work/drag.out"))"
    echo "ok: dropped $1"
}

printf 'Obsah súboru\n' >"$work/pretiahnutý.txt"
start_app
expect_title " Brimlox 1.0 - Bez názvu"
eval "$(xdotool getwindowgeometry --shell "$win")" # X, Y, WIDTH, HEIGHT of the main window

# 1. The desktop entry's StartupWMClass is the class of the real window.
class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$class" ] || fail "the desktop entry has no StartupWMClass"
xdotool search --class "^$class\$" 2>/dev/null | grep -qx "$win" ||
    fail "the window's class is not '$class'"
echo "ok: window class '$class'"

# 2. A changed document, then a file dropped onto the text: the save question comes first.
focus_main
xdotool type --delay 20 "Zmena"
sleep 0.3
drag file "$work/pretiahnutý.txt" $((X + 200)) $((Y + 150))
wait_named '^ Overenie$' "save question before the dropped file opens"
xdotool key alt+n
expect_title " Brimlox 1.0 - $work/pretiahnutý.txt"
focus_main

# 3. A text dropped onto the editor is inserted; saving writes it into the opened file.
drag text "Vložený text" $((X + 200)) $((Y + 150))
sleep 0.3
focus_main
xdotool key ctrl+s
poll 10 grep -q "Vložený text" "$work/pretiahnutý.txt" ||
    fail "the dropped text was not saved: $(cat "$work/pretiahnutý.txt")"
grep -q "Obsah súboru" "$work/pretiahnutý.txt" || fail "the opened file lost its text"
echo "ok: dropped text inserted and saved"

# 4. A file dropped onto the status bar opens too (no question: nothing changed since saving).
printf 'Druhý\n' >"$work/druhý.txt"
drag file "$work/druhý.txt" $((X + 350)) $((Y + HEIGHT - 8))
expect_title " Brimlox 1.0 - $work/druhý.txt"

focus_main
close_app "after the drops"
echo "PASS"
exit 0
