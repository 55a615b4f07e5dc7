// SPDX-License-Identifier: GPL-3.0-or-later
//
// Loads the built "Orvane Quellor Vyn.clap" the way a CLAP host on Linux does (dlopen,
// clap_entry, the plug-in factory) and drives it through the ABI alone: descriptor,
// parameters, audio, state and the embedded editor.

#include "clap/ClapTestHost.h"
#include "support/CraftedStates.h"
#include "support/HostTextCases.h"
#include "support/RealtimeGuard.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Last: Xlib defines macros (None, Bool, Status) that would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#ifndef OVK_CLAP_MODULE_PATH
    #error "OVK_CLAP_MODULE_PATH names the module under test"
#endif

namespace
{
using namespace ovk::test::clap;
namespace hosttext = ovk::test::hosttext;
using ovk::test::craftedstate::processorBlock;
using ovk::test::RealtimeGuard;

constexpr const char* modulePath = OVK_CLAP_MODULE_PATH;
constexpr const char* pluginId = "com.brennik.orvanequellorvyn";

// The module, loaded and its entry initialised for the length of one test.
class Module
{
public:
    Module()
    {
        handle = dlopen(modulePath, RTLD_NOW | RTLD_LOCAL);

        if (handle == nullptr)
        {
            ADD_FAILURE() << "dlopen: " << dlerror();
            return;
        }

        entry = static_cast<const clap_plugin_entry*>(dlsym(handle, "clap_entry"));

        if (entry == nullptr || ! entry->init(modulePath))
        {
            ADD_FAILURE() << "no clap_entry or init refused";
            return;
        }

        initialised = true;
        factory = static_cast<const clap_plugin_factory*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    }

    ~Module()
    {
        if (initialised)
            entry->deinit();

        // Left loaded: JUCE's threads and atexit handlers may still refer to its code.
    }

    void* handle = nullptr;
    const clap_plugin_entry* entry = nullptr;
    const clap_plugin_factory* factory = nullptr;
    bool initialised = false;
};

// The names a shared object exports: defined global symbols of its dynamic symbol table.
std::set<std::string> exportedSymbols(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::set<std::string> names;

    if (bytes.size() < sizeof(Elf64_Ehdr))
        return names;

    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(bytes.data());
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(bytes.data() + header->e_shoff);

    for (int i = 0; i < header->e_shnum; ++i)
    {
        if (sections[i].sh_type != SHT_DYNSYM)
            continue;

        const auto& strings = sections[sections[i].sh_link];
        const auto* symbols = reinterpret_cast<const Elf64_Sym*>(bytes.data() + sections[i].sh_offset);
        const auto count = sections[i].sh_size / sizeof(Elf64_Sym);

        for (std::size_t s = 0; s < count; ++s)
        {
            const auto binding = ELF64_ST_BIND(symbols[s].st_info);

            if (symbols[s].st_shndx != SHN_UNDEF && binding != STB_LOCAL && ELF64_ST_TYPE(symbols[s].st_info) != STT_SECTION)
                names.insert(bytes.data() + strings.sh_offset + symbols[s].st_name);
        }
    }

    return names;
}

//==============================================================================
class ClapModuleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(module.factory, nullptr);
    }

    void TearDown() override
    {
        for (auto* p : plugins)
            p->destroy(p);
    }

    // Hosts live as long as the test, so that they outlive every plug-in made for them.
    TestHost& newHost(TestHostOptions options = {})
    {
        hosts.push_back(std::make_unique<TestHost>(options));
        return *hosts.back();
    }

    const clap_plugin* create(TestHost& host)
    {
        const auto* p = module.factory->create_plugin(module.factory, host.get(), pluginId);
        EXPECT_NE(p, nullptr);

        if (p == nullptr)
            return nullptr;

        plugins.push_back(p);
        EXPECT_TRUE(p->init(p));
        return p;
    }

    template <typename Extension>
    static const Extension* extension(const clap_plugin* p, const char* id)
    {
        return static_cast<const Extension*>(p->get_extension(p, id));
    }

    // Sets plain values as a host does without processing: through params.flush.
    static void setThroughFlush(const clap_plugin* p, std::initializer_list<std::pair<const char*, double>> values)
    {
        InputEvents changes;
        for (const auto& [id, value] : values)
            changes.addParameterValue(clapIdOf(id), value);
        OutputEvents out;
        extension<clap_plugin_params>(p, CLAP_EXT_PARAMS)->flush(p, changes.get(), out.get());
    }

    static double valueOf(const clap_plugin* p, const char* id)
    {
        double value = std::nan("");
        extension<clap_plugin_params>(p, CLAP_EXT_PARAMS)->get_value(p, clapIdOf(id), &value);
        return value;
    }

    Module module;
    std::vector<std::unique_ptr<TestHost>> hosts;
    std::vector<const clap_plugin*> plugins;
};

TEST(ClapModule, ExportsOnlyClapEntry)
{
    EXPECT_EQ(exportedSymbols(modulePath), std::set<std::string> { "clap_entry" });
}

TEST_F(ClapModuleTest, EntryFactoryAndDescriptor)
{
    EXPECT_EQ(module.entry->clap_version.major, 1u);
    EXPECT_EQ(module.entry->clap_version.minor, 2u);
    EXPECT_EQ(module.entry->clap_version.revision, 7u);

    for (const char* other : { "clap.preset-discovery-factory", "clap.plugin-factory.draft", "", static_cast<const char*>(nullptr) })
        EXPECT_EQ(module.entry->get_factory(other), nullptr);

    ASSERT_EQ(module.factory->get_plugin_count(module.factory), 1u);

    const auto* descriptor = module.factory->get_plugin_descriptor(module.factory, 0);
    ASSERT_NE(descriptor, nullptr);

    for (const std::uint32_t pastTheCount : { 1u, 5u, UINT32_MAX })
        EXPECT_EQ(module.factory->get_plugin_descriptor(module.factory, pastTheCount), nullptr) << pastTheCount;

    EXPECT_EQ(descriptor->clap_version.major, 1u);
    EXPECT_EQ(descriptor->clap_version.minor, 2u);
    EXPECT_EQ(descriptor->clap_version.revision, 7u);
    EXPECT_STREQ(descriptor->id, pluginId);
    EXPECT_STREQ(descriptor->name, "Orvane Quellor Vyn");
    EXPECT_STREQ(descriptor->vendor, "Brennik");
    EXPECT_STREQ(descriptor->url, "");
    EXPECT_STREQ(descriptor->manual_url, "");
    EXPECT_STREQ(descriptor->support_url, "");
    EXPECT_STREQ(descriptor->version, "1.0.0");
    EXPECT_STREQ(descriptor->description, "Orvane Quellor Vyn");

    const std::vector<std::string> expectedFeatures { "audio-effect", "distortion", "limiter",
                                                      "mixing",       "mastering",  "stereo" };
    std::vector<std::string> features;

    for (auto* f = descriptor->features; *f != nullptr; ++f)
        features.emplace_back(*f);

    EXPECT_EQ(features, expectedFeatures);
}

