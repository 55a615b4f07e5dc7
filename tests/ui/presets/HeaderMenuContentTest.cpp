// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestDeliverable.h"
#include "ui/presets/HeaderMenuContent.h"

#include <gtest/gtest.h>

namespace
{
using Deliverable = ovk::PluginIdentity::Deliverable;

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
        ASSERT_TRUE(it.next()) << item.text;
        const auto& actual = it.getItem();
        EXPECT_EQ(actual.isSeparator, item.separator) << item.text;
        EXPECT_EQ(actual.itemID, item.id) << item.text;
        EXPECT_EQ(actual.text, item.text);
        EXPECT_TRUE(actual.isEnabled) << item.text;
        EXPECT_FALSE(actual.isTicked) << item.text;
        EXPECT_EQ(actual.subMenu, nullptr) << item.text;
    }
    EXPECT_FALSE(it.next());
}

TEST(HeaderMenuContent, AboutTextIsExactForEachDeliverableAndNamesTheJuceItWasBuiltWith)
{
    const juce::String builtWith = "Built with JUCE " + juce::String(JUCE_MAJOR_VERSION) + ".\n";
    ASSERT_EQ(builtWith, "Built with JUCE 7.\n");

    struct Case
    {
        Deliverable deliverable;
        juce::String message;
    };
    const Case cases[] = {
        { Deliverable::clap,
          "Orvane Quellor Vyn\nVersion 1.0.0\nSaturation / clipping plugin for club music production.\n"
          "\nManufacturer: Brennik\nSeries: Orvane Series\n\nBuilt with JUCE 7.\n" },
        { Deliverable::vst3,
          "Version 0.9.0 Public-Preview\nOrvane Quellor Vyn\nDeveloped by Brennik\n\nBuilt with JUCE 7.\n" },
    };

    for (const auto& c : cases)
    {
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

    const auto replace = ovk::ui::getReplaceExpansionQuestionText(juce::File("/tmp/banks/Club.vynb"));
    EXPECT_EQ(replace.title, "Export Expansion");
    EXPECT_TRUE(replace.message.contains("\"Club.vynb\"")) << replace.message;

    EXPECT_EQ(ovk::ui::getExportFailedText().title, "Export Expansion");
}
} // namespace
