// SPDX-License-Identifier: GPL-3.0-or-later
#include "UiTestSupport.h"
#include "support/ParameterHost.h"
#include "ui/AdvancedPanel.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

namespace
{
namespace palette = ovk::ui::palette;
using Bounds = juce::Rectangle<int>;

class AdvancedPanelTest : public testing::Test
{
protected:
    // The children are sorted by type, so the order within each vector is the order of addition:
    // captions bias, dynamics, low guard; knobs bias, dynamics.
    AdvancedPanelTest()
    {
        // Children in the order the panel adds them: three captions, two knobs, the box
        // and the toggle.
        for (auto* child : panel.getChildren())
        {
            if (auto* label = dynamic_cast<juce::Label*>(child))
                labels.push_back(label);
            else if (auto* knob = dynamic_cast<ovk::ui::OrvaneKnob*>(child))
                knobs.push_back(knob);
            else if (auto* box = dynamic_cast<juce::ComboBox*>(child))
                lowGuardBox = box;
            else if (auto* toggle = dynamic_cast<juce::ToggleButton*>(child))
                autoGainButton = toggle;
        }
    }

    // The checks are here and not in the constructor because a fatal assertion in SetUp stops the
    // test body. The accessors below index the vectors without checking.
    void SetUp() override
    {
        ASSERT_EQ(labels.size(), 3u);
        ASSERT_EQ(knobs.size(), 2u);
        ASSERT_NE(lowGuardBox, nullptr);
        ASSERT_NE(autoGainButton, nullptr);
    }

    juce::Label& biasLabel() { return *labels[0]; }
    juce::Label& dynamicsLabel() { return *labels[1]; }
    juce::Label& lowGuardLabel() { return *labels[2]; }
    ovk::ui::OrvaneKnob& biasKnob() { return *knobs[0]; }
    ovk::ui::OrvaneKnob& dynamicsKnob() { return *knobs[1]; }

    // This reads the parameter in plain units, not normalised 0–1.
    float raw(const char* id) { return host.apvts.getRawParameterValue(id)->load(); }
    void setPlain(const char* id, float plain)
    {
        auto* parameter = host.apvts.getParameter(id);
        // The value is converted to normalised first. It is then set with host notification, so
        // listeners such as the panel's controls see the change.
        parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
    }

    // host is declared before panel. The panel is therefore built after host.apvts exists and
    // destroyed before it.
    ovk::test::ParameterHost host;
    ovk::ui::AdvancedPanel panel { host.apvts };
    std::vector<juce::Label*> labels;
    std::vector<ovk::ui::OrvaneKnob*> knobs;
    juce::ComboBox* lowGuardBox = nullptr;
    juce::ToggleButton* autoGainButton = nullptr;
};

TEST_F(AdvancedPanelTest, CaptionsItemsAndStyle)
{
    EXPECT_EQ(biasLabel().getText(), "BIAS");
    EXPECT_EQ(dynamicsLabel().getText(), "DYNAMICS");
    EXPECT_EQ(lowGuardLabel().getText(), "LOW GUARD");
    for (auto* label : labels)
    {
        EXPECT_EQ(label->getJustificationType(), juce::Justification::centred);
        EXPECT_EQ(label->findColour(juce::Label::textColourId), juce::Colour(palette::secondaryText));
        // Every caption shares one style: centred, secondary text colour, bold, 9.5 high.
        EXPECT_FLOAT_EQ(label->getFont().getHeight(), 9.5f);
        EXPECT_TRUE(label->getFont().isBold());
    }

    ASSERT_EQ(lowGuardBox->getNumItems(), 5);
    const char* items[] = { "Off", "40 Hz", "60 Hz", "80 Hz", "120 Hz" };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(lowGuardBox->getItemText(i), items[i]);
        // Item ids run from 1, one above the low-guard choice index; 0 is kept for "nothing
        // selected".
        EXPECT_EQ(lowGuardBox->getItemId(i), i + 1);
    }
    EXPECT_EQ(autoGainButton->getButtonText(), "Auto Gain");

