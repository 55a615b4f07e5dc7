// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace ovk
{
// One parameter id with a value in the parameter's plain units (dB, 0..1, -1..1, a choice
// index, 0 or 1 for a switch). The id points at static text.
struct ParameterValue
{
    const char* id = nullptr;
    float value = 0.0f;
};

// Lists built here hold all fourteen parameters in host order; a search takes the first
// pair whose id text matches.
using ParameterValueList = std::vector<ParameterValue>;

ParameterValueList makeParameterValues(float mode,
                                       float input,
                                       float drive,
                                       float character,
                                       float tone,
                                       float ceiling,
                                       float mix,
                                       float output,
                                       float autoGain,
                                       float bypass,
                                       float oversampling,
                                       float bias,
                                       float dynamics,
                                       float lowGuard);

// The same full list, each value asked for by its parameter's id, so that a table or a set
// of values is matched to the parameters by name and never by position.
ParameterValueList makeParameterValues(const std::function<float(const char* parameterId)>& valueFor);

// Sets one parameter from a plain value as one complete host gesture. The value is snapped
// to the parameter's range and step (an infinity becomes the nearer end of the range); a NaN
// keeps the parameter where it is (at its default, should the parameter itself hold no finite
// value).
// An unknown id does nothing at all.
void setParameterValue(juce::AudioProcessorValueTreeState& apvts, const char* id, float plainValue);

// Makes a parameter tree that is about to replace the state safe to hand over, for host
// states and preset files alike. The result is a new tree of type "PARAMETERS" (whatever the
// given root was called) that holds our parameters and nothing else: one "PARAM" element
// with an "id" and a "value" for each, whatever else the given tree carried (children that
// name no parameter, other attributes, the root's attributes), so that a state or a preset
// saved afterwards is as small as any. Parameters named by the given children come first,
// in the order of each one's first child, with the value of its last child (as the
// parameter state would take it): a NaN becomes the parameter's current value (its default,
// should that not be finite either), anything else outside the range, an infinity included,
// is limited to the range, and a child without a value gives the default. Each parameter
// that no child names follows with its current value (its default, should that not be
// finite), in id order, so that a partial tree leaves those parameters where they are.
void sanitiseParameterTree(const juce::AudioProcessorValueTreeState& apvts, juce::ValueTree& tree);

// Replaces the parameter state with a cleaned parameter tree (see sanitiseParameterTree) without
// notifying a parameter while the state's lock is held: a gesture takes that lock inside the
// parameter's listener lock to begin its undo step, so taking them the other way round could
// hang both. Every parameter takes its value from the tree first, each under its own listener
// lock, and reports exactly that value; the tree, then holding the very values the state
// derived, replaces the state and clears its undo history.
void replaceParameterState(juce::AudioProcessorValueTreeState& apvts, juce::ValueTree tree);
} // namespace ovk
