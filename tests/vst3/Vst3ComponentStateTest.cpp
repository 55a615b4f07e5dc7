// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/Vst3ComponentState.h"
#include "support/Vst3StateBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace ovk::test::vst3state;
using ovk::vst3::splitComponentState;

// Takes the length explicitly, so zero bytes inside the data are kept and compared.
std::string textOf(const void* data, std::size_t numBytes)
{
    return { static_cast<const char*>(data), numBytes };
}

std::string textOf(const juce::MemoryBlock& block)
{
    return textOf(block.getData(), block.getSize());
}

// The adapter's private data with one change, written the way hostBypassData() is.
juce::MemoryBlock privateData(const char* type, const char* property, const std::vector<std::uint8_t>& value, int children = 0)
{
    // Writes the layout type name, zero byte, a property count of 1, property name, zero byte,
    // value size, value bytes and child count. Each refusal case below then changes exactly one of
    // these fields.
    juce::MemoryOutputStream out;
    writeText(out, type);
    out.writeByte(0);
    out.writeCompressedInt(1);
    writeText(out, property);
    out.writeByte(0);
    out.writeCompressedInt(static_cast<int>(value.size()));
    for (const auto byte : value)
        out.writeByte(static_cast<char>(byte));
    out.writeCompressedInt(children);
    return out.getMemoryBlock();
}

juce::MemoryBlock withByteAppended(juce::MemoryBlock block)
{
    // Appends a single zero byte after the tree.
    block.append("", 1);
    return block;
}

juce::MemoryBlock withoutLastByte(juce::MemoryBlock block)
{
    // The block must not be empty: a size of 0 would wrap around.
    block.setSize(block.getSize() - 1);
    return block;
}

TEST(Vst3ComponentState, SplitsWhatTheAdapterWrites)
{
    const auto ours = acceptedProcessorBlock();
    struct Case
    {
        const char* what;
        juce::MemoryBlock state;
        std::optional<bool> hostBypass;
    };
    const Case cases[] = {
        { "the host bypass on", withTrailer(ours, hostBypassData(true)), true },
        { "the host bypass off", withTrailer(ours, hostBypassData(false)), false },
        // A plug-in with a bypass parameter of its own leaves the private data empty.
        { "no private data", withTrailer(ours, {}), std::nullopt },
        // Older adapters wrote the processor's block alone.
        { "no trailer", ours, std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The same accepted processor block must come out of every layout, whether or not a
        // trailer follows.
        const auto parts = splitComponentState(c.state.getData(), c.state.getSize());
        ASSERT_TRUE(parts.has_value());
        // Compares pointers: the processor's part is a view into the given buffer, starting at its
        // first byte, not a copy.
        EXPECT_EQ(parts->processorState, c.state.getData());
        EXPECT_EQ(textOf(parts->processorState, parts->processorStateBytes), textOf(ours));
        // The bypass stays empty when there is no private data or no trailer at all, not false.
        EXPECT_EQ(parts->hostBypass, c.hostBypass);
    }
}

TEST(Vst3ComponentState, RefusesATrailerThatIsNotExactlyTheAdapters)
{
    const auto ours = acceptedProcessorBlock();
    const auto bypass = hostBypassData(true);
    auto separatorNotZero = withTrailer(ours, bypass);
    // Sets the fourth byte after the processor's block, which this case treats as a separator
    // byte, to 1.
    static_cast<char*>(separatorNotZero.getData())[ours.getSize() + 3] = 1;
    // This one-byte value is kept by the cases below that change another field, so each of them
    // differs from an accepted tree in one place only.
    const auto trueMarker = std::vector<std::uint8_t> { 2 };

    struct Case
    {
        const char* what;
        juce::MemoryBlock state;
    };
    const Case cases[] = {
        { "the text alone, too short for a trailer", juce::MemoryBlock("JUCEPrivateData", 15) },
        { "a size claiming 2^31 + 9 bytes of a 36-byte state", stateClaimingTwoGigabytes() },
        { "a size claiming all 64 bits", withTrailer(ours, bypass, ~std::uint64_t {}) },
        { "a size one byte more than the state holds in front of it", withTrailer({}, bypass, bypass.getSize() + 9) },
        { "a size one byte short of the private data", withTrailer(ours, bypass, bypass.getSize() - 1) },
        { "separator bytes that are not zero", separatorNotZero },
        { "the tree nested one level deep", withTrailer(ours, nestedPrivateData(1)) },
        { "the tree nested 200,000 levels deep", withTrailer(ours, nestedPrivateData(200000)) },
        { "a count of 2^31 - 1 properties", withTrailer(ours, privateDataClaimingProperties()) },
        { "a tree of another type", withTrailer(ours, privateData("JUCEPrivateDatA", "Bypass", trueMarker)) },
        { "a property of another name", withTrailer(ours, privateData("JUCEPrivateData", "bypass", trueMarker)) },
        { "a bypass that is a number", withTrailer(ours, privateData("JUCEPrivateData", "Bypass", { 1, 1, 0, 0, 0 })) },
        { "a bypass of two bytes", withTrailer(ours, privateData("JUCEPrivateData", "Bypass", { 2, 2 })) },
        { "a child", withTrailer(ours, privateData("JUCEPrivateData", "Bypass", trueMarker, 1)) },
        { "a byte after the tree", withTrailer(ours, withByteAppended(bypass)) },
        { "the tree cut short", withTrailer(ours, withoutLastByte(bypass)) },
    };

    // Each case must be refused as a whole, giving no parts at all rather than the processor's
    // block with the bypass dropped.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(splitComponentState(c.state.getData(), c.state.getSize()).has_value());
    }
}

