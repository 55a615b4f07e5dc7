// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/Vst3ComponentState.h"

#include "engine/OutsideXml.h"
#include "engine/PluginProcessor.h"

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace ovk::vst3
{
namespace
{
constexpr char identifier[] = "JUCEPrivateData";
constexpr std::size_t identifierBytes = sizeof(identifier) - 1;
constexpr std::size_t sizeFieldBytes = 8;
constexpr std::size_t separatorBytes = 8;

// The processor's block ("VC2!", the text's size, the text and a zero) with the most text a
// host state may hold, and the trailer with up to 256 bytes of private data (the adapter's
// take a few dozen).
static_assert(maxComponentStateBytes
              >= 8 + OutsideXml::hostState.maxBytes + 1 + separatorBytes + 256 + sizeFieldBytes + identifierBytes);

// The private data the adapter writes for each value of the host's bypass, by the same
// writer the adapter uses. These two are all it ever writes, so they are all that is read:
// anything else, a tree nested, with more properties or claiming more than it holds among
// them, is refused without being parsed.
const juce::MemoryBlock& privateDataFor(bool hostBypass)
{
    static const auto blocks = []
    {
        std::array<juce::MemoryBlock, 2> written;
        for (const bool bypass : { false, true })
        {
            juce::ValueTree privateData { identifier };
            privateData.setProperty("Bypass", bypass, nullptr);
            juce::MemoryOutputStream out(written[bypass ? 1 : 0], false);
            privateData.writeToStream(out);
        }
        return written;
    }();
    return blocks[hostBypass ? 1 : 0];
}

std::optional<bool> readHostBypass(const char* data, std::size_t numBytes)
{
    for (const bool hostBypass : { false, true })
        if (privateDataFor(hostBypass).matches(data, numBytes))
            return hostBypass;
    return std::nullopt;
}
} // namespace

std::optional<ComponentStateParts> splitComponentState(const void* data, std::size_t numBytes)
{
    const auto* bytes = static_cast<const char*>(data);
    if (bytes == nullptr)
        numBytes = 0;

    const auto endsWithIdentifier =
        numBytes >= identifierBytes && std::memcmp(bytes + numBytes - identifierBytes, identifier, identifierBytes) == 0;
    if (! endsWithIdentifier)
        return ComponentStateParts { data, numBytes, std::nullopt };

    constexpr auto trailerBytes = separatorBytes + sizeFieldBytes + identifierBytes;
    if (numBytes < trailerBytes)
        return std::nullopt;

    // Everything in front of the size field: the processor's block, the separator and the
    // private data. The size is compared with what is there before anything is subtracted.
    const auto available = numBytes - sizeFieldBytes - identifierBytes - separatorBytes;
    const auto privateBytes = juce::ByteOrder::littleEndianInt64(bytes + numBytes - identifierBytes - sizeFieldBytes);
    if (privateBytes > available)
        return std::nullopt;

    const auto processorBytes = available - static_cast<std::size_t>(privateBytes);
    const auto* separator = bytes + processorBytes;
    for (std::size_t i = 0; i < separatorBytes; ++i)
        if (separator[i] != 0)
            return std::nullopt;

    ComponentStateParts parts { data, processorBytes, std::nullopt };
    // A plug-in with a bypass parameter of its own leaves the private data empty.
    if (privateBytes > 0)
    {
        parts.hostBypass = readHostBypass(separator + separatorBytes, static_cast<std::size_t>(privateBytes));
        if (! parts.hostBypass.has_value())
            return std::nullopt;
    }
    return parts;
}

bool restoreComponentState(const void* data,
                           std::size_t numBytes,
                           const std::function<bool(const void*, int)>& restoreProcessorState,
                           const std::function<void(bool)>& setHostBypass)
{
    if (numBytes > maxComponentStateBytes)
        return false;

    const auto parts = splitComponentState(data, numBytes);
    if (! parts.has_value())
        return false;

    if (! restoreProcessorState(parts->processorState, static_cast<int>(parts->processorStateBytes)))
        return false;

    if (parts->hostBypass.has_value())
        setHostBypass(*parts->hostBypass);
    return true;
}

std::vector<char> readStateStream(const std::function<int(void*, int)>& read, std::optional<std::uint64_t> statedSize)
{
    constexpr std::uint64_t mostBytes = maxComponentStateBytes + 1;
    const auto wanted = static_cast<std::size_t>(std::min(statedSize.value_or(mostBytes), mostBytes));

    // A stated size is held at once; otherwise the buffer grows with what the stream gives.
    std::vector<char> bytes(statedSize.has_value() ? wanted : std::min<std::size_t>(wanted, 4096));
    std::size_t filled = 0;
    while (filled < wanted)
    {
        if (filled == bytes.size())
            bytes.resize(std::min(wanted, 2 * bytes.size()));

        const auto asked = bytes.size() - filled;
        const auto given = read(bytes.data() + filled, static_cast<int>(asked));
        if (given <= 0 || static_cast<std::size_t>(given) > asked)
            break;
        filled += static_cast<std::size_t>(given);
    }
    bytes.resize(filled);
    return bytes;
}

bool restoreProcessorState(juce::AudioProcessor& processor, const void* data, int numBytes)
{
    auto* ours = dynamic_cast<OrvaneClubQuellorAudioProcessor*>(&processor);
    return ours != nullptr && ours->restoreState(data, numBytes);
}
} // namespace ovk::vst3
