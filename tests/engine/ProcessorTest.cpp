// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/FactoryPresets.h"
#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"
#include "support/ParameterHost.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <thread>

namespace
{
using ovk::OrvaneClubQuellorAudioProcessor;
namespace id = ovk::ParameterIds;

constexpr auto nan = std::numeric_limits<float>::quiet_NaN();

// Each test gets its own processor, built as a host builds one, and unprepared unless a derived
// fixture prepares it.
class ProcessorTest : public testing::Test
{
protected:
    OrvaneClubQuellorAudioProcessor processor;

    float plain(const char* parameterId) { return processor.apvts.getRawParameterValue(parameterId)->load(); }

    // Goes through the same helper the processor uses, so the value is snapped to its range and
    // step and sent as one complete gesture.
    void set(const char* parameterId, float value) { ovk::setParameterValue(processor.apvts, parameterId, value); }

    // Writes pending parameter values into the tree, where the undo history records them.
    void recordChanges() { processor.apvts.copyState(); }

    // The state as a host saves it, through getStateInformation.
    juce::MemoryBlock state()
    {
        juce::MemoryBlock block;
        processor.getStateInformation(block);
        return block;
    }

    void restore(const juce::MemoryBlock& block)
    {
        processor.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    }
};

// A parse failure leaves the block empty, so malformed text yields a zero-size block, which a
// restore is expected to reject.
juce::MemoryBlock blockWithXml(const juce::String& xmlText)
{
    juce::MemoryBlock block;
    if (const auto xml = juce::parseXML(xmlText))
        juce::AudioProcessor::copyXmlToBinary(*xml, block);
    return block;
}

// Builds a block by hand in the framework's binary layout, four magic bytes, a stored length, the
// text and a closing zero byte, so that a test can give a header that disagrees with its text.
juce::MemoryBlock rawBlock(const char* magic, juce::uint32 storedLength, const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.write(magic, 4);
    // Written as a signed int: 0x80000000 reads back as a negative length.
    out.writeInt(static_cast<int>(storedLength));
    out << text;
    out.writeByte(0);
    return out.getMemoryBlock();
}

TEST(CreatePluginFilter, CreatesTheProcessor)
{
    // The entry point returns an owned processor of the plugin's own class.
    const std::unique_ptr<juce::AudioProcessor> created(createPluginFilter());
    EXPECT_NE(dynamic_cast<OrvaneClubQuellorAudioProcessor*>(created.get()), nullptr);
    EXPECT_EQ(created->getName(), "Orvane Quellor Vyn");
}

TEST_F(ProcessorTest, ANewInstanceHoldsFactoryPresetZeroAsProgramZero)
{
    // A separate host with factory preset 0 applied gives the reference; every parameter of a new
    // instance must match it exactly.
    ovk::test::ParameterHost reference;
    ovk::applyFactoryPreset(ovk::makeFactoryPresets(), reference.apvts, 0);
    for (const auto* parameterId : id::all)
        EXPECT_EQ(plain(parameterId), reference.apvts.getRawParameterValue(parameterId)->load()) << parameterId;
    EXPECT_EQ(plain(id::mode), 4.0f);

    // The host-facing program number and the stored atomic one both start at 0, and the 70
    // programs match the 70 factory presets.
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    EXPECT_EQ(processor.currentProgram.load(), 0);
    EXPECT_EQ(processor.getNumPrograms(), 70);
    EXPECT_EQ(processor.factoryPresets.size(), 70u);
}

TEST_F(ProcessorTest, DescribesItselfToTheHost)
{
    EXPECT_EQ(processor.getName(), "Orvane Quellor Vyn");
    EXPECT_EQ(processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_FALSE(processor.isMidiEffect());
    EXPECT_TRUE(processor.hasEditor());
    // No parameter is handed to the host as its bypass, and every one of the id::count parameters
    // is listed.
    EXPECT_EQ(processor.getBypassParameter(), nullptr);
    EXPECT_EQ(processor.getParameters().size(), id::count);

    ASSERT_EQ(processor.getBusCount(true), 1);
    ASSERT_EQ(processor.getBusCount(false), 1);
    EXPECT_EQ(processor.getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(processor.getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ(processor.getTotalNumOutputChannels(), 2);
}

TEST_F(ProcessorTest, ResetToInitSetsDriveAndMixToZeroAndEverythingElseToItsDefault)
{
    // A preset with values off their defaults comes first, so that the reset has something to
    // change.
    processor.loadFactoryPreset(46);
    processor.resetToInit();

    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
        const auto parameterId = ranged->getParameterID();
        SCOPED_TRACE(parameterId);
        if (parameterId == id::drive || parameterId == id::mix)
            EXPECT_EQ(ranged->getValue(), 0.0f);
        else
            EXPECT_FLOAT_EQ(ranged->getValue(), ranged->getDefaultValue());
    }
    // Worked: after Init the stored program is -1, none, while the host is still told 0.
    EXPECT_EQ(processor.currentProgram.load(), -1);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
}

TEST_F(ProcessorTest, ProgramsAreTheFactoryPresetsAndIndicesAreClamped)
{
    // Indices are clamped to 0..69: -5 reads as program 0, Init, and 1000 as program 69.
    EXPECT_EQ(processor.getProgramName(-5), "Init");
    EXPECT_EQ(processor.getProgramName(1), "Drum Warm Ceiling");
    EXPECT_EQ(processor.getProgramName(69), "FX Warm Bloom");
    EXPECT_EQ(processor.getProgramName(1000), "FX Warm Bloom");

    // Renaming is ignored; the factory name stays.
    processor.changeProgramName(1, "Renamed");
    EXPECT_EQ(processor.getProgramName(1), "Drum Warm Ceiling");

    // Inputs tell the presets apart: "Init" -1.2, "Lead Edge Cutter" -1.5, "FX Warm Bloom" -3.8.
    struct Case
    {
        int given;
        int current;
        float input;
    };
    // Worked: 70 and 1000 clamp to 69 and load its input of -3.8; -5 clamps to 0 and gives Init's
    // -1.2.
    const Case cases[] = { { 13, 13, -1.5f }, { -5, 0, -1.2f }, { 69, 69, -3.8f }, { 70, 69, -3.8f }, { 1000, 69, -3.8f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.given);
        processor.setCurrentProgram(c.given);
        EXPECT_EQ(processor.getCurrentProgram(), c.current);
        EXPECT_EQ(processor.currentProgram.load(), c.current);
        EXPECT_NEAR(plain(id::input), c.input, 1e-4f);

        // Init first, so that the values checked afterwards come from loadFactoryPreset itself and
        // not from setCurrentProgram above.
        processor.resetToInit();
        processor.loadFactoryPreset(c.given);
        EXPECT_EQ(processor.currentProgram.load(), c.current);
        EXPECT_NEAR(plain(id::input), c.input, 1e-4f);
    }
}

TEST_F(ProcessorTest, UndoAndRedoStepThroughRecordedChanges)
{
    // The starting values are written into the tree before the transaction begins, so undo has a
    // recorded state to go back to; 0.32 is a new instance's drive.
    recordChanges();
    processor.undoManager.beginNewTransaction();
    set(id::drive, 0.9f);
    recordChanges();

    processor.undo();
    EXPECT_FLOAT_EQ(plain(id::drive), 0.32f);
    processor.redo();
    EXPECT_FLOAT_EQ(plain(id::drive), 0.9f);
}

// A knob gesture as the editor's controls make one: begin, a few values, end.
void turnKnob(juce::RangedAudioParameter& parameter, std::initializer_list<float> plainValues)
{
    parameter.beginChangeGesture();
    for (const auto value : plainValues)
        parameter.setValueNotifyingHost(parameter.convertTo0to1(value));
    parameter.endChangeGesture();
}

TEST_F(ProcessorTest, EachUserActionIsOneUndoStep)
{
    auto& drive = *processor.apvts.getParameter(id::drive);
    auto& tone = *processor.apvts.getParameter(id::tone);

    // Two gestures in quick succession, with no time for the values to reach the tree
    // between them, stay two steps.
    turnKnob(drive, { 0.5f, 0.6f, 0.7f });
    turnKnob(tone, { 0.2f, 0.4f });
    recordChanges();

    processor.undo();
    recordChanges();
    // Worked: tone started at -0.1, so undoing the second gesture brings back -0.1 while drive
    // keeps the 0.7 of the first.
    EXPECT_NEAR(plain(id::tone), -0.1f, 1.0e-6f) << "the second gesture is undone";
    EXPECT_FLOAT_EQ(plain(id::drive), 0.7f) << "the first is kept";
    processor.redo();
    EXPECT_FLOAT_EQ(plain(id::tone), 0.4f);
    EXPECT_FLOAT_EQ(plain(id::drive), 0.7f);

    // Two undos step back over both gestures to the starting drive of 0.32; two redos return to
    // 0.7 and 0.4 before the presets are tried.
    processor.undo();
    processor.undo();
    EXPECT_FLOAT_EQ(plain(id::drive), 0.32f);
    processor.redo();
    processor.redo();

    // A factory preset and Init are one step each, whatever number of values they set.
    processor.loadFactoryPreset(13);
    recordChanges();
    processor.resetToInit();
    recordChanges();

    processor.undo();
    // Preset 13 has drive 0.42 and mode 0, unlike the knob state with mode 4, so each undo can be
    // told apart.
    EXPECT_FLOAT_EQ(plain(id::drive), 0.42f) << "Init undone: preset 13 again";
    EXPECT_FLOAT_EQ(plain(id::mode), 0.0f);
    processor.undo();
    EXPECT_FLOAT_EQ(plain(id::drive), 0.7f) << "preset undone: the knobs again";
    EXPECT_FLOAT_EQ(plain(id::tone), 0.4f);
    EXPECT_FLOAT_EQ(plain(id::mode), 4.0f);
    processor.redo();
    EXPECT_FLOAT_EQ(plain(id::drive), 0.42f);
}

TEST_F(ProcessorTest, EveryParameterReportsExactlyTheRestoredValue)
{
    // A host may set any normalised value; a switch keeps such a value as it is, although it
    // reads as off or on.
    struct Case
    {
        const char* parameterId;
        float hostValue;    // normalised, set before the restore
        float restored;     // plain, in the state
        float expected;     // normalised, reported afterwards
    };
    // Worked: mode runs 0 to 4, so a restored 1 reports 1/4 = 0.25; a switch left by the host at
    // 0.49 and restored to 1 must report exactly 1, not its earlier in-between value.
    const Case cases[] = {
        { id::autoGain, 0.22f, 0.0f, 0.0f },
        { id::bypass, 0.7f, 1.0f, 1.0f },
        { id::autoGain, 0.49f, 1.0f, 1.0f },
        { id::mode, 0.3f, 1.0f, 0.25f },
        { id::drive, 0.12345f, 0.123f, 0.123f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.parameterId);
        auto& parameter = *processor.apvts.getParameter(c.parameterId);
        // The host's in-between value is set first, so the check shows the restore overwrites it
        // rather than leaving it.
        parameter.setValueNotifyingHost(c.hostValue);

        const auto xml = juce::String("<PARAMETERS><PARAM id=\"") + c.parameterId + "\" value=\"" + juce::String(c.restored) + "\"/></PARAMETERS>";
        EXPECT_TRUE(processor.restoreState(blockWithXml(xml).getData(), static_cast<int>(blockWithXml(xml).getSize())));

        EXPECT_FLOAT_EQ(parameter.getValue(), c.expected);
        EXPECT_FLOAT_EQ(plain(c.parameterId), c.restored);
    }
}

TEST_F(ProcessorTest, StateIsTheParameterTreeInTheFrameworksBinaryBlock)
{
    // Worked layout: 4 magic bytes, a 4-byte little-endian length, the text, a zero byte; a
    // 1000-byte block stores 991 and holds its text in bytes 8 to 998, so more than 9 bytes means
    // at least one byte of text.
    const auto block = state();
    const auto* bytes = static_cast<const char*>(block.getData());

    ASSERT_GT(block.getSize(), 9u);
    EXPECT_EQ(std::memcmp(bytes, "VC2!", 4), 0);
    EXPECT_EQ(static_cast<size_t>(juce::ByteOrder::littleEndianInt(bytes + 4)), block.getSize() - 9);
    EXPECT_EQ(bytes[block.getSize() - 1], 0);

    const auto xml = juce::parseXML(juce::String::fromUTF8(bytes + 8, static_cast<int>(block.getSize() - 9)));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "PARAMETERS");
    EXPECT_EQ(xml->getNumChildElements(), id::count);
    for (const auto* param : xml->getChildIterator())
    {
        EXPECT_EQ(param->getTagName(), "PARAM");
        EXPECT_TRUE(param->hasAttribute("id"));
        EXPECT_TRUE(param->hasAttribute("value"));
    }
}

TEST_F(ProcessorTest, StateRoundTripsIntoASecondInstance)
{
    processor.loadFactoryPreset(46);
    set(id::bypass, 1.0f);
    set(id::autoGain, 1.0f);
    set(id::tone, -0.777f);
    const auto block = state();

    OrvaneClubQuellorAudioProcessor second;
    // An undo step is made on the second instance first, so the check below can show that the
    // restore clears the undo history.
    second.undoManager.beginNewTransaction();
    ovk::setParameterValue(second.apvts, id::drive, 0.05f);
    second.apvts.copyState();
    ASSERT_TRUE(second.undoManager.canUndo());

    second.setStateInformation(block.getData(), static_cast<int>(block.getSize()));

    for (const auto* parameterId : id::all)
        EXPECT_EQ(second.apvts.getRawParameterValue(parameterId)->load(), plain(parameterId)) << parameterId;
    EXPECT_FALSE(second.undoManager.canUndo());
    // A restored state is no program: stored -1, reported 0.
    EXPECT_EQ(second.currentProgram.load(), -1);
    EXPECT_EQ(second.getCurrentProgram(), 0);
}

// A gesture's undo step and a restore, forced to overlap on two threads: the gesture holds its
// parameter's listener lock and waits until the restore has begun setting values, which then
// reaches that parameter. Were the restore to hold the state's lock meanwhile (as replacing the
// parameter state does while it sets values), the gesture's undo step would wait for that lock
// and the restore for the parameter's: both would hang. The threads are left behind then, with
// the processor, so that the test fails instead of hanging the suite.
TEST(ProcessorLocks, AGestureAndARestoreOnTwoThreadsNeverWaitOnEachOther)
{
    // Held through a shared_ptr so that, should the threads hang, they can keep the processor and
    // events alive after the test returns.
    struct Shared
    {
        OrvaneClubQuellorAudioProcessor processor;
        juce::WaitableEvent gestureHoldsItsLock, restoreIsSettingValues, gestureDone, restoreDone;
        // Set just before the restore starts, so only value changes made by the restore count.
        std::atomic<bool> restoring { false };
    };

    // Calls back while a parameter's listener lock is held, before the processor's own
    // listener: the last listener added is called first.
    struct Hook final : juce::AudioProcessorParameter::Listener
    {
        std::function<void()> onGestureStart, onValue;
        void parameterGestureChanged(int, bool starting) override
        {
            if (starting && onGestureStart)
                onGestureStart();
        }
        void parameterValueChanged(int, float) override
        {
            if (onValue)
                onValue();
        }
    };

    const auto shared = std::make_shared<Shared>();
    auto& gestured = *shared->processor.apvts.getParameter(id::tone);
    auto& restoredFirst = *shared->processor.apvts.getParameter(id::drive);

    auto onGestured = std::make_shared<Hook>();
    onGestured->onGestureStart = [s = shared.get()]
    {
        s->gestureHoldsItsLock.signal();
        // Waits inside the gesture-start callback, while tone's listener lock is held, until the
        // restore has set drive; five seconds bound the wait.
        EXPECT_TRUE(s->restoreIsSettingValues.wait(5000)) << "the restore never began while the gesture held its lock";
    };
    gestured.addListener(onGestured.get());

    auto onRestoredFirst = std::make_shared<Hook>();
    onRestoredFirst->onValue = [s = shared.get()]
    {
        if (s->restoring)
            s->restoreIsSettingValues.signal();
    };
    restoredFirst.addListener(onRestoredFirst.get());

    // The restore sets drive first, then tone.
    juce::MemoryBlock state;
    // drive comes first in the text, so the restore's first value change is the one the hook waits
    // for.
    if (const auto xml = juce::parseXML(R"(<PARAMETERS><PARAM id="drive" value="0.9"/><PARAM id="tone" value="0.6"/></PARAMETERS>)"))
        juce::AudioProcessor::copyXmlToBinary(*xml, state);

    // The gesture runs where the editor's do, on the message thread, where it begins an undo step.
    std::thread gesture([shared, &gestured]
                        {
                            // The gesture thread takes the message-thread role so that its gesture
                            // opens an undo step as an editor's would.
                            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
                            gestured.beginChangeGesture();
                            gestured.setValueNotifyingHost(0.1f);
                            gestured.endChangeGesture();
                            shared->gestureDone.signal();
                        });
    std::thread restore([shared, state]
                        {
                            // The restore starts only once the gesture holds its lock, forcing the
                            // overlap; on a timeout it just signals that it is done.
                            if (shared->gestureHoldsItsLock.wait(5000))
                            {
                                shared->restoring = true;
                                shared->processor.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
                            }
                            shared->restoreDone.signal();
                        });

    // Ten seconds for each thread; false means at least one is stuck.
    const auto bothDone = shared->gestureDone.wait(10000) && shared->restoreDone.wait(10000);
    // The test thread takes the message-thread role back from the gesture thread.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    if (! bothDone)
    {
        gesture.detach();
        restore.detach();
        // The hooks and the processor stay with the threads that hang on their locks.
        new auto(onGestured);
        new auto(onRestoredFirst);
        new auto(shared);
        FAIL() << "the gesture and the restore are waiting on each other";
    }

    gesture.join();
    restore.join();
    // The listeners are removed before the hooks go away with the test.
    gestured.removeListener(onGestured.get());
    restoredFirst.removeListener(onRestoredFirst.get());
    // The restore went through: drive holds 0.9.
    EXPECT_FLOAT_EQ(shared->processor.apvts.getRawParameterValue(id::drive)->load(), 0.9f);
}

// A fixed seed gives the same bytes on every run.
juce::MemoryBlock randomBytes(size_t size)
{
    juce::Random random(1234);
    juce::MemoryBlock block(size);
    for (size_t i = 0; i < size; ++i)
        block[i] = static_cast<char>(random.nextInt(256));
    return block;
}

// Takes the block by value, so the original is left as it was.
juce::MemoryBlock withByteAt(juce::MemoryBlock block, size_t offset, unsigned char byte)
{
    block[offset] = static_cast<char>(byte);
    return block;
}

TEST_F(ProcessorTest, RejectedStateBlocksChangeNothing)
{
    // The real state comes from preset 46 and gives a valid block to cut short below.
    processor.loadFactoryPreset(46);
    const auto realState = state();

    const juce::String good = R"(<PARAMETERS><PARAM id="drive" value="0.9"/></PARAMETERS>)";
    // The stored length of the good blocks is the text's UTF-8 byte count, without the closing
    // zero.
    const auto goodLength = static_cast<juce::uint32>(good.getNumBytesAsUTF8());

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
        std::optional<int> size; // the block's own size when not given
    };
    // Worked: too short passes size 8, the header alone; zero length stores 0; negative length
    // stores 0x80000000, negative as an int; not XML stores 12, the exact length of its text; not
    // UTF-8 puts 0xff on the first byte of 0.9 inside the text, at 8 plus its offset.
    const Case cases[] = {
        { "too short", rawBlock("VC2!", goodLength, {}), 8 },
        { "wrong magic", rawBlock("VC1!", goodLength, good), {} },
        { "zero length", rawBlock("VC2!", 0, good), {} },
        { "negative length", rawBlock("VC2!", 0x80000000u, good), {} },
        { "not XML", rawBlock("VC2!", 12, "no xml here!"), {} },
        { "a preset's root", blockWithXml(R"(<OrvaneQuellorVynPreset name="x"><PARAMETERS><PARAM id="drive" value="0.9"/></PARAMETERS></OrvaneQuellorVynPreset>)"), {} },
        { "size zero", rawBlock("VC2!", goodLength, good), 0 },
        { "negative size", rawBlock("VC2!", goodLength, good), -4 },
        { "random bytes", randomBytes(300), {} },
        { "not UTF-8", withByteAt(rawBlock("VC2!", goodLength, good), 8 + static_cast<size_t>(good.indexOf("0.9")), 0xff), {} },
        { "zeros", juce::MemoryBlock(300, true), {} },
        { "foreign XML", blockWithXml(R"(<html><body id="drive" value="0.9"/></html>)"), {} },
        { "our root naming no parameter", blockWithXml(R"(<PARAMETERS><PARAM id="gain" value="0.9"/></PARAMETERS>)"), {} },
        { "our root, empty", blockWithXml("<PARAMETERS/>"), {} },
        { "a real state cut short", realState, static_cast<int>(realState.getSize()) - 20 },
        { "a real state without its last byte", realState, static_cast<int>(realState.getSize()) - 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts from preset 13 with tone changed in an undo step, so drive 0.42, tone
        // 0.5, program 13 and the undo history can each show that nothing moved.
        processor.loadFactoryPreset(13);
        processor.undoManager.beginNewTransaction();
        set(id::tone, 0.5f);
        recordChanges();

        // restoreState must report the rejection, and setStateInformation, the host's path, must
        // change nothing for the same block.
        EXPECT_FALSE(processor.restoreState(c.block.getData(), c.size.value_or(static_cast<int>(c.block.getSize()))));
        processor.setStateInformation(c.block.getData(), c.size.value_or(static_cast<int>(c.block.getSize())));

        EXPECT_FLOAT_EQ(plain(id::drive), 0.42f);
        EXPECT_FLOAT_EQ(plain(id::tone), 0.5f);
        EXPECT_EQ(processor.currentProgram.load(), 13);
        EXPECT_TRUE(processor.undoManager.canUndo());
    }

    // A null pointer with a non-zero size is rejected the same way.
    EXPECT_FALSE(processor.restoreState(nullptr, 100));
    processor.setStateInformation(nullptr, 100);
    EXPECT_EQ(processor.currentProgram.load(), 13);

    // The same text with the right header is taken.
    const auto accepted = rawBlock("VC2!", goodLength, good);
    // Worked contrast: the same good text under VC2! with its true length is taken; drive moves to
    // 0.9 and the program becomes -1.
    EXPECT_TRUE(processor.restoreState(accepted.getData(), static_cast<int>(accepted.getSize())));
    EXPECT_FLOAT_EQ(plain(id::drive), 0.9f);
    EXPECT_EQ(processor.currentProgram.load(), -1);
}

TEST_F(ProcessorTest, AcceptsTheRootTagInAnyCase)
{
    // A lowercase root is accepted and counts as a restore: the program becomes -1.
    restore(blockWithXml(R"(<parameters><PARAM id="drive" value="0.7"/></parameters>)"));
    EXPECT_FLOAT_EQ(plain(id::drive), 0.7f);
    EXPECT_EQ(processor.currentProgram.load(), -1);
}

TEST_F(ProcessorTest, TextBetweenTheElementsOfAStateIsIgnored)
{
    // Stray text, and a nested element inside a PARAM, are skipped while both entries are still
    // read.
    restore(blockWithXml(R"(<PARAMETERS>stray<PARAM id="drive" value="0.7"/>)"
                         R"(<PARAM id="tone" value="-0.25">more<x>nested</x></PARAM>text</PARAMETERS>)"));
    EXPECT_FLOAT_EQ(plain(id::drive), 0.7f);
    EXPECT_FLOAT_EQ(plain(id::tone), -0.25f);
    EXPECT_EQ(processor.currentProgram.load(), -1);
}

TEST_F(ProcessorTest, ARestoredStateNeverLeavesAParameterNonFiniteOrOutOfRange)
{
    set(id::drive, 0.6f);
    set(id::mode, 3.0f);
    set(id::mix, 0.5f);
    // Exponents too long for an int overflowed the framework's number reader.
    restore(blockWithXml(R"(<PARAMETERS>)"
                         R"(<PARAM id="drive" value="nan"/><PARAM id="mode" value="inf"/>)"
                         R"(<PARAM id="output" value="1e9"/><PARAM id="ceiling" value="-1e30"/>)"
                         R"(<PARAM id="lowGuard" value="-7"/><PARAM id="input" value="1e4294967297"/>)"
                         R"(<PARAM id="tone" value="-1e9999999999"/><PARAM id="mix" value="1e-9999999999"/>)"
                         R"(</PARAMETERS>)"));

    // Worked: the NaN keeps drive at 0.6; mode's infinity goes to 4; output 1e9 to 12; ceiling
    // -1e30 to -12; lowGuard -7 to 0; input's huge exponent to 24, tone's to -1; mix's huge
    // negative exponent rounds to 0, not back to its earlier 0.5.
    EXPECT_FLOAT_EQ(plain(id::drive), 0.6f);
    EXPECT_FLOAT_EQ(plain(id::mode), 4.0f);
    EXPECT_FLOAT_EQ(plain(id::output), 12.0f);
    EXPECT_FLOAT_EQ(plain(id::ceiling), -12.0f);
    EXPECT_FLOAT_EQ(plain(id::lowGuard), 0.0f);
    EXPECT_FLOAT_EQ(plain(id::input), 24.0f);
    EXPECT_FLOAT_EQ(plain(id::tone), -1.0f);
    EXPECT_FLOAT_EQ(plain(id::mix), 0.0f);
    for (const auto* parameterId : id::all)
        EXPECT_TRUE(std::isfinite(plain(parameterId))) << parameterId;

    // Written back out, the state holds the safe values too.
    const auto written = state();
    const auto xml = juce::AudioProcessor::getXmlFromBinary(written.getData(), static_cast<int>(written.getSize()));
    ASSERT_NE(xml, nullptr);
    // Neither text appears anywhere in the written state, in any case.
    EXPECT_FALSE(xml->toString().containsIgnoreCase("nan"));
    EXPECT_FALSE(xml->toString().containsIgnoreCase("inf"));
}

TEST(ProcessorLayouts, OnlyMonoToMonoAndStereoToStereo)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        const char* what;
        Set input;
        Set output;
        bool supported;
    };
    const Case cases[] = {
        { "stereo to stereo", Set::stereo(), Set::stereo(), true },
        { "mono to mono", Set::mono(), Set::mono(), true },
        { "mono to stereo", Set::mono(), Set::stereo(), false },
        { "stereo to mono", Set::stereo(), Set::mono(), false },
        { "disabled input", Set::disabled(), Set::stereo(), false },
        { "disabled output", Set::stereo(), Set::disabled(), false },
        { "nothing at all", Set::disabled(), Set::disabled(), false },
        { "5.1 to 5.1", Set::create5point1(), Set::create5point1(), false },
        { "quadraphonic", Set::quadraphonic(), Set::quadraphonic(), false },
    };

