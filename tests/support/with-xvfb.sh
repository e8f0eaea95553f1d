#!/bin/sh
# with-xvfb.sh SCREEN COMMAND [ARGS...]: runs a command on an X server of its own, such as
# 2560x1600x24, stopped when the command ends. Tests started side by side each try display
# numbers from a random start until a server takes one (taking a display is atomic), instead of
# racing for the same free number as xvfb-run -a can. Numbers start at 100: JUCE connects to :0
# when DISPLAY is unset, and the tests that run without a display must not find one there.
set -u

screen="$1"
shift
work="$(mktemp -d)"
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; [ -n "$server" ] && wait "$server" 2>/dev/null; rm -rf "$work"' EXIT

# Starts a server on display $1; it writes the number, ending in a newline, once it takes
# connections. Succeeds when it does, fails when the server gives up (the display is taken).
start_server() {
    : >"$work/display"
    Xvfb ":$1" -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" 2>"$work/log" &
    server=$!
    tries=0
    while [ "$(wc -l <"$work/display")" -lt 1 ]; do
        if ! kill -0 "$server" 2>/dev/null || [ "$tries" -ge 200 ]; then
            kill "$server" 2>/dev/null
            wait "$server" 2>/dev/null
            server=""
            return 1
        fi
        tries=$((tries + 1))
        sleep 0.05
    done
}

display=$((100 + $$ % 800))
attempt=0
until start_server "$display"; do
    attempt=$((attempt + 1))
    if [ "$attempt" -ge 50 ]; then
        echo "with-xvfb.sh: no X server could be started" >&2
        cat "$work/log" >&2
        exit 1
    fi
    display=$((100 + (display - 99) % 800))
done

status=0
DISPLAY=":$display" "$@" || status=$?
exit "$status"