TEST_F(ClapModuleTest, AWrongIdGetsAWarningAndNoPlugin)
{
    TestHost host;

    for (const std::string wrong : { "COM.BRENNIK.ORVANEQUELLORVYN", "com.brennik.orvanequellorvyn2", "" })
    {
        testing::internal::CaptureStdout();
        EXPECT_EQ(module.factory->create_plugin(module.factory, host.get(), wrong.c_str()), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Warning: CLAP asked for plugin_id '" + wrong + "' and JuceCLAPWrapper ID is '" + pluginId + "'\n");
    }

    EXPECT_EQ(module.factory->create_plugin(module.factory, nullptr, pluginId), nullptr);
}

TEST_F(ClapModuleTest, TheFourteenParameters)
{
    auto& host = newHost();
    const auto* p = create(host);
    ASSERT_NE(p, nullptr);
    const auto* params = extension<clap_plugin_params>(p, CLAP_EXT_PARAMS);
    ASSERT_NE(params, nullptr);

    struct Expected
    {
        const char* name;
        double min, max, defaultValue;
        bool stepped;
        const char* defaultText;
    };

    const Expected expected[] = {
        { "Type", 0, 4, 0, true, "Steel Clip" },   { "Input", -24, 24, 0, false, "0.00" },
        { "Drive", 0, 1, 0.25, false, "0.250" },   { "Character", 0, 1, 0.5, false, "0.500" },
        { "Tone", -1, 1, 0, false, "0.000" },      { "Ceiling", -12, 0, -0.3, false, "-0.30" },
        { "Mix", 0, 1, 1, false, "1.000" },        { "Output", -24, 12, 0, false, "0.00" },
        { "Auto Gain", 0, 1, 0, true, "Off" },     { "Bypass", 0, 1, 0, true, "Off" },
        { "Oversampling", 0, 2, 1, true, "2x" },   { "Bias", -1, 1, 0, false, "0.000" },
        { "Dynamics", 0, 1, 0.2, false, "0.200" }, { "Low Guard", 0, 4, 2, true, "60 Hz" },
    };

    ASSERT_EQ(params->count(p), 14u);

    for (std::uint32_t i = 0; i < 14; ++i)
    {
        clap_param_info info;
        ASSERT_TRUE(params->get_info(p, i, &info));
        const auto& e = expected[i];

        EXPECT_EQ(info.id, expectedClapParameters[i].clapId) << e.name;
        EXPECT_STREQ(info.name, e.name);
        EXPECT_DOUBLE_EQ(info.min_value, e.min) << e.name;
        EXPECT_DOUBLE_EQ(info.max_value, e.max) << e.name;
        EXPECT_NEAR(info.default_value, e.defaultValue, 1.0e-6) << e.name;
        EXPECT_TRUE(info.flags & CLAP_PARAM_IS_AUTOMATABLE) << e.name;
        EXPECT_EQ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, e.stepped) << e.name;

        char text[128];
        ASSERT_TRUE(params->value_to_text(p, info.id, info.default_value, text, sizeof(text)));
        EXPECT_STREQ(text, e.defaultText);

        double back = std::nan("");
        ASSERT_TRUE(params->text_to_value(p, info.id, text, &back));
        EXPECT_NEAR(back, info.default_value, 1.0e-6) << e.name;

        double current = std::nan("");
        ASSERT_TRUE(params->get_value(p, info.id, &current));
        EXPECT_TRUE(current >= e.min && current <= e.max) << e.name;
    }

    char text[64];
    ASSERT_TRUE(params->value_to_text(p, clapIdOf("mode"), 3.0, text, sizeof(text)));
    EXPECT_STREQ(text, "Bass Forge");
    ASSERT_TRUE(params->value_to_text(p, clapIdOf("output"), 99.0, text, sizeof(text)));
    EXPECT_STREQ(text, "12.00");
    EXPECT_FALSE(params->value_to_text(p, 42u, 0.0, text, sizeof(text)));
}

// A plug-in of the module in a process whose locale reads numbers with a decimal comma, as a
// host built on Qt sets it.
class ClapModuleInACommaDecimalLocale : public ClapModuleTest
{
protected:
    void SetUp() override
    {
        ClapModuleTest::SetUp();
        ASSERT_EQ(locale.error(), "");
        p = create(newHost());
        ASSERT_NE(p, nullptr);
        params = extension<clap_plugin_params>(p, CLAP_EXT_PARAMS);
        ASSERT_NE(params, nullptr);
    }

    const hosttext::CommaDecimalLocale locale;
    const clap_plugin* p = nullptr;
    const clap_plugin_params* params = nullptr;
};

// Texts a host hands over for a value, as its user typed them: the VST3 bundle reads the same
// texts alike (tests/vst3host). A text that names no value must not become 0, the first
// choice or "Off", and none becomes NaN.
TEST_F(ClapModuleInACommaDecimalLocale, TypedTextsReadAsInTheVst3Bundle)
{
    for (const auto& typed : hosttext::typedTexts())
    {
        SCOPED_TRACE(testing::Message() << typed.parameterId << " \"" << typed.text << "\"");
        const auto id = clapIdOf(typed.parameterId);
        double value = -999.0;
        const auto read = params->text_to_value(p, id, typed.text, &value);
        ASSERT_EQ(read, typed.normalised.has_value()) << (read ? "read as " + std::to_string(value) : "refused");
        if (! read)
        {
            EXPECT_EQ(value, -999.0) << "a refused text still set a value";
            continue;
        }

        clap_param_info info {};
        for (std::uint32_t i = 0; i < params->count(p) && info.id != id; ++i)
            ASSERT_TRUE(params->get_info(p, i, &info));
        ASSERT_EQ(info.id, id);
        EXPECT_NEAR(value, info.min_value + *typed.normalised * (info.max_value - info.min_value), 1.0e-5);
    }
}