    // One processor answers every case; only its answer for each layout is checked.
    OrvaneClubQuellorAudioProcessor processor;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.input);
        layout.outputBuses.add(c.output);
        EXPECT_EQ(processor.checkBusesLayoutSupported(layout), c.supported) << c.what;
    }
}

// Each test here starts prepared at 48 kHz with 256-sample blocks and a stereo buffer to fill.
class PreparedProcessorTest : public ProcessorTest
{
protected:
    static constexpr int blockSize = 256;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;

    void SetUp() override { processor.prepareToPlay(48000.0, blockSize); }

    // A sine of peak 0.7, shifted by 40 samples per channel so that the channels differ.
    void fill(juce::AudioBuffer<float>& target)
    {
        for (int channel = 0; channel < target.getNumChannels(); ++channel)
            for (int i = 0; i < target.getNumSamples(); ++i)
                target.setSample(channel, i, 0.7f * std::sin(0.03f * static_cast<float>(i + 40 * channel)));
    }

    static bool allFinite(const juce::AudioBuffer<float>& target)
    {
        for (int channel = 0; channel < target.getNumChannels(); ++channel)
            for (int i = 0; i < target.getNumSamples(); ++i)
                if (! std::isfinite(target.getSample(channel, i)))
                    return false;
        return true;
    }
};

