// SPDX-License-Identifier: GPL-3.0-or-later
//
// The built VST3 bundle as a host sees it: loaded through JUCE's VST3 hosting (and, for the
// class records, through the module's own factory), never through the code it was built from.

#include "XWindowCount.h"
#include "support/MessageLoopWait.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <thread>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wshadow", "-Wsign-conversion", "-Wzero-as-null-pointer-constant")
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/vsttypes.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace
{
juce::File bundle()
{
    // The module lives in <bundle>/Contents/<architecture>-linux/.
    return juce::File(OVK_VST3_MODULE).getParentDirectory().getParentDirectory().getParentDirectory();
}

// Hands the host's pending parameter changes to the plug-in, as a playing host would.
void processSilence(juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    buffer.clear();
    instance.processBlock(buffer, midi);
}

juce::MemoryBlock stateOf(juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation(state);
    return state;
}

void restore(juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
{
    instance.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
}

class Vst3HostTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        juce::OwnedArray<juce::PluginDescription> found;
        juce::VST3PluginFormat().findAllTypesForFile(found, bundle().getFullPathName());
        ASSERT_EQ(found.size(), 1) << bundle().getFullPathName();
        description = std::make_unique<juce::PluginDescription>(*found[0]);
    }

    static void TearDownTestSuite() { description.reset(); }

    static std::unique_ptr<juce::AudioPluginInstance> createInstance(double sampleRate = 44100.0, int blockSize = 512)
    {
        juce::String error;
        auto instance = juce::VST3PluginFormat().createInstanceFromDescription(*description, sampleRate, blockSize, error);
        EXPECT_NE(instance, nullptr) << error;
        return instance;
    }

    static juce::AudioProcessorParameter& parameter(juce::AudioPluginInstance& instance, int index)
    {
        return *instance.getParameters()[index];
    }

    // What the plug-in itself holds, as a host reads it from its saved state; the parameters'
    // values of a hosted instance are the host's own view of them.
    static std::unique_ptr<juce::AudioPluginInstance> restoredCopyOf(juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock state;
        instance.getStateInformation(state);
        auto copy = createInstance();
        if (copy != nullptr)
            copy->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        return copy;
    }

    static std::unique_ptr<juce::PluginDescription> description;
};

std::unique_ptr<juce::PluginDescription> Vst3HostTest::description;

TEST_F(Vst3HostTest, DescribesThePlugInByItsIdentity)
{
    EXPECT_EQ(description->name, "Orvane Quellor Vyn");
    EXPECT_EQ(description->descriptiveName, "Orvane Quellor Vyn");
    EXPECT_EQ(description->manufacturerName, "Brennik");
    EXPECT_EQ(description->version, "0.9.0");
    EXPECT_EQ(description->category, "Fx|Distortion");
    EXPECT_EQ(description->pluginFormatName, "VST3");
    EXPECT_FALSE(description->isInstrument);
    EXPECT_EQ(description->numInputChannels, 2);
    EXPECT_EQ(description->numOutputChannels, 2);

    const auto instance = createInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->getName(), "Orvane Quellor Vyn");
    EXPECT_FALSE(instance->acceptsMidi());
    EXPECT_FALSE(instance->producesMidi());
    EXPECT_EQ(instance->getTailLengthSeconds(), 0.0);
    EXPECT_TRUE(instance->hasEditor());
}