TEST_F(ClapModuleInACommaDecimalLocale, EveryValuesOwnTextReadsBackAsIt)
{
    for (std::uint32_t i = 0; i < params->count(p); ++i)
    {
        clap_param_info info {};
        ASSERT_TRUE(params->get_info(p, i, &info));

        // The ends, the middle and a few values between, on a step of the parameter.
        const auto steps = (info.flags & CLAP_PARAM_IS_STEPPED) != 0 ? info.max_value - info.min_value : 1000.0;
        for (const auto share : { 0.0, 0.1, 0.25, 0.5, 0.7, 1.0 })
        {
            const auto plain = info.min_value + std::round(share * steps) / steps * (info.max_value - info.min_value);
            char text[64] {};
            ASSERT_TRUE(params->value_to_text(p, info.id, plain, text, sizeof(text)));
            SCOPED_TRACE(testing::Message() << info.name << " " << plain << " \"" << text << "\"");
            EXPECT_EQ(std::string(text).find(','), std::string::npos);
            double back = std::nan("");
            ASSERT_TRUE(params->text_to_value(p, info.id, text, &back));
            EXPECT_NEAR(back, plain, 1.0e-5);
        }
    }
}

//==============================================================================
// A stereo sine through the module at a sample rate, in blocks.
class SineRun
{
public:
    SineRun(const clap_plugin* pluginToUse, double sampleRate, std::uint32_t blockSize)
        : plugin(pluginToUse), rate(sampleRate), block(2, blockSize)
    {
    }

    // Runs one block with these events; returns the output's peak.
    float run(InputEvents& in, OutputEvents& out)
    {
        fill();
        EXPECT_EQ(plugin->process(plugin, &block.with(in, out)), CLAP_PROCESS_CONTINUE);
        return peakOfOutput();
    }

    void fill()
    {
        for (std::uint32_t i = 0; i < block.frames; ++i, ++position)
        {
            const auto value = static_cast<float>(0.25 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(position) / rate));
            block.input[0][i] = value;
            block.input[1][i] = -value;
        }
    }

    float peakOfOutput() const
    {
        float peak = 0.0f;

        for (const auto& channel : block.output)
            for (const auto v : channel)
            {
                EXPECT_TRUE(std::isfinite(v));
                peak = std::max(peak, std::abs(v));
            }

        return peak;
    }

    bool outputEqualsInput() const { return block.output == block.input; }

    const clap_plugin* plugin;
    double rate;
    AudioBlock block;
    std::uint64_t position = 0;
};

TEST_F(ClapModuleTest, ProcessesASineAndFollowsParameterEvents)
{
    for (const double rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE(rate);
        auto& host = newHost();
        const auto* p = create(host);
        ASSERT_NE(p, nullptr);

        const auto* ports = extension<clap_plugin_audio_ports>(p, CLAP_EXT_AUDIO_PORTS);
        ASSERT_NE(ports, nullptr);
        clap_audio_port_info port;
        ASSERT_TRUE(ports->get(p, 0, false, &port));
        EXPECT_EQ(port.channel_count, 2u);
        EXPECT_STREQ(port.port_type, CLAP_PORT_STEREO);

        ASSERT_TRUE(p->activate(p, rate, 1, 512));
        ASSERT_TRUE(p->start_processing(p));
        EXPECT_EQ(extension<clap_plugin_latency>(p, CLAP_EXT_LATENCY)->get(p), 0u);
        EXPECT_EQ(extension<clap_plugin_tail>(p, CLAP_EXT_TAIL)->get(p), 0u);

        SineRun sine(p, rate, 512);
        InputEvents none;
        OutputEvents out;
        out.received.reserve(256);

        // Unity output gain and no auto gain, whatever the preset a new instance starts
        // from; the sine stays well below the ceiling.
        InputEvents start;
        start.addParameterValue(clapIdOf("output"), 0.0);
        start.addParameterValue(clapIdOf("autoGain"), 0.0);
        float peak = sine.run(start, out);

        for (int i = 0; i < 20; ++i)
            peak = sine.run(none, out);

        EXPECT_GT(peak, 0.01f);
        EXPECT_LE(peak, 1.0f);
        EXPECT_FALSE(sine.outputEqualsInput());

        // The guard sees the module's calls (formatting a value builds a string)...
        {
            RealtimeGuard guard;
            char text[32];
            extension<clap_plugin_params>(p, CLAP_EXT_PARAMS)->value_to_text(p, clapIdOf("drive"), 0.5, text, sizeof(text));
            EXPECT_GT(guard.heapCalls(), 0u);
        }

        // ...and the audio thread's work allocates nothing and locks nothing.
        {
            sine.fill();
            RealtimeGuard guard;
            p->process(p, &sine.block.with(none, out));
            EXPECT_EQ(guard.heapCalls(), 0u);
            EXPECT_EQ(guard.lockCalls(), 0u);
        }

        // The output gain follows the host: 24 dB down once its ramp has settled.
        InputEvents quieter;
        quieter.addParameterValue(clapIdOf("output"), -24.0);
        {
            sine.fill();
            RealtimeGuard guard;
            p->process(p, &sine.block.with(quieter, out));
            EXPECT_EQ(guard.heapCalls(), 0u);
        }

        float quietPeak = 0.0f;

        for (int i = 0; i < 20; ++i)
            quietPeak = sine.run(none, out);

        EXPECT_NEAR(quietPeak / peak, std::pow(10.0f, -24.0f / 20.0f), 0.01f);
        EXPECT_NEAR(valueOf(p, "output"), -24.0, 1.0e-6);

        // "bypass" passes the very block that switches it on untouched.
        InputEvents bypass;
        bypass.addParameterValue(clapIdOf("bypass"), 1.0);
        sine.run(bypass, out);
        EXPECT_TRUE(sine.outputEqualsInput());

        EXPECT_TRUE(out.received.empty()); // nothing of the host's own is echoed

        p->stop_processing(p);
        p->deactivate(p);
    }
}