TEST_F(PreparedProcessorTest, ReportsNoLatencyWhateverTheOversampling)
{
    for (const auto oversampling : { 2.0f, 0.0f, 1.0f })
    {
        set(id::oversampling, oversampling);
        // Prepared again after each change, so the latency is read as it stands after a prepare
        // with each factor.
        processor.prepareToPlay(44100.0, 512);
        EXPECT_EQ(processor.getLatencySamples(), 0) << oversampling;
    }
}

TEST_F(PreparedProcessorTest, DropsEveryMidiEvent)
{
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 0);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 7, 100), 17);
    fill(buffer);
    processor.processBlock(buffer, midi);
    EXPECT_TRUE(midi.isEmpty());
}

TEST_F(PreparedProcessorTest, ClearsChannelsBeyondTheLayoutAndCopesWithFewer)
{
    // Four channels against a stereo layout: the first two are processed and the last two must
    // come out silent.
    juce::AudioBuffer<float> wide(4, blockSize);
    fill(wide);
    processor.processBlock(wide, midi);
    EXPECT_TRUE(allFinite(wide));
    EXPECT_GT(wide.getMagnitude(0, 0, blockSize), 0.0f);
    EXPECT_EQ(wide.getMagnitude(2, 0, blockSize), 0.0f);
    EXPECT_EQ(wide.getMagnitude(3, 0, blockSize), 0.0f);

    // One channel, fewer than the layout has, must still give finite output.
    juce::AudioBuffer<float> narrow(1, blockSize);
    fill(narrow);
    processor.processBlock(narrow, midi);
    EXPECT_TRUE(allFinite(narrow));
}

