// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/PresetFormat.h"

#include "plugin/PluginIdentity.h"

namespace ovk::ui
{
// XmlElement::hasTagName matches ignoring case too, but takes a match that differs only in
// case for a mistake of the caller; in a user's file it is not one.
bool hasTagIgnoringCase(const juce::XmlElement& element, const char* tag)
{
    return element.getTagName().equalsIgnoreCase(tag);
}

bool isPresetRoot(const juce::XmlElement& element)
{
    return hasTagIgnoringCase(element, presetTags::preset) || hasTagIgnoringCase(element, presetTags::olderPreset);
}

bool isBankRoot(const juce::XmlElement& element)
{
    return hasTagIgnoringCase(element, presetTags::bank) || hasTagIgnoringCase(element, presetTags::olderBank);
}

juce::String readAttribute(const juce::XmlElement& element, const char* attribute, const juce::String& defaultValue)
{
    return element.getStringAttribute(attribute, defaultValue);
}

juce::String getFileVersionText()
{
    return PluginIdentity::fileVersionText();
}

juce::ValueTree createPresetTree(const juce::ValueTree& state,
                                 const juce::String& name,
                                 const juce::String& category,
                                 const juce::String& type)
{
    juce::ValueTree preset { presetTags::preset };
    preset.setProperty(presetAttributes::name, name, nullptr);
    preset.setProperty(presetAttributes::category, category, nullptr);
    preset.setProperty(presetAttributes::type, type, nullptr);
    preset.setProperty(presetAttributes::version, getFileVersionText(), nullptr);
    preset.appendChild(state.createCopy(), nullptr);
    return preset;
}
} // namespace ovk::ui