TEST_F(ClapModuleTest, ResetOnTheAudioThreadLeavesNothingOfEarlierAudioBehind)
{
    // Two instances with the same settings: one has played loud audio through a stateful
    // mode at 4x, the other nothing. After the host's reset both answer the same input with
    // the same output, and the reset itself allocates and locks nothing.
    auto& host = newHost();
    const auto* played = create(host);
    const auto* unused = create(host);
    ASSERT_NE(played, nullptr);
    ASSERT_NE(unused, nullptr);

    InputEvents settings;
    settings.addParameterValue(clapIdOf("mode"), 3.0);
    settings.addParameterValue(clapIdOf("oversampling"), 2.0);
    settings.addParameterValue(clapIdOf("input"), 0.0);
    settings.addParameterValue(clapIdOf("output"), 0.0);
    settings.addParameterValue(clapIdOf("ceiling"), -0.3);
    settings.addParameterValue(clapIdOf("mix"), 1.0);
    settings.addParameterValue(clapIdOf("autoGain"), 0.0);
    OutputEvents out;
    for (const auto* p : { played, unused })
    {
        extension<clap_plugin_params>(p, CLAP_EXT_PARAMS)->flush(p, settings.get(), out.get());
        ASSERT_TRUE(p->activate(p, 48000.0, 1, 256));
        ASSERT_TRUE(p->start_processing(p));
    }

    SineRun loud(played, 48000.0, 256);
    InputEvents none;
    for (int i = 0; i < 8; ++i)
        loud.run(none, out);

    {
        RealtimeGuard guard;
        played->reset(played);
        EXPECT_EQ(guard.heapCalls(), 0u);
        EXPECT_EQ(guard.lockCalls(), 0u);
    }

    SineRun afterReset(played, 48000.0, 256);
    SineRun fresh(unused, 48000.0, 256);
    for (int block = 0; block < 2; ++block)
    {
        afterReset.run(none, out);
        fresh.run(none, out);
        EXPECT_TRUE(afterReset.block.output == fresh.block.output) << "block " << block;
    }

    for (const auto* p : { played, unused })
    {
        p->stop_processing(p);
        p->deactivate(p);
    }
}

TEST_F(ClapModuleTest, StateRoundTripIntoASecondInstance)
{
    auto& host = newHost();
    const auto* first = create(host);
    ASSERT_NE(first, nullptr);

    setThroughFlush(first, { { "mode", 3.0 }, { "drive", 0.777 }, { "ceiling", -6.5 }, { "autoGain", 1.0 }, { "lowGuard", 4.0 } });

    OutputStream saved(3);
    ASSERT_TRUE(extension<clap_plugin_state>(first, CLAP_EXT_STATE)->save(first, saved.get()));

    auto& otherHost = newHost();
    const auto* second = create(otherHost);
    ASSERT_NE(second, nullptr);
    InputStream source(saved.data, 2);
    ASSERT_TRUE(extension<clap_plugin_state>(second, CLAP_EXT_STATE)->load(second, source.get()));

    for (const auto& parameter : expectedClapParameters)
        EXPECT_EQ(valueOf(second, parameter.id), valueOf(first, parameter.id)) << parameter.id;

    EXPECT_EQ(valueOf(second, "mode"), 3.0);
    EXPECT_NEAR(valueOf(second, "drive"), 0.777, 1.0e-6);

    // Garbage is refused: the values stay.
    InputStream garbage(std::vector<std::uint8_t>(64, 0xee));
    EXPECT_FALSE(extension<clap_plugin_state>(second, CLAP_EXT_STATE)->load(second, garbage.get()));
    EXPECT_EQ(valueOf(second, "mode"), 3.0);
}

TEST_F(ClapModuleTest, BytesThatAreNotOurStateAreRefusedAndChangeNothing)
{
    auto& host = newHost();
    const auto* p = create(host);
    ASSERT_NE(p, nullptr);
    const auto* state = extension<clap_plugin_state>(p, CLAP_EXT_STATE);
    ASSERT_NE(state, nullptr);

    // Values away from both the defaults and the first factory preset.
    setThroughFlush(p, { { "mode", 1.0 }, { "drive", 0.91 }, { "output", -7.25 }, { "bypass", 1.0 } });

    OutputStream saved;
    ASSERT_TRUE(state->save(p, saved.get()));
    const auto& real = saved.data;
    ASSERT_GT(real.size(), 9u);

    std::map<std::string, double> before;
    for (const auto& parameter : expectedClapParameters)
        before[parameter.id] = valueOf(p, parameter.id);

    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> notOurs;

    std::mt19937 random(20261214);
    std::vector<std::uint8_t> noise(2048);
    for (auto& byte : noise)
        byte = static_cast<std::uint8_t>(random());
    notOurs.emplace_back("random bytes", noise);
    notOurs.emplace_back("zeros", std::vector<std::uint8_t>(512, 0));

    auto magicThenNoise = noise;
    std::copy(real.begin(), real.begin() + 8, magicThenNoise.begin());
    notOurs.emplace_back("our header, then noise", magicThenNoise);

    notOurs.emplace_back("a preset file's XML",
                         processorBlock("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <OrvaneQuellorVynPreset "
                                        "name=\"X\"><PARAMETERS><PARAM id=\"drive\" value=\"0.1\"/></PARAMETERS>"
                                        "</OrvaneQuellorVynPreset>"));
    notOurs.emplace_back("another plug-in's XML", processorBlock("<FOREIGN><PARAM id=\"drive\" value=\"0.1\"/></FOREIGN>"));
    notOurs.emplace_back("a parameter tree naming none of ours",
                         processorBlock("<PARAMETERS><PARAM id=\"gain\" value=\"0.1\"/></PARAMETERS>"));
    const std::string xmlText(real.begin() + 8, real.end() - 1);
    notOurs.emplace_back("the XML without the header", std::vector<std::uint8_t>(xmlText.begin(), xmlText.end()));

    for (std::size_t length = 1; length < real.size(); ++length)
        notOurs.emplace_back("the first " + std::to_string(length) + " bytes",
                             std::vector<std::uint8_t>(real.begin(), real.begin() + static_cast<long>(length)));

    for (const auto& [what, bytes] : notOurs)
    {
        InputStream source(bytes);
        EXPECT_FALSE(state->load(p, source.get())) << what;
    }

    for (const auto& parameter : expectedClapParameters)
        EXPECT_EQ(valueOf(p, parameter.id), before[parameter.id]) << parameter.id;

    // The whole block still loads.
    InputStream whole(real);
    EXPECT_TRUE(state->load(p, whole.get()));
}

