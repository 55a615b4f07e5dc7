// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/PresetClassification.h"

#include <gtest/gtest.h>

namespace
{
using ovk::ui::BrowserPresetItem;

// getBrowserCategory looks for case-sensitive substrings of the name, tried in a fixed order, and
// returns the category of the first one found; with none, it returns the fallback unchanged. Case
// shows below: "Chat" misses "Hat", "Sharp" misses "Arp", "Remix" misses "Mix", and "Pre Master"
// matches neither "PreMaster" nor "Pre-Master". Keywords of two words need their exact spacing, so
// "Warm  Weight" with two spaces falls back.
TEST(PresetClassification, BrowserCategoryComesFromTheFirstMatchingKeywordElseTheFallback)
{
    struct Case
    {
        const char* name;
        const char* fallback;
        const char* expected;
    };
    const Case cases[] = {
        // One name per keyword.
        { "Init", "Lead", "Init" },
        { "Club Showcase", "X", "Showcase" },
        { "Warm Ceiling", "X", "Showcase" },
        { "Warm Weight", "X", "Showcase" },
        { "808 Growl", "X", "808 Bass" },
        { "Kick Punch", "X", "Kick" },
        { "Snare Crack", "X", "Snare" },
        { "Open Hat", "X", "Hi-Hat" },
        { "Sub Bass", "X", "Bass" },
        { "Acid Line", "X", "Acid" },
        { "Lead Glow", "X", "Lead" },
        { "Soft Pad", "X", "Pad" },
        { "Arp Run", "X", "Arp / Sequence" },
        { "Synth Stab", "X", "Synth" },
        { "Drum Glue", "X", "Drum Bus" },
        { "Parallel Grit", "X", "Parallel Dirt" },
        { "PreMaster Glue", "X", "Pre-Master" },
        { "Pre-Master Loud", "X", "Pre-Master" },
        { "Mix Warmth", "X", "Mix Bus" },
        { "FX Smash", "X", "FX" },
        { "Utility Clip", "X", "Utility Clip" },
        { "Safe Ceiling", "X", "Utility Clip" },
        { "Peak Tamer", "X", "Utility Clip" },
        // "Init" anywhere wins before every other keyword.
        { "Initial Kick", "X", "Init" },
        // Earlier rows win over later ones.
        { "808 Kick", "X", "808 Bass" },
        { "Kick Bass", "X", "Kick" },
        { "Acid Bass", "X", "Bass" },
        { "Lead Synth", "X", "Lead" },
        { "Synth Pad", "X", "Pad" },
        { "Drum Parallel", "X", "Drum Bus" },
        { "Pre-Master Mix", "X", "Pre-Master" },
        { "Warm Ceiling Kick", "X", "Showcase" },
        // Substrings inside words match.
        { "Hatch", "X", "Hi-Hat" },
        { "TopHat", "X", "Hi-Hat" },
        { "Arpeggio", "X", "Arp / Sequence" },
        { "MixDown", "X", "Mix Bus" },
        { "SafeGuard", "X", "Utility Clip" },
        // Case matters, and the name is taken untrimmed and unspaced.
        { "kick", "User", "User" },
        { "BASS", "User", "User" },
        { "Chat", "User", "User" },
        { "Sharp", "User", "User" },
        { "Remix", "User", "User" },
        { "Unsafe", "User", "User" },
        { "Pre Master", "User", "User" },
        { "Warm  Weight", "User", "User" },
        // Names without a keyword keep their stored category, whatever it is.
        { "Golden Hour", "Lead Synth", "Lead Synth" },
        { "Golden Hour", "Bass / 808", "Bass / 808" },
        { "", "User", "User" },
        { "", "", "" },
        { "Golden Hour", "", "" },
    };

    for (const auto& c : cases)
    {
        // The name goes through fromUTF8 while the fallback is passed as given; the trace shows
        // both.
        SCOPED_TRACE(juce::String(c.name) + " / " + c.fallback);
        EXPECT_EQ(ovk::ui::getBrowserCategory(juce::String::fromUTF8(c.name), c.fallback),
                  juce::String(c.expected));
    }
}

// getCharacterText tries three sources in turn: the item's type, trimmed, unless it is blank; then
// a fixed descriptor for the exact browser category; then words in the name, with "warm /
// saturated / club" when nothing matches. So "Bass" with the name "Steel" gives the Bass
// descriptor, while lower-case "bass" misses, and with no word in "x" reaches the default.
TEST(PresetClassification, CharacterTextIsTheTrimmedTypeElseADescriptorByCategoryElseByName)
{
    struct Case
    {
        const char* type;
        const char* browserCategory;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        // A type of its own wins, trimmed; white space alone counts as no type.
        { "dark / gritty", "Bass", "Sub Bass", "dark / gritty" },
        { "  \tgritty \n", "Bass", "Sub Bass", "gritty" },
        { " \t\n ", "Bass", "Sub Bass", "weight / harmonic / club" },
        // The descriptor of every category that has one, whatever the name says.
        { "", "808 Bass", "Heat", "sub / speaker / growl" },
        { "", "Bass", "Steel", "weight / harmonic / club" },
        { "", "Kick", "Alloy", "thump / punch / ceiling" },
        { "", "Snare", "x", "crack / body / bite" },
        { "", "Hi-Hat", "x", "sizzle / smooth / bright" },
        { "", "Drum Bus", "x", "warm / glue / slam" },
        { "", "Parallel Dirt", "x", "parallel / dirt / return" },
        { "", "Pre-Master", "x", "ceiling / clean / loud" },
        { "", "Acid", "x", "acid / resonance / bite" },
        { "", "Lead", "x", "forward / glossy / edge" },
        { "", "Synth", "x", "wide / warm / bloom" },
        { "", "Pad", "x", "wide / warm / bloom" },
        // Categories compare exactly: these fall through to the name tests.
        { "", "bass", "x", "warm / saturated / club" },
        { "", "Bass / 808", "Steel Sub", "clean / clip / punch" },
        // Categories without a descriptor, and stored fallbacks, go by the name, "Heat" first.
        { "", "Arp / Sequence", "Arp Heat", "heat / asym / dirt" },
        { "", "Arp / Sequence", "Arp One", "warm / saturated / club" },
        { "", "Init", "Init", "warm / saturated / club" },
        { "", "Showcase", "Alloy Showcase", "rounded / glue / warm" },
        { "", "Mix Bus", "Steel Mix", "clean / clip / punch" },
        { "", "FX", "Steel Heat FX", "heat / asym / dirt" },
        { "", "Utility Clip", "Alloy Steel Safe", "rounded / glue / warm" },
        { "", "User", "heat", "warm / saturated / club" },
        { "", "", "", "warm / saturated / club" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.type) + " / " + c.browserCategory + " / " + c.name);
        // Only the three fields under test are set; the rest keep their defaults.
        BrowserPresetItem item;
        item.type = c.type;
        item.browserCategory = c.browserCategory;
        item.name = c.name;
        EXPECT_EQ(ovk::ui::getCharacterText(item), juce::String(c.expected));
    }
}

