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

juce::String limitPresetText(const juce::String& text)
{
    return text.substring(0, maxPresetTextLength);
}

juce::String withoutCharactersXmlCannotHold(const juce::String& text)
{
    // XML's characters: tab, line feed, carriage return and the code points from U+0020 on,
    // without the surrogates, U+FFFE, U+FFFF and anything above U+10FFFF. A file name that is
    // no UTF-8 decodes to a lone surrogate or such a value.
    const auto canHold = [](juce::juce_wchar c)
    {
        const auto code = static_cast<juce::uint32>(c);
        return code == '\t' || code == '\n' || code == '\r' || (code >= 0x20 && code <= 0xd7ff)
               || (code >= 0xe000 && code <= 0xfffd) || (code >= 0x10000 && code <= 0x10ffff);
    };

    auto p = text.getCharPointer();
    while (! p.isEmpty() && canHold(*p))
        ++p;
    if (p.isEmpty())
        return text;

    // The runs of characters kept are copied as the bytes they are, into one buffer: a string
    // grown a character at a time takes a few more bytes each time and copies itself whole.
    juce::MemoryOutputStream kept(text.getNumBytesAsUTF8());
    const auto* runStart = text.toRawUTF8();
    while (! p.isEmpty())
    {
        const auto* characterStart = p.getAddress();
        if (canHold(p.getAndAdvance()))
            continue;
        kept.write(runStart, static_cast<size_t>(characterStart - runStart));
        runStart = p.getAddress();
    }
    kept.write(runStart, static_cast<size_t>(p.getAddress() - runStart));
    return kept.toUTF8();
}

juce::ValueTree createPresetTree(const juce::ValueTree& state,
                                 const juce::String& name,
                                 const juce::String& category,
                                 const juce::String& type)
{
    juce::ValueTree preset { presetTags::preset };
    const auto writable = [](const juce::String& text) { return limitPresetText(withoutCharactersXmlCannotHold(text)); };
    preset.setProperty(presetAttributes::name, writable(name), nullptr);
    preset.setProperty(presetAttributes::category, writable(category), nullptr);
    preset.setProperty(presetAttributes::type, writable(type), nullptr);
    preset.setProperty(presetAttributes::version, getFileVersionText(), nullptr);
    preset.appendChild(state.createCopy(), nullptr);
    return preset;
}
} // namespace ovk::ui