TEST_F(Vst3HostTest, TheFactoryPublishesBothClassesWithIdsDerivedFromTheCodes)
{
    using namespace Steinberg;

    void* module = dlopen(OVK_VST3_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    const auto moduleEntry = reinterpret_cast<bool (*)(void*)>(dlsym(module, "ModuleEntry"));
    const auto moduleExit = reinterpret_cast<bool (*)()>(dlsym(module, "ModuleExit"));
    const auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(module, "GetPluginFactory"));
    ASSERT_NE(moduleEntry, nullptr);
    ASSERT_NE(moduleExit, nullptr);
    ASSERT_NE(getFactory, nullptr);
    ASSERT_TRUE(moduleEntry(module));

    IPluginFactory* factory = getFactory();
    ASSERT_NE(factory, nullptr);

    PFactoryInfo factoryInfo {};
    EXPECT_EQ(factory->getFactoryInfo(&factoryInfo), kResultOk);
    EXPECT_STREQ(factoryInfo.vendor, "Brennik");
    EXPECT_STREQ(factoryInfo.url, "");
    EXPECT_STREQ(factoryInfo.email, "");
    EXPECT_EQ(factoryInfo.flags, PFactoryInfo::kUnicode);

    IPluginFactory2* factory2 = nullptr;
    ASSERT_EQ(factory->queryInterface(IPluginFactory2::iid, reinterpret_cast<void**>(&factory2)), kResultOk);
    ASSERT_EQ(factory2->countClasses(), 2);

    // Outside Windows the SDK lays each of the four 32-bit words of a class id out
    // most significant byte first.
    struct ExpectedClass
    {
        std::array<unsigned char, 8> fixedBytes;
        const char* category;
    };
    const ExpectedClass expected[] = {
        { { 0xab, 0xcd, 0xef, 0x01, 0x91, 0x82, 0xfa, 0xeb }, "Audio Module Class" },
        { { 0xab, 0xcd, 0xef, 0x01, 0x12, 0x34, 0xab, 0xcd }, "Component Controller Class" },
    };

    for (int32 i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        PClassInfo2 info {};
        ASSERT_EQ(factory2->getClassInfo2(i, &info), kResultOk);

        const auto& want = expected[i];
        EXPECT_EQ(std::memcmp(info.cid, want.fixedBytes.data(), 8), 0);
        EXPECT_EQ(std::memcmp(info.cid + 8, "VqtrKzmp", 8), 0);
        EXPECT_EQ(info.cardinality, static_cast<int32>(PClassInfo::kManyInstances));
        EXPECT_STREQ(info.category, want.category);
        EXPECT_STREQ(info.name, "Orvane Quellor Vyn");
        EXPECT_EQ(info.classFlags, 0u);
        EXPECT_STREQ(info.subCategories, "Fx|Distortion");
        EXPECT_STREQ(info.vendor, "Brennik");
        EXPECT_STREQ(info.version, "0.9.0");
        EXPECT_STREQ(info.sdkVersion, kVstVersionString);
    }

    factory2->release();
    factory->release();
    EXPECT_TRUE(moduleExit());
    dlclose(module);
}

TEST_F(Vst3HostTest, ListsTheFourteenParametersInOrderWithTheirTexts)
{
    struct ExpectedParameter
    {
        const char* name;
        const char* label;
        const char* textAtStart; // a new instance holds the factory preset "Init"
        const char* textAtZero;
        const char* textAtOne;
    };
    const ExpectedParameter expected[] = {
        { "Type", "", "Tape Alloy", "Steel Clip", "Tape Alloy" },
        { "Input", "dB", "-1.20", "-24.00", "24.00" },
        { "Drive", "", "0.320", "0.000", "1.000" },
        { "Character", "", "0.580", "0.000", "1.000" },
        { "Tone", "", "-0.100", "-1.000", "1.000" },
        { "Ceiling", "dBFS", "-0.60", "-12.00", "0.00" },
        { "Mix", "", "0.820", "0.000", "1.000" },
        { "Output", "dB", "0.16", "-24.00", "12.00" },
        { "Auto Gain", "", "Off", "Off", "On" },
        { "Bypass", "", "Off", "Off", "On" },
        { "Oversampling", "", "2x", "Off", "4x" },
        { "Bias", "", "0.020", "-1.000", "1.000" },
        { "Dynamics", "", "0.300", "0.000", "1.000" },
        { "Low Guard", "", "60 Hz", "Off", "120 Hz" },
    };

    const auto instance = createInstance();
    ASSERT_NE(instance, nullptr);

    // The adapter adds its own host bypass and program parameters behind ours.
    const auto& parameters = instance->getParameters();
    ASSERT_EQ(parameters.size(), 16);
    EXPECT_EQ(instance->getBypassParameter(), parameters[14]);

    for (int i = 0; i < 14; ++i)
    {
        const auto& want = expected[i];
        SCOPED_TRACE(want.name);
        auto& p = parameter(*instance, i);
        EXPECT_EQ(p.getName(1024), want.name);
        EXPECT_EQ(p.getLabel(), want.label);
        EXPECT_TRUE(p.isAutomatable());
        EXPECT_EQ(p.getCurrentValueAsText(), want.textAtStart);
        EXPECT_EQ(p.getText(0.0f, 1024), want.textAtZero);
        EXPECT_EQ(p.getText(1.0f, 1024), want.textAtOne);
    }
}

