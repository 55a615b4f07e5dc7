// SPDX-License-Identifier: GPL-3.0-or-later
//
// The CLAP module's one exported symbol, its plug-in factory and its descriptor.

#include "plugin/ClapAbi.h"
#include "plugin/ClapPluginFactory.h"
#include "plugin/PluginIdentity.h"

#include "engine/PluginProcessor.h"

// Declares createPluginFilter, the one place where the system creates a processor.
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>
#include <iterator>

namespace
{
using namespace ovk::clap;
using ovk::PluginIdentity;

static_assert(std::size(PluginIdentity::clapFeatures) == 6);

const clap_plugin_descriptor& getDescriptor()
{
    static const char* const features[] = {
        PluginIdentity::clapFeatures[0], PluginIdentity::clapFeatures[1], PluginIdentity::clapFeatures[2],
        PluginIdentity::clapFeatures[3], PluginIdentity::clapFeatures[4], PluginIdentity::clapFeatures[5],
        nullptr,
    };

    static const clap_plugin_descriptor descriptor {
        clapVersion,
        PluginIdentity::clapId,
        PluginIdentity::productName,
        PluginIdentity::vendorName,
        "",
        "",
        "",
        PluginIdentity::versionString(),
        PluginIdentity::productName,
        features,
    };

    return descriptor;
}

std::uint32_t getPluginCount(const clap_plugin_factory*)
{
    return 1;
}

const clap_plugin_descriptor* getPluginDescriptor(const clap_plugin_factory* factory, std::uint32_t index)
{
    // A host that walks past the count must find the end of the list, not our plug-in again.
    return index < getPluginCount(factory) ? &getDescriptor() : nullptr;
}

const clap_plugin* createPlugin(const clap_plugin_factory*, const clap_host* host, const char* pluginId)
{
    return createClapPlugin(
        host, pluginId, getDescriptor(), [] { return std::unique_ptr<juce::AudioProcessor>(createPluginFilter()); },
        [](juce::AudioProcessor& processor, const void* data, int sizeInBytes)
        {
            // The same restore as the VST3 deliverable's setStateInformation, which also says
            // whether the block was a state of ours.
            auto* ours = dynamic_cast<ovk::OrvaneClubQuellorAudioProcessor*>(&processor);
            return ours != nullptr && ours->restoreState(data, sizeInBytes);
        });
}

const clap_plugin_factory pluginFactory { getPluginCount, getPluginDescriptor, createPlugin };

bool initEntry(const char*)
{
    return true;
}

void deinitEntry()
{
}

const void* getFactory(const char* factoryId)
{
    if (factoryId != nullptr && std::strcmp(factoryId, CLAP_PLUGIN_FACTORY_ID) == 0)
        return &pluginFactory;

    return nullptr;
}
} // namespace

extern "C" __attribute__((visibility("default"))) const clap_plugin_entry clap_entry {
    clapVersion,
    initEntry,
    deinitEntry,
    getFactory,
};
