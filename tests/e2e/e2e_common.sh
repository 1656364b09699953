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