TEST_F(PreparedProcessorTest, EveryParameterReachesItsOwnSetting)
{
    set(id::mode, 3.0f);
    set(id::input, 12.0f);
    set(id::drive, 0.11f);
    set(id::character, 0.22f);
    set(id::tone, -0.33f);
    set(id::ceiling, -5.5f);
    set(id::mix, 0.66f);
    set(id::output, -24.0f);
    set(id::oversampling, 2.0f);
    set(id::bias, 0.44f);
    set(id::dynamics, 0.55f);
    set(id::lowGuard, 4.0f);

    // Enough blocks for the 20 ms gain ramps to settle; the mode parameters are taken
    // unsmoothed by the first block after a prepare.
    for (int block = 0; block < 8; ++block)
    {
        fill(buffer);
        processor.processBlock(buffer, midi);
    }

    const auto& params = processor.engine.getSmoothedParameters();
    EXPECT_EQ(processor.engine.getCurrentMode(), 3);
    EXPECT_FLOAT_EQ(params.drive, 0.11f);
    EXPECT_FLOAT_EQ(params.character, 0.22f);
    EXPECT_FLOAT_EQ(params.tone, -0.33f);
    EXPECT_FLOAT_EQ(params.ceilingDb, -5.5f);
    EXPECT_FLOAT_EQ(params.mix, 0.66f);
    EXPECT_FLOAT_EQ(params.bias, 0.44f);
    EXPECT_FLOAT_EQ(params.dynamics, 0.55f);
    // Worked: lowGuard index 4 reads as 120 Hz, and oversampling index 2 runs the engine at 4 x
    // 48000 = 192000 Hz.
    EXPECT_EQ(params.lowGuardHz, 120.0f);
    EXPECT_EQ(params.sampleRate, 4.0 * 48000.0);

    const auto& meters = processor.engine.getMeters();
    // Worked: 0.7 raised by 12 dB is about 0.7 x 3.98 = 2.79, above 2; -24 dB is a factor of about
    // 0.063, under 0.1.
    EXPECT_GT(meters.inputPeak.load(), 2.0f) << "+12 dB on a 0.7 peak";
    EXPECT_LT(meters.outputPeak.load(), 0.1f * meters.inputPeak.load()) << "-24 dB after the mix";
}

