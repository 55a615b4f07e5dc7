// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>

namespace ovk::test
{
// A new instance of the built VST3 bundle, found and loaded through JUCE's VST3 hosting as a
// host scans and loads it; nullptr (and a test failure) when it cannot be.
inline std::unique_ptr<juce::AudioPluginInstance> loadVst3Bundle(double sampleRate, int blockSize)
{
    // The module lives in <bundle>/Contents/<architecture>-linux/.
    const auto bundle = juce::File(OVK_VST3_MODULE).getParentDirectory().getParentDirectory().getParentDirectory();
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, bundle.getFullPathName());

    if (found.size() != 1)
    {
        ADD_FAILURE() << found.size() << " plug-ins found in " << bundle.getFullPathName();
        return nullptr;
    }

    juce::String error;
    auto instance = format.createInstanceFromDescription(*found[0], sampleRate, blockSize, error);
    EXPECT_NE(instance, nullptr) << error;
    return instance;
}
} // namespace ovk::test
