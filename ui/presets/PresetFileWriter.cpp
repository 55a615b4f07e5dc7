// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/PresetFileWriter.h"

#include "ui/presets/TemporaryFiles.h"

namespace ovk::ui
{
juce::MemoryBlock toXmlText(const juce::XmlElement& element)
{
    juce::MemoryOutputStream text;
    element.writeTo(text, juce::XmlElement::TextFormat());
    return text.getMemoryBlock();
}

bool writeXmlFileReplacing(const juce::XmlElement& element, const juce::File& target)
{
    return writeFileReplacing(toXmlText(element), target);
}

bool writeFileReplacing(const juce::MemoryBlock& text, const juce::File& target)
{
    if (target == juce::File())
        return false;

    // The text reaches the disk before the rename makes it the target, so that after a power
    // cut the target holds the old text or the new one, never an empty file.
    const auto folder = target.getParentDirectory();
    const auto temporary = writeTemporaryFile(folder, text, true);
    if (temporary == juce::File())
        return false;
    if (! renameFile(temporary, target))
    {
        removeFile(temporary);
        return false;
    }

    syncFolder(folder);
    return true;
}
} // namespace ovk::ui