TEST_F(Vst3HostTest, OffersTheSeventyFactoryPresetsAsPrograms)
{
    const auto instance = createInstance();
    ASSERT_NE(instance, nullptr);

    ASSERT_EQ(instance->getNumPrograms(), 70);
    EXPECT_EQ(instance->getProgramName(0), "Init");
    EXPECT_EQ(instance->getProgramName(13), "Lead Edge Cutter");
    EXPECT_EQ(instance->getProgramName(69), "FX Warm Bloom");
    EXPECT_EQ(instance->getCurrentProgram(), 0);

    // "Lead Edge Cutter": Steel Clip at 4x.
    struct Case
    {
        int program;
        const char* mode;
        const char* input;
        const char* oversampling;
    };
    const Case cases[] = { { 13, "Steel Clip", "-1.50", "4x" }, { 69, "Tape Alloy", "-3.80", "2x" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(instance->getProgramName(c.program));
        instance->setCurrentProgram(c.program);
        EXPECT_EQ(instance->getCurrentProgram(), c.program);
        processSilence(*instance);

        const auto copy = restoredCopyOf(*instance);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(parameter(*copy, 0).getCurrentValueAsText(), c.mode);
        EXPECT_EQ(parameter(*copy, 1).getCurrentValueAsText(), c.input);
        EXPECT_EQ(parameter(*copy, 10).getCurrentValueAsText(), c.oversampling);
        EXPECT_EQ(copy->getCurrentProgram(), 0) << "a restored state has no current program";
    }
}

TEST_F(Vst3HostTest, ProcessesStereoBlocksAtSeveralRatesAndSizesThroughEveryMode)
{
    struct Setting
    {
        double sampleRate;
        int blockSize;
    };
    const Setting settings[] = { { 44100.0, 64 }, { 48000.0, 512 }, { 96000.0, 128 }, { 192000.0, 1024 } };

    for (const auto& setting : settings)
    {
        SCOPED_TRACE(testing::Message() << setting.sampleRate << " Hz, " << setting.blockSize << " samples");
        const auto instance = createInstance(setting.sampleRate, setting.blockSize);
        ASSERT_NE(instance, nullptr);
        instance->prepareToPlay(setting.sampleRate, setting.blockSize);
        EXPECT_EQ(instance->getLatencySamples(), 0);

        juce::AudioBuffer<float> buffer(2, setting.blockSize);
        juce::MidiBuffer midi;
        double phase = 0.0;
        const auto step = juce::MathConstants<double>::twoPi * 110.0 / setting.sampleRate;

        for (int mode = 0; mode < 5; ++mode)
        {
            for (int oversampling = 0; oversampling < 3; ++oversampling)
            {
                SCOPED_TRACE(testing::Message() << "mode " << mode << ", oversampling " << oversampling);
                parameter(*instance, 0).setValueNotifyingHost(static_cast<float>(mode) / 4.0f);
                parameter(*instance, 10).setValueNotifyingHost(static_cast<float>(oversampling) / 2.0f);

                float largest = 0.0f;
                bool finite = true;
                for (int block = 0; block < 8; ++block)
                {
                    for (int i = 0; i < setting.blockSize; ++i, phase += step)
                    {
                        const auto x = static_cast<float>(0.9 * std::sin(phase));
                        buffer.setSample(0, i, x);
                        buffer.setSample(1, i, -x);
                    }
                    instance->processBlock(buffer, midi);
                    for (int channel = 0; channel < 2; ++channel)
                        for (int i = 0; i < setting.blockSize; ++i)
                        {
                            const auto y = buffer.getSample(channel, i);
                            finite = finite && std::isfinite(y);
                            largest = std::max(largest, std::abs(y));
                        }
                }
                EXPECT_TRUE(finite);
                EXPECT_GT(largest, 0.05f);
                EXPECT_LE(largest, 1.0f);
            }
        }
        instance->releaseResources();
    }
}

TEST_F(Vst3HostTest, AutomatedBypassLeavesTheAudioUntouched)
{
    const auto instance = createInstance(48000.0, 256);
    ASSERT_NE(instance, nullptr);
    instance->prepareToPlay(48000.0, 256);

    parameter(*instance, 9).setValueNotifyingHost(1.0f);

    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    for (int i = 0; i < 256; ++i)
    {
        buffer.setSample(0, i, 0.5f * std::sin(0.05f * static_cast<float>(i)));
        buffer.setSample(1, i, 0.25f);
    }
    juce::AudioBuffer<float> input(buffer);
    instance->processBlock(buffer, midi);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(buffer.getSample(channel, i), input.getSample(channel, i)) << channel << ", " << i;
    instance->releaseResources();
}

TEST_F(Vst3HostTest, StateRoundTripsIntoASecondInstance)
{
    const auto first = createInstance();
    ASSERT_NE(first, nullptr);
    first->prepareToPlay(44100.0, 256);

    const std::pair<int, float> changes[] = { { 0, 0.5f }, { 2, 0.9f }, { 5, 0.5f }, { 8, 1.0f }, { 13, 0.25f } };
    for (const auto& [index, value] : changes)
        parameter(*first, index).setValueNotifyingHost(value);
    processSilence(*first);

    const auto second = restoredCopyOf(*first);
    ASSERT_NE(second, nullptr);

    for (int i = 0; i < 14; ++i)
    {
        SCOPED_TRACE(parameter(*first, i).getName(100));
        EXPECT_NEAR(parameter(*second, i).getValue(), parameter(*first, i).getValue(), 1.0e-4f);
        EXPECT_EQ(parameter(*second, i).getCurrentValueAsText(), parameter(*first, i).getCurrentValueAsText());
    }
    EXPECT_EQ(parameter(*second, 0).getCurrentValueAsText(), "Club Heat");
    EXPECT_EQ(parameter(*second, 2).getCurrentValueAsText(), "0.900");
    EXPECT_EQ(parameter(*second, 5).getCurrentValueAsText(), "-6.00");
    EXPECT_EQ(parameter(*second, 8).getCurrentValueAsText(), "On");
    EXPECT_EQ(parameter(*second, 13).getCurrentValueAsText(), "40 Hz");
    EXPECT_EQ(second->getCurrentProgram(), 0);
    first->releaseResources();
}

TEST_F(Vst3HostTest, ARestoredStateWinsOverAProgramChangeJustBeforeIt)
{
    const auto source = createInstance();
    ASSERT_NE(source, nullptr);
    source->prepareToPlay(44100.0, 256);
    const std::pair<int, float> changes[] = { { 0, 0.5f }, { 2, 0.9f }, { 5, 0.5f }, { 9, 0.0f }, { 13, 0.25f } };
    for (const auto& [index, value] : changes)
        parameter(*source, index).setValueNotifyingHost(value);
    processSilence(*source);
    juce::MemoryBlock state;
    source->getStateInformation(state);

    const auto instance = createInstance();
    ASSERT_NE(instance, nullptr);
    instance->prepareToPlay(44100.0, 256);
    processSilence(*instance);

    auto& program = parameter(*instance, 15);
    program.setValueNotifyingHost(13.0f / 69.0f);
    instance->setStateInformation(state.getData(), static_cast<int>(state.getSize()));

    for (int block = 0; block < 3; ++block)
    {
        SCOPED_TRACE(testing::Message() << "after " << block << " blocks");
        for (int i = 0; i < 14; ++i)
            EXPECT_EQ(parameter(*instance, i).getCurrentValueAsText(), parameter(*source, i).getCurrentValueAsText())
                << parameter(*source, i).getName(100);
        EXPECT_EQ(instance->getCurrentProgram(), 0);

        const auto copy = restoredCopyOf(*instance);
        ASSERT_NE(copy, nullptr);
        for (int i = 0; i < 14; ++i)
            EXPECT_EQ(parameter(*copy, i).getCurrentValueAsText(), parameter(*source, i).getCurrentValueAsText())
                << "held by the plug-in: " << parameter(*source, i).getName(100);
        processSilence(*instance);
    }
    instance->releaseResources();
    source->releaseResources();
}

TEST_F(Vst3HostTest, SwitchesReportExactlyTheirRestoredValue)
{
    // A host may leave a switch at any normalised value; 0.22 reads as off and 0.7 as on, so
    // restoring off and on changes nothing the plug-in holds, yet the host must read 0 and 1.
    const auto source = createInstance();
    ASSERT_NE(source, nullptr);
    parameter(*source, 8).setValueNotifyingHost(0.0f);
    parameter(*source, 9).setValueNotifyingHost(1.0f);
    processSilence(*source);
    juce::MemoryBlock state;
    source->getStateInformation(state);

    const auto instance = createInstance();
    ASSERT_NE(instance, nullptr);
    instance->prepareToPlay(44100.0, 256);
    parameter(*instance, 8).setValueNotifyingHost(0.22f);
    parameter(*instance, 9).setValueNotifyingHost(0.7f);
    processSilence(*instance);

    instance->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    EXPECT_EQ(parameter(*instance, 8).getValue(), 0.0f);
    EXPECT_EQ(parameter(*instance, 9).getValue(), 1.0f);
    processSilence(*instance);
    EXPECT_EQ(parameter(*instance, 8).getValue(), 0.0f);
    EXPECT_EQ(parameter(*instance, 9).getValue(), 1.0f);
    instance->releaseResources();
}

// Processes a block of a tone and tells whether it came out as it went in.
bool passesAudioUntouched(juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        buffer.setSample(0, i, 0.5f * std::sin(0.05f * static_cast<float>(i)));
        buffer.setSample(1, i, 0.25f);
    }
    const juce::AudioBuffer<float> input(buffer);
    instance.processBlock(buffer, midi);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (buffer.getSample(channel, i) != input.getSample(channel, i))
                return false;
    return true;
}

