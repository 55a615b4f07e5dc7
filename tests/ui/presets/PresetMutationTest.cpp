// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeaderBarTestSupport.h"
#include "engine/ParameterIds.h"
#include "ui/presets/PresetFileNames.h"
#include "ui/presets/PresetFileReader.h"
#include "ui/presets/PresetFormat.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace
{
using ovk::ui::PresetFileReader;

// Damage of the kinds a disk, a download or a careless edit does to a file.
std::string mutate(const std::string& original, std::mt19937& random)
{
    auto text = original;
    // pick returns an index from 0 to size - 1. For size 0 it returns 0, so the resize and insert
    // below stay in range on an empty text.
    const auto pick = [&random](size_t size) { return std::uniform_int_distribution<size_t>(0, size > 0 ? size - 1 : 0)(random); };

    // There are five kinds of damage, each equally likely; a draw of 4 takes the default branch.
    switch (std::uniform_int_distribution<int>(0, 4)(random))
    {
        case 0: // bytes flipped
        {
            const auto flips = std::uniform_int_distribution<int>(1, 8)(random);
            // Each flip picks its byte afresh, so two flips can land on the same byte. The loop
            // does nothing on an empty text.
            for (int i = 0; i < flips && ! text.empty(); ++i)
                text[pick(text.size())] = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
            break;
        }
        case 1: // cut short
            // pick never reaches size, so a non-empty text always loses at least its last byte.
            text.resize(pick(text.size()));
            break;
        case 2: // a tag repeated
        {
            // If no '<' follows the random point, or no '>' follows that '<', the text stays as it
            // is.
            const auto start = text.find('<', pick(text.size()));
            const auto end = start == std::string::npos ? start : text.find('>', start);
            if (end != std::string::npos)
            {
                const auto tag = text.substr(start, end - start + 1);
                const auto times = std::uniform_int_distribution<int>(1, 40)(random);
                // Every copy goes in at start, so 1 to 40 extra copies of the tag stand directly
                // in front of the original.
                for (int i = 0; i < times; ++i)
                    text.insert(start, tag);
            }
            break;
        }
        case 3: // a value replaced by something no parameter holds
        {
            const char* values[] = { "nan", "-nan", "inf", "-inf", "1e39", "-1e300", "", "0x10", "1e-320", "  7  " };
            const auto at = text.find("value=\"", pick(text.size()));
            if (at != std::string::npos)
            {
                // The seven characters of value=" are skipped, so begin is the first character of
                // the value. Only the first value after the random point is replaced.
                const auto begin = at + 7;
                const auto close = text.find('"', begin);
                if (close != std::string::npos)
                    text.replace(begin, close - begin, values[pick(std::size(values))]);
            }
            break;
        }
        default: // a piece of the file spliced in elsewhere
        {
            const auto from = pick(text.size());
            // The piece is 1 to 200 bytes long and cut to what remains after from. On an empty
            // text it is 0 bytes long, and nothing is inserted.
            const auto length = std::min(text.size() - from, pick(200) + 1);
            text.insert(pick(text.size()), text.substr(from, length));
            break;
        }
    }
    return text;
}

TEST(PresetMutation, DamagedFilesNeverCrashAndLeaveEveryParameterFiniteAndInRange)
{
    ovk::test::HeaderBarFixture f;
    const auto file = ovk::ui::getPresetFileForName("Original");
    // The damage starts from a file that the header itself wrote, so undamaged parts are exactly
    // what a save produces.
    f.header->writePresetFile(file, "Original", "User", "thump / punch / ceiling");
    const auto original = file.loadFileAsString().toStdString();
    ASSERT_FALSE(original.empty());

    // An expansion around two copies of the preset, for the bank reader.
    const auto presetElement = original.substr(original.find("<OrvaneQuellorVynPreset"));
    const auto bank = "<OrvaneQuellorVynBank name=\"B\" version=\"1.0.0\">" + presetElement + presetElement + "</OrvaneQuellorVynBank>";

    // A fixed seed makes every run produce the same 600 damaged files, so a failing round number
    // can be reproduced.
    std::mt19937 random(20261214u);
    const auto target = f.presetsFolder().getChildFile("mutated.vynp");
    int loadsThatApplied = 0;

    for (int round = 0; round < 600; ++round)
    {
        // Even rounds damage the single preset and odd rounds the bank, 300 of each.
        const auto text = mutate(round % 2 == 0 ? original : bank, random);
        target.replaceWithData(text.data(), text.size());

        // The readers of both kinds take or refuse it without harm.
        for (const auto kind : { PresetFileReader::Kind::preset, PresetFileReader::Kind::bank })
            (void) PresetFileReader::read(target, kind);

        f.set(ovk::ParameterIds::drive, 0.123f);
        f.header->loadPresetFile(target);
        // A load is counted as applied when the undo manager has nothing to undo after it.
        if (! f.host.undoManager.canUndo())
            ++loadsThatApplied;

        ASSERT_TRUE(f.allFiniteAndInRange()) << "round " << round;
        // A damaged file must not leave the state tree with a type other than PARAMETERS.
        ASSERT_EQ(f.host.apvts.state.getType().toString(), "PARAMETERS") << "round " << round;
    }

    // Some damaged files still applied, and some were refused.
    EXPECT_GT(loadsThatApplied, 0);
    // Below 600 means at least one damaged file was refused.
    EXPECT_LT(loadsThatApplied, 600);
}
} // namespace
