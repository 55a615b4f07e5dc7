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

display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
done

Xvfb ":$display" -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!

cleanup() {
    [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    [ -n "${twmrc:-}" ] && rm -f "$twmrc" || true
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

wait_for Xvfb "$xvfb_pid" test -e "/tmp/.X11-unix/X$display"

export DISPLAY=":$display"
# Without a configuration twm asks for a click to place every new window that names no
# position of its own, and holds the whole X server grabbed until it gets one: a dialog
# opened by a test would hang the test. Place such windows at once instead.
twmrc=$(mktemp)
printf 'RandomPlacement\nUsePPosition "on"\n' >"$twmrc"
twm -f "$twmrc" >/dev/null 2>&1 &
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
