// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresetTestSupport.h"
#include "ui/presets/ExpansionFiles.h"
#include "ui/presets/PresetFileWriter.h"
#include "ui/presets/PresetFolders.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

// Whether a save reaches the disk shows only after a power cut; what shows without one is
// the order of the calls that make it durable. This executable's own fsync and rename take
// the C library's place and note each call, by path, while a test records them.
namespace
{
std::atomic<bool> recording { false };
std::mutex recordLock;
std::vector<juce::String> calls;

void note(const juce::String& call)
{
    if (! recording.load())
        return;
    const std::lock_guard<std::mutex> lock { recordLock };
    calls.push_back(call);
}

juce::String pathOf(int descriptor)
{
    char path[4096] = {};
    const auto length = ::readlink(("/proc/self/fd/" + juce::String(descriptor)).toRawUTF8(), path, sizeof(path) - 1);
    return length > 0 ? juce::String::fromUTF8(path, static_cast<int>(length)) : juce::String("?");
}

template <typename Function>
Function* next(const char* name)
{
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}
} // namespace

extern "C" int fsync(int descriptor)
{
    note("fsync " + pathOf(descriptor));
    static auto* const real = next<int(int)>("fsync");
    return real(descriptor);
}

extern "C" int rename(const char* from, const char* to)
{
    note("rename " + juce::String::fromUTF8(from) + " " + juce::String::fromUTF8(to));
    static auto* const real = next<int(const char*, const char*)>("rename");
    return real(from, to);
}

namespace
{
using ovk::ui::writeXmlFileReplacing;

class PresetFileWriterOnDisk : public testing::Test
{
protected:
    std::vector<juce::String> recordedCalls(const std::function<void()>& action)
    {
        {
            const std::lock_guard<std::mutex> lock { recordLock };
            calls.clear();
        }
        recording = true;
        action();
        recording = false;
        const std::lock_guard<std::mutex> lock { recordLock };
        return calls;
    }

    ovk::test::ScopedConfigHome home;
    const juce::File folder = home.getFolder();
    const juce::XmlElement element { "OrvaneQuellorVynPreset" };
};

TEST_F(PresetFileWriterOnDisk, SyncsTheFileBeforeTheRenameAndTheFolderAfterIt)
{
    const auto target = folder.getChildFile("Kick.vynp");
    ovk::test::writeText(target, "old");

    bool written = false;
    const auto seen = recordedCalls([&] { written = writeXmlFileReplacing(element, target); });
    ASSERT_TRUE(written);
    ASSERT_EQ(seen.size(), 3u) << juce::StringArray(seen.data(), static_cast<int>(seen.size())).joinIntoString("\n");

    const auto temporary = seen[0].fromFirstOccurrenceOf("fsync ", false, false);
    EXPECT_EQ(juce::File(temporary).getParentDirectory(), folder);
    EXPECT_NE(temporary, target.getFullPathName());
    EXPECT_EQ(seen[1], "rename " + temporary + " " + target.getFullPathName());
    EXPECT_EQ(seen[2], "fsync " + folder.getFullPathName());
    EXPECT_TRUE(target.loadFileAsString().contains("<OrvaneQuellorVynPreset/>"));
}

TEST_F(PresetFileWriterOnDisk, NamesAsLongAsTheFileSystemAllowsAreWrittenAndImported)
{
    // The most bytes a name may have: 255 in ASCII, 254 in characters of three bytes.
    const auto ascii = juce::String::repeatedString("k", 250);
    const auto cjk = juce::String::repeatedString(juce::String::fromUTF8("\xe9\x9f\xb3"), 83);
    for (const auto& name : { ascii, cjk })
    {
        const auto fileName = name + ".vynp";
        ASSERT_GE(fileName.getNumBytesAsUTF8(), 254u);
        const auto target = folder.getChildFile(fileName);
        EXPECT_TRUE(writeXmlFileReplacing(element, target));
        EXPECT_TRUE(target.existsAsFile());
    }
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 2) << "no temporary file is left";

    // An expansion holding presets of such names brings each one in.
    const auto bank = folder.getChildFile("long.vynb");
    ovk::test::writeText(bank, "<OrvaneQuellorVynBank><OrvaneQuellorVynPreset name=\"" + ascii
                                   + "\"/><OrvaneQuellorVynPreset name=\"" + cjk + "\"/></OrvaneQuellorVynBank>");
    ASSERT_TRUE(ovk::ui::getPresetsFolder().isDirectory());
    EXPECT_EQ(ovk::ui::importExpansionFrom(bank).size(), 2);
    EXPECT_EQ(ovk::ui::listUserBankFiles().size(), 2);
}
} // namespace
