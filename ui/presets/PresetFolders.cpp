// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/PresetFolders.h"

#include "plugin/PluginIdentity.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

namespace ovk::ui
{
namespace
{
// An unset variable reads as the empty string, which isAbsolutePath refuses, so unset and empty
// are treated alike.
juce::String readEnvironment(const char* name)
{
    const auto* value = std::getenv(name);
    return value != nullptr ? juce::String::fromUTF8(value) : juce::String();
}

// Only a leading slash counts, so "~/conf" and "conf" are refused rather than resolved.
bool isAbsolutePath(const juce::String& path)
{
    return path.startsWithChar('/');
}

// Yields the subfolder only if it is a directory after the create attempt. A failed creation, or a
// path that is not a directory, gives the empty file.
juce::File getCreatedProductSubfolder(const char* name)
{
    const auto product = getProductDataFolder();
    if (product == juce::File())
        return {};

    const auto folder = product.getChildFile(name);
    if (! folder.createDirectory() || ! folder.isDirectory())
        return {};

    return folder;
}

// stat follows symbolic links, so a link to a regular file passes. Directories, FIFOs, devices and
// dangling links do not.
bool isRegularFile(const juce::File& file)
{
    struct stat info {};
    return ::stat(file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG(info.st_mode);
}
} // namespace

juce::File getApplicationDataBase()
{
    const auto configHome = readEnvironment("XDG_CONFIG_HOME");
    if (isAbsolutePath(configHome))
        return juce::File(configHome);

    const auto home = readEnvironment("HOME");
    if (isAbsolutePath(home))
        return juce::File(home).getChildFile(".config");

    return {};
}

juce::File getProductDataFolder()
{
    const auto base = getApplicationDataBase();
    if (base == juce::File())
        return {};

    return base.getChildFile(PluginIdentity::vendorName)
        .getChildFile(PluginIdentity::seriesName)
        .getChildFile(PluginIdentity::productName);
}

juce::File getPresetsFolder()
{
    return getCreatedProductSubfolder("Presets");
}

juce::File getBanksFolder()
{
    return getCreatedProductSubfolder("Banks");
}

juce::Array<juce::File> listFilesWithExtension(const juce::File& folder, const juce::String& extension)
{
    juce::Array<juce::File> files;
    if (folder == juce::File() || ! folder.isDirectory())
        return files;

    // Only the folder's own entries are listed, not those of its subfolders.
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFiles))
    {
        const auto& file = entry.getFile();
        if (file.getFileName().endsWithIgnoreCase(extension) && isRegularFile(file))
            files.add(file);
    }

    std::sort(files.begin(),
              files.end(),
              [](const juce::File& a, const juce::File& b)
              {
                  // Names equal when ignoring case ("bass.vynp" and "Bass.vynp") are ordered by
                  // the case-sensitive compare, so the order does not depend on what the directory
                  // iterator returns first.
                  const auto byCase = a.getFileName().compareIgnoreCase(b.getFileName());
                  return byCase != 0 ? byCase < 0 : a.getFileName().compare(b.getFileName()) < 0;
              });
    return files;
}

juce::Array<juce::File> listUserBankFiles()
{
    return listFilesWithExtension(getPresetsFolder(), ".vynp");
}
} // namespace ovk::ui
