#!/bin/sh
# Runs a test program in a desktop session of its own, as a person has one:
# an X server (Xvfb) with a window manager (openbox), which activates the
# windows itself, and real X input (xdotool). Headless runs have neither.
# The session's files lie in a throw-away folder, never in the user's home.
# Without these programs it ends with 77, which ctest counts as skipped
# (tools/setup.sh installs them as root).
#
#   desktop_session.sh PROGRAM [ARGUMENT...]
set -u

for tool in Xvfb openbox xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is missing: no desktop session (Debian packages xvfb, openbox, xdotool)"
        exit 77
    fi
done

session=$(mktemp -d) || exit 1
server=
manager=
finish() {
    [ -n "$manager" ] && kill "$manager" 2>/dev/null && wait "$manager" 2>/dev/null
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$session"
}
trap finish EXIT
trap 'exit 1' INT TERM

# Waits up to 30 s (a loaded machine starts slowly) until "$@" succeeds.
await() {
    tries=300
    until "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# The server picks a free display and names it once it takes clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$session/display" 2>"$session/xvfb.log" &
server=$!
if ! await test -s "$session/display"; then
    echo "The X server did not start:"
    cat "$session/xvfb.log"
    exit 1
fi
DISPLAY=:$(cat "$session/display")
export DISPLAY

# The window manager keeps its settings and caches in the session folder.
mkdir -p "$session/home"
HOME="$session/home" XDG_CONFIG_HOME="$session/home/.config" XDG_CACHE_HOME="$session/home/.cache" \
    XDG_DATA_HOME="$session/home/.local/share" openbox --sm-disable >"$session/openbox.log" 2>&1 &
manager=$!
# It names the desktops once it manages the screen.
if ! await xdotool get_num_desktops; then
    echo "The window manager did not start:"
    cat "$session/openbox.log"
    exit 1
fi

QT_QPA_PLATFORM=xcb "$@"
status=$?
finish
trap - EXIT
exit "$status"