TEST_F(Vst3HostTest, AChangeTheHostMakesAfterARestoreStays)
{
    const auto source = createInstance();
    ASSERT_NE(source, nullptr);
    const std::pair<int, float> restored[] = { { 0, 0.5f }, { 2, 0.9f }, { 8, 0.0f }, { 9, 0.0f }, { 10, 0.0f }, { 13, 0.25f } };
    for (const auto& [index, value] : restored)
        parameter(*source, index).setValueNotifyingHost(value);
    processSilence(*source);
    const auto state = stateOf(*source);

    // Different from the restored values, some of them between a choice's steps; the bypass
    // shows in the very block that follows.
    const std::pair<int, float> changes[] = { { 0, 0.37f }, { 2, 0.61f }, { 8, 0.8f }, { 9, 1.0f }, { 10, 0.6f }, { 13, 0.9f } };

    struct Case
    {
        const char* when;
        bool fromAnotherThread;
    };
    const Case cases[] = {
        { "set on the host's message thread, before the first block", false },
        // The host hands such a change to the plug-in with the next block, and to its edit
        // controller later.
        { "set from another thread, arriving in the first block", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.when);
        const auto instance = createInstance();
        ASSERT_NE(instance, nullptr);
        instance->prepareToPlay(44100.0, 256);
        processSilence(*instance);

        // A program change just before the restore, whose values must not come back after it.
        instance->setCurrentProgram(13);
        restore(*instance, state);

        const auto setChanges = [&]
        {
            for (const auto& [index, value] : changes)
                parameter(*instance, index).setValue(value);
        };
        if (c.fromAnotherThread)
            std::thread(setChanges).join();
        else
            setChanges();

        for (int block = 1; block <= 3; ++block)
        {
            SCOPED_TRACE(testing::Message() << "block " << block);
            EXPECT_TRUE(passesAudioUntouched(*instance)) << "the host switched the bypass on";

            const auto copy = restoredCopyOf(*instance);
            ASSERT_NE(copy, nullptr);
            for (const auto& [index, value] : changes)
            {
                auto& p = parameter(*instance, index);
                EXPECT_EQ(p.getValue(), value) << p.getName(100);
                EXPECT_EQ(parameter(*copy, index).getCurrentValueAsText(), p.getText(value, 1024))
                    << "held by the plug-in: " << p.getName(100);
            }
        }
        instance->releaseResources();
    }
}

