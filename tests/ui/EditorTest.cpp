// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorTestSupport.h"
#include "UiTestSupport.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

namespace
{
using ovk::OrvaneClubQuellorAudioProcessorEditor;
using ovk::test::ProcessorWithEditor;

TEST(Editor, OpensAtTheDesignSizeWithItsSizeRules)
{
    ProcessorWithEditor fixture;
    auto& editor = *fixture.editor;

    EXPECT_NE(dynamic_cast<OrvaneClubQuellorAudioProcessorEditor*>(&editor), nullptr);
    EXPECT_EQ(editor.getWidth(), 1100);
    EXPECT_EQ(editor.getHeight(), 560);
    EXPECT_TRUE(fixture.panel().getTransform().isIdentity());
    EXPECT_EQ(fixture.panel().getBounds(), juce::Rectangle<int>(0, 0, 1100, 560));

    EXPECT_TRUE(editor.isResizable());
    // This checks that the editor does not ask for keyboard focus.
    EXPECT_FALSE(editor.getWantsKeyboardFocus());
    auto* constrainer = editor.getConstrainer();
    ASSERT_NE(constrainer, nullptr);
    EXPECT_EQ(constrainer->getMinimumWidth(), 825);
    EXPECT_EQ(constrainer->getMinimumHeight(), 420);
    EXPECT_EQ(constrainer->getMaximumWidth(), 2200);
    EXPECT_EQ(constrainer->getMaximumHeight(), 1120);
    // The constrainer keeps the design ratio between the 0.75× and 2× sizes, 825 × 420 and 2200 ×
    // 1120.
    EXPECT_DOUBLE_EQ(constrainer->getFixedAspectRatio(), 1100.0 / 560.0);

    // The resize corner sits at the bottom right, over the panel.
    auto* corner = editor.getChildComponent(editor.getNumChildComponents() - 1);
    ASSERT_NE(corner, nullptr);
    EXPECT_NE(dynamic_cast<juce::ResizableCornerComponent*>(corner), nullptr);
    EXPECT_EQ(corner->getRight(), 1100);
    EXPECT_EQ(corner->getBottom(), 560);
}

TEST(Editor, ScalesAndCentresThePanelForForcedSizes)
{
    struct Case
    {
        int width, height;
        float scale, offsetX, offsetY;
    };
    // The scale is min(width / 1100, height / 560), never below 0.1, and the panel is centred. For
    // 1400 × 560 the scale is 1 and x is (1400 − 1100) / 2 = 150. For 50 × 20 the scale is 0.1, x
    // is (50 − 110) / 2 = −30 and y is (20 − 56) / 2 = −18.
    const Case cases[] = {
        { 1100, 560, 1.0f, 0.0f, 0.0f },
        { 825, 420, 0.75f, 0.0f, 0.0f },
        { 2200, 1120, 2.0f, 0.0f, 0.0f },
        { 1400, 560, 1.0f, 150.0f, 0.0f },   // wider than the ratio: margins left and right
        { 1100, 760, 1.0f, 0.0f, 100.0f },   // taller: margins above and below
        { 50, 20, 0.1f, -30.0f, -18.0f },    // far below the limits: never under 0.1
        { 0, 0, 0.1f, -55.0f, -28.0f },
    };

    ProcessorWithEditor fixture;
    auto& panel = fixture.panel();

    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.width) + " x " + juce::String(c.height));
        fixture.editor->setSize(c.width, c.height);

        EXPECT_FLOAT_EQ(OrvaneClubQuellorAudioProcessorEditor::scaleForSize(static_cast<float>(c.width),
                                                                            static_cast<float>(c.height)),
                        c.scale);
        // The panel keeps its plane; only its transform changes.
        EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(0, 0, 1100, 560));
        const auto t = panel.getTransform();
        EXPECT_FLOAT_EQ(t.mat00, c.scale);
        EXPECT_FLOAT_EQ(t.mat11, c.scale);
        EXPECT_FLOAT_EQ(t.mat01, 0.0f);
        EXPECT_FLOAT_EQ(t.mat10, 0.0f);
        // A near comparison, because offsets such as −55 come from float arithmetic on the scaled
        // size.
        EXPECT_NEAR(t.mat02, c.offsetX, 1.0e-4f);
        EXPECT_NEAR(t.mat12, c.offsetY, 1.0e-4f);
    }
}

TEST(Editor, FillsTheMarginsOfAForcedWideWindowWithTheWindowColour)
{
    ProcessorWithEditor fixture;
    // At 1400 × 560 the scale is 1, so the panel covers x 150 to 1249 and the window colour fills
    // each 150-pixel margin.
    const auto image = ovk::test::paintComponent(*fixture.editor, 1400, 560);
    const juce::Colour window { ovk::ui::palette::window };

    // 150 pixels each side; the panel's dark frame starts right after them.
    for (const int x : { 0, 75, 149, 1251, 1325, 1399 })
        for (const int y : { 0, 280, 530 }) // the resize corner sits at the very bottom right
            EXPECT_TRUE(ovk::test::pixelNear(image, x, y, window, 0)) << x << ", " << y;

    // Tolerance 0 makes this an exact match: both edge columns of the panel are the frame colour.
    EXPECT_TRUE(ovk::test::pixelNear(image, 150, 280, juce::Colour(ovk::ui::palette::deepOutline), 0));
    EXPECT_TRUE(ovk::test::pixelNear(image, 1249, 280, juce::Colour(ovk::ui::palette::deepOutline), 0));
    // Inside the panel the background gradient shows, not the window colour.
    EXPECT_FALSE(ovk::test::pixelNear(image, 152, 300, window, 2));
}

TEST(Editor, MouseExitRestoresTheNormalCursor)
{
    ProcessorWithEditor fixture;
    auto& editor = *fixture.editor;
    // A cursor other than the normal one is set first, so the check below sees mouseExit change
    // it.
    editor.setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    editor.mouseExit(ovk::test::mouseEventAt(editor, { 5.0f, 5.0f }));
    EXPECT_EQ(editor.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
}

TEST(Editor, ProcessorCreatesItsOwnEditorEachTime)
{
    ovk::OrvaneClubQuellorAudioProcessor processor;
    EXPECT_TRUE(processor.hasEditor());

    for (int i = 0; i < 3; ++i)
    {
        // Each pass must create a new editor, since the previous one was deleted.
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditorIfNeeded());
        ASSERT_NE(dynamic_cast<OrvaneClubQuellorAudioProcessorEditor*>(editor.get()), nullptr);
        EXPECT_EQ(processor.getActiveEditor(), editor.get());
        // As every host wrapper does before it deletes the editor.
        processor.editorBeingDeleted(editor.get());
        editor.reset();
        EXPECT_EQ(processor.getActiveEditor(), nullptr);
    }
}
} // namespace
