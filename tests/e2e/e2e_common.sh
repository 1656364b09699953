# Set-up shared by the end-to-end scripts, sourced by each after `set -u` with its name in
# e2e_name: skips without an X display or xdotool, a work folder removed on exit together with
# the program ($pid) and a helper ($spid), fail (with a screenshot of the screen), poll, title_is.

command -v xdotool >/dev/null 2>&1 || { echo "SKIP: xdotool is missing"; exit 77; }
[ -n "${DISPLAY:-}" ] || { echo "SKIP: no X display"; exit 77; }

work=$(mktemp -d)
pid=
spid=
cleanup() {
    for p in $spid $pid; do
        if kill -0 "$p" 2>/dev/null; then
            kill "$p" 2>/dev/null
            wait "$p" 2>/dev/null
        fi
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if command -v import >/dev/null 2>&1; then
        import -window root "${TMPDIR:-/tmp}/${e2e_name}_failure.png" 2>/dev/null &&
            echo "screenshot: ${TMPDIR:-/tmp}/${e2e_name}_failure.png" >&2
    fi
    exit 1
}

# poll SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds or the time is up.
poll() {
    limit=$(($1 * 10))
    shift
    i=0
    while [ "$i" -lt "$limit" ]; do
        "$@" && return 0
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}

title_is() { [ "$(xdotool getwindowname "$win" 2>/dev/null)" = "$1" ]; }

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
    poll 20 found_other || fail "no dialog appeared ($1)"
    xdotool windowfocus --sync "$dlg" 2>/dev/null
    echo "ok: dialog '$(xdotool getwindowname "$dlg")' ($1)"
}
dialog_gone() { ! xdotool getwindowname "$dlg" >/dev/null 2>&1 || ! other_window >/dev/null; }

# A visible window of the program whose title matches the regular expression $1.
found_named() { dlg=$(xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -1) && [ -n "$dlg" ]; }
wait_named() {
    dlg=
    poll 15 found_named "$1" || fail "no window titled '$1' appeared ($2)"
    xdotool windowfocus --sync "$dlg" 2>/dev/null
    echo "ok: window '$(xdotool getwindowname "$dlg")' ($2)"
}

# With no window manager, focus stays where a closed dialog left it: give it back to the main window.
focus_main() { xdotool windowfocus --sync "$win" 2>/dev/null; sleep 0.3; }

# start_app ARGS...: starts the program from the work folder and waits for its main window ($win).
find_main() { win=$(xdotool search --all --onlyvisible --pid "$pid" --name 'Brimlox' 2>/dev/null | head -1) && [ -n "$win" ]; }
window_or_exited() { find_main || ! kill -0 "$pid" 2>/dev/null; }
start_app() {
    cd "$work" || exit 1
    "$app" "$@" &
    pid=$!
    poll 30 window_or_exited
    find_main || {
        kill -0 "$pid" 2>/dev/null || { wait "$pid"; fail "the program ended (status $?) before showing its window"; }
        fail "the main window did not appear"
    }
}

# wait_exit WHAT: the program must end by itself with status 0.
exited() { ! kill -0 "$pid" 2>/dev/null; }
wait_exit() {
    poll 15 exited || fail "the program did not end ($1)"
    wait "$pid"
    status=$?
    pid=
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
}
# close_app WHAT: Alt+F4 with nothing left to ask.
close_app() {
    xdotool key alt+F4
    wait_exit "$1"
}
