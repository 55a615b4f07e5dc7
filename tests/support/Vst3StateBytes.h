// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Component states of the VST3 deliverable written byte by byte, as JUCE's VST3 adapter writes
// them and as a crafted one may claim to be: the processor's block, eight zero bytes, the
// adapter's private data (a value tree written by ValueTree::writeToStream), its size as 64
// bits little-endian and the text "JUCEPrivateData".

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace ovk::test::vst3state
{
inline void writeText(juce::MemoryOutputStream& out, const char* text)
{
    out.write(text, std::strlen(text));
}

// The block our processor writes, around any text: "VC2!", the text's length, the text and a
// zero.
inline juce::MemoryBlock processorBlock(const std::string& text)
{
    juce::MemoryOutputStream out;
    writeText(out, "VC2!");
    out.writeInt(static_cast<int>(text.size()));
    out.write(text.data(), text.size());
    out.writeByte(0);
    return out.getMemoryBlock();
}

// A block our processor accepts: it names the drive.
inline juce::MemoryBlock acceptedProcessorBlock()
{
    return processorBlock("<PARAMETERS><PARAM id=\"drive\" value=\"0.9\"/></PARAMETERS>");
}

// The private data the adapter writes: the tree's type, one property "Bypass" holding a
// boolean (its value's size, 1 byte, which is 2 for true or 3 for false) and no children.
// Texts end with a zero; counts are written as JUCE compresses them, a byte telling how many
// bytes follow.
inline juce::MemoryBlock hostBypassData(bool on)
{
    juce::MemoryOutputStream out;
    writeText(out, "JUCEPrivateData");
    out.writeByte(0);
    out.writeCompressedInt(1); // one property
    writeText(out, "Bypass");
    out.writeByte(0);
    out.writeCompressedInt(1); // its value's size
    out.writeByte(on ? 2 : 3);
    out.writeCompressedInt(0); // no children
    return out.getMemoryBlock();
}

// The adapter's trailer behind a processor's block; the size field holds the private data's
// real size unless another is claimed.
inline juce::MemoryBlock withTrailer(const juce::MemoryBlock& processorState,
                                     const juce::MemoryBlock& privateData,
                                     std::optional<std::uint64_t> claimedPrivateBytes = std::nullopt)
{
    juce::MemoryOutputStream out;
    out << processorState;
    out.writeInt64(0);
    out << privateData;
    out.writeInt64(static_cast<juce::int64>(claimedPrivateBytes.value_or(privateData.getSize())));
    writeText(out, "JUCEPrivateData");
    return out.getMemoryBlock();
}

// Private data whose tree nests `levels` deep below the adapter's: each level a tree "a" with
// no properties and one child.
inline juce::MemoryBlock nestedPrivateData(int levels)
{
    juce::MemoryOutputStream out;
    writeText(out, "JUCEPrivateData");
    out.writeByte(0);
    out.writeCompressedInt(0); // no properties
    for (int level = 0; level < levels; ++level)
    {
        out.writeCompressedInt(1); // one child:
        writeText(out, "a");
        out.writeByte(0);
        out.writeCompressedInt(0); // no properties
    }
    out.writeCompressedInt(0); // the deepest has no children
    return out.getMemoryBlock();
}

// Private data that claims 2^31 - 1 properties and holds none.
inline juce::MemoryBlock privateDataClaimingProperties()
{
    juce::MemoryOutputStream out;
    writeText(out, "JUCEPrivateData");
    out.writeByte(0);
    out.writeCompressedInt(0x7fffffff);
    return out.getMemoryBlock();
}

// A state of 13 bytes, a size field claiming 2^31 + 9 bytes of private data and the text: 36
// bytes. JUCE 7.0.5's adapter subtracted the claim from the size and read from 2 GiB before
// the block.
inline juce::MemoryBlock stateClaimingTwoGigabytes()
{
    juce::MemoryOutputStream out;
    out.writeRepeatedByte(0, 13);
    out.writeInt64((juce::int64 { 1 } << 31) + 9);
    writeText(out, "JUCEPrivateData");
    return out.getMemoryBlock();
}

// The crafted states that crashed, hung or changed a host through JUCE 7.0.5's adapter, each
// with what it did there.
struct CraftedState
{
    const char* what;
    juce::MemoryBlock bytes;
};

inline std::vector<CraftedState> craftedStates()
{
    return {
        { "a 36-byte state whose trailer claims 2^31 + 9 bytes (crashed the host)", stateClaimingTwoGigabytes() },
        { "private data nested 200,000 levels deep (overflowed the stack)",
          withTrailer(acceptedProcessorBlock(), nestedPrivateData(200000)) },
        { "private data claiming 2^31 - 1 properties (hung the host)",
          withTrailer(acceptedProcessorBlock(), privateDataClaimingProperties()) },
        // A tree that names none of our parameters is not our state.
        { "the adapter's trailer with the host bypass on, behind a text we refuse (applied the bypass)",
          withTrailer(processorBlock("<PARAMETERS/>"), hostBypassData(true)) },
    };
}
} // namespace ovk::test::vst3state
