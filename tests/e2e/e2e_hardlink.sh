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

start_app "$work/notes.txt"
expect_title " Brimlox 1.0 - $work/notes.txt"
focus_main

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
close_app "after closing a saved document"
echo "PASS"
exit 0
