// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/FactoryPresets.h"
#include "ui/OrvaneLookAndFeel.h"
#include "ui/presets/BrowserPresetItem.h"
#include "ui/presets/OpenWindows.h"
#include "ui/presets/PresetBrowserPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace ovk::ui
{
// The strip across the top of the main panel: the title, the bank and preset boxes, the
// preset stepping and file buttons, Init, Undo, Redo, the menu, bypass and oversampling. It
// is the preset manager's home; its operations are spread over several source files by
// what they do:
//   HeaderBar.cpp            construction, the two boxes, stepping, layout, paint, teardown
//   HeaderBarPresetFiles.cpp writing and loading preset files, the Load chooser
//   HeaderBarSaveDialog.cpp  the Save dialog and its overwrite question
//   HeaderBarMenu.cpp        the menu, the About box, the notices, the expansion commands
//   HeaderBarBrowser.cpp     the preset browser's launch and choice
//
// Every window an operation opens (a question, a message box, a menu, a file dialog, the
// browser's box) is noted in `windows`, and every asynchronous callback is made with
// OpenWindows::guarded, so that the destructor closes them all at once, with whatever the
// framework opened from them, and no callback acts after the header has gone. The one file
// chooser lives in `fileChooser`; deleting it deletes its dialog. The preset browser's
// call-out box and panel are owned here and deleted with the header.
//
// The controls and state are public so that the tests can drive the header as a user would.
class HeaderBar : public juce::Component
{
public:
    HeaderBar(juce::AudioProcessorValueTreeState& apvts,
              const std::vector<FactoryPreset>* factoryPresets,
              std::function<void(int)> onFactoryPresetSelected,
              std::function<void()> onUndo,
              std::function<void()> onRedo,
              std::function<void()> onInit);
    ~HeaderBar() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // The two boxes and stepping.
    void refreshPresetList();
    void stepPreset(int delta);
    void presetBoxChanged();

    // Preset files (HeaderBarPresetFiles.cpp).
    // Saves the current parameter state into the file, then shows and selects it in the
    // User Bank; a failure is shown in a "Save Preset" warning box and changes nothing.
    void writePresetFile(const juce::File& file,
                         const juce::String& name,
                         const juce::String& category,
                         const juce::String& type);
    // Replaces the parameter state by the preset in the file; reports nothing and changes
    // nothing when the file is unreadable or no preset.
    void loadPresetFile(const juce::File& file);
    void showLoadPresetChooser();
    void loadPresetChooserFinished(const juce::FileChooser& chooser);

    // The preset browser (HeaderBarBrowser.cpp).
    // Opens a fresh browser, deleting the one opened before.
    void openPresetBrowser();
    void browserPresetChosen(BrowserPresetItem item);
    // Closes the browser and deletes its box and panel, now.
    void closePresetBrowser();

    // The Save dialog (HeaderBarSaveDialog.cpp).
    void showSavePresetDialog();
    // The dialog's modal callback: result 1 is "Save", anything else cancels. The dialog
    // may be null when it has already gone; the callback deletes it otherwise.
    void savePresetDialogFinished(int result, juce::AlertWindow* dialog);
    void confirmOverwrite(const juce::File& file,
                          const juce::String& name,
                          const juce::String& category,
                          const juce::String& type);
    // The question's answer with the values captured when it was asked: 1 writes.
    void overwriteConfirmed(int result,
                            const juce::File& file,
                            const juce::String& name,
                            const juce::String& category,
                            const juce::String& type);

    // The menu and its boxes (HeaderBarMenu.cpp).
    void showHeaderMenu();
    void headerMenuItemChosen(int itemId);
    void showAboutBox();
    void showRenameExpansionNotice();

    // Expansion files (HeaderBarMenu.cpp).
    void showExportExpansionChooser();
    void exportExpansionChooserFinished(const juce::FileChooser& chooser);
    void showImportExpansionChooser();
    void importExpansionChooserFinished(const juce::FileChooser& chooser);
    void confirmDeleteUserBank();
    void deleteUserBankConfirmed(int result);

    // The title's typeface: a bold condensed sans named explicitly, so that the title's
    // width does not depend on which other faces the machine has.
    static juce::Font makeTitleFont();

    juce::Rectangle<int> titleArea;
    juce::ComboBox bankBox;
    juce::ComboBox presetBox;
    juce::TextButton previousButton { "<" };
    juce::TextButton nextButton { ">" };
    juce::TextButton browserButton { "Browser" };
    juce::TextButton menuButton { "Menu" };
    juce::TextButton initButton { "Init" };
    juce::TextButton saveButton { "Save" };
    juce::TextButton loadButton { "Load" };
    juce::TextButton undoButton { "Undo" };
    juce::TextButton redoButton { "Redo" };
    juce::ToggleButton bypassButton { "Bypass" };
    juce::ComboBox oversamplingBox;
    OrvaneLookAndFeel lookAndFeel;
    std::function<void(int)> onFactoryPresetSelected;
    std::function<void()> onUndo;
    std::function<void()> onRedo;
    std::function<void()> onInit;
    juce::AudioProcessorValueTreeState& apvts;
    const std::vector<FactoryPreset>* factoryPresets;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::Array<juce::File> userPresetFiles;
    juce::Component::SafePointer<juce::CallOutBox> browserBox;
    // The browser's panel and the call-out box that shows it are ours, not the framework's,
    // so that both go at once with the header. A dismissed box is only hidden and stays
    // here until the next launch or the header's end. The box refers to the panel and is
    // declared after it, so that it goes first.
    std::unique_ptr<PresetBrowserPanel> browserPanel;
    std::unique_ptr<juce::CallOutBox> browserCallOut;
    OpenWindows windows;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> oversamplingAttachment;

private:
    // The buttons and boxes that take the look-and-feel, in the order they are set up.
    std::vector<juce::TextButton*> getTextButtons();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HeaderBar)
};
} // namespace ovk::ui
