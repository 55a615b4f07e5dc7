#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Fuzzes the kinds of outside input (host states, preset files, expansion files, and the
# VST3 bundle's component state as a host hands it to setState) through the entry points of
# tests/fuzz and tests/vst3host, with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer: builds them, and the VST3 bundle with the same
# instrumentation, into build-fuzz/ (or OVK_BUILD_DIR) and runs each for the given number of
# seconds (default 300), starting from the committed corpus in tests/fuzz/corpus. Inputs that
# reach new code are kept in build-fuzz/corpus/<kind>; an input that fails is written to
# build-fuzz/crashes/<kind>/ and stops the run.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${OVK_BUILD_DIR:-"$root/build-fuzz"}
jobs=${OVK_JOBS:-$(nproc)}
seconds=${1:-300}

"$root/scripts/setup.sh" clang libclang-rt-14-dev

CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DOVK_FUZZ=ON -DOVK_SANITIZE=ON -DOVK_BUILD_BENCHMARKS=OFF
cmake --build "$build_dir" --parallel "$jobs" --target ovk_fuzz_state ovk_fuzz_preset ovk_fuzz_expansion ovk_fuzz_vst3-state

for kind in state preset expansion vst3-state; do
    mkdir -p "$build_dir/corpus/$kind" "$build_dir/crashes/$kind"
    dictionary="$root/tests/fuzz/xml.dict"
    if [ -f "$root/tests/fuzz/$kind.dict" ]; then
        dictionary="$build_dir/$kind.dict"
        cat "$root/tests/fuzz/xml.dict" "$root/tests/fuzz/$kind.dict" > "$dictionary"
    fi
    echo "fuzz.sh: $kind for $seconds s"
    # The entry points build the header bar, and the framework opens the X display for it.
    "$root/scripts/with-display.sh" "$build_dir/tests/fuzz/ovk_fuzz_$kind" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -dict="$dictionary" -artifact_prefix="$build_dir/crashes/$kind/" \
        "$build_dir/corpus/$kind" "$root/tests/fuzz/corpus/$kind"
done