// The values each of our parameters and the host bypass hold in the host's own view.
std::array<float, 15> hostValuesOf(juce::AudioPluginInstance& instance)
{
    std::array<float, 15> values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = instance.getParameters()[static_cast<int>(i)]->getValue();
    return values;
}

TEST_F(Vst3HostTest, AProgramTheHostPicksReachesTheHostsOwnValuesAtOnce)
{
    const auto source = createInstance();
    ASSERT_NE(source, nullptr);
    const std::pair<int, float> changes[] = { { 0, 0.5f }, { 2, 0.9f }, { 5, 0.5f }, { 10, 0.0f }, { 13, 0.25f } };
    for (const auto& [index, value] : changes)
        parameter(*source, index).setValueNotifyingHost(value);
    const auto state = stateOf(*source);
    const auto restored = restoredCopyOf(*source);
    ASSERT_NE(restored, nullptr);

    struct Case
    {
        const char* how;
        bool fromAnotherThread;
    };
    const Case cases[] = {
        { "picked on the host's message thread", false },
        // JUCE's host hands it to the edit controller from its message loop.
        { "picked on another thread", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.how);
        const auto instance = createInstance();
        ASSERT_NE(instance, nullptr);
        instance->prepareToPlay(44100.0, 256);
        processSilence(*instance);

        const auto pick = [&] { instance->setCurrentProgram(13); };
        if (c.fromAnotherThread)
            std::thread(pick).join();
        else
            pick();

        // "Lead Edge Cutter": Steel Clip at 4x; a new instance holds Tape Alloy at 2x.
        ASSERT_TRUE(ovk::test::runMessageLoopUntil([&] { return parameter(*instance, 0).getCurrentValueAsText() == "Steel Clip"; }));
        auto copy = restoredCopyOf(*instance);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(parameter(*copy, 10).getCurrentValueAsText(), "4x");
        EXPECT_EQ(hostValuesOf(*instance), hostValuesOf(*copy));

        // A restore after it holds, in the host's view and in the plug-in.
        restore(*instance, state);
        for (int block = 0; block < 3; ++block)
        {
            SCOPED_TRACE(testing::Message() << "after " << block << " blocks");
            EXPECT_EQ(hostValuesOf(*instance), hostValuesOf(*restored));
            copy = restoredCopyOf(*instance);
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(hostValuesOf(*copy), hostValuesOf(*restored));
            processSilence(*instance);
        }
        instance->releaseResources();
    }
}

