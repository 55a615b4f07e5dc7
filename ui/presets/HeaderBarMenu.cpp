// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/HeaderBar.h"

#include "ui/presets/ExpansionFiles.h"
#include "ui/presets/HeaderMenuContent.h"
#include "ui/presets/PresetFileNames.h"
#include "ui/presets/PresetFolders.h"

namespace ovk::ui
{
namespace
{
const juce::String expansionPattern { "*.vynb" };

void showInformation(OpenWindows& windows, const BoxText& text)
{
    showMessageBox(windows, juce::MessageBoxIconType::InfoIcon, text.title, text.message, nullptr);
}

// Export deletes nothing itself, but "Delete Expansion..." follows it in the menu: an export
// that silently failed would leave the user believing the presets are safe in the file.
// An export the import would refuse is no safer than one not written, and is not written.
void exportUserBankOrWarn(HeaderBar& header, const juce::File& target)
{
    const auto outcome = exportUserBankTo(target);
    if (outcome.succeeded())
        return;

    const auto text = getExportFailedText(outcome);
    showMessageBox(header.windows, juce::MessageBoxIconType::WarningIcon, text.title, text.message, &header);
}
} // namespace

void HeaderBar::showHeaderMenu()
{
    windows.showMenu(createHeaderMenu(),
                     juce::PopupMenu::Options().withTargetComponent(&menuButton),
                     OpenWindows::guarded(*this, [](HeaderBar& header, int itemId) { header.headerMenuItemChosen(itemId); }));
}

void HeaderBar::headerMenuItemChosen(int itemId)
{
    switch (static_cast<HeaderMenuItem>(itemId))
    {
        case HeaderMenuItem::about:
            showAboutBox();
            break;
        case HeaderMenuItem::importExpansion:
            showImportExpansionChooser();
            break;
        case HeaderMenuItem::exportExpansion:
            showExportExpansionChooser();
            break;
        case HeaderMenuItem::renameExpansion:
            showRenameExpansionNotice();
            break;
        case HeaderMenuItem::deleteExpansion:
            confirmDeleteUserBank();
            break;
        default: // 0: the menu closed without a choice
            break;
    }
}

void HeaderBar::showAboutBox()
{
    showInformation(windows, getAboutBoxText());
}

void HeaderBar::showRenameExpansionNotice()
{
    showInformation(windows, getRenameExpansionNoticeText());
}

void HeaderBar::showExportExpansionChooser()
{
    // The framework's own dialog, as for the Load chooser: the desktop's native one runs a
    // helper program that changes the host's working directory and environment.
    fileChooser = std::make_unique<juce::FileChooser>("Export User Expansion",
                                                      joinFileNameToFolder(getBanksFolder(), "User Expansion.vynb"),
                                                      expansionPattern,
                                                      false);

    // Without the dialog's own overwrite warning: its box would outlive the header. We ask
    // once the dialog has returned, about the file the export really writes.
    windows.launchChooser(*fileChooser,
                          juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                          OpenWindows::guarded(*this,
                                               [](HeaderBar& header, const juce::FileChooser& chooser)
                                               { header.exportExpansionChooserFinished(chooser); }));
}

void HeaderBar::exportExpansionChooserFinished(const juce::FileChooser& chooser)
{
    const auto chosen = chooser.getResult();
    if (chosen.getFullPathName().isEmpty())
        return;

    const auto target = getExpansionFileForChoice(chosen);
    if (! target.exists())
    {
        exportUserBankOrWarn(*this, target);
        return;
    }

    const auto text = getReplaceExpansionQuestionText(target);
    showYesNoQuestion(windows,
                      juce::MessageBoxIconType::WarningIcon,
                      text.title,
                      text.message,
                      this,
                      OpenWindows::guarded(*this,
                                           [target](HeaderBar& header, int result)
                                           {
                                               if (result == 1)
                                                   exportUserBankOrWarn(header, target);
                                           }));
}

void HeaderBar::showImportExpansionChooser()
{
    fileChooser = std::make_unique<juce::FileChooser>("Import Orvane Quellor Vyn expansion",
                                                      getBanksFolder(),
                                                      expansionPattern,
                                                      false);

    windows.launchChooser(*fileChooser,
                          juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          OpenWindows::guarded(*this,
                                               [](HeaderBar& header, const juce::FileChooser& chooser)
                                               { header.importExpansionChooserFinished(chooser); }));
}

void HeaderBar::importExpansionChooserFinished(const juce::FileChooser& chooser)
{
    // After a cancel the result is the empty file, which imports nothing; the User Bank is
    // shown either way.
    const auto outcome = importExpansionFrom(chooser.getResult());

    bankBox.setSelectedId(2, juce::dontSendNotification);
    refreshPresetList();

    // A file that reads as no bank at all passes in silence, as every unreadable preset or
    // bank file does. A bank refused for its number of presets, or whose presets could not be
    // written, is told: its presets never arriving would otherwise look like a fault.
    if (outcome.refusal == ExpansionOutcome::Refusal::tooManyPresets || outcome.refusal == ExpansionOutcome::Refusal::notWritten)
    {
        const auto text = getImportFailedText(outcome);
        showMessageBox(windows, juce::MessageBoxIconType::WarningIcon, text.title, text.message, this);
    }
}

void HeaderBar::confirmDeleteUserBank()
{
    const auto text = getDeleteUserBankQuestionText();
    showYesNoQuestion(windows,
                      juce::MessageBoxIconType::WarningIcon,
                      text.title,
                      text.message,
                      this,
                      OpenWindows::guarded(*this, [](HeaderBar& header, int result) { header.deleteUserBankConfirmed(result); }));
}

void HeaderBar::deleteUserBankConfirmed(int result)
{
    if (result != 1)
        return;

    deleteUserBankFiles();
    refreshPresetList();
}
} // namespace ovk::ui
