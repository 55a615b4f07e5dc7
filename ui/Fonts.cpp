// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Fonts.h"

namespace ovk::ui
{
const juce::String& getFontFaceName()
{
    static const juce::String name = []
    {
        const juce::String preferred { "DejaVu Sans" };

        if (juce::Font::findAllTypefaceNames().contains(preferred))
            return preferred;

        return juce::Font::getDefaultSansSerifFontName();
    }();

    return name;
}

juce::Font makeFont(float height, bool bold)
{
    return { getFontFaceName(), height, bold ? juce::Font::bold : juce::Font::plain };
}
} // namespace ovk::ui