// A transport whose playing state the test sets.
class TestPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo position;
        position.setTimeInSamples(0);
        position.setIsPlaying(playing.load());
        return position;
    }

    std::atomic<bool> playing { false };
};

// Processes blocks on a thread of the host's own, as its audio thread does: what a block
// reports back then reaches the edit controller only from the host's message loop, which a
// state read runs first.
void processOnAudioThread(juce::AudioPluginInstance& instance, int blocks)
{
    std::thread([&]
                {
                    for (int block = 0; block < blocks; ++block)
                        processSilence(instance);
                })
        .join();
}

TEST_F(Vst3HostTest, ARestoreHoldsThroughBlocksTheHostBypasses)
{
    // A project saved with the host's bypass on: the adapter's parameter after our fourteen.
    // The blocks after its restore go to processBlockBypassed.
    const auto source = createInstance();
    ASSERT_NE(source, nullptr);
    const std::pair<int, float> changes[] = { { 0, 0.5f }, { 2, 0.9f }, { 5, 0.5f }, { 10, 0.0f }, { 14, 1.0f } };
    for (const auto& [index, value] : changes)
        parameter(*source, index).setValueNotifyingHost(value);
    const auto state = stateOf(*source);
    const auto restored = restoredCopyOf(*source);
    ASSERT_NE(restored, nullptr);
    ASSERT_EQ(parameter(*restored, 14).getValue(), 1.0f);

    struct Case
    {
        const char* transport;
        bool playingFirst;
    };
    const Case cases[] = { { "stopped", false }, { "playing, then stopped", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.transport);
        const auto instance = createInstance();
        ASSERT_NE(instance, nullptr);
        TestPlayHead transport;
        transport.playing = c.playingFirst;
        instance->setPlayHead(&transport);
        instance->prepareToPlay(44100.0, 256);
        processOnAudioThread(*instance, 1);

        instance->setCurrentProgram(13);
        restore(*instance, state);

        processOnAudioThread(*instance, 3);
        EXPECT_EQ(hostValuesOf(*instance), hostValuesOf(*restored));

        transport.playing = false;
        processOnAudioThread(*instance, 2);
        EXPECT_EQ(hostValuesOf(*instance), hostValuesOf(*restored));
        const auto copy = restoredCopyOf(*instance);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(hostValuesOf(*copy), hostValuesOf(*restored)) << "held by the plug-in";
        EXPECT_TRUE(passesAudioUntouched(*instance)) << "the host bypass is on";

        instance->releaseResources();
        instance->setPlayHead(nullptr);
    }
}

