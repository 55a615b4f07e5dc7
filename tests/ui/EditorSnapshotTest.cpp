// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorTestSupport.h"
#include "UiTestSupport.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

// Pictures of the whole editor, written into the build's snapshot folder as
// editor-<state>-<width>x<height>.png, each checked at a few places its layout fixes.
namespace
{
using ovk::test::ProcessorWithEditor;

struct Size
{
    int width, height;
    float scale;
};
constexpr Size sizes[] = { { 1100, 560, 1.0f }, { 825, 420, 0.75f }, { 2200, 1120, 2.0f } };

// The main panel's background gradient at a height of its plane.
juce::Colour backgroundAt(float planeY)
{
    return juce::Colour(ovk::ui::palette::panelTop)
        .interpolatedWith(juce::Colour(ovk::ui::palette::panelBottom), planeY / 560.0f);
}

juce::Image paintEditor(ProcessorWithEditor& fixture, const Size& size)
{
    // One tick brings the meters and the curve up to date, as the open editor's timer would.
    fixture.panel().stopTimer();
    fixture.panel().timerCallback();
    return ovk::test::paintComponent(*fixture.editor, size.width, size.height);
}

juce::Rectangle<int> scaled(juce::Rectangle<int> planeArea, float scale)
{
    return planeArea.toFloat().transformedBy(juce::AffineTransform::scale(scale)).getSmallestIntegerContainer();
}

void checkCommonPlaces(const juce::Image& image, const Size& size)
{
    ASSERT_EQ(image.getWidth(), size.width);
    ASSERT_EQ(image.getHeight(), size.height);

    // Between the input section and the middle column, off the grid lines, only the
    // panel's background shows.
    const auto x = juce::roundToInt(147.0f * size.scale);
    const auto y = juce::roundToInt(301.0f * size.scale);
    EXPECT_TRUE(ovk::test::pixelNear(image, x, y, backgroundAt(301.0f), 3));

    // The panel's dark frame along the left edge, exact where a plane pixel covers whole
    // pixels of the image.
    if (size.scale >= 1.0f)
    {
        EXPECT_TRUE(ovk::test::pixelNear(image, 0, size.height / 2, juce::Colour(ovk::ui::palette::deepOutline), 0));
    }
}

TEST(EditorSnapshots, InitStateAtTheThreeSizes)
{
    for (const auto& size : sizes)
    {
        SCOPED_TRACE(size.width);
        ProcessorWithEditor fixture;
        const auto image = paintEditor(fixture, size);
        checkCommonPlaces(image, size);
        ovk::test::writeSnapshot(image, "editor-init-" + juce::String(size.width) + "x" + juce::String(size.height));
    }
}

TEST(EditorSnapshots, FactoryPresetAtTheThreeSizes)
{
    constexpr int presetIndex = 2; // "808 Warm Weight": another mode, more drive than Init

    for (const auto& size : sizes)
    {
        SCOPED_TRACE(size.width);
        ProcessorWithEditor initial;
        const auto initImage = paintEditor(initial, size);

        ProcessorWithEditor fixture;
        fixture.processor.loadFactoryPreset(presetIndex);
        auto& meters = const_cast<ovk::dsp::MeterValues&>(fixture.processor.engine.getMeters());
        meters.inputPeak = 0.5f;
        meters.outputPeak = 0.9f;
        for (int i = 0; i < 20; ++i)
            fixture.panel().timerCallback();

        const auto image = paintEditor(fixture, size);
        checkCommonPlaces(image, size);

        // The drive knob, the transfer curve and both meters show the preset and the levels.
        const juce::Rectangle<int> planeAreas[] = { { 172, 132, 264, 228 }, { 482, 120, 304, 232 },
                                                    { 28, 122, 102, 384 },  { 970, 122, 102, 384 } };
        for (const auto& area : planeAreas)
        {
            const auto imageArea = scaled(area, size.scale);
            int differing = 0;
            for (int y = imageArea.getY(); y < imageArea.getBottom(); ++y)
                for (int x = imageArea.getX(); x < imageArea.getRight(); ++x)
                    differing += image.getPixelAt(x, y) != initImage.getPixelAt(x, y) ? 1 : 0;
            EXPECT_GT(differing, 0) << area.toString();
        }

        ovk::test::writeSnapshot(image, "editor-preset-" + juce::String(size.width) + "x" + juce::String(size.height));
    }
}
} // namespace
