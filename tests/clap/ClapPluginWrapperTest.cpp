// SPDX-License-Identifier: GPL-3.0-or-later
#include "clap/ClapTestHost.h"
#include "clap/ClapTestProcessor.h"
#include "plugin/ClapEditorHost.h"
#include "plugin/ClapParameterIds.h"
#include "plugin/ClapPluginFactory.h"
#include "plugin/ClapPluginWrapper.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <thread>

namespace
{
using namespace ovk::clap;
using namespace ovk::test::clap;
using ovk::test::ClapTestProcessor;
using ovk::test::RealtimeGuard;

// A CLAP descriptor's feature array must end in a null pointer.
const char* const testFeatures[] = { "audio-effect", nullptr };
// The factory test compares every asked-for id with this one, character for character.
const clap_plugin_descriptor testDescriptor { clapVersion, "org.example.wrapper-test", "Wrapper Test", "ovk",
                                              "", "", "", "1.0.0", "Wrapper Test", testFeatures };

// Each test makes one instance through createClapPlugin against its own TestHost. The fixture
// keeps raw pointers to the plug-in, the processor and two extensions, and these stay valid only
// until destroy.
class ClapWrapperTest : public testing::Test
{
protected:
    // An ASSERT that fails here returns from create alone, not from the test. This is why
    // createWithGui's callers check HasFatalFailure before they go on.
    void create(TestHost::Options options = {}, bool stereo = true, bool withEditor = false)
    {
        host = std::make_unique<TestHost>(options);
        plugin = createClapPlugin(host->get(), testDescriptor.id, testDescriptor,
                                  [this, stereo, withEditor]
                                  {
                                      // The processor is handed over as a unique_ptr. The fixture
                                      // remembers only its address, which destroy clears once the
                                      // instance has been torn down.
                                      auto created = std::make_unique<ClapTestProcessor>(stereo, withEditor);
                                      processor = created.get();
                                      return created;
                                  },
                                  ClapTestProcessor::restoreInto);
        ASSERT_NE(plugin, nullptr);
        // Extensions are looked up only after init has succeeded.
        ASSERT_TRUE(plugin->init(plugin));

        params = extension<clap_plugin_params>(CLAP_EXT_PARAMS);
        state = extension<clap_plugin_state>(CLAP_EXT_STATE);
        ASSERT_NE(params, nullptr);
        ASSERT_NE(state, nullptr);
    }

    void TearDown() override
    {
        // Destroying the instance here, before the check, is what gives the message thread back to
        // the test runner.
        destroy();

        // The adapter's private message thread stood in for JUCE's message thread while an
        // instance lived; once the last instance is gone the test runner's thread is it again.
        EXPECT_TRUE(juce::MessageManager::getInstance()->isThisTheMessageThread());
    }

    // Can be called more than once. A null plug-in is skipped, and both pointers are cleared so
    // that no later call reaches a destroyed instance.
    void destroy()
    {
        if (plugin != nullptr)
            plugin->destroy(plugin);

        plugin = nullptr;
        processor = nullptr;
    }

    // An instance whose host runs the loop, with its gui created around the test editor.
    void createWithGui()
    {
        // Stereo, with the test editor. Fatal failures here return only from this helper, so
        // callers must check HasFatalFailure.
        create({ true, true, true }, true, true);
        const auto* gui = extension<clap_plugin_gui>(CLAP_EXT_GUI);
        ASSERT_NE(gui, nullptr);
        // The last argument asks for an embedded window, not a floating one.
        ASSERT_TRUE(gui->create(plugin, CLAP_WINDOW_API_X11, false));
        ASSERT_NE(processor->getActiveEditor(), nullptr);
    }

    template <typename Extension>
    const Extension* extension(const char* id) const
    {
        // Gives nullptr for any extension the plug-in does not offer. Callers assert on that
        // before they use the result.
        return static_cast<const Extension*>(plugin->get_extension(plugin, id));
    }

    // The result is dereferenced unchecked, so the id must name one of the processor's parameters.
    juce::RangedAudioParameter& parameter(const char* id) { return *processor->apvts.getParameter(id); }

    // What the editor does: one complete gesture through the framework.
    void changeFromEditor(const char* id, float plainValue)
    {
        auto& p = parameter(id);
        p.beginChangeGesture();
        p.setValueNotifyingHost(p.convertTo0to1(plainValue));
        p.endChangeGesture();
    }

    void activate(double sampleRate = 44100.0, std::uint32_t maxFrames = 512)
    {
        // The minimum frame count is 1. Both calls are asserted, so a refused activation ends the
        // helper.
        ASSERT_TRUE(plugin->activate(plugin, sampleRate, 1, maxFrames));
        ASSERT_TRUE(plugin->start_processing(plugin));
    }

    // Owns the host. An instance must be destroyed before its host is replaced or released.
    std::unique_ptr<TestHost> host;
    const clap_plugin* plugin = nullptr;
    ClapTestProcessor* processor = nullptr;
    const clap_plugin_params* params = nullptr;
    const clap_plugin_state* state = nullptr;
};

//==============================================================================
TEST_F(ClapWrapperTest, ParameterIdsAreStableHashesWithoutCollisions)
{
    create();
    ASSERT_EQ(params->count(plugin), std::size(expectedClapParameters));

    // A set drops duplicates, so its size equals the table's size only when no two hashes
    // collided.
    std::set<clap_id> seen;

    for (std::uint32_t i = 0; i < params->count(plugin); ++i)
    {
        clap_param_info info;
        ASSERT_TRUE(params->get_info(plugin, i, &info));
        EXPECT_EQ(info.id, expectedClapParameters[i].clapId) << expectedClapParameters[i].id;
        // Checks the stored id against a fresh hash of the string id, so the table and the hash
        // function must agree.
        EXPECT_EQ(info.id, hashParameterId(expectedClapParameters[i].id));
        EXPECT_NE(info.id, CLAP_INVALID_ID);
        seen.insert(info.id);
    }

    EXPECT_EQ(seen.size(), std::size(expectedClapParameters));
}

TEST_F(ClapWrapperTest, ParameterInfoCarriesRangesDefaultsAndFlags)
{
    create();

    struct Expected
    {
        const char* id;
        const char* name;
        double min, max, defaultValue;
        bool stepped;
    };

    const Expected expected[] = {
        { "mode", "Type", 0, 4, 0, true },          { "input", "Input", -24, 24, 0, false },
        { "ceiling", "Ceiling", -12, 0, -0.3, false }, { "output", "Output", -24, 12, 0, false },
        { "autoGain", "Auto Gain", 0, 1, 0, true }, { "bypass", "Bypass", 0, 1, 0, true },
        { "oversampling", "Oversampling", 0, 2, 1, true }, { "dynamics", "Dynamics", 0, 1, 0.2, false },
        { "lowGuard", "Low Guard", 0, 4, 2, true },
    };

    for (const auto& e : expected)
    {
        // Indexes come from the framework, so the table above can list parameters in any order.
        const auto index = static_cast<std::uint32_t>(parameter(e.id).getParameterIndex());
        clap_param_info info;
        ASSERT_TRUE(params->get_info(plugin, index, &info));

        EXPECT_STREQ(info.name, e.name);
        EXPECT_STREQ(info.module, "");
        EXPECT_EQ(info.cookie, nullptr);
        EXPECT_DOUBLE_EQ(info.min_value, e.min) << e.id;
        EXPECT_DOUBLE_EQ(info.max_value, e.max) << e.id;
        EXPECT_NEAR(info.default_value, e.defaultValue, 1.0e-6) << e.id;
        EXPECT_TRUE(info.flags & CLAP_PARAM_IS_AUTOMATABLE) << e.id;
        EXPECT_EQ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, e.stepped) << e.id;
        // No flag other than automatable and stepped may be set; even the bypass parameter does
        // not carry CLAP's bypass flag.
        EXPECT_EQ(info.flags & ~(CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_STEPPED), 0u) << e.id;
    }

