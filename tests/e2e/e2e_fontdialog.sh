#!/bin/sh
# Drives the real font dialog in a real X server: a document with bold Arial (a face that is
# only substituted here), bold italic DejaVu Sans and bold Liberation Serif; the font dialog
# is opened on each paragraph and closed with OK (Enter) without touching anything. Nothing
# may change: the document stays unmodified, and after one typed character the saved RTF
# reads as the source with that character added.
#
# Usage (under xvfb-run): e2e_fontdialog.sh PATH_TO_BRIMLOX
# Exit codes: 0 passed, 1 failed, 77 skipped (no X server or no xdotool).

set -u
app=${1:?usage: e2e_fontdialog.sh PATH_TO_BRIMLOX}
case $app in /*) ;; *) app=$(pwd)/$app ;; esac

e2e_name=e2e_fontdialog
. "$(dirname "$0")/e2e_common.sh"

head='{\rtf1\ansi\ansicpg1250\deff0{\fonttbl{\f0 Arial;}{\f1 DejaVu Sans;}{\f2 Liberation Serif;}}'
body='\f0\fs24\b Bold Arial\par \f1\fs22\i Bold italic DejaVu\par \f2\fs28\i0 Bold Liberation Serif'
printf '%s%s}' "$head" "$body" >"$work/doc.rtf"
printf '%s%s!}' "$head" "$body" >"$work/typed.rtf"
cp "$work/doc.rtf" "$work/original.rtf"

start_app "$work/doc.rtf"
focus_main

# Each paragraph in turn: select it, Formát > Font písma, OK with Enter.
xdotool key ctrl+Home
for paragraph in 1 2 3; do
    xdotool key Home shift+End
    sleep 0.2
    xdotool key alt+f
    sleep 0.3
    xdotool key p
    wait_dialog "font dialog, paragraph $paragraph"
    sleep 0.5
    xdotool key Return
    poll 15 dialog_gone || fail "the font dialog did not close on Enter"
    focus_main
    xdotool key End Down
done

# Nothing changed, so Save has nothing to write.
xdotool key ctrl+s
sleep 1
other_window >/dev/null && fail "Save asked something: '$(xdotool getwindowname "$(other_window)")'"
cmp -s "$work/doc.rtf" "$work/original.rtf" || fail "the untouched font dialogs changed the document"
echo "ok: nothing changed"

# The formatting is intact: one typed character saves exactly the reference.
xdotool key ctrl+End
xdotool type --delay 20 '!'
sleep 0.3
xdotool key ctrl+s
poll 10 sh -c "! cmp -s '$work/doc.rtf' '$work/original.rtf'" || fail "nothing was saved"
sleep 0.5
# Read back and written again without a window, the saved document and the one with "!"
# typed into its source are the same: every run kept its face, size and style.
"$app" --convert "$work/doc.rtf" "$work/saved-again.rtf" || fail "the saved document does not read back"
"$app" --convert "$work/typed.rtf" "$work/expected.rtf" || fail "the reference conversion failed"
cmp -s "$work/saved-again.rtf" "$work/expected.rtf" || {
    echo "--- saved:" >&2; cat "$work/doc.rtf" >&2; echo >&2
    echo "--- expected:" >&2; cat "$work/expected.rtf" >&2; echo >&2
    fail "the saved document differs from the reference"
}
grep -q 'Arial' "$work/doc.rtf" || fail "Arial lost its name"
echo "ok: saved with faces and styles intact"

close_app "a close query for a saved document?"
echo "PASS"
exit 0
