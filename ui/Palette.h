// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

// Every colour the editor draws with, as 0xAARRGGBB. Drawing code takes its colours from
// here only and never from colour ids, so a colour set on a control changes nothing in how
// our own drawing looks.
namespace ovk::ui::palette
{
// Shared roles.
inline constexpr juce::uint32 window = 0xff101418;
inline constexpr juce::uint32 panelTop = 0xff0f2035;
inline constexpr juce::uint32 panelBottom = 0xff071321;
inline constexpr juce::uint32 controlBody = 0xff102338;
// The RGB of outline reappears at lower alpha in raisedLightOutline, wellOutline, menuSeparator
// and gridLine, so those read as fainter versions of the same edge colour.
inline constexpr juce::uint32 outline = 0xff3a5268;
inline constexpr juce::uint32 deepOutline = 0xff07111d;
inline constexpr juce::uint32 text = 0xffe6edf3;
// The RGB of secondaryText reappears at partial alpha in knobTickLarge, knobTickSmall and
// gridCentreLine.
inline constexpr juce::uint32 secondaryText = 0xff94a5b3;
// The RGB of accent reappears at partial alpha in buttonGlow, menuItemHighlightOutline and
// curveGlow.
inline constexpr juce::uint32 accent = 0xff58e0d4;
inline constexpr juce::uint32 blue = 0xff33b7ff;
inline constexpr juce::uint32 well = 0xff071827;
inline constexpr juce::uint32 green = 0xff7ce7a3;
inline constexpr juce::uint32 orange = 0xffffb660;
inline constexpr juce::uint32 red = 0xffff6b5d;
inline constexpr juce::uint32 menuHighlight = 0xff1b4c6a;

// Raised panels.
inline constexpr juce::uint32 raisedShadow = 0x4c020713;
inline constexpr juce::uint32 raisedBodyTop = 0xff1d344b;
inline constexpr juce::uint32 raisedBodyBottom = 0xff0b1a2b;
// The same RGB as deepOutline, with alpha 0xbf instead of 0xff.
inline constexpr juce::uint32 raisedDarkOutline = 0xbf07111d;
inline constexpr juce::uint32 raisedLightOutline = 0x8c3a5268;
// Both are white and differ only in alpha, 0x14 against 0x00, so the highlight fades without
// shifting hue; knobSheen and knobSheenEnd pair up the same way.
inline constexpr juce::uint32 highlightStart = 0x14ffffff;
inline constexpr juce::uint32 highlightEnd = 0x00ffffff;

// Inset wells.
inline constexpr juce::uint32 wellShadow = 0x52020713;
inline constexpr juce::uint32 wellOutline = 0x943a5268;
inline constexpr juce::uint32 wellRim = 0x0bffffff;

// Buttons.
inline constexpr juce::uint32 buttonShadow = 0x47000000;
inline constexpr juce::uint32 buttonOnTop = 0xff2b81ac;
inline constexpr juce::uint32 buttonOnBottom = 0xff14516e;
inline constexpr juce::uint32 buttonHighlightedTop = 0xff223b53;
inline constexpr juce::uint32 pressedBody = 0xff091727;
inline constexpr juce::uint32 buttonGlow = 0x2e58e0d4;

// Toggle switches.
inline constexpr juce::uint32 switchTrackOn = 0xff153d32;
// Holds the same value as pressedBody; they are separate constants, so changing one leaves the
// other as it is.
inline constexpr juce::uint32 switchTrackOff = 0xff091727;

// Pop-up menus.
inline constexpr juce::uint32 menuSeparator = 0x733a5268;
inline constexpr juce::uint32 menuItemHighlight = 0xff17394a;
inline constexpr juce::uint32 menuItemHighlightOutline = 0x5958e0d4;

// Combo boxes.
inline constexpr juce::uint32 comboShadow = 0x40000000;
inline constexpr juce::uint32 comboBodyTop = 0xff1a3046;
inline constexpr juce::uint32 comboHighlightStart = 0x12ffffff;

// Knobs.
inline constexpr juce::uint32 knobShadow = 0x52000000;
inline constexpr juce::uint32 knobBodyLight = 0xff2a3540;
inline constexpr juce::uint32 knobBodyDark = 0xff070a0d;
inline constexpr juce::uint32 knobRim = 0xff3a4650;
inline constexpr juce::uint32 knobInnerRing = 0xcc090d11;
inline constexpr juce::uint32 knobSheen = 0x1affffff;
inline constexpr juce::uint32 knobSheenEnd = 0x00ffffff;
inline constexpr juce::uint32 knobTrack = 0xff111820;
inline constexpr juce::uint32 knobTickLarge = 0x6b94a5b3;
inline constexpr juce::uint32 knobTickSmall = 0x4c94a5b3;
inline constexpr juce::uint32 knobCap = 0xff06090c;
// This and knobCapOutlineAlpha are single alpha bytes from 0 to 255, not 0xAARRGGBB colours.
inline constexpr juce::uint8 knobHaloAlpha = 0x2e;
inline constexpr juce::uint8 knobCapOutlineAlpha = 0xe6;

// Transfer-curve view.
inline constexpr juce::uint32 gridLine = 0x383a5268;
inline constexpr juce::uint32 gridCentreLine = 0x5294a5b3;
inline constexpr juce::uint32 curveGlow = 0x4058e0d4;
} // namespace ovk::ui::palette