// pluginval's state, automation and program tests, in the order of runs that failed, on a
// thread of their own as pluginval runs them: values and blocks come from that thread,
// states and programs are handed over on the host's message thread while the test waits.
// Neither is the plug-in's own message thread, which is a thread of its adapter's while no
// editor has brought the host's run loop.
class PluginvalStateSequences
{
public:
    PluginvalStateSequences(juce::AudioPluginInstance& instanceToTest, std::uint32_t seed)
        : instance(instanceToTest), random(seed)
    {
    }

    // Runs them while this, the message thread, serves the state calls.
    void run()
    {
        std::atomic<bool> finished { false };
        std::thread worker([&]
                           {
                               runOnThisThread();
                               finished = true;
                           });
        EXPECT_TRUE(ovk::test::runMessageLoopUntil([&] { return finished.load(); }, std::chrono::seconds(120)));
        worker.join();
    }

private:
    static constexpr int ours = 14; // the adapter's bypass and program follow

    void runOnThisThread()
    {
        // "Plugin state": random values everywhere, then the state from before.
        const auto first = stateOnMessageThread();
        for (int i = 0; i < ours; ++i)
            parameter(i).setValue(anyValue());
        restoreOnMessageThread(first);

        // "Automation": a block with a new value for every parameter, then blocks with a few.
        for (int i = 0; i < ours; ++i)
            automate(parameter(i));
        processSilence(instance);

        for (int block = 0; block < 2; ++block)
        {
            for (int n = 0; n < 3; ++n)
                automate(parameter(static_cast<int>(random() % ours)));
            processSilence(instance);
        }

        // "Plugin programs": five random programs, then the one that was current, each picked
        // on the host's message thread as its program menu picks them. JUCE's host forwards
        // values set on another thread from its message loop, 60 times a second, and would
        // hand the automation's last values to the plug-in after a program picked sooner than
        // that (a pluginval run leaves far more time between its tests): reading the state
        // first lets it forward them, as it does before every state call.
        (void) stateOnMessageThread();
        const auto current = instance.getCurrentProgram();
        for (int n = 0; n < 5; ++n)
            pickProgramOnMessageThread(static_cast<int>(random() % static_cast<std::uint32_t>(instance.getNumPrograms())));
        pickProgramOnMessageThread(current);

        // "Plugin state restoration": for each parameter in turn, a random value (between a
        // choice's steps too), then the state from before, and the value read at once.
        const auto second = stateOnMessageThread();
        for (int i = 0; i < ours; ++i)
        {
            auto& p = parameter(i);
            const auto before = p.getValue();
            p.setValue(anyValue());
            restoreOnMessageThread(second);
            // Continuous values come back on their parameter's step, far finer than this.
            EXPECT_NEAR(p.getValue(), before, 1.0e-3f) << p.getName(100) << " not restored";
        }

        const auto third = stateOnMessageThread();
        EXPECT_TRUE(third.matches(second.getData(), second.getSize())) << "returned state differs from the one set";

        // Later blocks keep the restored values, in the host and in the plug-in.
        std::array<float, ours> heard {};
        for (int i = 0; i < ours; ++i)
            heard[static_cast<size_t>(i)] = parameter(i).getValue();
        for (int block = 0; block < 3; ++block)
            processSilence(instance);
        const auto fourth = stateOnMessageThread();
        EXPECT_TRUE(fourth.matches(second.getData(), second.getSize())) << "a later block changed the state";
        for (int i = 0; i < ours; ++i)
            EXPECT_EQ(parameter(i).getValue(), heard[static_cast<size_t>(i)]) << parameter(i).getName(100);
    }

