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

expect_title() {
    poll 15 title_is "$1" || fail "title is '$(xdotool getwindowname "$win" 2>/dev/null)', expected '$1'"
    echo "ok: title '$1'"
}

# A visible window of the program other than the main window (a message box or a dialog).
other_window() {
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        [ "$w" != "$win" ] && { echo "$w"; return 0; }
    done
    return 1
}
found_other() { dlg=$(other_window) && [ -n "$dlg" ]; }
wait_dialog() {
    dlg=
    poll 15 found_other || fail "no dialog appeared ($1)"
    xdotool windowfocus --sync "$dlg" 2>/dev/null
    echo "ok: dialog '$(xdotool getwindowname "$dlg")' ($1)"
}
# A visible window of the program whose title matches the regular expression $1.
found_named() { dlg=$(xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -1) && [ -n "$dlg" ]; }
wait_named() {
    dlg=
    poll 15 found_named "$1" || fail "no window titled '$1' appeared ($2)"
    xdotool windowfocus --sync "$dlg" 2>/dev/null
    echo "ok: window '$(xdotool getwindowname "$dlg")' ($2)"
}
dialog_gone() { ! xdotool getwindowname "$dlg" >/dev/null 2>&1 || ! other_window >/dev/null; }

focus_main() { xdotool windowfocus --sync "$win" 2>/dev/null; sleep 0.2; }

cd "$work" || exit 1
"$app" &
pid=$!

# 1. Start: an untitled RTF document.
find_main() { win=$(xdotool search --all --onlyvisible --pid "$pid" --name 'Brimlox' 2>/dev/null | head -1) && [ -n "$win" ]; }
window_or_exited() { find_main || ! kill -0 "$pid" 2>/dev/null; }
poll 30 window_or_exited
find_main || {
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; fail "the program ended (status $?) before showing its window"; }
    fail "the main window did not appear"
}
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
exited() { ! kill -0 "$pid" 2>/dev/null; }
poll 15 exited || fail "the program did not end after answering Nie"
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
grep -q "!" "$work/e2e.txt" && fail "the answer Nie saved the document"
echo "ok: closed without saving"
echo "PASS"
exit 0