// Whatever state the plug-in accepts, it saves again as a state of a few KiB that it accepts
// with the same values: a project saved after opening any accepted state opens again.
TEST_F(ClapModuleTest, EveryAcceptedStateSavesSmallAndLoadsAgain)
{
    auto& host = newHost();
    const auto* first = create(host);
    const auto* second = create(host);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const auto* state = extension<clap_plugin_state>(first, CLAP_EXT_STATE);

    // Whether the plug-in took `bytes`; what it then saves must read back whole.
    const auto loadAndReadBack = [&](const std::vector<std::uint8_t>& bytes)
    {
        InputStream source(bytes);
        if (! state->load(first, source.get()))
            return false;

        OutputStream saved;
        EXPECT_TRUE(state->save(first, saved.get()));
        EXPECT_LE(saved.data.size(), 4096u);

        InputStream again(saved.data);
        EXPECT_TRUE(state->load(second, again.get()));
        for (const auto& parameter : expectedClapParameters)
            EXPECT_EQ(valueOf(second, parameter.id), valueOf(first, parameter.id)) << parameter.id;

        OutputStream savedAgain;
        EXPECT_TRUE(state->save(second, savedAgain.get()));
        EXPECT_EQ(savedAgain.data, saved.data);
        return true;
    };

    for (const auto& crafted : ovk::test::craftedstate::acceptedCraftedStates())
    {
        SCOPED_TRACE(crafted.what);
        ASSERT_GT(crafted.block.size(), 150000u);
        ASSERT_TRUE(loadAndReadBack(crafted.block)) << "a state of ours, with much beside it";
        EXPECT_NEAR(valueOf(second, "drive"), 0.9, 1.0e-6);
    }

    int accepted = 0;
    for (const auto* kind : { "state", "vst3-state" })
    {
        for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(OVK_FUZZ_CORPUS_DIR) / kind))
        {
            SCOPED_TRACE(file.path().string());
            std::ifstream in(file.path(), std::ios::binary);
            const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            accepted += loadAndReadBack(bytes) ? 1 : 0;
        }
    }
    EXPECT_GT(accepted, 0) << "the corpus holds accepted states";
}

//==============================================================================
// Serves the plug-in's timers and descriptors as a host's run loop does, one turn per call.
class HostLoop
{
public:
    HostLoop(TestHost& hostToServe, const clap_plugin* pluginToServe)
        : host(hostToServe), plugin(pluginToServe),
          timers(static_cast<const clap_plugin_timer_support*>(
              pluginToServe->get_extension(pluginToServe, CLAP_EXT_TIMER_SUPPORT))),
          descriptors(static_cast<const clap_plugin_posix_fd_support*>(
              pluginToServe->get_extension(pluginToServe, CLAP_EXT_POSIX_FD_SUPPORT)))
    {
        EXPECT_NE(timers, nullptr);
        EXPECT_NE(descriptors, nullptr);
    }

    // Waits up to 5 ms for a descriptor, then runs what is ready, every timer that is due and
    // what the plug-in asked the main thread for.
    void turn()
    {
        if (timers == nullptr || descriptors == nullptr)
            return;

        std::vector<pollfd> fds;

        for (const auto& [fd, flags] : host.descriptors)
            fds.push_back({ fd, static_cast<short>((flags & CLAP_POSIX_FD_READ) != 0 ? POLLIN : 0), 0 });

        poll(fds.data(), fds.size(), 5);

        for (const auto& fd : fds)
            if ((fd.revents & (POLLIN | POLLERR | POLLHUP)) != 0 && host.descriptors.count(fd.fd) != 0)
                descriptors->on_fd(plugin, fd.fd, CLAP_POSIX_FD_READ);

        const auto now = Clock::now();
        const auto registered = host.timers; // a callback may change the registrations

        for (const auto& [id, period] : registered)
        {
            auto& next = due[id];

            if (now >= next)
            {
                timers->on_timer(plugin, id);
                next = now + std::chrono::milliseconds(period);
            }
        }

        host.runRequestedCallback(plugin);
    }

private:
    using Clock = std::chrono::steady_clock;

    TestHost& host;
    const clap_plugin* plugin;
    const clap_plugin_timer_support* timers;
    const clap_plugin_posix_fd_support* descriptors;
    std::map<clap_id, Clock::time_point> due;
};

// The host's main thread between its calls into the plug-in: its run loop when it serves
// one, otherwise a short wait while the plug-in's own thread works; either way it answers the
// plug-in's requests for the main thread.
class HostMainThread
{
public:
    HostMainThread(TestHost& hostToServe, const clap_plugin* pluginToServe, bool hostRunsTheLoop)
        : host(hostToServe), plugin(pluginToServe)
    {
        if (hostRunsTheLoop)
            loop.emplace(hostToServe, pluginToServe);
    }

    void turn()
    {
        if (loop.has_value())
        {
            loop->turn();
            return;
        }

        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        host.runRequestedCallback(plugin);
    }

private:
    TestHost& host;
    const clap_plugin* plugin;
    std::optional<HostLoop> loop;
};

struct ChildWindow
{
    int count = 0;
    int width = 0;
    int height = 0;
    bool mapped = false;
};

ChildWindow childOf(Display* display, Window parent)
{
    XSync(display, False);
    Window root = 0, parentReturn = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    ChildWindow result;

    if (XQueryTree(display, parent, &root, &parentReturn, &children, &count) == 0)
        return result;

    result.count = static_cast<int>(count);

    if (count > 0)
    {
        XWindowAttributes attributes;
        XGetWindowAttributes(display, children[0], &attributes);
        result.width = attributes.width;
        result.height = attributes.height;
        result.mapped = attributes.map_state != IsUnmapped;
    }

    if (children != nullptr)
        XFree(children);

    return result;
}

// The user's mouse, through the X server's test extension: the pointer really moves and
// presses, and whichever window lies under it gets the events, as from a mouse.
class UserMouse
{
public:
    explicit UserMouse(Display* displayToUse)
        : display(displayToUse)
    {
        int event = 0, error = 0, major = 0, minor = 0;
        available = XTestQueryExtension(display, &event, &error, &major, &minor) == True;
    }

    bool isAvailable() const { return available; }

    void moveTo(int x, int y) { send(XTestFakeMotionEvent(display, -1, x, y, CurrentTime)); }
    void press() { send(XTestFakeButtonEvent(display, Button1, True, CurrentTime)); }
    void release() { send(XTestFakeButtonEvent(display, Button1, False, CurrentTime)); }

    void click(int x, int y)
    {
        moveTo(x, y);
        press();
        release();
    }

    // Presses, drags in small steps and lets go.
    void drag(int fromX, int fromY, int toX, int toY)
    {
        moveTo(fromX, fromY);
        press();
        constexpr int steps = 8;
        for (int i = 1; i <= steps; ++i)
            moveTo(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
        release();
    }

private:
    void send(int) { XSync(display, False); }

    Display* display;
    bool available = false;
};

// Opens windows on the run's one display, so CTest runs it apart from other such tests.
class ClapModuleOnScreen : public ClapModuleTest
{
protected:
    void SetUp() override
    {
        ClapModuleTest::SetUp();
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "This test needs an X display; run it through scripts/with-display.sh.";

        // Not managed by the window manager, which would otherwise wait for a click to place it.
        const auto screen = DefaultScreen(display);
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        attributes.background_pixel = BlackPixel(display, screen);
        parent = XCreateWindow(display, RootWindow(display, screen), 0, 0, 2400, 1300, 0, CopyFromParent, InputOutput,
                               nullptr, CWOverrideRedirect | CWBackPixel, &attributes);
        XMapWindow(display, parent);
        XSync(display, False);
    }

