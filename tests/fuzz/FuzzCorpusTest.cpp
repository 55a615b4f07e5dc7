// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzTargets.h"
#include "ui/presets/PresetTestSupport.h"

#include <gtest/gtest.h>

// Replays the committed fuzz corpus through the same entry points the fuzzers run: the
// crashing inputs found so far, the hostile families of the other tests and what fuzz runs
// kept for the paths they reached.
namespace
{
using Entry = juce::String (ovk::fuzz::FuzzTargets::*)(const std::uint8_t*, std::size_t);

void replay(const char* corpus, Entry entry)
{
    const ovk::test::ScopedConfigHome home;
    ovk::fuzz::FuzzTargets targets;

    const auto folder = juce::File(OVK_FUZZ_CORPUS_DIR).getChildFile(corpus);
    const auto files = folder.findChildFiles(juce::File::findFiles, false);
    ASSERT_FALSE(files.isEmpty()) << folder.getFullPathName();

    for (const auto& file : files)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE(file.loadFileAsData(bytes));
        EXPECT_EQ((targets.*entry)(static_cast<const std::uint8_t*>(bytes.getData()), bytes.getSize()), "")
            << file.getFileName();
    }
}

TEST(FuzzCorpus, HostStates) { replay("state", &ovk::fuzz::FuzzTargets::restoreHostState); }
TEST(FuzzCorpus, PresetFiles) { replay("preset", &ovk::fuzz::FuzzTargets::readPresetFile); }
TEST(FuzzCorpus, ExpansionFiles) { replay("expansion", &ovk::fuzz::FuzzTargets::importExpansionFile); }
} // namespace