// A state with a byte more in front of its trailer than any state accepted holds.
juce::MemoryBlock longerThanAnyState(const juce::MemoryBlock& state)
{
    juce::MemoryBlock longer;
    // The zero-filled front makes the total exactly maxComponentStateBytes + 1, one byte more than
    // the largest accepted state.
    longer.setSize(ovk::vst3::maxComponentStateBytes + 1 - state.getSize(), true);
    longer.append(state.getData(), state.getSize());
    return longer;
}

TEST(Vst3ComponentState, AppliesTheHostBypassOnlyOnceTheProcessorAcceptedItsBlock)
{
    const auto ours = acceptedProcessorBlock();
    struct Case
    {
        const char* what;
        juce::MemoryBlock state;
        bool processorAccepts;
        std::vector<std::string> expectedCalls;
        bool accepted;
    };
    // The text the processor callback records when it is given exactly the accepted block.
    const auto restored = "processor: " + textOf(ours);
    const Case cases[] = {
        { "an accepted state with the host bypass on", withTrailer(ours, hostBypassData(true)), true, { restored, "host bypass on" }, true },
        { "an accepted state with the host bypass off", withTrailer(ours, hostBypassData(false)), true, { restored, "host bypass off" }, true },
        { "an accepted state without private data", withTrailer(ours, {}), true, { restored }, true },
        { "a block the processor refuses", withTrailer(ours, hostBypassData(true)), false, { restored }, false },
        { "a trailer that is refused", withTrailer(ours, withByteAppended(hostBypassData(true))), true, {}, false },
        { "a state longer than the largest accepted", longerThanAnyState(withTrailer(ours, hostBypassData(true))), true, {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::string> calls;
        // The expected call lists fix the order: the processor gets its block first, and the
        // bypass callback runs only after it returned true. A refused trailer or an oversized
        // state calls neither callback.
        const auto accepted = ovk::vst3::restoreComponentState(
            c.state.getData(),
            c.state.getSize(),
            [&](const void* data, int numBytes)
            {
                calls.push_back("processor: " + textOf(data, static_cast<std::size_t>(numBytes)));
                return c.processorAccepts;
            },
            [&](bool on) { calls.push_back(on ? "host bypass on" : "host bypass off"); });

        EXPECT_EQ(accepted, c.accepted);
        // Equal lists also prove that neither callback ran twice.
        EXPECT_EQ(calls, c.expectedCalls);
    }
}

// A host's stream gives its bytes in pieces of its own choosing, and may state a size that is
// not its own.
TEST(Vst3ComponentState, ReadsAStreamPieceAfterPieceAndNoFurtherThanTheLargestState)
{
    constexpr auto most = ovk::vst3::maxComponentStateBytes;
    const auto state = textOf(withTrailer(acceptedProcessorBlock(), hostBypassData(true)));
    struct Case
    {
        const char* what;
        std::size_t streamBytes; // the state, then zeros
        int bytesPerRead;        // 0: as many as asked
        // An empty optional means the stream states no size.
        std::optional<std::uint64_t> statedSize;
        std::size_t expectedBytes;
    };
    // The expected length is whichever comes first: the stated size, the end of the stream, or
    // maxComponentStateBytes + 1. The one byte over the limit lets the caller tell an oversized
    // state from the largest allowed one.
    const Case cases[] = {
        { "whole", state.size(), 0, state.size(), state.size() },
        { "1 byte a read", state.size(), 1, state.size(), state.size() },
        { "7 bytes a read, no size stated", state.size(), 7, std::nullopt, state.size() },
        { "100 bytes a read", state.size(), 100, state.size(), state.size() },
        { "a size stated short of the stream", state.size(), 7, 10, 10 },
        { "a size stated past the stream", state.size(), 100, state.size() + 1000, state.size() },
        { "a longer stream, no size stated", 64u << 20, 0, std::nullopt, most + 1 },
        { "a longer stream, its size stated", 64u << 20, 100000, 64u << 20, most + 1 },
        { "the longest state, no size stated", most, 4000, std::nullopt, most },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::size_t position = 0, mostAsked = 0;
        const auto bytes = ovk::vst3::readStateStream(
            [&](void* destination, int numBytes)
            {
                mostAsked = std::max(mostAsked, static_cast<std::size_t>(numBytes));
                // Gives no more than was asked or than remains, and 0 at the end of the stream. A
                // positive bytesPerRead caps each piece further.
                auto count = std::min(static_cast<std::size_t>(numBytes), c.streamBytes - position);
                if (c.bytesPerRead > 0)
                    count = std::min(count, static_cast<std::size_t>(c.bytesPerRead));
                for (std::size_t i = 0; i < count; ++i, ++position)
                    static_cast<char*>(destination)[i] = position < state.size() ? state[position] : '\0';
                return static_cast<int>(count);
            },
            c.statedSize);

        ASSERT_EQ(bytes.size(), c.expectedBytes);
        // No single request may ask for more than maxComponentStateBytes + 1 bytes, however large
        // the stated size.
        EXPECT_LE(mostAsked, most + 1);
        // Only the state's own bytes are compared. For the cases read to most + 1, both sides are
        // the whole state, because substr stops at its end.
        EXPECT_EQ(std::string(bytes.data(), std::min(bytes.size(), state.size())), state.substr(0, c.expectedBytes));
    }

    // A read that fails, or that claims more than it was asked for, ends the stream.
    for (const int answer : { -1, 5000 })
    {
        int reads = 0;
        // The first read gives 3 bytes and every later read gives the answer under test. Only the
        // first 3 bytes may be kept.
        const auto bytes = ovk::vst3::readStateStream([&](void*, int) { return reads++ == 0 ? 3 : answer; }, std::nullopt);
        EXPECT_EQ(bytes.size(), 3u) << answer;
    }
}
} // namespace
