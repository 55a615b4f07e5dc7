// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ovk::test
{
// An ARGB image of the given size, cleared to transparent, painted by the function.
juce::Image paintImage(int width, int height, const std::function<void(juce::Graphics&)>& painter);

// The component sized to width x height and painted with its children into an image.
juce::Image paintComponent(juce::Component& component, int width, int height);

// Whether each channel of the pixel at (x, y) lies within tolerance of the expected colour.
testing::AssertionResult pixelNear(const juce::Image& image, int x, int y, juce::Colour expected, int tolerance);

// Pixels whose colour differs from the one at (0, 0) of the area, within the area.
int countPixelsDifferingFromCorner(const juce::Image& image, juce::Rectangle<int> area);

// Writes the image as <name>.png into the build's snapshot folder.
void writeSnapshot(const juce::Image& image, const juce::String& name);

// The file of that name in the build's snapshot folder, which exists once this returns
// (empty when it cannot be made).
juce::File snapshotFile(const juce::String& fileName);

// A mouse event at a position in the component's coordinates. Only the position, the
// component and the modifiers (a right button for a pop-up menu) matter to the controls
// under test.
juce::MouseEvent mouseEventAt(juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers = {});

// Counts the whole-component repaints a component asks for, from the moment it is created
// until it is destroyed. The component must be visible and have a size.
class RepaintCounter
{
public:
    explicit RepaintCounter(juce::Component& component);
    ~RepaintCounter();

    RepaintCounter(const RepaintCounter&) = delete;
    RepaintCounter& operator=(const RepaintCounter&) = delete;

    int count() const noexcept;
    void reset() noexcept;

private:
    class Probe;
    juce::Component& component;
    Probe* probe;
};

// Whether an X display is there for windows of our own.
bool hasDisplay();

// Dispatches queued messages and timer callbacks on this, the message thread, for the
// given time: only for tests about time itself (say, that nothing happens over several timer
// periods). Never follow it with an assertion that waiting longer could change: wait for the
// condition with runMessageLoopUntil (support/MessageLoopWait.h) instead.
void runMessageLoop(int milliseconds);
} // namespace ovk::test

// Fails the current test when it has no display to open windows on.
#define OVK_REQUIRE_DISPLAY()                                                                     \
    if (! ovk::test::hasDisplay())                                                                \
    FAIL() << "This test opens windows and needs an X display, but DISPLAY is not set. Run the " \
              "suite through scripts/with-display.sh (scripts/test.sh does so)."
