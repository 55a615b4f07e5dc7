// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wshadow", "-Wsign-conversion", "-Wzero-as-null-pointer-constant", "-Wnon-virtual-dtor")
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstcomponent.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace ovk::fuzz
{
// The fuzz entry point for the built VST3 bundle's component state: bytes go to the
// component's setState as a host hands over a project's state, through streams that offer
// their size (ISizeableStream, as hosts' memory streams do, which the adapter reads first) and
// streams that do not, giving as many bytes as asked or fewer. Each starts from the same state
// of the plug-in. What no input may do: change anything when it is refused (getState's bytes
// stay exactly as they were), leave a parameter that is not finite or lies outside its range
// when it is accepted, leave a state that getState writes larger than a few KiB or that
// setState does not take back exactly, or be accepted through one stream and refused through
// another.
//
// Loads the bundle through JUCE's VST3 hosting; needs JUCE's message manager, and runs on
// its thread, as a host's UI thread calls setState.
class Vst3StateFuzzTarget
{
public:
    Vst3StateFuzzTarget();
    ~Vst3StateFuzzTarget();

    Vst3StateFuzzTarget(const Vst3StateFuzzTarget&) = delete;
    Vst3StateFuzzTarget& operator=(const Vst3StateFuzzTarget&) = delete;

    // An empty text when the bundle loaded.
    juce::String loadError() const { return error; }

    // What went wrong, or an empty text; a crash or a sanitizer report shows on its own.
    juce::String restoreComponentState(const std::uint8_t* data, std::size_t size);

    enum class Stream
    {
        withSize,
        withoutSize
    };

    // The component's own calls, for tests that look at one input closely. A host's stream may
    // give fewer bytes than a read asks for: at most bytesPerRead when that is above 0.
    Steinberg::tresult setState(Stream stream, const void* data, std::size_t size, int bytesPerRead = 0);
    juce::MemoryBlock getState();
    juce::AudioPluginInstance& instance() { return *plugin; }

    // How many bytes the last setState read from its stream.
    std::size_t bytesReadBySetState() const { return bytesRead; }

    // What getState may write at most: a state of ours is well under a kibibyte.
    static constexpr std::size_t maxStateBytes = 4096;

private:
    juce::String checkParameters(const juce::MemoryBlock& state) const;
    juce::String checkReadBack(const juce::MemoryBlock& state);

    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    Steinberg::Vst::IComponent* component = nullptr;
    juce::MemoryBlock startingState;
    std::size_t bytesRead = 0;
    // Each of our parameters' plain values at the ends of its range, by id, as the plug-in
    // itself writes them into its state.
    std::map<juce::String, std::pair<double, double>> ranges;
};
} // namespace ovk::fuzz
