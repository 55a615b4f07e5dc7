// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The paint helpers that give the panels, the controls, the look-and-feel and the preset
// browser their shared style. Each draws into the context as it finds it (transform and
// clip) and leaves the colour or fill it set last in the context.
namespace ovk::ui
{
// A raised box with a shadow, a vertical body gradient, a two-tone outline and a faint
// highlight along its top edge.
void drawRaisedPanel(juce::Graphics& g, juce::Rectangle<float> area, float cornerSize);

// A small upper-case section caption in the secondary text colour.
void drawSectionCaption(juce::Graphics& g, const char* text, juce::Rectangle<int> area);

// One line of text in the current font, squeezed horizontally where it is wider than the
// area (as far as the framework's fitted text goes, to 70 % of its width), so that a value or
// a caption reads whole instead of losing its last letters; only what is wider still would
// end in an ellipsis.
void drawSqueezedText(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                      juce::Justification justification);

// A recessed well behind knob values, meters and the transfer curve.
void drawInsetWell(juce::Graphics& g, juce::Rectangle<float> area, float cornerSize);

// The colours and placeholder text of a combo box; they serve the framework's own code
// that reads colour ids, never our look-and-feel's drawing.
void styleComboBox(juce::ComboBox& box, const juce::String& textWhenNothingSelected);

// r moved in by d on every side, never to a negative size.
juce::Rectangle<float> reducedBy(juce::Rectangle<float> r, float d);

// fillRoundedRectangle that leaves an empty area alone: the renderer divides by a
// gradient's length, so a fill of nothing with a gradient of zero length must not reach it.
void fillRounded(juce::Graphics& g, juce::Rectangle<float> area, float cornerSize);
} // namespace ovk::ui