    // One look-and-feel of the panel's own serves the box and the toggle; the knobs draw
    // themselves.
    auto& own = lowGuardBox->getLookAndFeel();
    // The box and the toggle use the same look-and-feel object, owned by the panel and not the
    // default one.
    EXPECT_NE(&own, &juce::LookAndFeel::getDefaultLookAndFeel());
    EXPECT_EQ(&autoGainButton->getLookAndFeel(), &own);
    EXPECT_EQ(&biasKnob().getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
}

TEST_F(AdvancedPanelTest, ControlsFollowTheirParametersBothWays)
{
    EXPECT_EQ(biasKnob().getValueText(), "50.0");
    EXPECT_EQ(dynamicsKnob().getValueText(), "20.0");
    // Id 3 is the third entry, so the default low-guard choice is index 2, "60 Hz".
    EXPECT_EQ(lowGuardBox->getSelectedId(), 3);
    EXPECT_EQ(lowGuardBox->getText(), "60 Hz");
    EXPECT_FALSE(autoGainButton->getToggleState());

    setPlain("bias", -0.5f);
    // A plain 4 is the last choice, item id 5, "120 Hz".
    setPlain("lowGuard", 4.0f);
    setPlain("autoGain", 1.0f);
    EXPECT_EQ(biasKnob().getValueText(), "25.0");
    EXPECT_EQ(lowGuardBox->getText(), "120 Hz");
    EXPECT_TRUE(autoGainButton->getToggleState());

    dynamicsKnob().setValue(0.75, juce::sendNotificationSync);
    lowGuardBox->setSelectedId(1, juce::sendNotificationSync);
    autoGainButton->setToggleState(false, juce::sendNotificationSync);
    // The knob's value is in plain units, so 0.75 set on the knob reads back as 0.75.
    EXPECT_FLOAT_EQ(raw("dynamics"), 0.75f);
    // Id 1 ("Off") maps back to choice 0.
    EXPECT_EQ(raw("lowGuard"), 0.0f);
    EXPECT_EQ(raw("autoGain"), 0.0f);
}

TEST_F(AdvancedPanelTest, LaysOutAFixedStackAtTheExampleSize)
{
    panel.setSize(150, 300);

    // The captions and the box fill the width less margins: 150 − 2·10 = 130 for captions, 5 more
    // each side gives 120 for the box.
    EXPECT_EQ(lowGuardLabel().getBounds(), Bounds(10, 10, 130, 14));
    EXPECT_EQ(lowGuardBox->getBounds(), Bounds(15, 24, 120, 25));
    EXPECT_EQ(biasLabel().getBounds(), Bounds(10, 64, 130, 15));
    // Fixed-size controls are centred: (150 − 112) / 2 = 19 for a knob, (150 − 104) / 2 = 23 for
    // the toggle.
    EXPECT_EQ(biasKnob().getBounds(), Bounds(19, 79, 112, 73));
    EXPECT_EQ(dynamicsLabel().getBounds(), Bounds(10, 158, 130, 15));
    EXPECT_EQ(dynamicsKnob().getBounds(), Bounds(19, 173, 112, 73));
    EXPECT_EQ(autoGainButton->getBounds(), Bounds(23, 250, 104, 26));

    // The main panel's advanced area.
    panel.setSize(132, 304);
    // At width 132 the centring gives (132 − 112) / 2 = 10 and (132 − 104) / 2 = 14.
    EXPECT_EQ(biasKnob().getBounds(), Bounds(10, 79, 112, 73));
    EXPECT_EQ(autoGainButton->getBounds(), Bounds(14, 250, 104, 26));
}

TEST_F(AdvancedPanelTest, AShortPanelShrinksItsLowestSectionsFirst)
{
    // 200 high: the dynamics section gets the 32 left, the toggle row nothing.
    panel.setSize(150, 200);
    EXPECT_EQ(lowGuardBox->getBounds(), Bounds(15, 24, 120, 25));
    EXPECT_EQ(biasKnob().getBounds(), Bounds(19, 79, 112, 73));
    EXPECT_EQ(dynamicsLabel().getBounds(), Bounds(10, 158, 130, 15));
    // The dynamics knob ends at 190, which is the 200 height less the 10 margin.
    EXPECT_EQ(dynamicsKnob().getBounds(), Bounds(19, 173, 112, 17));
    EXPECT_EQ(autoGainButton->getBounds(), Bounds(23, 177, 104, 26));

    // 285 high: one short of the full stack; half a shortfall of 1 does not move the toggle.
    panel.setSize(150, 285);
    EXPECT_EQ(autoGainButton->getBounds(), Bounds(23, 250, 104, 26));
    panel.setSize(150, 282);
    // At 282 the shortfall is 4, and half of it moves the toggle up 2, from 250 to 248.
    EXPECT_EQ(autoGainButton->getBounds(), Bounds(23, 248, 104, 26));

    // 40 high: only part of the low-guard section is left.
    panel.setSize(150, 40);
    EXPECT_EQ(lowGuardLabel().getBounds(), Bounds(10, 10, 130, 14));
    // The box is cut off at 30, again the height less the 10 margin; everything below has zero
    // height there.
    EXPECT_EQ(lowGuardBox->getBounds(), Bounds(15, 24, 120, 6));
    EXPECT_EQ(biasLabel().getBounds(), Bounds(10, 30, 130, 0));
    EXPECT_EQ(biasKnob().getBounds(), Bounds(19, 30, 112, 0));
    EXPECT_EQ(dynamicsKnob().getBounds(), Bounds(19, 30, 112, 0));
    EXPECT_EQ(autoGainButton->getBounds(), Bounds(23, 17, 104, 26));
}

TEST_F(AdvancedPanelTest, ANarrowPanelLetsTheKnobsStickOut)
{
    panel.setSize(101, 300);
    EXPECT_EQ(lowGuardLabel().getBounds(), Bounds(10, 10, 81, 14));
    EXPECT_EQ(lowGuardBox->getBounds(), Bounds(15, 24, 71, 25));
    // Centring with a negative offset: (101 − 112) / 2 places the knob at −5, and the toggle lands
    // at −1.
    EXPECT_EQ(biasKnob().getBounds(), Bounds(-5, 79, 112, 73));
    EXPECT_EQ(autoGainButton->getBounds(), Bounds(-1, 250, 104, 26));
}

TEST_F(AdvancedPanelTest, PaintsARaisedPanelBehindItsControls)
{
    const auto image = ovk::test::paintComponent(panel, 132, 304);

    // Beside the stack, at mid height, the body gradient shows.
    const auto body = juce::Colour(palette::raisedBodyTop).interpolatedWith(juce::Colour(palette::raisedBodyBottom), 150.5f / 304.0f);
    EXPECT_TRUE(ovk::test::pixelNear(image, 5, 150, body, 2));
}
} // namespace