    void TearDown() override
    {
        ClapModuleTest::TearDown();

        if (display != nullptr)
        {
            XDestroyWindow(display, parent);
            XCloseDisplay(display);
        }
    }

    // Waits until the host's window holds the editor's window in the expected state; the
    // pump is the host's run loop, or nothing when the plug-in runs its own.
    template <typename Pump>
    bool waitForChild(Pump&& pump, int count, bool mapped = false, int width = 0, int height = 0)
    {
        const auto matches = [&]
        {
            const auto child = childOf(display, parent);
            return child.count == count
                   && (count == 0 || (child.mapped == mapped && (width == 0 || child.width == width)
                                      && (height == 0 || child.height == height)));
        };

        if (ovk::test::waitUntil(matches, pump))
            return true;

        const auto child = childOf(display, parent);
        ADD_FAILURE() << "the host's window holds " << child.count << " windows, the first " << child.width << " x "
                      << child.height << (child.mapped ? ", mapped" : ", unmapped") << "; expected " << count
                      << (mapped ? ", mapped " : ", unmapped ") << width << " x " << height;
        return false;
    }

    // The whole life of an embedded editor, as a host drives it: create, embed, show, resize,
    // hide, destroy, create again.
    void openShowResizeAndClose(const clap_plugin* p, const std::function<void()>& pump)
    {
        const auto* gui = extension<clap_plugin_gui>(p, CLAP_EXT_GUI);
        ASSERT_NE(gui, nullptr);
        EXPECT_TRUE(gui->is_api_supported(p, CLAP_WINDOW_API_X11, false));
        EXPECT_FALSE(gui->is_api_supported(p, CLAP_WINDOW_API_X11, true));

        const char* api = nullptr;
        bool floating = true;
        ASSERT_TRUE(gui->get_preferred_api(p, &api, &floating));
        EXPECT_STREQ(api, CLAP_WINDOW_API_X11);
        EXPECT_FALSE(floating);

        ASSERT_TRUE(gui->create(p, CLAP_WINDOW_API_X11, false));
        EXPECT_FALSE(gui->create(p, CLAP_WINDOW_API_X11, false)); // one at a time
        EXPECT_TRUE(gui->set_scale(p, 1.0));

        std::uint32_t width = 0, height = 0;
        ASSERT_TRUE(gui->get_size(p, &width, &height));
        EXPECT_GT(width, 0u);
        EXPECT_GT(height, 0u);

        ASSERT_TRUE(embedAndShowEditor(*gui, p, parent));
        ASSERT_TRUE(waitForChild(pump, 1, true, static_cast<int>(width), static_cast<int>(height)));

        if (gui->can_resize(p))
        {
            clap_gui_resize_hints hints {};
            ASSERT_TRUE(gui->get_resize_hints(p, &hints));
            EXPECT_TRUE(hints.can_resize_horizontally && hints.can_resize_vertically);

            std::uint32_t newWidth = width + width / 4, newHeight = height + 7;
            ASSERT_TRUE(gui->adjust_size(p, &newWidth, &newHeight));

            if (hints.preserve_aspect_ratio)
            {
                EXPECT_NEAR(static_cast<double>(newWidth) / newHeight,
                            static_cast<double>(hints.aspect_ratio_width) / hints.aspect_ratio_height, 0.01);
            }

            ASSERT_TRUE(gui->set_size(p, newWidth, newHeight));

            std::uint32_t reportedWidth = 0, reportedHeight = 0;
            ASSERT_TRUE(gui->get_size(p, &reportedWidth, &reportedHeight));
            EXPECT_EQ(reportedWidth, newWidth);
            EXPECT_EQ(reportedHeight, newHeight);
            EXPECT_TRUE(waitForChild(pump, 1, true, static_cast<int>(newWidth), static_cast<int>(newHeight)));
        }
        else
        {
            // A fixed-size editor keeps its size, and says so.
            EXPECT_FALSE(gui->set_size(p, width + 10, height));
            EXPECT_TRUE(gui->set_size(p, width, height));
        }

        ASSERT_TRUE(gui->hide(p));
        EXPECT_TRUE(waitForChild(pump, 1, false));

        ASSERT_TRUE(gui->show(p));
        EXPECT_TRUE(waitForChild(pump, 1, true));
        gui->destroy(p);
        EXPECT_TRUE(waitForChild(pump, 0));

        // Created again after a destroy.
        ASSERT_TRUE(gui->create(p, CLAP_WINDOW_API_X11, false));
        gui->destroy(p);
    }

    // What a host does when it opens a session: a new instance loads the saved state,
    // processes, and opens the editor it had open; automation and values the host sets while
    // the editor shows them, and a preset loaded later by the host, are its own too. None of
    // it is a change the host should hear of: it gets no parameter event or gesture, no
    // rescan, no request to flush, and its state is never marked dirty.
    void openSessionExpectingNothingSent(bool hostRunsTheLoop)
    {
        auto& savingHost = newHost();
        const auto* saving = create(savingHost);
        ASSERT_NE(saving, nullptr);
        setThroughFlush(saving, { { "mode", 2.0 }, { "drive", 0.8 }, { "bypass", 1.0 }, { "lowGuard", 4.0 } });
        OutputStream saved;
        ASSERT_TRUE(extension<clap_plugin_state>(saving, CLAP_EXT_STATE)->save(saving, saved.get()));

        auto& host = newHost({ true, true, hostRunsTheLoop });
        const auto* p = create(host);
        ASSERT_NE(p, nullptr);
        HostMainThread mainThread(host, p, hostRunsTheLoop);
        const auto pump = [&mainThread] { mainThread.turn(); };
        const auto* state = extension<clap_plugin_state>(p, CLAP_EXT_STATE);
        const auto* gui = extension<clap_plugin_gui>(p, CLAP_EXT_GUI);
        ASSERT_NE(gui, nullptr);

        const auto expectNothingSent = [&](const char* when)
        {
            SCOPED_TRACE(when);
            EXPECT_EQ(host.rescans, 0);
            EXPECT_EQ(host.flushRequests, 0);
            host.runRequestedCallback(p);
            EXPECT_EQ(host.dirtyMarks, 0);
            OutputEvents out;
            extension<clap_plugin_params>(p, CLAP_EXT_PARAMS)->flush(p, nullptr, out.get());
            EXPECT_TRUE(out.received.empty()) << out.received.size() << " events, the first of type " << out.received[0].type;
        };

        InputStream source(saved.data);
        ASSERT_TRUE(state->load(p, source.get()));
        for (const auto& parameter : expectedClapParameters)
            EXPECT_EQ(valueOf(p, parameter.id), valueOf(saving, parameter.id)) << parameter.id;
        expectNothingSent("after the load");

        ASSERT_TRUE(p->activate(p, 48000.0, 1, 256));
        ASSERT_TRUE(p->start_processing(p));
        SineRun sine(p, 48000.0, 256);
        InputEvents none;
        OutputEvents processed;
        sine.run(none, processed);
        EXPECT_TRUE(processed.received.empty());
        expectNothingSent("after a block");

        ASSERT_TRUE(gui->create(p, CLAP_WINDOW_API_X11, false));
        ASSERT_TRUE(embedAndShowEditor(*gui, p, parent));
        ASSERT_TRUE(waitForChild(pump, 1, true));
        expectNothingSent("with the editor open");

        InputEvents automation;
        automation.addParameterValue(clapIdOf("drive"), 0.3);
        automation.addParameterValue(clapIdOf("mode"), 4.0);
        sine.run(automation, processed);
        setThroughFlush(p, { { "mix", 0.4 }, { "lowGuard", 1.0 } });
        EXPECT_TRUE(processed.received.empty());
        expectNothingSent("after the host's values with the editor open");

        InputStream again(saved.data);
        ASSERT_TRUE(state->load(p, again.get()));
        sine.run(none, processed);
        EXPECT_TRUE(processed.received.empty());
        expectNothingSent("after a load with the editor open");

        gui->destroy(p);
        EXPECT_TRUE(waitForChild(pump, 0));
        expectNothingSent("once the editor has closed");
        p->stop_processing(p);
        p->deactivate(p);
    }

