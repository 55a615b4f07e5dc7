#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Installs, from Debian 12's own packages, everything the build and the tests need, and any
# further packages named as arguments (scripts/fuzz.sh names clang's). Idempotent; run as
# root (or through sudo).
set -eu

packages="
    build-essential
    cmake
    ninja-build
    pkg-config
    juce-modules-source
    libasound2-dev
    libx11-dev
    libxext-dev
    libxrandr-dev
    libxinerama-dev
    libxcursor-dev
    libxcomposite-dev
    libxtst-dev
    libfreetype-dev
    libfontconfig1-dev
    fontconfig
    fontconfig-config
    fonts-dejavu-core
    fonts-dejavu-extra
    libgtest-dev
    libgmock-dev
    libbenchmark-dev
    libhwy-dev
    libexpat1-dev
    xvfb
    xauth
    twm
    x11-utils
    xfonts-base
    xfonts-75dpi
    locales
"

if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
        exec sudo "$0" "$@"
    fi
    echo "setup.sh: run as root to install the build's packages" >&2
    exit 1
fi

missing=""
for p in $packages "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -n "$missing" ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    # shellcheck disable=SC2086
    apt-get install -y --no-install-recommends $missing
fi

# The tests read host text under a comma-decimal locale, which a fresh machine has not
# generated. It is listed in /etc/locale.gen, from which locale-gen (also run by upgrades of
# the locales package) rebuilds every locale, so that it stays.
test_locale="de_DE.UTF-8"
if ! grep -qx "$test_locale UTF-8" /etc/locale.gen 2>/dev/null; then
    echo "$test_locale UTF-8" >> /etc/locale.gen
fi
if ! locale -a 2>/dev/null | grep -qix "de_DE.utf-\{0,1\}8"; then
    locale-gen
fi
