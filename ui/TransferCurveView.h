// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace ovk::ui
{
// Chip texts: the position of value in minimum..maximum as a percentage (0 when the range
// is empty) with one decimal or as a whole number, and a ceiling in dBFS.
juce::String formatPercentOneDecimal(float value, float minimum, float maximum);
juce::String formatPercentWhole(float value, float minimum, float maximum);
juce::String formatCeilingText(float value);

// A picture of the selected mode's input-to-output curve, drawn from the view's own
// display formulas (not the engine's), with four value chips that double as drag handles
// for drive, character, tone and ceiling. The owner refreshes the view's copy of the
// parameters through setState; a drag never changes that copy but goes out through the
// handle callbacks, and the new value comes back with the owner's next refresh. Each drag,
// from the press on a chip to its release, is announced as a whole through the drag
// callbacks, so that the owner can make it one change gesture.
class TransferCurveView : public juce::Component
{
public:
    enum Handle
    {
        driveHandle = 0,
        characterHandle = 1,
        toneHandle = 2,
        ceilingHandle = 3,
        numHandles = 4
    };

    TransferCurveView();
    // Ends a drag still under way.
    ~TransferCurveView() override;

    // Stores the six values and repaints when the mode changed or any value moved by
    // 0.0005 or more; otherwise does nothing.
    void setState(int newMode, float newDrive, float newCharacter, float newTone, float newBias, float newCeilingDb);

    void setHandleCallbacks(std::function<void(float)> onDrive,
                            std::function<void(float)> onCharacter,
                            std::function<void(float)> onTone,
                            std::function<void(float)> onCeiling);

    // Called with the handle's index when a drag on its chip starts (the press) and when it
    // ends (the release, the pointer leaving the view, or the view going away). Every start
    // is followed by exactly one end before the next start.
    void setDragCallbacks(std::function<void(int)> onDragStarted, std::function<void(int)> onDragEnded);

    static juce::String getModeName(int modeIndex);

    // The display curve of the stored state at input x, limited to the ceiling.
    float evaluateDisplayCurve(float x) const;
    float clampToCeiling(float x) const;

    // The handle whose chip, as last painted, contains the point; -1 for none.
    int hitTestHandle(juce::Point<float> position) const;
    static float clampHandleValue(int handle, float value);
    // Hands the value to the dragged handle's callback, if any.
    void sendHandleValue(float value);

    void drawGrid(juce::Graphics& g, juce::Rectangle<float> plot);

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

private:
    void endDrag();
    float getHandleValue(int handle) const;
    juce::String getHandleText(int handle) const;

    int mode = 0;
    float drive = 0.25f;
    float character = 0.5f;
    float tone = 0.0f;
    float bias = 0.0f;
    float ceilingDb = -0.3f;

    std::array<juce::Rectangle<float>, numHandles> handleAreas {};
    std::array<std::function<void(float)>, numHandles> handleCallbacks;
    std::function<void(int)> dragStarted;
    std::function<void(int)> dragEnded;
    int draggedHandle = -1;
    int hoveredHandle = -1;
    float dragStartValue = 0.0f;
    int dragStartY = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TransferCurveView)
};
} // namespace ovk::ui