    clap_param_info info;
    EXPECT_FALSE(params->get_info(plugin, 14, &info));
    // A null info pointer is refused instead of being written through.
    EXPECT_FALSE(params->get_info(plugin, 0, nullptr));
}

TEST_F(ClapWrapperTest, ValuesAndTextsUseTheFrameworkConversions)
{
    create();

    struct Case
    {
        const char* id;
        double plain;
        const char* text;
    };

    // Each case is converted to text and back again. The texts show the decimal places and choice
    // names that the framework's conversions give.
    const Case cases[] = {
        { "input", 0.0, "0.00" },     { "input", 6.5, "6.50" },       { "drive", 0.25, "0.250" },
        { "ceiling", -0.3, "-0.30" }, { "mode", 2.0, "Club Heat" },   { "oversampling", 2.0, "4x" },
        { "lowGuard", 2.0, "60 Hz" }, { "bypass", 1.0, "On" },        { "autoGain", 0.0, "Off" },
        { "output", 40.0, "12.00" }, // beyond the range: clamped
    };

    for (const auto& c : cases)
    {
        const auto id = clapIdOf(c.id);
        char text[64];
        ASSERT_TRUE(params->value_to_text(plugin, id, c.plain, text, sizeof(text))) << c.id;
        EXPECT_STREQ(text, c.text) << c.id;

        double back = -999.0;
        ASSERT_TRUE(params->text_to_value(plugin, id, c.text, &back)) << c.id;
        // The plain value is clamped to 12 to allow for the output case. 40 becomes "12.00", that
        // text reads back as 12, and min(40, 12) is 12. For every other case the plain value is
        // already at most 12.
        EXPECT_NEAR(back, std::min(c.plain, 12.0), 1.0e-6) << c.id;
    }

    double value = 0.0;
    ASSERT_TRUE(params->get_value(plugin, clapIdOf("lowGuard"), &value));
    // These are the defaults from the info test: lowGuard starts at 2 and ceiling at -0.3.
    EXPECT_EQ(value, 2.0);
    ASSERT_TRUE(params->get_value(plugin, clapIdOf("ceiling"), &value));
    EXPECT_NEAR(value, -0.3, 1.0e-6);

    // A small buffer gets a cut, terminated text.
    char small[4];
    ASSERT_TRUE(params->value_to_text(plugin, clapIdOf("mode"), 3.0, small, sizeof(small)));
    // Four bytes hold three characters and the terminator, so the text is cut rather than left
    // unterminated.
    EXPECT_STREQ(small, "Bas");

    char text[16];
    // The id 12345 names no parameter here. The refusals after it cover a null buffer, a zero-size
    // buffer and a value that is not a number.
    EXPECT_FALSE(params->value_to_text(plugin, 12345u, 0.0, text, sizeof(text)));
    EXPECT_FALSE(params->value_to_text(plugin, clapIdOf("drive"), 0.0, nullptr, 16));
    EXPECT_FALSE(params->value_to_text(plugin, clapIdOf("drive"), 0.0, text, 0));
    EXPECT_FALSE(params->value_to_text(plugin, clapIdOf("drive"), std::nan(""), text, sizeof(text)));
    // Text that reads as no number at all gives the host no value outside the range.
    for (const char* notANumber : { "nan", "-NaN" })
    {
        // The preset value shows that a refused conversion leaves the output untouched.
        value = -999.0;
        EXPECT_FALSE(params->text_to_value(plugin, clapIdOf("drive"), notANumber, &value)) << notANumber;
        EXPECT_EQ(value, -999.0) << notANumber;
    }

    // Unlike NaN, infinity counts as a number: it is clamped to drive's maximum and accepted.
    ASSERT_TRUE(params->text_to_value(plugin, clapIdOf("drive"), "inf", &value));
    EXPECT_EQ(value, 1.0);

    EXPECT_FALSE(params->text_to_value(plugin, clapIdOf("drive"), nullptr, &value));
    EXPECT_FALSE(params->text_to_value(plugin, clapIdOf("drive"), "0.5", nullptr));
    EXPECT_FALSE(params->get_value(plugin, 12345u, &value));
    EXPECT_FALSE(params->get_value(plugin, clapIdOf("drive"), nullptr));
}

//==============================================================================
TEST_F(ClapWrapperTest, HostParameterEventsApplyBeforeTheBlockAndAreNotEchoed)
{
    create();
    activate();

    // Both channels carry a constant 0.25, so any gain shows up as a plain ratio.
    AudioBlock block(2, 256);

    for (std::uint32_t i = 0; i < block.frames; ++i)
        block.input[0][i] = block.input[1][i] = 0.25f;

    InputEvents in;
    // 6.0206 dB is a gain of 2, so 0.25 in is expected to come out as 0.5.
    in.addParameterValue(clapIdOf("input"), 6.0206, 100); // +6 dB, late in the block
    in.addParameterValue(clapIdOf("mode"), 3.0);
    OutputEvents out;

    ASSERT_EQ(plugin->process(plugin, &block.with(in, out)), CLAP_PROCESS_CONTINUE);

    // Applied to the whole block: no sample-accurate split.
    EXPECT_NEAR(block.output[0][0], 0.5f, 1.0e-3f);
    // The last sample of the second channel is checked as well, because the gain must cover both
    // channels to the end.
    EXPECT_NEAR(block.output[1][255], 0.5f, 1.0e-3f);
    // The host's 6.0206 is stored as 6.02, within 1e-4.
    EXPECT_NEAR(processor->raw("input"), 6.02f, 1.0e-4f);
    EXPECT_EQ(processor->raw("mode"), 3.0f);
    // Values that come from the host are never sent back to it as output events.
    EXPECT_TRUE(out.received.empty());

    double value = 0.0;
    ASSERT_TRUE(params->get_value(plugin, clapIdOf("mode"), &value));
    EXPECT_EQ(value, 3.0);
}