TEST_F(PreparedProcessorTest, NonFiniteParameterValuesFallBackToTheDefaults)
{
    // What a host can leave behind through its adapter, which sets normalised values as given:
    // the plain values the block reads turn NaN. (Planted there directly: the parameter objects
    // cannot be handed such a value without tripping the framework's range checks.)
    for (const auto* parameterId : { id::input, id::drive, id::character, id::tone, id::ceiling, id::mix, id::output,
                                     id::bias, id::dynamics })
        processor.apvts.getRawParameterValue(parameterId)->store(nan);
    ASSERT_TRUE(std::isnan(plain(id::drive)));

    // The framework turns a non-finite choice into index 0, but the block must not rely on
    // that: a cast of such a value to int is undefined.
    processor.apvts.getRawParameterValue(id::mode)->store(nan);
    processor.apvts.getRawParameterValue(id::oversampling)->store(std::numeric_limits<float>::infinity());
    // A NaN with its sign bit set too, so the check has to hold for that form as well.
    processor.apvts.getRawParameterValue(id::lowGuard)->store(-nan);

    for (int block = 0; block < 4; ++block)
    {
        fill(buffer);
        processor.processBlock(buffer, midi);
        ASSERT_TRUE(allFinite(buffer));
    }
    // The output is not silenced: the fallback values still pass signal.
    EXPECT_GT(buffer.getMagnitude(0, blockSize), 0.0f);
    // Worked: mode falls to 0, the infinite oversampling to index 1, and lowGuard to 60 Hz.
    EXPECT_EQ(processor.engine.getCurrentMode(), 0);
    EXPECT_EQ(processor.engine.getOversamplingFactorIndex(), 1);
    EXPECT_EQ(processor.engine.getSmoothedParameters().lowGuardHz, 60.0f);
}

