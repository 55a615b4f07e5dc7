// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/PresetFileWriter.h"

#include "ui/presets/PresetFileNames.h"

#include <cstdio>

namespace ovk::ui
{
bool writeXmlFileReplacing(const juce::XmlElement& element, const juce::File& target)
{
    if (target == juce::File())
        return false;

    const auto folder = target.getParentDirectory();
    const auto temporaryName = "." + target.getFileName() + ".partial-"
                               + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64());
    const auto temporary = joinFileNameToFolder(folder, temporaryName);
    if (temporary == juce::File())
        return false;

    bool written = false;
    {
        juce::FileOutputStream out(temporary);
        if (out.openedOk())
        {
            element.writeTo(out, juce::XmlElement::TextFormat());
            out.flush();
            written = out.getStatus().wasOk();
        }
    }

    // rename replaces the target in one step; the target as a folder makes it fail.
    if (written && std::rename(temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        return true;

    temporary.deleteFile();
    return false;
}
} // namespace ovk::ui
