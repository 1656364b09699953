#!/bin/sh
# Drives the built program as a person would, in a real X server: start, type, switch to
# TXT mode through the menu, save under a new name, open the About window, change the text
# again and close with Alt+F4, answering "Nie" to the save question. Checks the window title at every step, the
# saved file, and that the program ends by itself.
#
# Usage (under xvfb-run): e2e_basic.sh PATH_TO_BRIMLOX
# Exit codes: 0 passed, 1 failed, 77 skipped (no X server or no xdotool).

set -u
app=${1:?usage: e2e_basic.sh PATH_TO_BRIMLOX}
case $app in /*) ;; *) app=$(pwd)/$app ;; esac

e2e_name=e2e_basic
. "$(dirname "$0")/e2e_common.sh"

# 1. Start: an untitled RTF document.
start_app
expect_title " Brimlox 1.0 - Bez názvu"
focus_main

# 2. Type; the title stays as it is.
xdotool type --delay 20 "Ahoj svet"
sleep 0.3
expect_title " Brimlox 1.0 - Bez názvu"

# 3. Switch to TXT mode through the menu: Špeciálne > RTF / TXT > TXT, confirm with OK.
xdotool key alt+e
sleep 0.3
xdotool key r
sleep 0.3
xdotool key t
wait_dialog "switch to TXT"
[ "$(xdotool getwindowname "$dlg")" = " Overenie" ] || fail "the mode question has the caption '$(xdotool getwindowname "$dlg")'"
xdotool key Return
poll 15 dialog_gone || fail "the mode question did not close"
expect_title " Brimlox 1.0 - Bez názvu.txt"
focus_main

# 4. Save: the document is untitled, so the save dialog asks for a name.
xdotool key ctrl+s
wait_dialog "save"
sleep 0.5
xdotool key ctrl+a
xdotool type --delay 10 "$work/e2e.txt"
sleep 0.3
# The first Return may only take the file-name completer's suggestion.
xdotool key Return
if ! poll 3 dialog_gone; then
    xdotool key Return
    poll 15 dialog_gone || fail "the save dialog did not close"
fi
expect_title "Brimlox 1.0 - $work/e2e.txt"
poll 5 test -s "$work/e2e.txt" || fail "nothing was saved"
grep -q "Ahoj svet" "$work/e2e.txt" || fail "the saved file lacks the typed text: $(cat "$work/e2e.txt")"
grep -q '{\\rtf' "$work/e2e.txt" && fail "TXT mode saved RTF"
echo "ok: saved $(wc -c <"$work/e2e.txt") bytes"
focus_main

# 5. Show the About window (Pomoc > O aplikácii); it stays open beside the main window.
xdotool key alt+p
sleep 0.3
xdotool key a
wait_named '^ O aplikácii \.\.\.$' "About"
focus_main

# 6. Change the text, close with Alt+F4 and do not save: the program ends, About and all.
xdotool type --delay 20 "!"
sleep 0.3
xdotool key alt+F4
wait_named '^ Overenie$' "close query"
xdotool key alt+n
wait_exit "after answering Nie"
grep -q "!" "$work/e2e.txt" && fail "the answer Nie saved the document"
echo "ok: closed without saving"
echo "PASS"
exit 0
