#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Configures and builds everything (both plug-ins, the tests and the benchmarks) into
# build/, or into the folder named by OVK_BUILD_DIR. Extra arguments go to CMake's
# configure step, for example -DOVK_SANITIZE=ON.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${OVK_BUILD_DIR:-"$root/build"}
jobs=${OVK_JOBS:-$(nproc)}

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build "$build_dir" --parallel "$jobs"
