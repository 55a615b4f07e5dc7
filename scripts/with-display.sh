#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Runs a command on a private virtual X display (Xvfb) with a small window manager (twm),
# and stops both afterwards. The command's exit status is passed on.
set -eu

if [ $# -eq 0 ]; then
    echo "usage: with-display.sh command [arguments...]" >&2
    exit 2
fi

# Xvfb picks a free display number itself and writes it to the file: two runs started at
# the same moment can never take the same display. -noreset keeps the server's atoms should
# every client disconnect at once.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
display="(not yet chosen)"

cleanup() {
    [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -f "$display_file"
}
trap cleanup EXIT INT TERM

# wait_for NAME PID TEST...: polls TEST for up to 10 s while the process PID still runs.
wait_for() {
    name=$1
    pid=$2
    shift 2
    tries=0
    until "$@"; do
        tries=$((tries + 1))
        if [ "$tries" -gt 100 ] || ! kill -0 "$pid" 2>/dev/null; then
            echo "with-display.sh: $name did not start on :$display" >&2
            exit 1
        fi
        sleep 0.1
    done
}

wait_for Xvfb "$xvfb_pid" grep -q '^[0-9]' "$display_file"
display=$(head -n 1 "$display_file")
wait_for Xvfb "$xvfb_pid" test -e "/tmp/.X11-unix/X$display"

export DISPLAY=":$display"
# scripts/twmrc makes twm place new windows at once instead of waiting for a click. twm is
# started again should it ever exit, so that one test cannot leave the rest without a window
# manager; it ends by itself when the display goes.
twmrc="$(cd "$(dirname "$0")" && pwd)/twmrc"
keep_twm_running() {
    while :; do
        twm -f "$twmrc" >/dev/null 2>&1 || true
        sleep 0.2
    done
}
keep_twm_running &
wm_pid=$!

# JUCE reads the window manager's atoms (WM_PROTOCOLS among them) once, when it first opens
# the display, and cannot create a window without them: wait until twm has made them.
has_wm_atoms() {
    xlsatoms -name WM_PROTOCOLS 2>/dev/null | grep -q WM_PROTOCOLS
}
wait_for twm "$wm_pid" has_wm_atoms

status=0
"$@" || status=$?
exit "$status"
