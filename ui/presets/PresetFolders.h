// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace ovk::ui
{
// The per-user folder everything of ours lives below: $XDG_CONFIG_HOME when it is set,
// non-empty and absolute, else $HOME/.config when HOME is absolute. The empty file when
// neither gives an absolute path: a relative base would put the user's presets wherever the
// host happens to be running from. Read from the environment on every call; nothing is
// created.
juce::File getApplicationDataBase();

// The product's folder below the base ("Brennik/Orvane Series/Orvane Quellor Vyn"); the
// empty file when there is no base. Nothing is created.
juce::File getProductDataFolder();

// The User Bank folder and the expansions' folder, looked up and created (with any missing
// parent) on every call, so that a folder deleted while the editor is open comes back at its
// next use. The empty file when there is no base or the folder cannot be created: callers
// then list nothing and fail to write.
juce::File getPresetsFolder();
juce::File getBanksFolder();

// The regular files directly in the folder whose names end in the extension (given with
// its dot, matched ignoring case: a file copied from another system may say ".VYNP"),
// hidden files included, sorted by file name ignoring case so that every listing of the
// same folder comes out in the same order. Empty for the empty file.
juce::Array<juce::File> listFilesWithExtension(const juce::File& folder, const juce::String& extension);

// The User Bank: listFilesWithExtension of the Presets folder and ".vynp".
juce::Array<juce::File> listUserBankFiles();
} // namespace ovk::ui
