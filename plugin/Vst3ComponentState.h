// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace juce
{
class AudioProcessor;
}

namespace ovk::vst3
{
// The component state of the VST3 deliverable as JUCE's VST3 adapter writes it: the
// processor's own block, then the adapter's trailer, which is eight zero bytes, the adapter's
// private data, that data's size as 64 bits little-endian and the text "JUCEPrivateData".
// The private data is a value tree "JUCEPrivateData" whose one property "Bypass" holds the
// host's bypass. A state without the trailer is the processor's block alone.
//
// The patched adapter (cmake/OvkPatchedJuce.cmake) restores every state through here: the
// state comes from the host's project, so it is read as hostile input, every size checked
// against the bytes that are there before it is used.
struct ComponentStateParts
{
    // Inside the bytes that were split.
    const void* processorState = nullptr;
    std::size_t processorStateBytes = 0;
    // Empty when the state carries no private data.
    std::optional<bool> hostBypass;
};

// The most bytes a state may hold: our processor's block with as much text as a host state
// may hold, and the adapter's trailer, with room to spare. A longer state is refused, and a
// host's stream is read no further.
constexpr std::size_t maxComponentStateBytes = (std::size_t { 1 } << 20) + 4096;

// The parts of a state, or nothing when the state ends in a trailer that is not exactly one
// the adapter writes: sizes that do not fit, separator bytes that are not zero, private data
// other than the adapter's tree with its one property.
std::optional<ComponentStateParts> splitComponentState(const void* data, std::size_t numBytes);

// Restores a state whole or not at all: the processor's block goes to restoreProcessorState,
// and only once it has been accepted does the host bypass the state carries go to
// setHostBypass. Returns whether the state was accepted; a refused one (one longer than
// maxComponentStateBytes too) changes nothing.
bool restoreComponentState(const void* data,
                           std::size_t numBytes,
                           const std::function<bool(const void* processorState, int numBytes)>& restoreProcessorState,
                           const std::function<void(bool hostBypass)>& setHostBypass);

// A host's state stream, read a piece at a time, each after the last, to its end or to its
// stated size: `read` asks for up to numBytes into destination and tells how many it gave,
// which may be fewer (0 at the end, or on a failure). At most maxComponentStateBytes + 1
// bytes are read, so that a longer stream is refused without being held.
std::vector<char> readStateStream(const std::function<int(void* destination, int numBytes)>& read,
                                  std::optional<std::uint64_t> statedSize);

// The processor's restore, which tells whether the block was a state of ours (false for a
// processor that is not ours).
bool restoreProcessorState(juce::AudioProcessor& processor, const void* data, int numBytes);
} // namespace ovk::vst3
