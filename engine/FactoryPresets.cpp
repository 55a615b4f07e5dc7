// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/FactoryPresets.h"

#include "engine/ParameterIds.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <utility>

namespace ovk
{
namespace
{
namespace id = ParameterIds;

// The parameter of each column of the table below; every row is read through these names,
// never by its position. The output column holds the value before balancing.
constexpr const char* storedColumns[] = { id::mode,         id::input, id::drive,    id::character, id::tone,
                                          id::ceiling,      id::mix,   id::output,   id::autoGain,  id::bypass,
                                          id::oversampling, id::bias,  id::dynamics, id::lowGuard };

// Equality of two texts usable in constant expressions, where std::strcmp is not: it walks while a
// has characters and both agree, then is true only when both stop on the terminator, so "mode"
// against "modeX" ends with '\0' against 'X' and gives false.
constexpr bool sameText(const char* a, const char* b)
{
    while (*a != '\0' && *a == *b)
    {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Linear search by text, giving -1 when no column names the parameter; here it is only called at
// compile time, through columnsInListOrder.
constexpr int columnOf(const char* parameterId)
{
    for (int i = 0; i < static_cast<int>(std::size(storedColumns)); ++i)
        if (sameText(storedColumns[i], parameterId))
            return i;
    return -1;
}

// Holds when the table has as many columns as id::count and each id in id::all matches exactly one
// column, so a missing, misspelt or repeated column fails; when it holds, columnOf finds every
// listed id and never returns -1 for one.
constexpr bool everyParameterHasOneColumn()
{
    if (std::size(storedColumns) != static_cast<size_t>(id::count))
        return false;
    for (const auto* parameterId : id::all)
    {
        int found = 0;
        for (const auto* column : storedColumns)
            found += sameText(column, parameterId) ? 1 : 0;
        if (found != 1)
            return false;
    }
    return true;
}

// Turns any disagreement between the columns and the parameter list into a build error instead of
// presets that read a wrong or absent column.
static_assert(everyParameterHasOneColumn(), "the table needs exactly one column per parameter");

// Each parameter's column, in list order: the names are matched once, by the compiler.
constexpr auto columnsInListOrder = [] {
    // Entry i is the column of the i-th id in id::all: were id::all to start with id::drive, entry
    // 0 would be 2, drive being the third column. The cast of columnOf's int is sound because of
    // the static_assert above.
    std::array<size_t, std::size(storedColumns)> columns {};
    for (size_t i = 0; i < columns.size(); ++i)
        columns[i] = static_cast<size_t>(columnOf(id::all[i]));
    return columns;
}();

// One row of the table: name and category point at string literals that live for the whole
// program, and values hold one number per column in storedColumns order.
struct StoredPreset
{
    const char* name;
    const char* category;
    // Sized by the column list, so a row with fewer initialisers has its trailing columns set to
    // zero.
    float values[std::size(storedColumns)];
};

// The pack 0..count-1 expands into one argument per parameter, each taken from that parameter's
// column, so makeParameterValues receives the values in the order of id::all rather than of the
// table.
template <size_t... parameter>
ParameterValueList makeValuesOf(const StoredPreset& stored, std::index_sequence<parameter...>)
{
    return makeParameterValues(stored.values[columnsInListOrder[parameter]]...);
}

// Row order is program order: index 0 is Init, the preset getFactoryPreset returns for any
// negative index.
const StoredPreset storedPresets[] = {
    { "Init", "Init", { 4.0f, -1.2f, 0.32f, 0.58f, -0.1f, -0.6f, 0.82f, 0.0f, 0.0f, 0.0f, 1.0f, 0.02f, 0.3f, 2.0f } },
    { "Drum Warm Ceiling", "Drum Bus", { 4.0f, -1.4f, 0.64f, 0.86f, -0.1f, -1.6f, 1.0f, 0.1f, 0.0f, 0.0f, 1.0f, 0.06f, 0.5f, 2.0f } },
    { "808 Warm Weight", "Bass / 808", { 3.0f, -1.8f, 0.72f, 0.96f, -0.16f, -1.8f, 0.96f, 0.6f, 0.0f, 0.0f, 1.0f, 0.06f, 0.54f, 4.0f } },
    { "808 Heat Speaker Slam", "Bass / 808", { 3.0f, -2.2f, 0.4f, 1.0f, -0.04f, -2.4f, 0.9f, 0.5f, 0.0f, 0.0f, 1.0f, 0.12f, 0.58f, 4.0f } },
    { "Bass Warm Pressure", "Bass", { 4.0f, -2.0f, 0.66f, 0.9f, -0.24f, -1.8f, 0.96f, 0.3f, 0.0f, 0.0f, 1.0f, 0.06f, 0.54f, 3.0f } },
    { "Lead Heat Ceiling", "Lead Synth", { 2.0f, -2.2f, 0.33f, 0.9f, 0.08f, -2.0f, 1.0f, 0.2f, 0.0f, 0.0f, 1.0f, 0.24f, 0.42f, 2.0f } },
    { "Lead Alloy Push", "Lead Synth", { 4.0f, -2.0f, 0.62f, 0.86f, -0.08f, -1.6f, 0.96f, 0.0f, 0.0f, 0.0f, 1.0f, 0.08f, 0.5f, 2.0f } },
    { "Synth Warm Bloom", "Synth", { 4.0f, -2.4f, 0.58f, 0.88f, -0.18f, -1.6f, 0.95f, 0.0f, 0.0f, 0.0f, 1.0f, 0.06f, 0.48f, 1.0f } },
    { "Parallel Warm Crush", "Parallel Dirt", { 2.0f, -2.8f, 0.49f, 0.92f, -0.12f, -2.4f, 0.72f, 0.0f, 0.0f, 0.0f, 1.0f, 0.28f, 0.48f, 2.0f } },
    { "Kick Warm Thump", "Kick", { 4.0f, -1.8f, 0.6f, 0.82f, -0.18f, -1.4f, 0.92f, 0.2f, 0.0f, 0.0f, 1.0f, 0.04f, 0.4f, 3.0f } },
    { "Snare Warm Slam", "Snare", { 2.0f, -1.4f, 0.43f, 0.86f, 0.04f, -1.8f, 0.94f, 0.1f, 0.0f, 0.0f, 1.0f, 0.26f, 0.34f, 2.0f } },
    { "Mix Warm Ceiling", "Mix Bus", { 4.0f, -2.0f, 0.44f, 0.82f, -0.12f, -1.2f, 0.92f, -0.2f, 0.0f, 0.0f, 1.0f, 0.04f, 0.42f, 2.0f } },
    { "FX Heat Smoke", "FX", { 2.0f, -4.0f, 0.35f, 0.96f, -0.16f, -2.4f, 0.76f, -0.2f, 0.0f, 0.0f, 1.0f, 0.3f, 0.48f, 1.0f } },
    { "Lead Edge Cutter", "Lead Synth", { 0.0f, -1.5f, 0.42f, 0.24f, 0.22f, -0.7f, 0.86f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.16f, 2.0f } },
    { "Lead Focus Gloss", "Lead Synth", { 1.0f, -2.0f, 0.34f, 0.62f, 0.18f, -0.5f, 0.82f, 0.0f, 0.0f, 0.0f, 1.0f, 0.02f, 0.28f, 2.0f } },
    { "Lead Warm Clamp", "Lead Synth", { 2.0f, -1.8f, 0.4f, 0.84f, -0.04f, -1.4f, 0.94f, 0.1f, 0.0f, 0.0f, 1.0f, 0.18f, 0.34f, 2.0f } },
    { "Lead Wide Heat", "Lead Synth", { 2.0f, -2.2f, 0.24f, 0.76f, -0.04f, -0.7f, 0.84f, -0.2f, 0.0f, 0.0f, 1.0f, 0.18f, 0.3f, 2.0f } },
    { "Arp Bright Density", "Synth", { 1.0f, -2.5f, 0.31f, 0.56f, 0.28f, -0.5f, 0.76f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.22f, 2.0f } },
    { "Pad Ceiling Glue", "Synth", { 4.0f, -3.0f, 0.54f, 0.92f, -0.28f, -2.2f, 0.98f, 0.1f, 0.0f, 0.0f, 1.0f, 0.04f, 0.56f, 1.0f } },
    { "Pad Warm Alloy", "Synth", { 4.0f, -2.2f, 0.48f, 0.82f, -0.22f, -0.8f, 0.88f, -0.3f, 0.0f, 0.0f, 1.0f, 0.04f, 0.46f, 1.0f } },
    { "Synth Heat Stack", "Synth", { 2.0f, -2.0f, 0.32f, 0.86f, 0.02f, -1.8f, 0.92f, 0.1f, 0.0f, 0.0f, 1.0f, 0.2f, 0.4f, 2.0f } },
    { "Synth Stack Lift", "Synth", { 1.0f, -1.0f, 0.28f, 0.7f, 0.1f, -0.4f, 0.8f, 0.0f, 0.0f, 0.0f, 1.0f, 0.02f, 0.36f, 2.0f } },
    { "Drum Alloy Glue Hot", "Drum Bus", { 4.0f, -2.0f, 0.7f, 0.94f, -0.2f, -2.0f, 0.96f, 0.0f, 0.0f, 0.0f, 1.0f, 0.06f, 0.58f, 2.0f } },
    { "Drum Bus Steel Snap", "Drum Bus", { 0.0f, 0.0f, 0.32f, 0.26f, 0.06f, -0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.18f, 2.0f } },
    { "Drum Heat Slam", "Drum Bus", { 2.0f, -1.8f, 0.34f, 0.88f, -0.04f, -2.2f, 0.92f, 0.2f, 0.0f, 0.0f, 1.0f, 0.24f, 0.42f, 2.0f } },
    { "Drum Loop Warm Push", "Drum Bus", { 4.0f, -1.2f, 0.52f, 0.78f, -0.14f, -0.8f, 0.9f, -0.2f, 0.0f, 0.0f, 1.0f, 0.04f, 0.48f, 2.0f } },
    { "Parallel Alloy Smear", "Parallel Dirt", { 4.0f, -3.0f, 0.76f, 0.94f, -0.26f, -2.2f, 0.7f, 0.0f, 0.0f, 0.0f, 1.0f, 0.1f, 0.62f, 1.0f } },
    { "Parallel Drum Dirt", "Parallel Dirt", { 0.0f, -1.8f, 0.68f, 0.18f, 0.12f, -1.4f, 0.52f, -0.1f, 0.0f, 0.0f, 2.0f, 0.0f, 0.16f, 2.0f } },
    { "Parallel Heat Return", "Parallel Dirt", { 2.0f, -3.4f, 0.28f, 0.98f, -0.04f, -2.6f, 0.68f, 0.0f, 0.0f, 0.0f, 1.0f, 0.34f, 0.54f, 2.0f } },
    { "Kick Ceiling Punch", "Kick", { 0.0f, -0.6f, 0.72f, 0.34f, 0.02f, -2.0f, 1.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.14f, 3.0f } },
    { "Kick Click Clip", "Kick", { 0.0f, -0.5f, 0.48f, 0.18f, 0.2f, -0.4f, 0.92f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.12f, 3.0f } },
    { "Kick Hard Safety", "Kick", { 0.0f, 0.0f, 0.58f, 0.12f, 0.04f, -0.8f, 1.0f, -0.5f, 0.0f, 0.0f, 2.0f, 0.0f, 0.1f, 4.0f } },
    { "Kick Heat Knock", "Kick", { 2.0f, -1.2f, 0.31f, 0.78f, -0.06f, -1.8f, 0.94f, 0.2f, 0.0f, 0.0f, 1.0f, 0.18f, 0.32f, 3.0f } },
    { "Kick Low Punch", "Kick", { 3.0f, -2.0f, 0.36f, 0.42f, -0.12f, -0.6f, 0.86f, 0.0f, 0.0f, 0.0f, 1.0f, 0.02f, 0.24f, 3.0f } },
    { "Snare Alloy Weight", "Snare", { 4.0f, -2.0f, 0.66f, 0.92f, -0.16f, -1.8f, 0.98f, 0.0f, 0.0f, 0.0f, 1.0f, 0.08f, 0.5f, 2.0f } },
    { "Snare Body Alloy", "Snare", { 4.0f, -2.0f, 0.54f, 0.82f, -0.12f, -0.7f, 0.9f, -0.2f, 0.0f, 0.0f, 1.0f, 0.06f, 0.42f, 2.0f } },
    { "Snare Crack Heat", "Snare", { 2.0f, -1.5f, 0.26f, 0.76f, 0.1f, -0.6f, 0.84f, -0.2f, 0.0f, 0.0f, 1.0f, 0.22f, 0.26f, 2.0f } },
    { "Snare Heat Crack", "Snare", { 2.0f, -1.8f, 0.35f, 0.82f, 0.12f, -2.2f, 0.88f, 0.1f, 0.0f, 0.0f, 1.0f, 0.3f, 0.3f, 2.0f } },
    { "Snare Parallel Bite", "Snare", { 1.0f, -3.0f, 0.5f, 0.52f, 0.24f, -0.7f, 0.52f, 0.0f, 0.0f, 0.0f, 1.0f, 0.06f, 0.28f, 2.0f } },
    { "Hat Alloy Smooth Clip", "Hi-Hat", { 4.0f, -4.0f, 0.5f, 0.84f, -0.02f, -1.6f, 0.84f, -0.2f, 0.0f, 0.0f, 1.0f, 0.04f, 0.36f, 0.0f } },
    { "Hat Grain Control", "Hi-Hat", { 2.0f, -5.0f, 0.15f, 0.36f, 0.18f, -0.8f, 0.54f, 0.0f, 0.0f, 0.0f, 1.0f, 0.08f, 0.12f, 0.0f } },
    { "Hat Heat Sizzle", "Hi-Hat", { 2.0f, -5.0f, 0.25f, 0.7f, 0.3f, -1.8f, 0.78f, -0.3f, 0.0f, 0.0f, 1.0f, 0.12f, 0.22f, 0.0f } },
    { "Hat Silk Bright", "Hi-Hat", { 1.0f, -4.0f, 0.24f, 0.46f, 0.42f, -0.6f, 0.66f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.14f, 0.0f } },
    { "Hat Transient Trim", "Hi-Hat", { 0.0f, -3.0f, 0.3f, 0.16f, 0.3f, -0.5f, 0.72f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.08f, 0.0f } },
    { "Hat Warm Sheen", "Hi-Hat", { 4.0f, -4.5f, 0.46f, 0.76f, 0.16f, -1.4f, 0.86f, -0.2f, 0.0f, 0.0f, 1.0f, 0.02f, 0.28f, 0.0f } },
    { "Bass Alloy Weight", "Bass", { 4.0f, -2.6f, 0.6f, 0.94f, -0.3f, -1.6f, 0.98f, 0.2f, 0.0f, 0.0f, 1.0f, 0.04f, 0.58f, 3.0f } },
    { "Bass Heat Growl Hot", "Bass", { 3.0f, -2.2f, 0.74f, 0.96f, -0.06f, -2.2f, 0.92f, 0.4f, 0.0f, 0.0f, 1.0f, 0.1f, 0.5f, 3.0f } },
    { "Bass Mid Growl", "Bass", { 3.0f, -2.5f, 0.48f, 0.68f, -0.02f, -0.8f, 0.78f, 0.0f, 0.0f, 0.0f, 1.0f, 0.04f, 0.34f, 3.0f } },
    { "Bass Solid Clip", "Bass", { 0.0f, -2.0f, 0.38f, 0.22f, -0.08f, -0.7f, 0.88f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.16f, 3.0f } },
    { "Bass Warm Glue", "Bass", { 4.0f, -2.2f, 0.52f, 0.78f, -0.24f, -0.8f, 0.9f, -0.1f, 0.0f, 0.0f, 1.0f, 0.04f, 0.48f, 3.0f } },
    { "808 Alloy Sub Push", "Bass / 808", { 4.0f, -2.4f, 0.68f, 0.94f, -0.26f, -1.6f, 0.98f, 0.4f, 0.0f, 0.0f, 1.0f, 0.04f, 0.62f, 4.0f } },
    { "808 Dirty Parallel", "Bass / 808", { 3.0f, -3.0f, 0.78f, 0.96f, 0.04f, -1.0f, 0.68f, 0.2f, 0.0f, 0.0f, 1.0f, 0.1f, 0.52f, 4.0f } },
    { "808 Speaker Growl", "Bass / 808", { 3.0f, -2.0f, 0.68f, 0.92f, -0.04f, -0.9f, 0.92f, 0.3f, 0.0f, 0.0f, 1.0f, 0.06f, 0.48f, 4.0f } },
    { "808 Sub Safe Lift", "Bass / 808", { 3.0f, -2.4f, 0.56f, 0.74f, -0.16f, -0.8f, 0.94f, 0.2f, 0.0f, 0.0f, 1.0f, 0.02f, 0.42f, 4.0f } },
    { "Acid Alloy Squelch", "Acid", { 4.0f, -2.6f, 0.62f, 0.88f, -0.06f, -1.8f, 0.9f, 0.0f, 0.0f, 0.0f, 1.0f, 0.08f, 0.44f, 2.0f } },
    { "Acid Gloss Lift", "Acid", { 1.0f, -2.5f, 0.38f, 0.68f, 0.18f, -0.6f, 0.72f, 0.0f, 0.0f, 0.0f, 1.0f, 0.02f, 0.3f, 2.0f } },
    { "Acid Heat Drive", "Acid", { 2.0f, -2.8f, 0.35f, 0.9f, 0.2f, -2.4f, 0.86f, 0.0f, 0.0f, 0.0f, 1.0f, 0.3f, 0.38f, 2.0f } },
    { "Acid Line Bite", "Acid", { 2.0f, -2.0f, 0.25f, 0.6f, 0.24f, -0.6f, 0.74f, 0.0f, 0.0f, 0.0f, 1.0f, 0.14f, 0.2f, 2.0f } },
    { "Acid Resonance Tamer", "Acid", { 0.0f, -3.0f, 0.36f, 0.2f, -0.02f, -0.5f, 0.8f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.18f, 2.0f } },
    { "Acid Warm Clamp", "Acid", { 2.0f, -2.2f, 0.41f, 0.84f, 0.06f, -1.8f, 0.92f, 0.0f, 0.0f, 0.0f, 1.0f, 0.24f, 0.34f, 2.0f } },
    { "Mix Alloy Glue Hot", "Mix Bus", { 4.0f, -2.2f, 0.5f, 0.9f, -0.2f, -1.4f, 0.94f, -0.3f, 0.0f, 0.0f, 1.0f, 0.04f, 0.52f, 2.0f } },
    { "Mix Bus Lift Safe", "Mix Bus", { 1.0f, -1.5f, 0.2f, 0.56f, 0.06f, -0.3f, 0.82f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.28f, 2.0f } },
    { "Mix Heat Forward", "Mix Bus", { 2.0f, -2.4f, 0.24f, 0.76f, 0.02f, -1.6f, 0.88f, -0.3f, 0.0f, 0.0f, 1.0f, 0.16f, 0.34f, 2.0f } },
    { "PreMaster Alloy Ceiling", "Pre-Master", { 4.0f, -2.4f, 0.42f, 0.86f, -0.18f, -1.2f, 0.98f, -0.5f, 0.0f, 0.0f, 1.0f, 0.02f, 0.44f, 2.0f } },
    { "PreMaster Heat Level", "Pre-Master", { 2.0f, -2.6f, 0.22f, 0.74f, 0.02f, -1.4f, 0.9f, -0.5f, 0.0f, 0.0f, 1.0f, 0.14f, 0.3f, 2.0f } },
    { "Pre-Master Steel Ceiling", "Pre-Master", { 0.0f, -0.8f, 0.26f, 0.18f, 0.04f, -0.3f, 1.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.12f, 2.0f } },
    { "PreMaster Warm Clip", "Pre-Master", { 4.0f, -2.2f, 0.38f, 0.78f, -0.1f, -1.0f, 0.96f, -0.4f, 0.0f, 0.0f, 1.0f, 0.02f, 0.34f, 2.0f } },
    { "FX Alloy Return", "FX", { 4.0f, -3.6f, 0.62f, 0.94f, -0.3f, -2.0f, 0.84f, -0.2f, 0.0f, 0.0f, 1.0f, 0.08f, 0.6f, 1.0f } },
    { "FX Return Smoke", "FX", { 2.0f, -3.4f, 0.28f, 0.84f, -0.2f, -0.9f, 0.66f, -0.2f, 0.0f, 0.0f, 1.0f, 0.24f, 0.44f, 1.0f } },
    { "FX Warm Bloom", "FX", { 4.0f, -3.8f, 0.66f, 0.92f, -0.24f, -1.8f, 0.82f, -0.2f, 0.0f, 0.0f, 1.0f, 0.08f, 0.52f, 1.0f } },
};

// Example: with ten presets, -3 gives 0 and 12 gives 9. Callers rely on a list that is not empty.
int clampIndex(const std::vector<FactoryPreset>& presets, int index)
{
    return std::clamp(index, 0, static_cast<int>(presets.size()) - 1);
}

// Equal texts; lists built here point at the very texts searched for, and the ids' first
// letters tell most others apart, so the full compare is rarely needed.
bool sameId(const char* a, const char* b) noexcept
{
    return a == b || (a[0] == b[0] && std::strcmp(a, b) == 0);
}

// Returns a pointer into the list itself, so a caller can change the entry in place, as the
// balancing does with the output; null when no entry has the id. Only the first match is found.
ParameterValue* findValue(ParameterValueList& values, const char* id)
{
    const auto found = std::find_if(values.begin(),
                                    values.end(),
                                    [id](const ParameterValue& v) { return sameId(v.id, id); });
    return found != values.end() ? &*found : nullptr;
}

// The fallback covers a list without that id; the list is taken non-const only because findValue
// hands back a mutable pointer.
float valueOr(ParameterValueList& values, const char* id, float fallback)
{
    const auto* found = findValue(values, id);
    return found != nullptr ? found->value : fallback;
}
} // namespace

void applyFactoryPreset(const std::vector<FactoryPreset>& presets,
                        juce::AudioProcessorValueTreeState& apvts,
                        int index)
{
    for (const auto& pair : presets[static_cast<size_t>(clampIndex(presets, index))].values)
        setParameterValue(apvts, pair.id, pair.value);
}

// The reference points into the vector passed in and lasts only while that vector is unchanged and
// alive; the shared table is static and const.
const FactoryPreset& getFactoryPreset(const std::vector<FactoryPreset>& presets, int index)
{
    return presets[static_cast<size_t>(clampIndex(presets, index))];
}

int getNumFactoryPresets(const std::vector<FactoryPreset>& presets)
{
    return static_cast<int>(presets.size());
}

// Each stored row becomes a preset with its values in parameter-list order and a rating of 0, and
// only then is every output raised by the balancing.
std::vector<FactoryPreset> makeFactoryPresets()
{
    std::vector<FactoryPreset> presets;
    // Reserved to the row count, so the loop's push_backs never reallocate.
    presets.reserve(std::size(storedPresets));

    for (const auto& stored : storedPresets)
        presets.push_back({ stored.name, stored.category, makeValuesOf(stored, std::make_index_sequence<id::count>()), 0 });

    // The stored output is the balance's starting point; running it again on this result would add
    // the raises a second time, so it happens once, here.
    balanceFactoryOutputLevels(presets);
    return presets;
}

const std::vector<FactoryPreset>& sharedFactoryPresets()
{
    // A function-local static, built on the first call; C++ runs that initialisation once even
    // when threads call in together.
    static const std::vector<FactoryPreset> table = makeFactoryPresets();
    return table;
}

void balanceFactoryOutputLevels(std::vector<FactoryPreset>& presets)
{
    for (auto& preset : presets)
    {
        auto& values = preset.values;
        // The fallbacks apply only when a list lacks that id.
        const auto input = valueOr(values, id::input, 0.0f);
        const auto drive = valueOr(values, id::drive, 0.0f);
        const auto mix = valueOr(values, id::mix, 1.0f);
        const auto ceiling = valueOr(values, id::ceiling, -0.3f);
        const auto output = valueOr(values, id::output, 0.0f);

        // Only an input below -1 adds here: each unit under -1 adds 0.35 on top of the stored
        // output, so an input of -3 adds 0.7; otherwise the stored output is the start.
        auto raised = input < -1.0f ? (-1.0f - input) * 0.35f + output : output;
        // Each term grows with the distance past its threshold: a mix of 0.52 adds 0.33 × 1.2 =
        // 0.396, a drive of 0.15 adds 0.12, a ceiling of -0.4 adds 0.1.
        if (mix < 0.85f)
            raised += (0.85f - mix) * 1.2f;
        if (drive < 0.3f)
            raised += (0.3f - drive) * 0.8f;
        if (ceiling > -0.8f)
            raised += (ceiling + 0.8f) * 0.25f;

        // The thresholds are inclusive and tested from the lowest up. Example, Mix Warm Ceiling:
        // input -2 and output -0.2 give a raise of 0.35 - 0.2 = 0.15 and no other term, but the
        // floor of 0.6 wins, so the output becomes 0.6.
        const auto floor = input <= -4.0f ? 1.8f : input <= -3.0f ? 1.2f : input <= -2.0f ? 0.6f : 0.0f;

        // max applies the floor first, then min caps at 3.2; as no floor exceeds 1.8, the cap
        // never undercuts it. A list without an output entry is left unchanged.
        if (auto* outputValue = findValue(values, id::output))
            outputValue->value = std::min(3.2f, std::max(floor, raised));
    }
}
} // namespace ovk
