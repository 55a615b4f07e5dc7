// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace ovk::ui
{
// Writes the element in the framework's default XML text format to a temporary file beside
// the target, syncs it to the disk and renames it over the target, then syncs the folder:
// an existing file is replaced whole or not at all, also across a power cut. The temporary
// file has a short name of its own that starts with a dot and does not end in an extension
// we list, so a write cut short by a crash never shows up as a preset or bank. False when
// any step before the rename fails; the target is then unchanged and the temporary file
// removed.
bool writeXmlFileReplacing(const juce::XmlElement& element, const juce::File& target);
} // namespace ovk::ui