TEST_F(PreparedProcessorTest, ProcessesInEveryModeWithoutAllocatingOrLocking)
{
    // Five modes by three factors, fifteen rounds; autoGain alternates with the mode and bypass is
    // on in one round only.
    for (int mode = 0; mode < 5; ++mode)
    {
        for (const auto oversampling : { 0.0f, 1.0f, 2.0f })
        {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", oversampling " << oversampling);
            set(id::mode, static_cast<float>(mode));
            set(id::oversampling, oversampling);
            set(id::autoGain, mode % 2 == 0 ? 1.0f : 0.0f);
            set(id::bypass, mode == 4 && oversampling == 2.0f ? 1.0f : 0.0f);
            // A note is added each round, so that dropping it happens inside the guarded blocks.
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 3);

            // Counts heap and lock calls made while the three blocks run; both must stay at zero.
            ovk::test::RealtimeGuard guard;
            for (int block = 0; block < 3; ++block)
            {
                fill(buffer);
                processor.processBlock(buffer, midi);
            }
            EXPECT_EQ(guard.heapCalls(), 0u);
            EXPECT_EQ(guard.lockCalls(), 0u);
            EXPECT_TRUE(allFinite(buffer));
            EXPECT_EQ(processor.engine.getCurrentMode(), mode);
        }
    }
}