    juce::AudioProcessorParameter& parameter(int index) { return *instance.getParameters()[index]; }

    float anyValue() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(random); }

    // Choices and switches on one of their steps: a state holds a step, and pluginval compares
    // what comes back with the very value it set.
    void automate(juce::AudioProcessorParameter& p)
    {
        const auto value = anyValue();
        const auto intervals = static_cast<float>(p.getNumSteps() - 1);
        p.setValue(p.isDiscrete() ? std::round(value * intervals) / intervals : value);
    }

    // As pluginval hands a VST3 plug-in its states: on the message thread, waiting for it.
    static void onMessageThread(const std::function<void()>& call)
    {
        juce::WaitableEvent done;
        juce::MessageManager::callAsync([&]
                                        {
                                            call();
                                            done.signal();
                                        });
        EXPECT_TRUE(done.wait(10000));
    }

    juce::MemoryBlock stateOnMessageThread()
    {
        juce::MemoryBlock state;
        onMessageThread([&] { state = stateOf(instance); });
        return state;
    }

    void restoreOnMessageThread(const juce::MemoryBlock& state)
    {
        onMessageThread([&] { restore(instance, state); });
    }

    void pickProgramOnMessageThread(int program)
    {
        onMessageThread([&] { instance.setCurrentProgram(program); });
    }

    juce::AudioPluginInstance& instance;
    std::mt19937 random;
};

TEST_F(Vst3HostTest, PluginvalsStateTestsReadEveryRestoredValueAtOnce)
{
    // pluginval draws its values and programs from a seed of its own for each run.
    for (std::uint32_t seed = 1; seed <= 32; ++seed)
    {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const auto instance = createInstance();
        ASSERT_NE(instance, nullptr);
        instance->prepareToPlay(44100.0, 256);
        instance->setCurrentProgram(13);
        PluginvalStateSequences(*instance, seed).run();
        instance->releaseResources();
    }
}

// Opens the plug-in's editor in a window of this host on the run's X display. This host's
// message loop also drives the plug-in's event loop.
class Vst3HostOnScreen : public Vst3HostTest
{
};

TEST_F(Vst3HostOnScreen, OpensAndClosesTheEditorThreeTimesLeavingNoWindowBehind)
{
    const auto* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display != nullptr && *display != '\0') << "run through scripts/with-display.sh";

    const auto instance = createInstance();
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(ovk::test::runQueuedMessages());
    const auto windowsBefore = ovk::test::countXWindowsOfThisProcess();
    ASSERT_GE(windowsBefore, 0);
    int windowsWhileOpen = -1;

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        std::unique_ptr<juce::AudioProcessorEditor> editor(instance->createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);

        // The plug-in's own editor at its design size (the generic one would be narrower).
        EXPECT_EQ(editor->getWidth(), 1100);
        EXPECT_EQ(editor->getHeight(), 560);

        editor->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        editor->setVisible(true);

        // This host's window and the plug-in's own window inside it at least.
        ASSERT_TRUE(ovk::test::runMessageLoopUntil([&] { return ovk::test::countXWindowsOfThisProcess() >= windowsBefore + 2; }));
        if (windowsWhileOpen < 0)
        {
            ASSERT_TRUE(ovk::test::runQueuedMessages());
            windowsWhileOpen = ovk::test::countXWindowsOfThisProcess();
        }
        else
        {
            ovk::test::runMessageLoopUntil([&] { return ovk::test::countXWindowsOfThisProcess() == windowsWhileOpen; });
        }
        const auto open = ovk::test::countXWindowsOfThisProcess();
        EXPECT_EQ(open, windowsWhileOpen); // nothing left over from an earlier round

        editor.reset();
        EXPECT_EQ(instance->getActiveEditor(), nullptr);
        EXPECT_TRUE(ovk::test::runMessageLoopUntil([&] { return ovk::test::countXWindowsOfThisProcess() == windowsBefore; }))
            << ovk::test::countXWindowsOfThisProcess() << " windows, " << windowsBefore << " before";
    }
}
} // namespace
