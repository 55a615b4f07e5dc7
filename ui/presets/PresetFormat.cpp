// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/PresetFormat.h"

#include "plugin/PluginIdentity.h"

namespace ovk::ui
{
bool hasTagIgnoringCase(const juce::ValueTree& element, const char* tag)
{
    return element.getType().toString().equalsIgnoreCase(tag);
}

bool isPresetRoot(const juce::ValueTree& element)
{
    return hasTagIgnoringCase(element, presetTags::preset) || hasTagIgnoringCase(element, presetTags::olderPreset);
}

bool isBankRoot(const juce::ValueTree& element)
{
    return hasTagIgnoringCase(element, presetTags::bank) || hasTagIgnoringCase(element, presetTags::olderBank);
}

juce::String readAttribute(const juce::ValueTree& element, const char* attribute, const juce::String& defaultValue)
{
    return element.getProperty(attribute, defaultValue).toString();
}

juce::String getFileVersionText()
{
    return PluginIdentity::fileVersionText();
}

juce::String withoutCharactersXmlCannotHold(const juce::String& text)
{
    const auto canHold = [](juce::juce_wchar c)
    { return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c != 0xfffe && c != 0xffff); };

    juce::String kept;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (canHold(*p))
            kept += *p;
    return kept;
}

juce::ValueTree createPresetTree(const juce::ValueTree& state,
                                 const juce::String& name,
                                 const juce::String& category,
                                 const juce::String& type)
{
    juce::ValueTree preset { presetTags::preset };
    preset.setProperty(presetAttributes::name, withoutCharactersXmlCannotHold(name), nullptr);
    preset.setProperty(presetAttributes::category, withoutCharactersXmlCannotHold(category), nullptr);
    preset.setProperty(presetAttributes::type, withoutCharactersXmlCannotHold(type), nullptr);
    preset.setProperty(presetAttributes::version, getFileVersionText(), nullptr);
    preset.appendChild(state.createCopy(), nullptr);
    return preset;
}
} // namespace ovk::ui
