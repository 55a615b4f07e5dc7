// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeaderBarTestSupport.h"
#include "support/MessageLoopWait.h"

#include "engine/ParameterIds.h"
#include "engine/ParameterValues.h"
#include "ui/presets/PresetFolders.h"

#include <cmath>

namespace ovk::test
{
// The factory table is filled in the initialiser list, before the body builds the header, because
// the header keeps a pointer to it. Each callback only records into the fixture, so a test can
// assert which header action fired and how often.
HeaderBarFixture::HeaderBarFixture() : factoryPresets(makeFactoryPresets())
{
    header = std::make_unique<ui::HeaderBar>(
        host.apvts,
        &factoryPresets,
        [this](int index) { factoryPresetsSelected.push_back(index); },
        [this] { ++undoCalls; },
        [this] { ++redoCalls; },
        [this] { ++initCalls; });
}

HeaderBarFixture::~HeaderBarFixture()
{
    // The header is destroyed first, then pending messages are dispatched while the host and the
    // other members still exist, since members are destroyed in reverse order after this body.
    header.reset();
    dispatchPendingMessages();
}

float HeaderBarFixture::plain(const char* id) const
{
    const auto* parameter = host.apvts.getParameter(id);
    // Maps the stored normalised value back through the parameter's range. The id must belong to
    // the layout, because getParameter gives null for an unknown one.
    return parameter->convertFrom0to1(parameter->getValue());
}

void HeaderBarFixture::set(const char* id, float plainValue)
{
    // A new transaction per call keeps each set a separate step, so one undo reverts exactly one
    // set.
    host.undoManager.beginNewTransaction();
    setParameterValue(host.apvts, id, plainValue);
    // Flushed into the state tree now, as the state's timer would do a little later, so
    // that the change is in the undo history.
    host.apvts.copyState();
}

std::vector<float> HeaderBarFixture::allValues() const
{
    std::vector<float> values;
    for (const auto* id : ParameterIds::all)
        values.push_back(plain(id));
    return values;
}

bool HeaderBarFixture::allFiniteAndInRange() const
{
    for (const auto* id : ParameterIds::all)
    {
        const auto* parameter = host.apvts.getParameter(id);
        const auto value = plain(id);
        const auto& range = parameter->getNormalisableRange();
        // Both the value the parameter reports and the raw atomic value are checked, because
        // either one could leave the range without the other.
        if (! std::isfinite(value) || value < range.start || value > range.end)
            return false;
        const auto* raw = host.apvts.getRawParameterValue(id);
        if (! std::isfinite(raw->load()) || raw->load() < range.start || raw->load() > range.end)
            return false;
    }
    return true;
}

juce::File HeaderBarFixture::presetsFolder() const
{
    return ui::getPresetsFolder();
}

juce::String HeaderBarFixture::presetEntries() const
{
    juce::StringArray texts;
    // For example, entries "Good" and "hostile" give "Good|hostile".
    for (int i = 0; i < header->presetBox.getNumItems(); ++i)
        texts.add(header->presetBox.getItemText(i));
    return texts.joinIntoString("|");
}
} // namespace ovk::test