    // The user's changes in the editor, each a change the host must save again: a drag on a
    // knob (gesture begin, values, end), the next factory preset, Init, undo and redo. Each
    // marks the host's state dirty, on the host's main thread. Where the host drives the loop
    // a change of many values arrives within one turn, and the host hears of it once.
    void userChangesMarkTheStateDirty(bool hostRunsTheLoop, bool hostAnswersCallbackRequests = true)
    {
        UserMouse mouse(display);
        ASSERT_TRUE(mouse.isAvailable()) << "the X server offers no XTEST extension";

        TestHostOptions options;
        options.runLoop = hostRunsTheLoop;
        options.answersCallbackRequests = hostAnswersCallbackRequests;
        auto& host = newHost(options);
        const auto* p = create(host);
        ASSERT_NE(p, nullptr);
        HostMainThread mainThread(host, p, hostRunsTheLoop);
        const auto pump = [&mainThread] { mainThread.turn(); };
        const auto* params = extension<clap_plugin_params>(p, CLAP_EXT_PARAMS);
        const auto* state = extension<clap_plugin_state>(p, CLAP_EXT_STATE);
        const auto* gui = extension<clap_plugin_gui>(p, CLAP_EXT_GUI);
        ASSERT_NE(gui, nullptr);

        // The controls are found where the editor lays them out at its design size, with its
        // window at the host window's origin, which is the screen's.
        ASSERT_TRUE(gui->create(p, CLAP_WINDOW_API_X11, false));
        ASSERT_TRUE(embedAndShowEditor(*gui, p, parent));
        ASSERT_TRUE(waitForChild(pump, 1, true, 1100, 560));
        constexpr int headerButtonsY = 34;
        constexpr int nextPresetX = 567, initX = 756, undoX = 796, redoX = 840;
        constexpr int driveKnobX = 304, driveKnobY = 246;

        // What the plug-in sent the host so far, collected by flushing; whether it holds a
        // whole gesture on a parameter: its begin, a value and its end, in that order.
        std::vector<OutputEvents::Received> sent;
        const auto sentGesture = [&](const char* id)
        {
            OutputEvents out;
            params->flush(p, nullptr, out.get());
            sent.insert(sent.end(), out.received.begin(), out.received.end());
            auto next = sent.begin();
            for (const auto type : { CLAP_EVENT_PARAM_GESTURE_BEGIN, CLAP_EVENT_PARAM_VALUE, CLAP_EVENT_PARAM_GESTURE_END })
            {
                next = std::find_if(next, sent.end(), [id, type](const OutputEvents::Received& r)
                                    { return r.type == type && r.id == clapIdOf(id); });
                if (next == sent.end())
                    return false;
            }
            return true;
        };

        const auto driveAtStart = valueOf(p, "drive");
        double presetDrive = 0.0, presetMix = 0.0;

        struct UserChange
        {
            const char* what;
            std::function<void()> make;
            std::function<bool()> isComplete;
            bool manyTurns; // a drag's moves may arrive in separate turns of the host's loop
        };

        const UserChange changes[] = {
            { "a drag on the drive knob", [&] { mouse.drag(driveKnobX, driveKnobY, driveKnobX, driveKnobY - 60); },
              [&] { return sentGesture("drive") && valueOf(p, "drive") > driveAtStart + 0.05; }, true },
            // A preset sets every parameter in host order as a gesture of its own; "lowGuard" is last.
            { "the next factory preset",
              [&]
              {
                  sent.clear();
                  mouse.click(nextPresetX, headerButtonsY);
              },
              [&] { return sentGesture("lowGuard"); }, false },
            { "Init",
              [&]
              {
                  presetDrive = valueOf(p, "drive");
                  presetMix = valueOf(p, "mix");
                  EXPECT_TRUE(presetDrive != 0.0 && presetMix != 0.0) << "Init would change neither";
                  sent.clear();
                  mouse.click(initX, headerButtonsY);
              },
              [&] { return sentGesture("lowGuard") && valueOf(p, "drive") == 0.0 && valueOf(p, "mix") == 0.0; },
              false },
            { "undo",
              [&]
              {
                  // The parameter state writes values into its undo history on a timer of its
                  // own, or when a state is taken, as a host may do at any time.
                  OutputStream saved;
                  EXPECT_TRUE(state->save(p, saved.get()));
                  mouse.click(undoX, headerButtonsY);
              },
              [&] { return valueOf(p, "drive") == presetDrive && valueOf(p, "mix") == presetMix; }, false },
            { "redo", [&] { mouse.click(redoX, headerButtonsY); },
              [&] { return valueOf(p, "drive") == 0.0 && valueOf(p, "mix") == 0.0; }, false },
        };

        EXPECT_EQ(host.dirtyMarks, 0) << "opening the editor";

        for (const auto& change : changes)
        {
            SCOPED_TRACE(change.what);
            const auto marksBefore = host.dirtyMarks.load();
            change.make();
            ASSERT_TRUE(ovk::test::waitUntil([&] { return change.isComplete() && host.dirtyMarks > marksBefore; }, pump))
                << "drive " << valueOf(p, "drive") << ", mix " << valueOf(p, "mix") << ", " << host.dirtyMarks
                << " marks";

            if (hostRunsTheLoop && ! change.manyTurns)
            {
                EXPECT_EQ(host.dirtyMarks, marksBefore + 1);
            }
        }

        EXPECT_EQ(host.dirtyMarksOffMainThread, 0);

        gui->destroy(p);
        EXPECT_TRUE(waitForChild(pump, 0));
    }

