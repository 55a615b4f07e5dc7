// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace ovk::ui
{
// The element's text in the framework's default XML text format, as every file of ours is
// written.
juce::MemoryBlock toXmlText(const juce::XmlElement& element);

// Writes the element in the framework's default XML text format to a temporary file beside
// the target (ui/presets/TemporaryFiles.h), syncs it to the disk and renames it over the
// target, then syncs the folder: an existing file is replaced whole or not at all, also
// across a power cut. False when any step before the rename fails; the target is then
// unchanged and the temporary file removed.
bool writeXmlFileReplacing(const juce::XmlElement& element, const juce::File& target);

// The same for text already made.
bool writeFileReplacing(const juce::MemoryBlock& text, const juce::File& target);
} // namespace ovk::ui
