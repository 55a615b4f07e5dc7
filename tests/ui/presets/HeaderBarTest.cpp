// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeaderBarTestSupport.h"
#include "support/MessageLoopWait.h"
#include "ui/UiTestSupport.h"
#include "engine/ParameterIds.h"
#include "ui/Palette.h"
#include "ui/presets/PresetFolders.h"

#include <gtest/gtest.h>

namespace
{
using ovk::ui::HeaderBar;
namespace id = ovk::ParameterIds;
namespace palette = ovk::ui::palette;
using Bounds = juce::Rectangle<int>;

// The name attribute text is inserted into the root tag exactly as given, so an empty string
// leaves the attribute out; every such file sets drive to 0.9.
juce::String presetFileText(const juce::String& nameAttribute)
{
    return "<OrvaneQuellorVynPreset " + nameAttribute + " category=\"User\" type=\"\" version=\"1.0.0\">"
           + "<PARAMETERS><PARAM id=\"drive\" value=\"0.9\"/></PARAMETERS></OrvaneQuellorVynPreset>";
}

TEST(HeaderBar, OpensOnTheFactoryBankWithInitShownAndNothingApplied)
{
    ovk::test::HeaderBarFixture f;
    auto& header = *f.header;
    const auto before = f.allValues();

    // The bank box has two entries, whose ids are one more than their index.
    ASSERT_EQ(header.bankBox.getNumItems(), 2);
    EXPECT_EQ(header.bankBox.getItemText(0), "Factory Bank");
    EXPECT_EQ(header.bankBox.getItemId(0), 1);
    EXPECT_EQ(header.bankBox.getItemText(1), "User Bank");
    EXPECT_EQ(header.bankBox.getItemId(1), 2);
    EXPECT_EQ(header.bankBox.getSelectedId(), 1);

    // The factory list has 70 entries with id equal to index plus one, so index 69 has id 70; Init
    // is selected, and the text for no selection is "Factory Presets".
    ASSERT_EQ(header.presetBox.getNumItems(), 70);
    EXPECT_EQ(header.presetBox.getSelectedId(), 1);
    EXPECT_EQ(header.presetBox.getText(), "Init");
    EXPECT_EQ(header.presetBox.getItemText(1), "Drum Bus - Drum Warm Ceiling");
    EXPECT_EQ(header.presetBox.getItemId(69), 70);
    EXPECT_EQ(header.presetBox.getTextWhenNothingSelected(), "Factory Presets");

    ASSERT_EQ(header.oversamplingBox.getNumItems(), 3);
    EXPECT_EQ(header.oversamplingBox.getItemText(1), "2x");
    EXPECT_EQ(header.oversamplingBox.getItemId(2), 3);

    // Dispatching shows that the first selection applies no factory preset, creates no undo step
    // and changes no value.
    ovk::test::dispatchPendingMessages();
    EXPECT_TRUE(f.factoryPresetsSelected.empty());
    EXPECT_EQ(f.allValues(), before);
    EXPECT_FALSE(f.host.undoManager.canUndo());
    EXPECT_FALSE(f.configHome.getPresetsPath().exists()) << "the factory list touches no folder";
}

TEST(HeaderBar, ControlsWearTheirColoursAndTheLookAndFeelAndFollowTheirParameters)
{
    ovk::test::HeaderBarFixture f;
    auto& header = *f.header;

    for (auto* box : { &header.bankBox, &header.presetBox, &header.oversamplingBox })
    {
        EXPECT_EQ(box->findColour(juce::ComboBox::backgroundColourId), juce::Colour(palette::controlBody));
        EXPECT_EQ(box->findColour(juce::ComboBox::arrowColourId), juce::Colour(palette::accent));
        EXPECT_EQ(&box->getLookAndFeel(), &header.lookAndFeel);
    }
    for (auto* button : { &header.previousButton, &header.nextButton, &header.browserButton, &header.saveButton, &header.loadButton,
                          &header.initButton, &header.undoButton, &header.redoButton, &header.menuButton })
    {
        // Every header button shares this on-colour and the palette's text colour.
        EXPECT_EQ(button->findColour(juce::TextButton::buttonOnColourId), juce::Colour(0xff1f6f9f)) << button->getButtonText();
        EXPECT_EQ(button->findColour(juce::TextButton::textColourOffId), juce::Colour(palette::text));
        EXPECT_EQ(&button->getLookAndFeel(), &header.lookAndFeel);
        EXPECT_TRUE(button->isVisible());
    }
    EXPECT_EQ(header.bypassButton.findColour(juce::ToggleButton::tickColourId), juce::Colour(palette::orange));

    f.set(id::bypass, 1.0f);
    f.set(id::oversampling, 2.0f);
    // Parameter changes reach the controls only through the message loop; an oversampling plain
    // value of 2 shows as id 3, so id equals the value plus one.
    ovk::test::runMessageLoopUntil([&] { return header.bypassButton.getToggleState() && header.oversamplingBox.getSelectedId() == 3; });
    EXPECT_TRUE(header.bypassButton.getToggleState());
    EXPECT_EQ(header.oversamplingBox.getSelectedId(), 3);

    // The reverse mapping: choosing id 2 sets the plain value to 1.
    header.oversamplingBox.setSelectedId(2, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(f.plain(id::oversampling), 1.0f);
}

TEST(HeaderBar, StepsThroughTheFactoryBankWithWrapAroundAndAppliesTheEntry)
{
    struct Case
    {
        int startId;
        int delta;
        int expectedId;
    };
    // Covers stepping both ways, the wrap at either end (1 back to 70, 70 on to 1), and no
    // selection (id 0), which goes to 1 in both directions.
    const Case cases[] = {
        { 1, 1, 2 }, { 1, -1, 70 }, { 70, 1, 1 }, { 35, -1, 34 }, { 0, 1, 1 }, { 0, -1, 1 },
    };

    for (const auto& c : cases)
    {
        ovk::test::HeaderBarFixture f;
        auto& header = *f.header;
        header.presetBox.setSelectedId(c.startId, juce::dontSendNotification);

        header.stepPreset(c.delta);
        EXPECT_EQ(header.presetBox.getSelectedId(), c.expectedId) << c.startId << " " << c.delta;
        // The box changes at once, while the preset is applied later, when the box's change
        // message is handled.
        EXPECT_TRUE(f.factoryPresetsSelected.empty()) << "applied later, by the box's change message";

        EXPECT_TRUE(ovk::test::runMessageLoopUntil([&] { return ! f.factoryPresetsSelected.empty(); }));
        ovk::test::dispatchPendingMessages();
        // Exactly one factory preset is applied, given by index, which is the id minus one.
        EXPECT_EQ(f.factoryPresetsSelected, std::vector<int>({ c.expectedId - 1 })) << c.startId << " " << c.delta;
    }
}

TEST(HeaderBar, ListsTheUserBankByNameAndStepsThroughIt)
{
    ovk::test::HeaderBarFixture f;
    auto& header = *f.header;
    const auto folder = f.presetsFolder();
    // The five files cover these cases: a proper name, an empty name, a foreign root tag, an
    // upper-case extension without a name, and text that is not XML.
    ovk::test::writeText(folder.getChildFile("a.vynp"), presetFileText("name=\"Alpha\""));
    ovk::test::writeText(folder.getChildFile("b.vynp"), presetFileText("name=\"\""));
    ovk::test::writeText(folder.getChildFile("c.vynp"), "<SomethingElse name=\"Not Me\"/>");
    ovk::test::writeText(folder.getChildFile("d.VYNP"), presetFileText(""));
    ovk::test::writeText(folder.getChildFile("e.vynp"), "not xml");

    header.bankBox.setSelectedId(2, juce::sendNotificationSync);

    // Alpha is listed by its name; b, with its empty name, is left out; c, d and e are listed
    // under their file names.
    EXPECT_EQ(f.presetEntries(), "Alpha|c|d|e");
    // Ids follow the file order, so skipping b leaves a gap at id 2, while all five files stay in
    // userPresetFiles.
    const int ids[] = { 1, 3, 4, 5 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(header.presetBox.getItemId(i), ids[i]) << "a skipped file keeps its place";
    EXPECT_EQ(header.userPresetFiles.size(), 5);
    EXPECT_EQ(header.presetBox.getSelectedId(), 0);
    EXPECT_EQ(header.presetBox.getTextWhenNothingSelected(), "User Presets");

    // Nothing selected: both directions load the first listed file.
    for (const auto delta : { 1, -1 })
    {
        f.set(id::drive, 0.1f);
        header.presetBox.setSelectedId(0, juce::dontSendNotification);
        header.stepPreset(delta);
        EXPECT_EQ(header.presetBox.getSelectedId(), 1);
        EXPECT_TRUE(ovk::test::runMessageLoopUntil([&] { return std::abs(f.plain(id::drive) - 0.9f) < 1.0e-6f; })) << delta;
        // Loading a user preset clears the undo history, just as a load from the chooser does.
        EXPECT_FALSE(f.host.undoManager.canUndo());
    }

    // From the last entry, ">" wraps to the first.
    header.presetBox.setSelectedId(5, juce::dontSendNotification);
    header.stepPreset(1);
    EXPECT_EQ(header.presetBox.getSelectedId(), 1);
    ovk::test::dispatchPendingMessages();

    // A foreign file is listed under its file name and loads nothing.
    header.presetBox.setSelectedId(4, juce::dontSendNotification);
    f.set(id::drive, 0.2f);
    header.stepPreset(-1);
    EXPECT_EQ(header.presetBox.getSelectedId(), 3);
    ovk::test::dispatchPendingMessages();
    EXPECT_FLOAT_EQ(f.plain(id::drive), 0.2f);

    // Back to the factory bank: the first entry is shown and nothing applied.
    header.bankBox.setSelectedId(1, juce::sendNotificationSync);
    EXPECT_EQ(header.presetBox.getText(), "Init");
    EXPECT_TRUE(header.userPresetFiles.isEmpty());
    ovk::test::dispatchPendingMessages();
    EXPECT_TRUE(f.factoryPresetsSelected.empty());
}

TEST(HeaderBar, AnEmptyOrSingleUserBankGivesStepsNothingToApply)
{
    ovk::test::HeaderBarFixture f;
    auto& header = *f.header;
    header.bankBox.setSelectedId(2, juce::sendNotificationSync);
    // With an empty folder the box has no items, and stepping either way leaves the selection at
    // 0.
    EXPECT_EQ(header.presetBox.getNumItems(), 0);
    header.stepPreset(1);
    header.stepPreset(-1);
    EXPECT_EQ(header.presetBox.getSelectedId(), 0);

    ovk::test::writeText(f.presetsFolder().getChildFile("only.vynp"), presetFileText("name=\"Only\""));
    // The file written after switching banks is picked up only when the list is refreshed.
    header.refreshPresetList();
    header.presetBox.setSelectedId(1, juce::dontSendNotification);
    f.set(id::drive, 0.3f);
    header.stepPreset(1);
    header.stepPreset(-1);
    ovk::test::dispatchPendingMessages();
    EXPECT_EQ(header.presetBox.getSelectedId(), 1);
    EXPECT_FLOAT_EQ(f.plain(id::drive), 0.3f) << "the one entry is not loaded again";
    // Drive is still 0.3 and the undo step from setting it remains, which shows that neither step
    // reloaded the one entry, since a load would clear the history.
    EXPECT_TRUE(f.host.undoManager.canUndo());
}

TEST(HeaderBar, UndoRedoAndInitCallTheirCallbacksAndLeaveTheBoxesAlone)
{
    ovk::test::HeaderBarFixture f;
    auto& header = *f.header;
    header.presetBox.setSelectedId(5, juce::dontSendNotification);

    // One undo, two redos and one init click should be counted exactly once each, without touching
    // either box.
    header.undoButton.triggerClick();
    header.redoButton.triggerClick();
    header.redoButton.triggerClick();
    header.initButton.triggerClick();
    ovk::test::dispatchPendingMessages();
    EXPECT_EQ(f.undoCalls, 1);
    EXPECT_EQ(f.redoCalls, 2);
    EXPECT_EQ(f.initCalls, 1);
    EXPECT_EQ(header.presetBox.getSelectedId(), 5);
    EXPECT_EQ(header.bankBox.getSelectedId(), 1);

    // Without targets the buttons, and the factory entries, do nothing.
    ovk::test::ParameterHost host;
    const auto presets = ovk::makeFactoryPresets();
    // Empty callbacks make these buttons do nothing, yet next still moves the preset box from 1 to
    // 2, with no factory callback there to apply it.
    HeaderBar bare(host.apvts, &presets, {}, {}, {}, {});
    for (auto* button : { &bare.undoButton, &bare.redoButton, &bare.initButton, &bare.nextButton })
        button->triggerClick();
    ovk::test::dispatchPendingMessages();
    EXPECT_EQ(bare.presetBox.getSelectedId(), 2);
}

TEST(HeaderBar, LaysOutItsRowFromTheLeftAndShrinksFromTheRight)
{
    ovk::test::HeaderBarFixture f;
    auto& h = *f.header;

    struct Case
    {
        int width;
        Bounds title, bank, preset, previous, next, browser, save, load, init, undo, redo, menu, bypass, oversampling;
    };
    // At 1100 the row runs left to right with small gaps, e.g. bank 223 + 88 + 6 = preset 317, and
    // ends 19 pixels from the edge (oversampling 1027 + 54 = 1081).
    const Case cases[] = {
        { 1100, { 16, 8, 204, 52 }, { 223, 14, 88, 40 }, { 317, 14, 214, 40 }, { 536, 14, 18, 40 }, { 558, 14, 18, 40 },
          { 581, 14, 50, 40 }, { 637, 14, 46, 40 }, { 689, 14, 46, 40 }, { 741, 14, 30, 40 }, { 777, 14, 38, 40 },
          { 821, 14, 38, 40 }, { 865, 14, 46, 40 }, { 951, 12, 70, 44 }, { 1027, 14, 54, 40 } },
        // No gap left: the toggle and the box follow "Menu" directly.
        { 1066, { 16, 8, 204, 52 }, { 223, 14, 88, 40 }, { 317, 14, 214, 40 }, { 536, 14, 18, 40 }, { 558, 14, 18, 40 },
          { 581, 14, 50, 40 }, { 637, 14, 46, 40 }, { 689, 14, 46, 40 }, { 741, 14, 30, 40 }, { 777, 14, 38, 40 },
          { 821, 14, 38, 40 }, { 865, 14, 46, 40 }, { 917, 12, 70, 44 }, { 993, 14, 54, 40 } },
        // The oversampling box shrinks first, then the toggle.
        { 1030, { 16, 8, 204, 52 }, { 223, 14, 88, 40 }, { 317, 14, 214, 40 }, { 536, 14, 18, 40 }, { 558, 14, 18, 40 },
          { 581, 14, 50, 40 }, { 637, 14, 46, 40 }, { 689, 14, 46, 40 }, { 741, 14, 30, 40 }, { 777, 14, 38, 40 },
          { 821, 14, 38, 40 }, { 865, 14, 46, 40 }, { 917, 12, 70, 44 }, { 993, 14, 18, 40 } },
        { 950, { 16, 8, 204, 52 }, { 223, 14, 88, 40 }, { 317, 14, 214, 40 }, { 536, 14, 18, 40 }, { 558, 14, 18, 40 },
          { 581, 14, 50, 40 }, { 637, 14, 46, 40 }, { 689, 14, 46, 40 }, { 741, 14, 30, 40 }, { 777, 14, 38, 40 },
          { 821, 14, 38, 40 }, { 865, 14, 46, 40 }, { 917, 12, 14, 44 }, { 937, 14, 0, 40 } },
    };

    for (const auto& c : cases)
    {
        h.setSize(c.width, 68);
        EXPECT_EQ(h.titleArea, c.title) << c.width;
        const std::pair<juce::Component*, Bounds> expected[] = {
            { &h.bankBox, c.bank },       { &h.presetBox, c.preset },     { &h.previousButton, c.previous },
            { &h.nextButton, c.next },    { &h.browserButton, c.browser }, { &h.saveButton, c.save },
            { &h.loadButton, c.load },    { &h.initButton, c.init },       { &h.undoButton, c.undo },
            { &h.redoButton, c.redo },    { &h.menuButton, c.menu },       { &h.bypassButton, c.bypass },
            { &h.oversamplingBox, c.oversampling },
        };
        for (const auto& [component, bounds] : expected)
            EXPECT_EQ(component->getBounds(), bounds) << c.width << " " << component->getName() << " "
                                                      << component->getBounds().toString();
    }

    // Too small for anything: no control gets a negative size.
    h.setSize(20, 10);
    for (auto* child : h.getChildren())
    {
        EXPECT_GE(child->getWidth(), 0);
        EXPECT_GE(child->getHeight(), 0);
    }
}

TEST(HeaderBar, PaintsItsBandAndTheWholeTitle)
{
    ovk::test::HeaderBarFixture f;
    const auto image = ovk::test::paintComponent(*f.header, 1100, 68);
    ovk::test::writeSnapshot(image, "header-bar");

    // The band's vertical gradient is sampled at the pixel centre, e.g. row 2 sits at 2.5 / 68 of
    // the way from the top colour to the bottom colour.
    const auto background = [](int y)
    {
        return juce::Colour(0xff17304a).interpolatedWith(juce::Colour(0xff081827), (static_cast<float>(y) + 0.5f) / 68.0f);
    };
    EXPECT_TRUE(ovk::test::pixelNear(image, 960, 2, background(2), 3));
    // Row 66 carries a translucent accent line over the gradient, and row 67 is the outline
    // colour.
    EXPECT_TRUE(ovk::test::pixelNear(image, 940, 66, background(66).overlaidWith(juce::Colour(0xbf33b7ff)), 3));
    EXPECT_TRUE(ovk::test::pixelNear(image, 940, 67, juce::Colour(palette::outline), 1));
    // At x 216 the title's translucent backdrop shows at mid-height but not at row 12.
    EXPECT_TRUE(ovk::test::pixelNear(image, 216, 34, background(34).overlaidWith(juce::Colour(0x2433b7ff)), 3));
    EXPECT_TRUE(ovk::test::pixelNear(image, 216, 12, background(12), 3)) << "above the title's backdrop";

    // The title's face fits "Orvane Quellor" into its 130-wide box, so no ellipsis is drawn.
    const auto font = HeaderBar::makeTitleFont();
    ASSERT_NE(font.getTypefacePtr(), nullptr);
    EXPECT_EQ(font.getTypefacePtr()->getName(), "DejaVu Sans");
    EXPECT_EQ(font.getTypefacePtr()->getStyle(), "Condensed Bold");
    EXPECT_FLOAT_EQ(font.getHeight(), 18.0f);

    // Lays out the title in a 130-pixel box with an ellipsis allowed and returns the characters
    // actually placed, so a curtailed result differs from the full name.
    const auto glyphsDrawn = [](const juce::Font& titleFont)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addCurtailedLineOfText(titleFont, "Orvane Quellor", 0.0f, 0.0f, 130.0f, true);
        juce::String drawn;
        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
            drawn << juce::String::charToString(glyphs.getGlyph(i).getCharacter());
        return drawn;
    };
    EXPECT_EQ(glyphsDrawn(font), "Orvane Quellor");
    EXPECT_NE(glyphsDrawn(juce::Font("DejaVu Sans", 18.0f, juce::Font::bold)), "Orvane Quellor")
        << "the wider bold face would need the ellipsis";

    // Ink of the title's light colour reaches the end of the name, and "Vyn" is in the accent.
    const auto inkOf = [&image](juce::Colour colour, Bounds area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (ovk::test::pixelNear(image, x, y, colour, 40))
                    ++count;
        return count;
    };
    // The strip from x 125 to 140 lies at the end of the name, and 146 to 186 is where the
    // accent-coloured part is drawn.
    EXPECT_GT(inkOf(juce::Colour(0xfff1f7ff), { 20 + 105, 14, 15, 40 }), 10);
    EXPECT_GT(inkOf(juce::Colour(palette::accent), { 146, 14, 40, 40 }), 10);
}
} // namespace
