// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/ClapPluginWrapper.h"

#include "plugin/ClapText.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The audio-ports extension and what else a host asks about the audio path: note ports
// (none), latency and tail.

namespace ovk::clap
{
//==============================================================================
// The C entry points of the audio-ports, note-ports, latency and tail extensions.
struct ClapAudioPortsCallbacks
{
    // audio ports
    static std::uint32_t audioPortsCount(const clap_plugin* p, bool isInput)
    {
        // When the handle yields no wrapper instance, zero ports are reported, so a host asking
        // about an unknown or torn-down plugin sees no audio path.
        auto* self = ClapPluginWrapper::fromClapPlugin(p);
        return self != nullptr ? self->getAudioPortCount(isInput) : 0;
    }

    static bool audioPortsGet(const clap_plugin* p, std::uint32_t index, bool isInput, clap_audio_port_info* info)
    {
        auto* self = ClapPluginWrapper::fromClapPlugin(p);
        // The short circuit writes into info only when both the instance and the pointer exist;
        // the index and bus checks are left to getAudioPortInfo.
        return self != nullptr && info != nullptr && self->getAudioPortInfo(index, isInput, *info);
    }

    // note ports: there are none
    static std::uint32_t notePortsCount(const clap_plugin*, bool) { return 0; }
    static bool notePortsGet(const clap_plugin*, std::uint32_t, bool, clap_note_port_info*) { return false; }

    // latency and tail
    static std::uint32_t latencyGet(const clap_plugin* p)
    {
        auto* self = ClapPluginWrapper::fromClapPlugin(p);
        return self != nullptr ? self->getLatency() : 0;
    }

    static std::uint32_t tailGet(const clap_plugin* p)
    {
        auto* self = ClapPluginWrapper::fromClapPlugin(p);
        return self != nullptr ? self->getTail() : 0;
    }
};

// The initialiser follows the order of the C struct's members, count first and then get, so
// swapping the two would wire each pointer to the wrong slot.
const clap_plugin_audio_ports ClapPluginWrapper::audioPortsExtension {
    ClapAudioPortsCallbacks::audioPortsCount,
    ClapAudioPortsCallbacks::audioPortsGet,
};

const clap_plugin_note_ports ClapPluginWrapper::notePortsExtension {
    ClapAudioPortsCallbacks::notePortsCount,
    ClapAudioPortsCallbacks::notePortsGet,
};

const clap_plugin_latency ClapPluginWrapper::latencyExtension { ClapAudioPortsCallbacks::latencyGet };

const clap_plugin_tail ClapPluginWrapper::tailExtension { ClapAudioPortsCallbacks::tailGet };

//==============================================================================
std::uint32_t ClapPluginWrapper::getAudioPortCount(bool isInput) const
{
    // Only bus 0 of each direction is exposed, and a disabled or zero-channel bus counts as
    // absent, so the count is always 0 or 1.
    const auto* bus = processor->getBus(isInput, 0);
    return bus != nullptr && bus->isEnabled() && bus->getNumberOfChannels() > 0 ? 1 : 0;
}

bool ClapPluginWrapper::getAudioPortInfo(std::uint32_t index, bool isInput, clap_audio_port_info& info) const
{
    // Checking the count also proves that bus 0 exists and is enabled, which is why the bus below
    // is dereferenced without a null check.
    if (index != 0 || getAudioPortCount(isInput) == 0)
        return false;

    const auto* bus = processor->getBus(isInput, 0);
    const auto channels = bus->getNumberOfChannels();

    // Zeroing first leaves every field not assigned below at zero, including the flags that are
    // not set.
    info = {};
    info.id = 0;
    copyText(info.name, sizeof(info.name), bus->getName());
    info.flags = CLAP_AUDIO_PORT_IS_MAIN;
    info.channel_count = static_cast<std::uint32_t>(channels);
    // Only 1 and 2 channels get a named type; a 6-channel bus, for example, reports channel_count
    // 6 with no port type.
    info.port_type = channels == 1 ? CLAP_PORT_MONO : channels == 2 ? CLAP_PORT_STEREO : nullptr;

    // The input and output may share buffers: the processor works in place anyway.
    info.in_place_pair = getAudioPortCount(! isInput) > 0 ? 0 : CLAP_INVALID_ID;
    return true;
}

std::uint32_t ClapPluginWrapper::getLatency() const
{
    // A negative latency is clamped before the unsigned cast, so -5 samples becomes 0 rather than
    // wrapping to a huge value.
    return static_cast<std::uint32_t>(std::max(0, processor->getLatencySamples()));
}

std::uint32_t ClapPluginWrapper::getTail() const
{
    const auto seconds = processor->getTailLengthSeconds();

    // The negated test catches zero, negative values and NaN alike, since every comparison with
    // NaN is false.
    if (! (seconds > 0.0))
        return 0;

    if (std::isinf(seconds))
        return std::numeric_limits<std::uint32_t>::max();

    // For example, 0.5 s at 44100 Hz gives 22050 samples, and 0.00001 s at 48000 Hz rounds up from
    // 0.48 to 1. Capping at max - 1 keeps a long finite tail from reading as the infinite value
    // above.
    const auto samples = std::ceil(seconds * currentSampleRate);
    return static_cast<std::uint32_t>(std::min(samples, static_cast<double>(std::numeric_limits<std::uint32_t>::max() - 1)));
}
} // namespace ovk::clap
