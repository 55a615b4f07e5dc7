// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Fonts.h"

namespace ovk::ui
{
namespace
{
constexpr const char* condensedBoldStyle = "Condensed Bold";
}

const juce::String& getFontFaceName()
{
    // The installed typefaces are searched once, on the first call, and the chosen name is kept
    // for the rest of the process.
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

juce::Font makeCondensedBoldFont(float height)
{
    // The condensed faces are styles of the DejaVu Sans family.
    static const bool installed = juce::Font::findAllTypefaceStyles(getFontFaceName()).contains(condensedBoldStyle);

    if (installed)
        return { getFontFaceName(), condensedBoldStyle, height };

    // Without the condensed style, the plain family's bold stands in at the same height.
    return makeFont(height, true);
}
} // namespace ovk::ui
