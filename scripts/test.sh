#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Sets up a fresh Debian 12 machine, builds everything and runs every test. Tests that
# open windows of their own get a virtual X display with a small window manager.
# Extra arguments go to CMake's configure step, for example -DOVK_SANITIZE=ON (use a
# separate OVK_BUILD_DIR for that).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${OVK_BUILD_DIR:-"$root/build"}
jobs=${OVK_JOBS:-$(nproc)}

"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$@"

"$root/scripts/with-display.sh" \
    ctest --test-dir "$build_dir" --output-on-failure --timeout 900 --parallel "$jobs"