TEST_F(PreparedProcessorTest, ResetClearsTheEngineWithoutAllocatingOrLocking)
{
    // Gains at their resting values, so that only the engine's state can tell the two
    // processors apart.
    const std::pair<const char*, float> settings[] = {
        { id::mode, 1.0f }, { id::oversampling, 2.0f }, { id::input, 0.0f }, { id::output, 0.0f },
        { id::ceiling, -0.3f }, { id::mix, 1.0f }, { id::drive, 0.8f },
    };
    // A second processor with the same settings, prepared but never fed audio, gives the reference
    // output.
    OrvaneClubQuellorAudioProcessor fresh;
    for (const auto& [parameterId, value] : settings)
    {
        set(parameterId, value);
        ovk::setParameterValue(fresh.apvts, parameterId, value);
    }
    fresh.prepareToPlay(48000.0, blockSize);

    for (int block = 0; block < 4; ++block)
    {
        fill(buffer);
        processor.processBlock(buffer, midi);
    }
    // The used processor must have produced real output, so that the reset has state to clear.
    ASSERT_GT(processor.engine.getMeters().outputPeak.load(), 0.1f);

    {
        ovk::test::RealtimeGuard guard;
        processor.reset();
        EXPECT_EQ(guard.heapCalls(), 0u);
        EXPECT_EQ(guard.lockCalls(), 0u);
    }
    // The meters read zero straight after the reset.
    EXPECT_EQ(processor.engine.getMeters().inputPeak.load(), 0.0f);
    EXPECT_EQ(processor.engine.getMeters().outputPeak.load(), 0.0f);

    // Nothing of the earlier audio bleeds into what follows: the filters, the oversamplers
    // and the DC blocker start from silence, as a new instance's do.
    juce::AudioBuffer<float> expected(2, blockSize);
    for (int block = 0; block < 2; ++block)
    {
        fill(buffer);
        fill(expected);
        processor.processBlock(buffer, midi);
        fresh.processBlock(expected, midi);
        // Exact float equality, sample by sample over two blocks: any state left from the earlier
        // audio would show as a difference.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ(buffer.getSample(channel, i), expected.getSample(channel, i)) << block << " " << channel << " " << i;
    }
}
} // namespace
