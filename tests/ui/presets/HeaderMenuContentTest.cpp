// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestDeliverable.h"
#include "ui/presets/HeaderMenuContent.h"

#include <gtest/gtest.h>

#include <iterator>

namespace
{
using Deliverable = ovk::PluginIdentity::Deliverable;

// Walks the menu in order against the table. The separator is expected with id 0 and empty text,
// and every item must be enabled, unticked and without a submenu.
TEST(HeaderMenuContent, OffersAboutThenTheFourExpansionCommandsAllEnabledAndUnticked)
{
    struct Expected
    {
        int id;
        const char* text;
        bool separator;
    };
    const Expected expected[] = { { 1, "About", false },
                                  { 0, "", true },
                                  { 2, "Import Expansion...", false },
                                  { 3, "Export Expansion...", false },
                                  { 4, "Rename Expansion...", false },
                                  { 5, "Delete Expansion...", false } };

    const auto menu = ovk::ui::createHeaderMenu();
    juce::PopupMenu::MenuItemIterator it { menu };
    for (const auto& item : expected)
    {
        // ASSERT ends the test if the menu runs out early, so getItem is only read after next()
        // has found an item.
        ASSERT_TRUE(it.next()) << item.text;
        const auto& actual = it.getItem();
        EXPECT_EQ(actual.isSeparator, item.separator) << item.text;
        EXPECT_EQ(actual.itemID, item.id) << item.text;
        // Text is compared for every entry, the separator's empty text included, so a labelled
        // separator would fail.
        EXPECT_EQ(actual.text, item.text);
        EXPECT_TRUE(actual.isEnabled) << item.text;
        EXPECT_FALSE(actual.isTicked) << item.text;
        EXPECT_EQ(actual.subMenu, nullptr) << item.text;
    }
    // The menu may hold nothing past the six expected entries.
    EXPECT_FALSE(it.next());
}

TEST(HeaderMenuContent, AboutTextIsExactForEachDeliverableAndNamesTheJuceItWasBuiltWith)
{
    // The line is built from the JUCE major version macro and then pinned to 7, so building
    // against another major version fails here first rather than in every deliverable's text
    // below.
    const juce::String builtWith = "Built with JUCE " + juce::String(JUCE_MAJOR_VERSION) + ".\n";
    ASSERT_EQ(builtWith, "Built with JUCE 7.\n");

    struct Case
    {
        Deliverable deliverable;
        juce::String message;
    };
    // The two deliverables differ in wording and in line order, while the title checked below is
    // the same for both.
    const Case cases[] = {
        { Deliverable::clap,
          "Orvane Quellor Vyn\nVersion 1.0.0\nSaturation / clipping plugin for club music production.\n"
          "\nManufacturer: Brennik\nSeries: Orvane Series\n\nBuilt with JUCE 7.\n" },
        { Deliverable::vst3,
          "Version 0.9.0 Public-Preview\nOrvane Quellor Vyn\nDeveloped by Brennik\n\nBuilt with JUCE 7.\n" },
    };

    for (const auto& c : cases)
    {
        // The scoped object lives only for this loop iteration, so each case reads the text for
        // its own deliverable.
        const ovk::test::ScopedDeliverable scoped { c.deliverable };
        const auto text = ovk::ui::getAboutBoxText();
        EXPECT_EQ(text.title, "About Orvane Quellor Vyn");
        EXPECT_EQ(text.message, c.message);
    }
}

TEST(HeaderMenuContent, NoticeAndQuestionTexts)
{
    const auto rename = ovk::ui::getRenameExpansionNoticeText();
    EXPECT_EQ(rename.title, "Rename Expansion");
    EXPECT_EQ(rename.message, "Expansion rename metadata is reserved for .vynb files and will be expanded after "
                              "the expansion browser is added.");

    const auto remove = ovk::ui::getDeleteUserBankQuestionText();
    EXPECT_EQ(remove.title, "Delete Expansion");
    EXPECT_EQ(remove.message, "Delete all User Bank presets? This cannot be undone.");

    // Only the quoted file name is checked, so the sentence around it may change without breaking
    // the test.
    const auto replace = ovk::ui::getReplaceExpansionQuestionText(juce::File("/tmp/banks/Club.vynb"));
    EXPECT_EQ(replace.title, "Export Expansion");
    EXPECT_TRUE(replace.message.contains("\"Club.vynb\"")) << replace.message;

}

TEST(HeaderMenuContent, ExpansionWarningsSayWhyNothingWasWritten)
{
    using Refusal = ovk::ui::ExpansionOutcome::Refusal;
    // Sets only the refusal and, when given, the preset name, so the message depends on those two
    // fields alone. With no name given, presetNotCarried must still explain itself with
    // "together".
    const auto exportText = [](Refusal refusal, const char* presetName = "")
    {
        ovk::ui::ExpansionOutcome outcome;
        outcome.refusal = refusal;
        outcome.presetName = presetName;
        return ovk::ui::getExportFailedText(outcome);
    };

    struct Case
    {
        ovk::ui::BoxText text;
        const char* says;
    };
    const Case cases[] = {
        { exportText(Refusal::notWritten), "The expansion file could not be written." },
        { exportText(Refusal::tooManyPresets), "more than 10,000 presets" },
        { exportText(Refusal::tooLarge), "16 MiB" },
        { exportText(Refusal::presetNotCarried, "Kick"), "The preset \"Kick\"" },
        { exportText(Refusal::presetNotCarried), "together" },
    };
    // addIfNotAlreadyThere keeps only distinct texts, so if two refusals shared a message the
    // count would fall below the five cases.
    juce::StringArray messages;
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.text.title, "Export Expansion");
        EXPECT_TRUE(c.text.message.contains(c.says)) << c.text.message;
        messages.addIfNotAlreadyThere(c.text.message);
    }
    EXPECT_EQ(messages.size(), (int) std::size(cases)) << "each refusal has a message of its own";

    const std::pair<Refusal, const char*> importCases[] = {
        { Refusal::tooManyPresets, "more than 10,000 presets" },
        { Refusal::notWritten, "could not be written to the User Bank" },
    };
    // Import failures are checked for their reason and for the closing sentence that every one of
    // them must end with.
    for (const auto& [refusal, says] : importCases)
    {
        ovk::ui::ExpansionOutcome outcome;
        outcome.refusal = refusal;
        const auto import = ovk::ui::getImportFailedText(outcome);
        EXPECT_EQ(import.title, "Import Expansion");
        EXPECT_TRUE(import.message.contains(says)) << import.message;
        EXPECT_TRUE(import.message.endsWith("Nothing was imported.")) << import.message;
    }
}
} // namespace
