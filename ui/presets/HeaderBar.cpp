// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/HeaderBar.h"

#include "engine/ParameterIds.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/presets/PresetFileReader.h"
#include "ui/presets/PresetFolders.h"
#include "ui/presets/PresetFormat.h"

namespace ovk::ui
{
namespace
{
// Item ids of the bank box; refreshPresetList and presetBoxChanged compare the box's selected id
// against these two.
constexpr int factoryBankId = 1;
constexpr int userBankId = 2;

// The header's own colours.
constexpr juce::uint32 buttonOnColour = 0xff1f6f9f;
// ARGB values, the alpha in the top byte: bottomStrip and titleBackdrop are partly transparent,
// and titleUnderlineEnd is fully transparent, so the underline fades out.
constexpr juce::uint32 headerTop = 0xff17304a;
constexpr juce::uint32 headerBottom = 0xff081827;
constexpr juce::uint32 bottomStrip = 0xbf33b7ff;
constexpr juce::uint32 titleBackdrop = 0x2433b7ff;
constexpr juce::uint32 titleUnderlineStart = 0xd958e0d4;
constexpr juce::uint32 titleUnderlineEnd = 0x0033b7ff;
constexpr juce::uint32 titleText = 0xfff1f7ff;

// Layout slots, from the left, in units.
constexpr int sideMargin = 16;
constexpr int topMargin = 8;
// What resized leaves at the right end: the bypass toggle (76) and the oversampling box (60) take
// exactly these 136 units.
constexpr int rightEndWidth = 136;

// Colours come from the shared palette; the header's own look-and-feel is set here and must be
// cleared again in the destructor.
void styleComboBox(juce::ComboBox& box, juce::LookAndFeel& lookAndFeel)
{
    box.setColour(juce::ComboBox::backgroundColourId, juce::Colour(palette::controlBody));
    box.setColour(juce::ComboBox::outlineColourId, juce::Colour(palette::outline));
    box.setColour(juce::ComboBox::textColourId, juce::Colour(palette::text));
    box.setColour(juce::ComboBox::arrowColourId, juce::Colour(palette::accent));
    box.setLookAndFeel(&lookAndFeel);
}

// A factory entry reads "category - name", e.g. category "Bass" and name "Deep" give "Bass -
// Deep"; presets of category "Init" show the name alone.
juce::String getFactoryEntryText(const FactoryPreset& preset)
{
    const juce::String name { preset.name };
    const juce::String category { preset.category };
    return category == "Init" ? name : category + " - " + name;
}

// Widths that would be negative are 0.
juce::Rectangle<int> boxOf(int x, int y, int w, int h)
{
    return { x, y, juce::jmax(0, w), juce::jmax(0, h) };
}
} // namespace

// factoryPresetTable may be null, and any callback may be empty; refreshPresetList and the button
// handlers check for both.
HeaderBar::HeaderBar(juce::AudioProcessorValueTreeState& apvtsToUse,
                     const std::vector<FactoryPreset>* factoryPresetTable,
                     std::function<void(int)> onFactoryPresetSelectedToUse,
                     std::function<void()> onUndoToUse,
                     std::function<void()> onRedoToUse,
                     std::function<void()> onInitToUse)
    : onFactoryPresetSelected(std::move(onFactoryPresetSelectedToUse)),
      onUndo(std::move(onUndoToUse)),
      onRedo(std::move(onRedoToUse)),
      onInit(std::move(onInitToUse)),
      apvts(apvtsToUse),
      factoryPresets(factoryPresetTable)
{
    bankBox.addItem("Factory Bank", factoryBankId);
    bankBox.addItem("User Bank", userBankId);
    // Set without notification, so that onChange does not run here; the preset list is filled once
    // at the end of the constructor.
    bankBox.setSelectedId(factoryBankId, juce::dontSendNotification);
    bankBox.onChange = [this] { refreshPresetList(); };
    addAndMakeVisible(bankBox);

    presetBox.setTextWhenNothingSelected("Select Preset");
    presetBox.onChange = [this] { presetBoxChanged(); };
    addAndMakeVisible(presetBox);

    // The three combo boxes share one look-and-feel member.
    for (auto* box : { &bankBox, &presetBox, &oversamplingBox })
        styleComboBox(*box, lookAndFeel);

    for (auto* button : getTextButtons())
    {
        button->setColour(juce::TextButton::buttonColourId, juce::Colour(palette::controlBody));
        button->setColour(juce::TextButton::buttonOnColourId, juce::Colour(buttonOnColour));
        button->setColour(juce::TextButton::textColourOffId, juce::Colour(palette::text));
        button->setColour(juce::TextButton::textColourOnId, juce::Colour(palette::text));
        button->setLookAndFeel(&lookAndFeel);
        addAndMakeVisible(*button);
    }

    previousButton.onClick = [this] { stepPreset(-1); };
    nextButton.onClick = [this] { stepPreset(1); };
    browserButton.onClick = [this] { openPresetBrowser(); };
    saveButton.onClick = [this] { showSavePresetDialog(); };
    loadButton.onClick = [this] { showLoadPresetChooser(); };
    undoButton.onClick = [this]
    {
        if (onUndo)
            onUndo();
    };
    redoButton.onClick = [this]
    {
        if (onRedo)
            onRedo();
    };
    initButton.onClick = [this]
    {
        if (onInit)
            onInit();
    };
    menuButton.onClick = [this] { showHeaderMenu(); };

    bypassButton.setColour(juce::ToggleButton::textColourId, juce::Colour(palette::text));
    bypassButton.setColour(juce::ToggleButton::tickColourId, juce::Colour(palette::orange));
    bypassButton.setColour(juce::ToggleButton::tickDisabledColourId, juce::Colour(palette::outline));
    bypassButton.setLookAndFeel(&lookAndFeel);
    addAndMakeVisible(bypassButton);

    // Item ids 1 to 3; the ComboBoxAttachment below selects the id one above the parameter's
    // choice index, so these items must stay in the parameter's order.
    oversamplingBox.addItem("Off", 1);
    oversamplingBox.addItem("2x", 2);
    oversamplingBox.addItem("4x", 3);
    addAndMakeVisible(oversamplingBox);

    // Created after the items exist, so the attachment's first selection finds its item.
    bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment>(
        apvts, ParameterIds::bypass, bypassButton);
    oversamplingAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment>(
        apvts, ParameterIds::oversampling, oversamplingBox);

    refreshPresetList();
}

// The order matters: windows and the browser close first, then the file chooser, and only then are
// look-and-feel pointers cleared.
HeaderBar::~HeaderBar()
{
    // Everything we opened goes now, before any member it might call back into.
    windows.closeAll();

    closePresetBrowser();

    if (auto* box = browserBox.getComponent())
    {
        // Still named after our own box has gone, so a box the framework owns and deletes
        // on its next message: closed now, and any callback finds the header gone.
        box->setLookAndFeel(nullptr);
        // Only a box still modal has a modal state to leave; the result 0 goes to whatever
        // callback it has.
        if (box->isCurrentlyModal(false))
            box->exitModalState(0);
        box->setVisible(false);
    }

    fileChooser.reset();

    // A box's open menu draws with our look-and-feel, which goes before the boxes would
    // close their menus.
    for (auto* box : { &bankBox, &presetBox, &oversamplingBox })
    {
        // The popup is hidden before its look-and-feel is cleared, because an open menu still
        // draws with it.
        box->hidePopup();
        box->setLookAndFeel(nullptr);
    }
    for (auto* button : getTextButtons())
        button->setLookAndFeel(nullptr);
    bypassButton.setLookAndFeel(nullptr);
}

// The one list that both the constructor (styling) and the destructor (clearing the look-and-feel)
// walk; a new text button has to be added here too.
std::vector<juce::TextButton*> HeaderBar::getTextButtons()
{
    return { &previousButton, &nextButton,  &browserButton, &saveButton, &loadButton,
             &initButton,     &undoButton,  &redoButton,    &menuButton };
}

juce::Font HeaderBar::makeTitleFont()
{
    // Condensed, so that "Orvane Quellor" fits its box whole; the plain bold face is wider.
    return makeCondensedBoldFont(18.0f);
}

// Item ids are the entry's index plus 1, either into userPresetFiles or into the factory table.
// Entries with empty text are skipped without renumbering, so ids can have gaps, and
// presetBoxChanged subtracts 1 to get the index back.
void HeaderBar::refreshPresetList()
{
    presetBox.clear(juce::dontSendNotification);
    userPresetFiles.clearQuick();

    if (bankBox.getSelectedId() == userBankId)
    {
        userPresetFiles = listUserBankFiles();

        for (int i = 0; i < userPresetFiles.size(); ++i)
        {
            const auto& file = userPresetFiles.getReference(i);
            auto text = file.getFileNameWithoutExtension();

            // The file name without extension stands unless the file's root is a preset root,
            // whose name attribute then wins. An empty attribute leaves the file name.
            if (const auto root = PresetFileReader::readDocumentElement(file); isPresetRoot(root))
                text = readAttribute(root, presetAttributes::name, text);

            if (text.isNotEmpty())
                presetBox.addItem(text, i + 1);
        }

        presetBox.setTextWhenNothingSelected("User Presets");
        return;
    }

    // No table, or an empty one, leaves the factory list empty.
    if (factoryPresets != nullptr && ! factoryPresets->empty())
    {
        const auto count = getNumFactoryPresets(*factoryPresets);
        for (int i = 0; i < count; ++i)
        {
            const auto text = getFactoryEntryText(getFactoryPreset(*factoryPresets, i));
            if (text.isNotEmpty())
                presetBox.addItem(text, i + 1);
        }
    }

    presetBox.setTextWhenNothingSelected("Factory Presets");
    // Shows the first factory entry without notification, so it is not loaded by this refresh.
    presetBox.setSelectedId(1, juce::dontSendNotification);
}

// Steps through the list and wraps around at both ends. With 5 items and item 0 selected, delta -1
// gives ((0 - 1) % 5 + 5) % 5 = 4, the last item. With nothing selected it goes to item 0.
void HeaderBar::stepPreset(int delta)
{
    const auto count = presetBox.getNumItems();
    if (count == 0)
        return;

    const auto current = presetBox.getSelectedItemIndex();
    const auto next = current < 0 ? 0 : ((current + delta) % count + count) % count;
    // Async, so presetBoxChanged runs later from the message loop instead of inside this click.
    presetBox.setSelectedItemIndex(next, juce::sendNotificationAsync);
}

void HeaderBar::presetBoxChanged()
{
    // getSelectedId is 0 when nothing is selected, which gives -1 and returns.
    const auto index = presetBox.getSelectedId() - 1;
    if (index < 0)
        return;

    if (bankBox.getSelectedId() == factoryBankId)
    {
        if (onFactoryPresetSelected)
            onFactoryPresetSelected(index);
        return;
    }

    // Guards against an id beyond the list read by the last refresh.
    if (index < userPresetFiles.size())
        loadPresetFile(userPresetFiles[index]);
}

void HeaderBar::resized()
{
    // The slots below are taken from the left one after another; each width includes the inset
    // that reduced() then takes off both sides.
    auto area = getLocalBounds().reduced(sideMargin, topMargin);

    const auto place = [&area](juce::Component& component, int width, int insetX, int insetY)
    { component.setBounds(area.removeFromLeft(width).reduced(insetX, insetY)); };

    titleArea = area.removeFromLeft(204);
    place(bankBox, 94, 3, 6);
    place(presetBox, 220, 3, 6);
    place(previousButton, 22, 2, 6);
    place(nextButton, 22, 2, 6);
    place(browserButton, 56, 3, 6);
    place(saveButton, 52, 3, 6);
    place(loadButton, 52, 3, 6);
    place(initButton, 36, 3, 6);
    place(undoButton, 44, 3, 6);
    place(redoButton, 44, 3, 6);
    place(menuButton, 52, 3, 6);
    // Skips the free space so that the last two slots end flush right. When less than 136 units
    // are left, nothing is skipped, and the last slots get only what removeFromLeft can still
    // give.
    area.removeFromLeft(juce::jmax(0, area.getWidth() - rightEndWidth));
    place(bypassButton, 76, 3, 4);
    place(oversamplingBox, 60, 3, 6);
}

void HeaderBar::paint(juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();

    g.setGradientFill(juce::ColourGradient::vertical(juce::Colour(headerTop), 0.0f, juce::Colour(headerBottom), static_cast<float>(height)));
    g.fillAll();

    g.setColour(juce::Colour(bottomStrip));
    // The 2-unit strip's lower row is painted over by the 1-unit outline below it, so only its
    // upper row shows.
    g.fillRect(0, height - 2, width, 2);

    if (width > 0)
    {
        g.setColour(juce::Colour(palette::outline));
        g.fillRect(0, height - 1, width, 1);
    }

    // titleArea is empty until the first resized, and paint then stops after the background.
    if (titleArea.isEmpty())
        return;

    const auto x = titleArea.getX();
    const auto y = titleArea.getY();
    const auto w = titleArea.getWidth();
    const auto h = titleArea.getHeight();

    g.setColour(juce::Colour(titleBackdrop));
    // The backdrop leaves 10 units free above and below the title area.
    g.fillRoundedRectangle(boxOf(x, y + 10, w, h - 20).toFloat(), 7.0f);

    // The underline is 8 units narrower than the title area but at most 138 wide; a 204-wide area
    // gives 138.
    const auto underline = boxOf(x, y + h - 6, juce::jlimit(0, 138, w - 8), 2).toFloat();
    g.setGradientFill(juce::ColourGradient::horizontal(juce::Colour(titleUnderlineStart), underline.getX(),
                                                       juce::Colour(titleUnderlineEnd), underline.getRight()));
    g.fillRoundedRectangle(underline, 1.0f);

    g.setFont(makeTitleFont());
    g.setColour(juce::Colour(titleText));
    // The two words are drawn separately; "Vyn" starts 130 units in, where the 130-wide box of the
    // name ends, and is drawn in the accent colour.
    g.drawText("Orvane Quellor", boxOf(x + 4, y + 6, 130, h - 12), juce::Justification::centredLeft, true);
    g.setColour(juce::Colour(palette::accent));
    g.drawText("Vyn", boxOf(x + 130, y + 6, 40, h - 12), juce::Justification::centredLeft, true);
}
} // namespace ovk::ui
