// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ovk::ui
{
// The one way our drawing builds a font: the sans-serif face every control uses, at a
// height and plain or bold.
//
// The height is the font's full height, ascent plus descent, in pixels. That is what both
// this framework's Font(height) and the newer FontOptions(height) mean by it: on Linux the
// framework scales glyphs by the face's hhea ascender minus descender, and FontOptions'
// portable metrics read the same two hhea values (DejaVu Sans does not set the flag that
// would make them read the OS/2 typographic values instead). The same height therefore
// gives the same text size.
//
// The face is DejaVu Sans, installed by scripts/setup.sh, named explicitly so that text
// keeps its size and width whatever other sans faces the machine has; where it is missing
// the framework's default sans-serif face stands in.
juce::Font makeFont(float height, bool bold = false);

// The face makeFont chose.
const juce::String& getFontFaceName();

// The narrow bold face, for the texts whose boxes were laid out for a condensed face, in
// which DejaVu Sans Bold is too wide to fit: the header's title, the captions of buttons and
// toggles and the transfer curve's value chips. It is DejaVu Sans Condensed Bold (installed
// with DejaVu Sans' extra faces by scripts/setup.sh), at the same height; where it is missing,
// makeFont's bold face stands in. Texts that even this face does not fit are squeezed, not
// cut (drawSqueezedText).
juce::Font makeCondensedBoldFont(float height);
} // namespace ovk::ui