TEST(PresetClassification, CharacterTextReadsNoOtherFieldOfTheItem)
{
    BrowserPresetItem plain;
    plain.browserCategory = "FX";
    plain.name = "Heat Wave";

    // other copies plain and then changes every remaining field, so equal results show those
    // fields play no part.
    auto other = plain;
    other.bank = 2;
    other.index = 41;
    other.category = "Kick";
    other.file = "/tmp/Heat Wave.vynp";
    other.rating = 5;

    // FX has no descriptor, so the name's "Heat" decides in both.
    EXPECT_EQ(ovk::ui::getCharacterText(plain), "heat / asym / dirt");
    EXPECT_EQ(ovk::ui::getCharacterText(other), "heat / asym / dirt");
}

// Positions run from 0 for "All" to 18 for "Utility Clip", in this list's order.
TEST(PresetClassification, CategoryOrderIsTheDisplayPositionElse1000)
{
    const char* const displayOrder[] = { "All",    "Init",     "Showcase", "Lead",          "Synth",
                                         "Pad",    "Arp / Sequence", "Drum Bus", "Kick",    "Snare",
                                         "Hi-Hat", "Bass",     "808 Bass", "Acid",          "Parallel Dirt",
                                         "Mix Bus", "Pre-Master", "FX",    "Utility Clip" };
    int position = 0;
    for (const auto* name : displayOrder)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(ovk::ui::getCategoryOrder(name), position++);
    }

    // Exact comparison only: every other text, a user's own category included, shares 1000.
    for (const auto* name : { "", "all", "User", "Bass / 808", "Lead Synth", " Kick", "Kick ", "hi-hat" })
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(ovk::ui::getCategoryOrder(name), 1000);
    }
}

TEST(PresetClassification, EveryCategoryANameCanYieldHasADisplayPosition)
{
    const char* const keywordNames[] = { "Init",  "Showcase", "808",      "Kick",      "Snare", "Hat",
                                         "Bass",  "Acid",     "Lead",     "Pad",       "Arp",   "Synth",
                                         "Drum",  "Parallel", "PreMaster", "Mix",      "FX",    "Utility" };
    // Each keyword name must map to a category positioned from 1 to 18, so no category derived
    // from a name sorts among the unlisted ones at 1000 or ahead of "All" at 0.
    for (const auto* name : keywordNames)
    {
        // The fallback "User" would give 1000, so a keyword that matched nothing fails the checks
        // below.
        const auto category = ovk::ui::getBrowserCategory(name, "User");
        SCOPED_TRACE(category);
        EXPECT_GE(ovk::ui::getCategoryOrder(category), 1);
        EXPECT_LE(ovk::ui::getCategoryOrder(category), 18);
    }
}
} // namespace
