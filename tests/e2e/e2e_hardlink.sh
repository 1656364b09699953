#!/bin/sh
# Saves a file that has a second hard link through the real window: opens it from the
# command line, types at its end, saves with Ctrl+S and closes. Both names must show the
# new text (one file, not split in two), the file keeps its LF line ends and its mode, and
# the program ends by itself without a question.
#
# Usage (under xvfb-run): e2e_hardlink.sh PATH_TO_BRIMLOX
# Exit codes: 0 passed, 1 failed, 77 skipped (no X server or no xdotool).

set -u
app=${1:?usage: e2e_hardlink.sh PATH_TO_BRIMLOX}
case $app in /*) ;; *) app=$(pwd)/$app ;; esac

e2e_name=e2e_hardlink
. "$(dirname "$0")/e2e_common.sh"

cd "$work" || exit 1
printf 'prvý riadok\ndruhý riadok\n' >notes.txt
chmod 640 notes.txt
ln notes.txt "second name.txt"
inode=$(stat -c %i notes.txt)

"$app" "$work/notes.txt" &
pid=$!

find_main() { win=$(xdotool search --all --onlyvisible --pid "$pid" --name 'Brimlox' 2>/dev/null | head -1) && [ -n "$win" ]; }
window_or_exited() { find_main || ! kill -0 "$pid" 2>/dev/null; }
poll 30 window_or_exited
find_main || {
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; fail "the program ended (status $?) before showing its window"; }
    fail "the main window did not appear"
}
poll 15 title_is " Brimlox 1.0 - $work/notes.txt" || fail "title is '$(xdotool getwindowname "$win")'"
echo "ok: opened notes.txt"
xdotool windowfocus --sync "$win" 2>/dev/null
sleep 0.3

# Type at the very end and save.
xdotool key ctrl+End
xdotool type --delay 20 "koniec"
sleep 0.3
xdotool key ctrl+s
saved() { grep -q "koniec" "$work/second name.txt"; }
poll 15 saved || fail "the second name does not show the saved text: $(cat "$work/second name.txt")"
echo "ok: saved through one name, the other shows it"

[ "$(stat -c %i notes.txt)" = "$inode" ] || fail "the file was replaced (new inode)"
[ "$(stat -c %h notes.txt)" = 2 ] || fail "the link count is $(stat -c %h notes.txt)"
[ "$(stat -c %a notes.txt)" = 640 ] || fail "the mode became $(stat -c %a notes.txt)"
expected=$(printf 'prvý riadok\ndruhý riadok\nkoniec' | od -An -tx1)
[ "$(od -An -tx1 <notes.txt)" = "$expected" ] || fail "unexpected bytes: $(od -c <notes.txt)"
echo "ok: same file, same mode, LF line ends kept"

# Saved: closing asks nothing and ends the program.
xdotool key alt+F4
exited() { ! kill -0 "$pid" 2>/dev/null; }
poll 15 exited || fail "the program did not end after closing a saved document"
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "PASS"
exit 0
