// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace ovk
{
// The fourteen host parameters in host order. Called once per processor, before its
// parameter state is built.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// A float parameter whose value texts are the framework's defaults (as many decimals as
// the step has) and whose label is kept apart from the text.
std::unique_ptr<juce::AudioParameterFloat> makeFloatParameter(const char* id,
                                                              const char* name,
                                                              juce::NormalisableRange<float> range,
                                                              float defaultValue,
                                                              const juce::String& label);
} // namespace ovk