    Display* display = nullptr;
    Window parent = 0;
};

TEST_F(ClapModuleOnScreen, EditorEmbedsInAnX11WindowOfAHostThatRunsTheLoop)
{
    auto& host = newHost({ true, true, true });
    const auto* p = create(host);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(host.timers.empty());
    EXPECT_FALSE(host.descriptors.empty());

    HostLoop loop(host, p);
    openShowResizeAndClose(p, [&loop] { loop.turn(); });
}

TEST_F(ClapModuleOnScreen, EmbedsThePlugInsEditorAndResizesItAtItsRatioWithinItsLimits)
{
    auto& host = newHost({ true, true, true });
    const auto* p = create(host);
    ASSERT_NE(p, nullptr);
    const auto* gui = extension<clap_plugin_gui>(p, CLAP_EXT_GUI);
    ASSERT_NE(gui, nullptr);
    ASSERT_TRUE(gui->create(p, CLAP_WINDOW_API_X11, false));
    EXPECT_TRUE(gui->set_scale(p, 1.0));

    // The plug-in's own editor opens at its design size.
    std::uint32_t width = 0, height = 0;
    ASSERT_TRUE(gui->get_size(p, &width, &height));
    EXPECT_EQ(width, 1100u);
    EXPECT_EQ(height, 560u);

    ASSERT_TRUE(gui->can_resize(p));
    clap_gui_resize_hints hints {};
    ASSERT_TRUE(gui->get_resize_hints(p, &hints));
    EXPECT_TRUE(hints.can_resize_horizontally);
    EXPECT_TRUE(hints.can_resize_vertically);
    EXPECT_TRUE(hints.preserve_aspect_ratio);
    EXPECT_EQ(hints.aspect_ratio_width, 55u); // 1100 : 560
    EXPECT_EQ(hints.aspect_ratio_height, 28u);

    struct Case
    {
        std::uint32_t width, height, expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        { 1650, 840, 1650, 840 },    // on the ratio, inside the limits: kept
        { 825, 420, 825, 420 },      // the minimum
        { 2200, 1120, 2200, 1120 },  // the maximum
        { 1400, 560, 1100, 560 },    // wider than the ratio: the width follows the height
        { 1100, 900, 1100, 560 },    // taller: the height follows the width
        { 5000, 5000, 2200, 1120 },  // beyond the maximum
        { 100, 50, 825, 420 },       // below the minimum
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        auto adjustedWidth = c.width, adjustedHeight = c.height;
        ASSERT_TRUE(gui->adjust_size(p, &adjustedWidth, &adjustedHeight));
        EXPECT_EQ(adjustedWidth, c.expectedWidth);
        EXPECT_EQ(adjustedHeight, c.expectedHeight);
    }

    ASSERT_TRUE(embedAndShowEditor(*gui, p, parent));
    HostLoop loop(host, p);
    const auto pump = [&loop] { loop.turn(); };
    ASSERT_TRUE(waitForChild(pump, 1, true, 1100, 560));

    // Resized by the host to sizes it adjusted first, up and down.
    for (const auto& size : { std::pair<std::uint32_t, std::uint32_t> { 1650, 840 }, { 2200, 1120 }, { 825, 420 } })
    {
        SCOPED_TRACE(std::to_string(size.first));
        ASSERT_TRUE(gui->set_size(p, size.first, size.second));

        std::uint32_t reportedWidth = 0, reportedHeight = 0;
        ASSERT_TRUE(gui->get_size(p, &reportedWidth, &reportedHeight));
        EXPECT_EQ(reportedWidth, size.first);
        EXPECT_EQ(reportedHeight, size.second);

        EXPECT_TRUE(waitForChild(pump, 1, true, static_cast<int>(size.first), static_cast<int>(size.second)));
    }

    gui->destroy(p);
    EXPECT_TRUE(waitForChild(pump, 0));
}

// Hosts that offer neither timer nor posix-fd support still get the editor; the plug-in runs
// JUCE's message loop on a thread of its own.
TEST_F(ClapModuleOnScreen, EditorEmbedsInAnX11WindowOfAHostWithoutARunLoop)
{
    auto& host = newHost({ true, true, false });
    const auto* p = create(host);
    ASSERT_NE(p, nullptr);

    openShowResizeAndClose(p, [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
    EXPECT_TRUE(host.timers.empty());
    EXPECT_TRUE(host.descriptors.empty());

    // Audio runs beside an open editor.
    const auto* gui = extension<clap_plugin_gui>(p, CLAP_EXT_GUI);
    ASSERT_TRUE(gui->create(p, CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE(p->activate(p, 48000.0, 1, 256));
    ASSERT_TRUE(p->start_processing(p));
    SineRun sine(p, 48000.0, 256);
    InputEvents none;
    OutputEvents out;
    EXPECT_GT(sine.run(none, out), 0.0f);
    p->stop_processing(p);
    p->deactivate(p);
    gui->destroy(p);
}

TEST_F(ClapModuleOnScreen, OpeningASessionInAHostThatRunsTheLoopSendsTheHostNothing)
{
    openSessionExpectingNothingSent(true);
}

TEST_F(ClapModuleOnScreen, OpeningASessionInAHostWithoutARunLoopSendsTheHostNothing)
{
    openSessionExpectingNothingSent(false);
}

TEST_F(ClapModuleOnScreen, TheUsersChangesMarkTheStateDirtyInAHostThatRunsTheLoop)
{
    userChangesMarkTheStateDirty(true);
}

TEST_F(ClapModuleOnScreen, TheUsersChangesMarkTheStateDirtyInAHostWithoutARunLoop)
{
    userChangesMarkTheStateDirty(false);
}

// Some hosts that drive the loop never follow request_callback with on_main_thread.
TEST_F(ClapModuleOnScreen, TheUsersChangesMarkTheStateDirtyInAHostThatRunsTheLoopButNeverAnswersCallbackRequests)
{
    userChangesMarkTheStateDirty(true, false);
}
} // namespace
