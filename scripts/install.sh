#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Sets up a fresh Debian 12 machine, builds everything and installs the plug-ins into the
# user's plug-in folders: ~/.vst3 and ~/.clap.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${OVK_BUILD_DIR:-"$root/build"}

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

installed=0
for bundle in "$build_dir"/plugin/OrvaneQuellorVyn_artefacts/Release/VST3/*.vst3; do
    [ -e "$bundle" ] || continue
    mkdir -p "$HOME/.vst3"
    rm -rf "$HOME/.vst3/$(basename "$bundle")"
    cp -R "$bundle" "$HOME/.vst3/"
    echo "installed $HOME/.vst3/$(basename "$bundle")"
    installed=1
done

for module in "$build_dir"/plugin/*.clap; do
    [ -e "$module" ] || continue
    mkdir -p "$HOME/.clap"
    cp "$module" "$HOME/.clap/"
    echo "installed $HOME/.clap/$(basename "$module")"
    installed=1
done

if [ "$installed" -eq 0 ]; then
    echo "install.sh: no plug-in was built yet; nothing installed"
fi
