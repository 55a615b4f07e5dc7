// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/PresetClassification.h"

#include <initializer_list>

namespace ovk::ui
{
namespace
{
// One row of a keyword table: a text matching any of its keywords gets the row's result. Each
// table is scanned top to bottom and the first matching row wins.
struct KeywordRow
{
    std::initializer_list<const char*> keywords;
    const char* result;
};

// A case-sensitive substring test that stops at the first keyword found. An empty keyword list
// gives false.
bool containsAny(const juce::String& text, std::initializer_list<const char*> keywords)
{
    for (const auto* keyword : keywords)
        if (text.contains(keyword))
            return true;
    return false;
}

// The order of the rows decides names with several keywords: "808 Kick" is an 808 bass,
// "Kick Bass" a kick.
const KeywordRow browserCategoryRows[] = {
    { { "Init" }, "Init" },
    { { "Showcase", "Warm Ceiling", "Warm Weight" }, "Showcase" },
    { { "808" }, "808 Bass" },
    { { "Kick" }, "Kick" },
    { { "Snare" }, "Snare" },
    { { "Hat" }, "Hi-Hat" },
    { { "Bass" }, "Bass" },
    { { "Acid" }, "Acid" },
    { { "Lead" }, "Lead" },
    { { "Pad" }, "Pad" },
    { { "Arp" }, "Arp / Sequence" },
    { { "Synth" }, "Synth" },
    { { "Drum" }, "Drum Bus" },
    { { "Parallel" }, "Parallel Dirt" },
    { { "PreMaster", "Pre-Master" }, "Pre-Master" },
    { { "Mix" }, "Mix Bus" },
    { { "FX" }, "FX" },
    { { "Utility", "Safe", "Tamer" }, "Utility Clip" },
};

// These rows are matched against the browser category by whole-text equality, so "Bass" never
// catches "808 Bass". Categories absent here (Init, Showcase, Arp / Sequence, Mix Bus, FX, Utility
// Clip) fall through to the name rows.
const KeywordRow descriptorsByCategory[] = {
    { { "808 Bass" }, "sub / speaker / growl" },
    { { "Bass" }, "weight / harmonic / club" },
    { { "Kick" }, "thump / punch / ceiling" },
    { { "Snare" }, "crack / body / bite" },
    { { "Hi-Hat" }, "sizzle / smooth / bright" },
    { { "Drum Bus" }, "warm / glue / slam" },
    { { "Parallel Dirt" }, "parallel / dirt / return" },
    { { "Pre-Master" }, "ceiling / clean / loud" },
    { { "Acid" }, "acid / resonance / bite" },
    { { "Lead" }, "forward / glossy / edge" },
    { { "Synth", "Pad" }, "wide / warm / bloom" },
};

// These rows are reached only when the category gave no descriptor, and they are matched as
// substrings of the name. "Steel Heat" gets "heat / asym / dirt" because the Heat row comes first.
const KeywordRow descriptorsByName[] = {
    { { "Heat" }, "heat / asym / dirt" },
    { { "Alloy" }, "rounded / glue / warm" },
    { { "Steel" }, "clean / clip / punch" },
};

// Whole-text, case-sensitive equality with any of the names.
bool equalsAny(const juce::String& text, std::initializer_list<const char*> names)
{
    for (const auto* name : names)
        if (text == name)
            return true;
    return false;
}
} // namespace

// "808 Kick" passes the Init and Showcase rows and stops at the 808 row, giving "808 Bass". "deep
// kick" matches no row because "kick" is lowercase, so it gets the fallback.
juce::String getBrowserCategory(const juce::String& name, const juce::String& fallback)
{
    for (const auto& row : browserCategoryRows)
        if (containsAny(name, row.keywords))
            return row.result;
    return fallback;
}

juce::String getCharacterText(const BrowserPresetItem& item)
{
    // Trimmed, so a type of spaces alone counts as no type and falls through to the tables.
    const auto trimmedType = item.type.trim();
    if (trimmedType.isNotEmpty())
        return trimmedType;

    // For example, an untyped item in "Kick" gets "thump / punch / ceiling".
    for (const auto& row : descriptorsByCategory)
        if (equalsAny(item.browserCategory, row.keywords))
            return row.result;

    for (const auto& row : descriptorsByName)
        if (containsAny(item.name, row.keywords))
            return row.result;

    // Reached when neither the category nor the name matched a row.
    return "warm / saturated / club";
}

int getCategoryOrder(const juce::String& category)
{
    // Built once, on the first call (C++ makes that safe against two first calls at once),
    // and only read afterwards: the browser's sort calls this on every comparison.
    static const juce::StringArray categoryOrder {
        "All", "Init", "Showcase", "Lead", "Synth", "Pad", "Arp / Sequence", "Drum Bus", "Kick", "Snare",
        "Hi-Hat", "Bass", "808 Bass", "Acid", "Parallel Dirt", "Mix Bus", "Pre-Master", "FX", "Utility Clip",
    };

    // The match is exact and case-sensitive: "Init" gives 1 and "init" gives 1000.
    for (int i = 0; i < categoryOrder.size(); ++i)
        if (categoryOrder[i] == category)
            return i;
    // 1000 lies above every index of the list, which has 19 entries.
    return 1000;
}
} // namespace ovk::ui