TEST_F(ClapWrapperTest, FlushAppliesHostValuesWhileInactive)
{
    create();

    InputEvents in;
    in.addParameterValue(clapIdOf("drive"), 0.75);
    in.addParameterValue(clapIdOf("bypass"), 1.0);
    OutputEvents out;
    // No activate comes before this call, so the values travel through flush alone.
    params->flush(plugin, in.get(), out.get());

    EXPECT_NEAR(processor->raw("drive"), 0.75f, 1.0e-6f);
    EXPECT_EQ(processor->raw("bypass"), 1.0f);
    EXPECT_TRUE(out.received.empty());
}

TEST_F(ClapWrapperTest, EditorChangesReachTheHostAsOneGesture)
{
    create();

    changeFromEditor("drive", 0.6f);
    // The editor's change asks the host for a flush. The events wait until that flush happens.
    EXPECT_GE(host->flushRequests.load(), 1);

    OutputEvents out;
    params->flush(plugin, nullptr, out.get());

    // One gesture gives exactly three events, in order: begin, value, end.
    ASSERT_EQ(out.received.size(), 3u);
    EXPECT_EQ(out.received[0].type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ(out.received[1].type, CLAP_EVENT_PARAM_VALUE);
    EXPECT_EQ(out.received[2].type, CLAP_EVENT_PARAM_GESTURE_END);

    for (const auto& r : out.received)
        EXPECT_EQ(r.id, clapIdOf("drive"));

    EXPECT_NEAR(out.received[1].value, 0.6, 1.0e-6);
    // The value event is marked live, as an editor change rather than recorded automation.
    EXPECT_TRUE(out.received[1].flags & CLAP_EVENT_IS_LIVE);

    OutputEvents again;
    params->flush(plugin, nullptr, again.get());
    // The first flush drains the queue, so a second one sends nothing.
    EXPECT_TRUE(again.received.empty());
}

TEST_F(ClapWrapperTest, TheUsersChangesMarkTheStateDirtyOncePerBurstFromTheMainThread)
{
    create();

    // Changes made before the host gets round to its main thread ask it once, and the host
    // hears of them there, once.
    changeFromEditor("drive", 0.6f);
    changeFromEditor("tone", -0.5f);
    changeFromEditor("mode", 2.0f);
    // Three changes made before the callback has run ask the host only once, and no dirty mark is
    // sent yet.
    EXPECT_EQ(host->callbackRequests, 1);
    EXPECT_EQ(host->dirtyMarks, 0);

    host->runRequestedCallback(plugin);
    EXPECT_EQ(host->dirtyMarks, 1);
    // A call the plug-in did not ask for, with nothing pending, must not mark the state dirty a
    // second time.
    plugin->on_main_thread(plugin); // a host may call it for reasons of its own
    EXPECT_EQ(host->dirtyMarks, 1);

    // A knob clicked without moving changes nothing; the next real change asks again.
    auto& drive = parameter("drive");
    drive.beginChangeGesture();
    drive.endChangeGesture();
    // A gesture with no value change between begin and end asks nothing of the host.
    EXPECT_EQ(host->callbackRequests, 1);

    changeFromEditor("mix", 0.25f);
    EXPECT_EQ(host->callbackRequests, 2);
    host->runRequestedCallback(plugin);
    EXPECT_EQ(host->dirtyMarks, 2);
    // Every dirty mark so far has been sent from the host's main thread.
    EXPECT_EQ(host->dirtyMarksOffMainThread, 0);

    // A host without the state extension is never asked.
    destroy();
    create({ true, true, false, false });
    changeFromEditor("drive", 0.1f);
    EXPECT_EQ(host->callbackRequests, 0);
}

TEST_F(ClapWrapperTest, EditorChangesTravelThroughProcessWhileActive)
{
    create();
    activate();

    changeFromEditor("mode", 4.0f);
    changeFromEditor("input", -3.5f);

    AudioBlock block(2, 64);
    InputEvents in;
    OutputEvents out;
    ASSERT_EQ(plugin->process(plugin, &block.with(in, out)), CLAP_PROCESS_CONTINUE);

    // Two gestures give begin, value, end twice. That puts the value events at indexes 1 and 4.
    ASSERT_EQ(out.received.size(), 6u);
    EXPECT_EQ(out.received[1].id, clapIdOf("mode"));
    EXPECT_EQ(out.received[1].value, 4.0);
    EXPECT_EQ(out.received[4].id, clapIdOf("input"));
    EXPECT_NEAR(out.received[4].value, -3.5, 1.0e-6);
}

TEST_F(ClapWrapperTest, EventsTheHostCannotTakeYetWaitInOrder)
{
    create();
    changeFromEditor("tone", 0.5f);

    OutputEvents full;
    // The host's list takes one event and refuses the rest.
    full.capacity = 1;
    params->flush(plugin, nullptr, full.get());
    ASSERT_EQ(full.received.size(), 1u);
    EXPECT_EQ(full.received[0].type, CLAP_EVENT_PARAM_GESTURE_BEGIN);

    OutputEvents rest;
    params->flush(plugin, nullptr, rest.get());
    // The two refused events stay queued and come out at the next flush, still in order.
    ASSERT_EQ(rest.received.size(), 2u);
    EXPECT_EQ(rest.received[0].type, CLAP_EVENT_PARAM_VALUE);
    EXPECT_EQ(rest.received[1].type, CLAP_EVENT_PARAM_GESTURE_END);
}

TEST_F(ClapWrapperTest, AnOverflowedQueueLeavesTheHostInStep)
{
    create();

    auto& drive = parameter("drive");
    drive.beginChangeGesture();

    // Pushes 100 more values than the outgoing queue can hold, each between 0 and 0.999, so the
    // queue overflows while the gesture is open.
    for (std::size_t i = 0; i < ClapPluginWrapper::outgoingQueueCapacity + 100; ++i)
        drive.setValueNotifyingHost(static_cast<float>(i % 1000) / 1000.0f);

    drive.setValueNotifyingHost(0.123f);
    drive.endChangeGesture(); // lost in the overflow

    OutputEvents out;
    params->flush(plugin, nullptr, out.get());

    // The last value the host sees for every parameter is its current one, and every
    // gesture it saw begin has ended.
    std::map<clap_id, double> lastValue;
    std::map<clap_id, int> openGestures;

    for (const auto& r : out.received)
    {
        if (r.type == CLAP_EVENT_PARAM_VALUE)
            lastValue[r.id] = r.value;
        else if (r.type == CLAP_EVENT_PARAM_GESTURE_BEGIN)
            ++openGestures[r.id];
        else if (r.type == CLAP_EVENT_PARAM_GESTURE_END)
            --openGestures[r.id];
    }

    EXPECT_NEAR(lastValue[clapIdOf("drive")], 0.123, 1.0e-6);
    // Every parameter gets a value, not only drive. After an overflow the host is sent a value for
    // every parameter, which brings it back in step.
    EXPECT_EQ(lastValue.size(), std::size(expectedClapParameters));

    for (const auto& [id, open] : openGestures)
        EXPECT_EQ(open, 0) << id;

    OutputEvents after;
    params->flush(plugin, nullptr, after.get());
    // The overflow has been settled, so nothing is left for a later flush.
    EXPECT_TRUE(after.received.empty());
}

//==============================================================================
// The audio thread's work: host events in, audio, editor events out.
TEST_F(ClapWrapperTest, ProcessAllocatesNothingAndAddsNoLockToTheFramework)
{
    create();
    activate(48000.0, 256);

    AudioBlock block(2, 256);
    InputEvents noEvents;
    OutputEvents out;
    // Reserving room here keeps the test's own list of received events from allocating inside the
    // guard.
    out.received.reserve(64);
    // A first block is run outside any guard, so that work done only on the first call is not
    // counted.
    ASSERT_EQ(plugin->process(plugin, &block.with(noEvents, out)), CLAP_PROCESS_CONTINUE); // warm-up

    changeFromEditor("drive", 0.9f);
    changeFromEditor("tone", -0.5f);

    {
        // Heap and lock calls are counted only while the guard lives.
        RealtimeGuard guard;
        plugin->process(plugin, &block.with(noEvents, out));
        EXPECT_EQ(guard.heapCalls(), 0u);
        EXPECT_EQ(guard.lockCalls(), 0u);
    }

    // The two editor gestures queued before the guarded block leave through it, three events each.
    EXPECT_EQ(out.received.size(), 6u);

    // A host value reaches the parameter state's raw values only through the framework's
    // parameter notification, whose listener lists take their own locks. The adapter adds
    // nothing to that: the same count as the bare notification.
    auto& character = parameter("character");
    std::size_t frameworkLocks = 0;
    {
        RealtimeGuard guard;
        character.setValueNotifyingHost(0.1f);
        frameworkLocks = guard.lockCalls();
    }
    OutputEvents discard;
    // Drains the events the measurement queued, so they do not end up in the next block's output.
    params->flush(plugin, nullptr, discard.get());

    InputEvents in;
    in.addParameterValue(clapIdOf("character"), 0.7);
    in.addParameterValue(clapIdOf("mix"), 0.5);
    in.addParameterValue(clapIdOf("lowGuard"), 4.0);

    {
        RealtimeGuard guard;
        plugin->process(plugin, &block.with(in, out));
        EXPECT_EQ(guard.heapCalls(), 0u);
        // Three host values cost exactly three bare notifications' worth of locks, so the adapter
        // itself adds none.
        EXPECT_EQ(guard.lockCalls(), 3 * frameworkLocks);
    }

    // The value passed through the guarded block reaches the processor.
    EXPECT_NEAR(processor->raw("mix"), 0.5f, 1.0e-6f);
}

TEST_F(ClapWrapperTest, ProcessCopesWithTheHostsBufferShapes)
{
    create();
    // The maximum is 128 frames per block.
    activate(96000.0, 128);

    InputEvents in;
    OutputEvents out;

    // A block longer than promised is processed in parts.
    AudioBlock longBlock(2, 300);
    std::fill(longBlock.input[0].begin(), longBlock.input[0].end(), 1.0f);
    std::fill(longBlock.input[1].begin(), longBlock.input[1].end(), -1.0f);
    ASSERT_EQ(plugin->process(plugin, &longBlock.with(in, out)), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(longBlock.output[0][299], 1.0f);
    EXPECT_EQ(longBlock.output[1][299], -1.0f);
    // 300 frames with a maximum of 128 are processed as 128, 128 and 44: three calls to the
    // processor.
    EXPECT_EQ(processor->blocks, 3);

    // The same buffers for input and output (an in-place pair).
    AudioBlock inPlace(2, 64);
    // The input and output point at the same buffers, so the 0.5 written into the output below is
    // also the input.
    inPlace.record.audio_inputs = inPlace.record.audio_outputs;
    std::fill(inPlace.output[0].begin(), inPlace.output[0].end(), 0.5f);
    ASSERT_EQ(plugin->process(plugin, &inPlace.with(in, out)), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(inPlace.output[0][10], 0.5f);

    // No input at all: silence in, silence out.
    AudioBlock noInput(2, 64);
    // The output is filled with 9 beforehand, so the 0 checked below proves that the wrapper wrote
    // silence.
    noInput.output[0].assign(64, 9.0f);
    noInput.record.audio_inputs = nullptr;
    noInput.record.audio_inputs_count = 0;
    ASSERT_EQ(plugin->process(plugin, &noInput.with(in, out)), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(noInput.output[0][5], 0.0f);

    // A mono output for a stereo layout: the first channel is still written.
    AudioBlock mono(1, 64);
    std::fill(mono.input[0].begin(), mono.input[0].end(), 0.25f);
    // Only one output channel is given for a stereo processor, and that channel is still written.
    ASSERT_EQ(plugin->process(plugin, &mono.with(in, out)), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(mono.output[0][63], 0.25f);

    // No output buffer: refused.
    AudioBlock noOutput(2, 64);
    noOutput.record.audio_outputs = nullptr;
    noOutput.record.audio_outputs_count = 0;
    // A block with nowhere to write refuses instead of processing.
    EXPECT_EQ(plugin->process(plugin, &noOutput.with(in, out)), CLAP_PROCESS_ERROR);

    // An empty block only carries events.
    AudioBlock empty(2, 0);
    // The same event list was empty for every block above, so this is its only event.
    in.addParameterValue(clapIdOf("drive"), 0.5);
    EXPECT_EQ(plugin->process(plugin, &empty.with(in, out)), CLAP_PROCESS_CONTINUE);
    EXPECT_NEAR(processor->raw("drive"), 0.5f, 1.0e-6f);
}

TEST_F(ClapWrapperTest, MalformedEventsAreIgnored)
{
    create();
    activate();

    const auto before = processor->raw("drive");

    InputEvents in;
    // Every event added below is malformed or of a kind the wrapper skips, so none of them may
    // move drive.
    in.addNull();
    in.addParameterValue(0xdeadbeefu, 0.5);                          // unknown parameter
    in.addParameterValue(clapIdOf("drive"), std::nan(""));           // not a number
    auto otherSpace = InputEvents::makeParameterValue(clapIdOf("drive"), 0.9);
    // Space 7 is not the core event space.
    otherSpace.header.space_id = 7;
    in.add(otherSpace);
    auto tooShort = InputEvents::makeParameterValue(clapIdOf("drive"), 0.9);
    // The size given is that of a bare header, too short for a parameter value event.
    tooShort.header.size = sizeof(clap_event_header);
    in.add(tooShort);
    auto modulation = InputEvents::makeParameterValue(clapIdOf("drive"), 0.9);
    // A modulation event is not a value change.
    modulation.header.type = CLAP_EVENT_PARAM_MOD;
    in.add(modulation);
    clap_event_param_gesture gesture {};
    gesture.header = { sizeof(gesture), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_GESTURE_BEGIN, 0 };
    gesture.param_id = clapIdOf("drive");
    // Gestures that come from the host change no value.
    in.add(gesture);
    clap_event_header note { sizeof(clap_event_header), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_ON, 0 };
    in.add(note);

    AudioBlock block(2, 32);
    OutputEvents out;
    EXPECT_EQ(plugin->process(plugin, &block.with(in, out)), CLAP_PROCESS_CONTINUE);
    // Drive must be exactly as it was, with not even a rounding change.
    EXPECT_EQ(processor->raw("drive"), before);

    // Lists without their functions, and no lists at all.
    clap_input_events broken {};
    clap_output_events brokenOut {};
    block.record.in_events = &broken;
    block.record.out_events = &brokenOut;
    // The lists have null function pointers. The block is still processed rather than refused.
    EXPECT_EQ(plugin->process(plugin, &block.record), CLAP_PROCESS_CONTINUE);
    block.record.in_events = nullptr;
    block.record.out_events = nullptr;
    EXPECT_EQ(plugin->process(plugin, &block.record), CLAP_PROCESS_CONTINUE);
    params->flush(plugin, nullptr, nullptr);
    // Only a missing process record is refused.
    EXPECT_EQ(plugin->process(plugin, nullptr), CLAP_PROCESS_ERROR);
}

TEST_F(ClapWrapperTest, LifecycleMapsOntoTheProcessor)
{
    create();
    AudioBlock block(2, 32);
    InputEvents in;
    OutputEvents out;

    // A block sent before activation is refused.
    EXPECT_EQ(plugin->process(plugin, &block.with(in, out)), CLAP_PROCESS_ERROR); // not active

    EXPECT_FALSE(plugin->activate(plugin, 0.0, 1, 512));
    EXPECT_FALSE(plugin->activate(plugin, std::nan(""), 1, 512));
    EXPECT_FALSE(plugin->activate(plugin, 44100.0, 1, 0));
    // These are refused in turn: a zero or NaN rate, a maximum of 0 frames, and a minimum of 600
    // frames above the maximum of 512.
    EXPECT_FALSE(plugin->activate(plugin, 44100.0, 600, 512));
    EXPECT_FALSE(plugin->start_processing(plugin));
    // None of the refused activations prepared the processor.
    EXPECT_EQ(processor->prepareCalls, 0);

    ASSERT_TRUE(plugin->activate(plugin, 96000.0, 32, 512));
    EXPECT_EQ(processor->prepareCalls, 1);
    EXPECT_EQ(processor->preparedRate, 96000.0);
    EXPECT_EQ(processor->getSampleRate(), 96000.0);
    // The processor is prepared with the host's maximum block size.
    EXPECT_EQ(processor->getBlockSize(), 512);
    EXPECT_FALSE(plugin->activate(plugin, 44100.0, 32, 512)); // already active

    EXPECT_TRUE(plugin->start_processing(plugin));
    plugin->reset(plugin);
    EXPECT_EQ(processor->resetCalls, 1);
    plugin->stop_processing(plugin);
    plugin->deactivate(plugin);
    EXPECT_EQ(processor->releaseCalls, 1);
    plugin->deactivate(plugin);
    // A second deactivate does not release the processor again.
    EXPECT_EQ(processor->releaseCalls, 1);

    // Called with nothing pending, after the instance has been deactivated.
    plugin->on_main_thread(plugin);
}

//==============================================================================
TEST_F(ClapWrapperTest, StateTravelsThroughPartialStreamsIntoASecondInstance)
{
    create();
    changeFromEditor("mode", 3.0f);
    changeFromEditor("ceiling", -4.5f);
    changeFromEditor("autoGain", 1.0f);

    // The save and load streams are the test's partial streams, built with sizes 7 and 5. Save and
    // load must therefore cope with short writes and short reads.
    OutputStream saved(7);
    ASSERT_TRUE(state->save(plugin, saved.get()));
    ASSERT_GT(saved.data.size(), 9u);
    // The saved block begins with the processor's "VC2!" tag.
    EXPECT_EQ(std::string(saved.data.begin(), saved.data.begin() + 4), "VC2!");

    const auto* first = plugin;
    plugin = nullptr;
    // The first instance and its host are kept alive while a second instance is created. The host
    // is released at the end of the test, after the first instance is destroyed.
    auto firstHost = std::move(host);

    create();
    InputStream source(saved.data, 5);
    ASSERT_TRUE(state->load(plugin, source.get()));
    EXPECT_EQ(processor->raw("mode"), 3.0f);
    EXPECT_NEAR(processor->raw("ceiling"), -4.5f, 1.0e-6f);
    EXPECT_EQ(processor->raw("autoGain"), 1.0f);

    // The host asked for the change and reads the values itself: it is told nothing.
    EXPECT_EQ(host->rescans, 0);
    // A loaded state neither asks for a rescan nor queues any events for the host.
    EXPECT_EQ(host->flushRequests, 0);
    OutputEvents out;
    params->flush(plugin, nullptr, out.get());
    EXPECT_TRUE(out.received.empty());

    first->destroy(first);
}

// Without a run loop from the host, JUCE's message thread is the adapter's own, where the
// editor's gestures begin their undo steps in the parameter state. A host's state calls come
// from its main thread and hold JUCE's message lock, as its gui calls do, so that neither
// runs while the other does.
TEST_F(ClapWrapperTest, AHostsStateCallsHoldJucesMessageLock)
{
    create({ true, true, false });
    // The host runs no loop, so the adapter's own thread is JUCE's message thread, not this one.
    ASSERT_FALSE(juce::MessageManager::getInstance()->isThisTheMessageThread());

    OutputStream saved;
    ASSERT_TRUE(state->save(plugin, saved.get()));
    EXPECT_TRUE(processor->stateCallHeldMessageLock) << "save";

    // The flag is reset so that only the load call can set it again.
    processor->stateCallHeldMessageLock = false;
    InputStream source(saved.data);
    ASSERT_TRUE(state->load(plugin, source.get()));
    EXPECT_TRUE(processor->stateCallHeldMessageLock) << "load";
}

TEST_F(ClapWrapperTest, BrokenStreamsAreRefusedOrIgnored)
{
    create();
    changeFromEditor("drive", 0.8f);

    OutputStream good;
    ASSERT_TRUE(state->save(plugin, good.get()));

    OutputStream failing;
    failing.failing = true;
    // A stream whose writes fail makes save report failure.
    EXPECT_FALSE(state->save(plugin, failing.get()));

    // Drive is changed after the save, so a load that was wrongly accepted would show up as 0.8.
    changeFromEditor("drive", 0.1f);

    // A stream that ends early holds a cut block: the processor ignores it.
    std::vector<std::uint8_t> cut(good.data.begin(), good.data.begin() + static_cast<long>(good.data.size() / 2));
    InputStream early(cut);
    EXPECT_FALSE(state->load(plugin, early.get()));
    EXPECT_NEAR(processor->raw("drive"), 0.1f, 1.0e-6f);

    // 300 bytes that are not a saved state, read 64 at a time.
    InputStream garbage(std::vector<std::uint8_t>(300, 0x5a), 64);
    EXPECT_FALSE(state->load(plugin, garbage.get()));
    EXPECT_NEAR(processor->raw("drive"), 0.1f, 1.0e-6f);
    // None of the refused loads reached the processor as an accepted state.
    EXPECT_EQ(processor->acceptedStates, 0);

    InputStream broken(good.data);
    // This stream fails partway through a read of a good state.
    broken.failAt = 10;
    EXPECT_FALSE(state->load(plugin, broken.get()));

    InputStream empty({});
    EXPECT_FALSE(state->load(plugin, empty.get()));

    clap_istream noRead {};
    clap_ostream noWrite {};
    // Streams with no functions, and no streams at all, are refused for both directions.
    EXPECT_FALSE(state->load(plugin, &noRead));
    EXPECT_FALSE(state->save(plugin, &noWrite));
    EXPECT_FALSE(state->load(plugin, nullptr));
    EXPECT_FALSE(state->save(plugin, nullptr));
    EXPECT_NEAR(processor->raw("drive"), 0.1f, 1.0e-6f);
}

//==============================================================================
TEST_F(ClapWrapperTest, PortsLatencyAndTailFollowTheProcessor)
{
    for (const bool stereo : { true, false })
    {
        // Each pass builds a new instance, once for a stereo processor and once for a mono one.
        create({}, stereo);
        const auto* ports = extension<clap_plugin_audio_ports>(CLAP_EXT_AUDIO_PORTS);
        ASSERT_NE(ports, nullptr);

        for (const bool isInput : { true, false })
        {
            ASSERT_EQ(ports->count(plugin, isInput), 1u);
            clap_audio_port_info info;
            ASSERT_TRUE(ports->get(plugin, 0, isInput, &info));
            EXPECT_EQ(info.id, 0u);
            EXPECT_STREQ(info.name, isInput ? "Input" : "Output");
            EXPECT_EQ(info.flags, CLAP_AUDIO_PORT_IS_MAIN);
            EXPECT_EQ(info.channel_count, stereo ? 2u : 1u);
            EXPECT_STREQ(info.port_type, stereo ? CLAP_PORT_STEREO : CLAP_PORT_MONO);
            // The in-place pair id is 0, the id of the one port in the other direction, so input
            // and output are offered as a pair.
            EXPECT_EQ(info.in_place_pair, 0u);
            EXPECT_FALSE(ports->get(plugin, 1, isInput, &info));
            EXPECT_FALSE(ports->get(plugin, 0, isInput, nullptr));
        }

        const auto* notes = extension<clap_plugin_note_ports>(CLAP_EXT_NOTE_PORTS);
        ASSERT_NE(notes, nullptr);
        EXPECT_EQ(notes->count(plugin, true), 0u);
        EXPECT_EQ(notes->count(plugin, false), 0u);

        const auto* latency = extension<clap_plugin_latency>(CLAP_EXT_LATENCY);
        const auto* tail = extension<clap_plugin_tail>(CLAP_EXT_TAIL);
        ASSERT_NE(latency, nullptr);
        ASSERT_NE(tail, nullptr);
        activate();
        EXPECT_EQ(latency->get(plugin), 0u);
        EXPECT_EQ(tail->get(plugin), 0u);

        if (! stereo)
        {
            AudioBlock block(1, 64);
            std::fill(block.input[0].begin(), block.input[0].end(), 0.5f);
            InputEvents in;
            OutputEvents out;
            ASSERT_EQ(plugin->process(plugin, &block.with(in, out)), CLAP_PROCESS_CONTINUE);
            // The mono instance is processed too, and its one channel is written.
            EXPECT_EQ(block.output[0][63], 0.5f);
        }

        plugin->stop_processing(plugin);
        plugin->deactivate(plugin);
        // Each pass destroys its own instance, so the next create starts afresh.
        destroy();
    }
}

TEST_F(ClapWrapperTest, UnknownExtensionsAndNullPluginsAreRefused)
{
    create();
    EXPECT_EQ(plugin->get_extension(plugin, "clap.unknown"), nullptr);
    EXPECT_EQ(plugin->get_extension(plugin, nullptr), nullptr);
    // A draft id and an extension that is never offered are refused just like an unknown id.
    EXPECT_EQ(plugin->get_extension(plugin, "clap.params.draft"), nullptr);
    EXPECT_EQ(plugin->get_extension(plugin, "clap.audio-ports-config"), nullptr);

    // Every entry refuses a null plug-in instead of dereferencing it.
    EXPECT_FALSE(plugin->init(nullptr));
    EXPECT_FALSE(plugin->activate(nullptr, 44100.0, 1, 64));
    EXPECT_FALSE(plugin->start_processing(nullptr));
    plugin->stop_processing(nullptr);
    plugin->deactivate(nullptr);
    plugin->reset(nullptr);
    // Each of these void entry points must simply return when given a null plug-in.
    plugin->on_main_thread(nullptr);
    plugin->destroy(nullptr);
    EXPECT_EQ(plugin->get_extension(nullptr, CLAP_EXT_PARAMS), nullptr);
    EXPECT_EQ(params->count(nullptr), 0u);
    params->flush(nullptr, nullptr, nullptr);
    EXPECT_FALSE(state->save(nullptr, nullptr));
}

TEST_F(ClapWrapperTest, TheEditorIsOfferedWhetherOrNotTheHostRunsTheLoop)
{
    // Without the host's run loop the adapter's own thread is JUCE's message thread, and the
    // host's thread (this one) reaches the editor under JUCE's message lock.
    create({}, true, true);
    {
        EXPECT_FALSE(juce::MessageManager::getInstance()->isThisTheMessageThread());
        const auto* gui = extension<clap_plugin_gui>(CLAP_EXT_GUI);
        ASSERT_NE(gui, nullptr);
        EXPECT_TRUE(gui->is_api_supported(plugin, CLAP_WINDOW_API_X11, false));
        ASSERT_TRUE(gui->create(plugin, CLAP_WINDOW_API_X11, false));
        EXPECT_NE(processor->getActiveEditor(), nullptr);

        std::uint32_t width = 0, height = 0;
        // No scale has been set, so the host's size is the editor's own.
        ASSERT_TRUE(gui->get_size(plugin, &width, &height));
        EXPECT_EQ(width, static_cast<std::uint32_t>(processor->getActiveEditor()->getWidth()));
        gui->destroy(plugin);
        // Destroying the gui deletes the processor's editor.
        EXPECT_EQ(processor->getActiveEditor(), nullptr);
    }
    destroy();

    create({ true, true, true }, true, true);
    // A host that runs the loop is given timers and file descriptors as soon as the instance is
    // created, before any gui exists.
    EXPECT_FALSE(host->timers.empty());
    EXPECT_FALSE(host->descriptors.empty());
    const auto* gui = extension<clap_plugin_gui>(CLAP_EXT_GUI);
    ASSERT_NE(gui, nullptr);
    EXPECT_TRUE(gui->is_api_supported(plugin, CLAP_WINDOW_API_X11, false));
    // Only embedded X11 windows are supported; floating windows, other window systems and a null
    // api are refused.
    EXPECT_FALSE(gui->is_api_supported(plugin, CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE(gui->is_api_supported(plugin, "wayland", false));
    EXPECT_FALSE(gui->is_api_supported(plugin, nullptr, false));
    EXPECT_FALSE(gui->create(plugin, "win32", false));

    // Without a gui every call refuses.
    std::uint32_t width = 0, height = 0;
    EXPECT_FALSE(gui->get_size(plugin, &width, &height));
    EXPECT_FALSE(gui->set_size(plugin, 100, 100));
    EXPECT_FALSE(gui->show(plugin));
    gui->destroy(plugin);
    destroy();

    // The host's registrations are all given back.
    EXPECT_TRUE(host->timers.empty());
    // Destroying the instance unregisters every timer and descriptor it registered.
    EXPECT_TRUE(host->descriptors.empty());

    // A processor without an editor offers none either.
    create({ true, true, true }, true, false);
    // The gui extension is offered only when the processor has an editor.
    EXPECT_EQ(plugin->get_extension(plugin, CLAP_EXT_GUI), nullptr);
}

TEST_F(ClapWrapperTest, AnEditorThatResizesItselfAsksTheHost)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";

    createWithGui();
    ASSERT_FALSE(HasFatalFailure());
    const auto* gui = extension<clap_plugin_gui>(CLAP_EXT_GUI);
    auto* editor = processor->getActiveEditor();
    // At scale 2 the host's pixels are twice the editor's.
    ASSERT_TRUE(gui->set_scale(plugin, 2.0));

    std::uint32_t width = 0, height = 0;
    ASSERT_TRUE(gui->get_size(plugin, &width, &height));
    EXPECT_EQ(width, static_cast<std::uint32_t>(editor->getWidth() * 2));
    EXPECT_EQ(height, static_cast<std::uint32_t>(editor->getHeight() * 2));
    const auto before = host->resizeRequests;

    // Host sizes are the editor's times the scale.
    editor->setSize(300, 200);
    EXPECT_EQ(host->resizeRequests, before + 1);
    // 300 × 200 at scale 2 is asked for as 600 × 400.
    EXPECT_EQ(host->lastResizeRequest, std::make_pair(600u, 400u));

    // A host that refuses gets the previous size back.
    host->acceptResize = false;
    editor->setSize(500, 400);
    // The editor's size before the refused request, 300 × 200, is restored.
    EXPECT_EQ(editor->getWidth(), 300);
    EXPECT_EQ(editor->getHeight(), 200);

    EXPECT_FALSE(gui->set_scale(plugin, 0.0));
    // A zero or NaN scale is refused.
    EXPECT_FALSE(gui->set_scale(plugin, std::nan("")));
    clap_window wrongApi { "win32", {} };
    EXPECT_FALSE(gui->set_parent(plugin, &wrongApi));
    clap_window noWindow { CLAP_WINDOW_API_X11, {} };
    // A window with the right api but no handle is refused, as is a null window.
    EXPECT_FALSE(gui->set_parent(plugin, &noWindow));
    EXPECT_FALSE(gui->set_parent(plugin, nullptr));
    EXPECT_FALSE(gui->set_transient(plugin, &noWindow));

    gui->destroy(plugin);
    EXPECT_EQ(processor->getActiveEditor(), nullptr);
}

TEST_F(ClapWrapperTest, AdjustedSizesFitInsideTheHostsAreaAtTheFixedRatio)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";

    createWithGui();
    ASSERT_FALSE(HasFatalFailure());
    const auto* gui = extension<clap_plugin_gui>(CLAP_EXT_GUI);
    auto* editor = processor->getActiveEditor();
    // The limits and the ratio of 2 decide every fit checked below.
    editor->setResizeLimits(200, 100, 2000, 1000);
    editor->getConstrainer()->setFixedAspectRatio(2.0);
    // The editor starts from 800 × 400, a size inside the limits at the fixed ratio.
    ASSERT_TRUE(gui->set_size(plugin, 800, 400));

    struct Case
    {
        double scale;
        std::uint32_t width, height;       // offered by the host
        std::uint32_t fitWidth, fitHeight; // the largest usable size inside it
    };

    // At scale 1, 1000 × 300 is held to its height: 300 high gives 600 wide. 500 × 900 is held to
    // its width, so 250 high. 5000 × 5000 stops at the maximum, 2000 × 1000. 10 × 10 still gets
    // the minimum, 200 × 100, though that is larger than what was offered. At scale 2, 2000 × 600
    // is the editor's 1000 × 300, which fits as 600 × 300 and goes back to the host as 1200 × 600.
    const Case cases[] = {
        { 1.0, 1000, 300, 600, 300 },  { 1.0, 500, 900, 500, 250 },   { 1.0, 640, 320, 640, 320 },
        { 1.0, 3000, 500, 1000, 500 }, { 1.0, 5000, 5000, 2000, 1000 }, { 1.0, 10, 10, 200, 100 }, // the minimum
        { 2.0, 2000, 600, 1200, 600 }, { 2.0, 1000, 1800, 1000, 500 },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE(gui->set_scale(plugin, c.scale));
        auto width = c.width, height = c.height;
        ASSERT_TRUE(gui->adjust_size(plugin, &width, &height));
        EXPECT_EQ(width, c.fitWidth) << c.width << " x " << c.height << " at " << c.scale;
        EXPECT_EQ(height, c.fitHeight) << c.width << " x " << c.height << " at " << c.scale;

        // Adjusting once more, or setting the adjusted size, changes nothing.
        ASSERT_TRUE(gui->adjust_size(plugin, &width, &height));
        EXPECT_EQ(width, c.fitWidth);
        EXPECT_EQ(height, c.fitHeight);
        ASSERT_TRUE(gui->set_size(plugin, width, height));
        ASSERT_TRUE(gui->get_size(plugin, &width, &height));
        EXPECT_EQ(width, c.fitWidth);
        EXPECT_EQ(height, c.fitHeight);
    }

    gui->destroy(plugin);
}

TEST(ClapEditorHost, ResizeHintsUseTheNearestSmallRatio)
{
    struct Case
    {
        double ratio;
        std::uint32_t width, height;
    };

    // Exact ratios come back in lowest terms: 1100/560 divided by 20 is 55/28. Pi is expected as
    // 355/113.
    for (const auto& c : { Case { 1100.0 / 560.0, 55, 28 }, Case { 16.0 / 9.0, 16, 9 }, Case { 1.0, 1, 1 },
                           Case { 0.5, 1, 2 }, Case { M_PI, 355, 113 } })
    {
        std::uint32_t width = 0, height = 0;
        ClapEditorHost::approximateRatio(c.ratio, width, height);
        EXPECT_EQ(width, c.width) << c.ratio;
        EXPECT_EQ(height, c.height) << c.ratio;
    }
}

//==============================================================================
TEST(ClapPluginFactory, RefusesAnyOtherIdWithAWarningLine)
{
    TestHost host;
    bool created = false;
    const auto factory = [&created]
    {
        created = true;
        return std::make_unique<ClapTestProcessor>();
    };

    // Refused in turn: the id in another case, the id one character short, an empty id and a null
    // id.
    for (const char* wrong : { "ORG.EXAMPLE.WRAPPER-TEST", "org.example.wrapper-tes", "", static_cast<const char*>(nullptr) })
    {
        testing::internal::CaptureStdout();
        EXPECT_EQ(createClapPlugin(host.get(), wrong, testDescriptor, factory, ClapTestProcessor::restoreInto), nullptr);
        const auto printed = testing::internal::GetCapturedStdout();
        // A null id is printed as empty text.
        EXPECT_EQ(printed, std::string("Warning: CLAP asked for plugin_id '") + (wrong != nullptr ? wrong : "")
                               + "' and JuceCLAPWrapper ID is 'org.example.wrapper-test'\n");
    }

    // A refused id never reaches the processor factory.
    EXPECT_FALSE(created);
    EXPECT_EQ(createClapPlugin(nullptr, testDescriptor.id, testDescriptor, factory, ClapTestProcessor::restoreInto), nullptr);
    // A factory that gives no processor gives no plug-in either.
    EXPECT_EQ(createClapPlugin(host.get(), testDescriptor.id, testDescriptor, [] { return nullptr; },
                               ClapTestProcessor::restoreInto),
              nullptr);
}

//==============================================================================
TEST(LockFreeQueue, KeepsOrderAndRefusesWhenFull)
{
    LockFreeQueue<int> queue(5);
    // Rounding starts at 2 and doubles while below 5: 2, then 4, then 8.
    ASSERT_EQ(queue.getCapacity(), 8u);

    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(queue.push(i));

    // All eight cells are taken, so a ninth push is refused.
    EXPECT_FALSE(queue.push(99));

    int value = -1;

    for (int i = 0; i < 8; ++i)
    {
        ASSERT_TRUE(queue.pop(value));
        EXPECT_EQ(value, i);
    }

    EXPECT_FALSE(queue.pop(value));
    // Position 8 maps to cell 8 & 7 = 0. Popping position 0 left that cell's sequence at 0 + 8 =
    // 8, which matches position 8, so the push succeeds.
    EXPECT_TRUE(queue.push(42)); // wraps around
    ASSERT_TRUE(queue.pop(value));
    EXPECT_EQ(value, 42);
}

TEST(LockFreeQueue, ManyProducersLoseNothingAndKeepEachProducersOrder)
{
    struct Item
    {
        int producer;
        int sequence;
    };

    constexpr int producers = 4;
    constexpr int itemsEach = 20000;
    // 64 is already a power of two, so the capacity stays 64. With four producers against it, they
    // often find the queue full and have to retry.
    LockFreeQueue<Item> queue(64);

    std::vector<std::thread> threads;

    for (int p = 0; p < producers; ++p)
        threads.emplace_back([&queue, p]
                             {
                                 for (int i = 0; i < itemsEach; ++i)
                                     while (! queue.push({ p, i }))
                                         std::this_thread::yield();
                             });

    int next[producers] = {};
    int received = 0;
    Item item {};

    while (received < producers * itemsEach)
    {
        if (! queue.pop(item))
        {
            std::this_thread::yield();
            continue;
        }

        // Items from different producers may interleave, but each producer's own sequence must
        // arrive in order.
        ASSERT_EQ(item.sequence, next[item.producer]);
        ++next[item.producer];
        ++received;
    }

    for (auto& t : threads)
        t.join();

    // Every item was received and every producer has finished, so the queue is empty.
    EXPECT_FALSE(queue.pop(item));
}
} // namespace
