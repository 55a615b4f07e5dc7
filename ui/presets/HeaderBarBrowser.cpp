// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/BrowserItemBuilder.h"
#include "ui/presets/HeaderBar.h"
#include "ui/presets/PresetBrowserPanel.h"
#include "ui/presets/PresetFolders.h"

namespace ovk::ui
{
namespace
{
constexpr int factoryBankId = 1;
constexpr int userBankId = 2;
} // namespace

void HeaderBar::openPresetBrowser()
{
    // A fresh scan: the browser lists the folder as it is now, whatever the header last saw.
    auto items = makeBrowserItems(factoryPresets, listUserBankFiles());
    const auto initialBank = bankBox.getSelectedId() == userBankId ? userBankId : factoryBankId;

    closePresetBrowser();

    browserPanel = std::make_unique<PresetBrowserPanel>(
        std::move(items),
        initialBank,
        OpenWindows::guarded(*this, [](HeaderBar& header, BrowserPresetItem item) { header.browserPresetChosen(std::move(item)); }));

    // Shown as the framework's own asynchronous launch shows it: on the desktop, pointing at
    // the header, and modal, so that a click outside dismisses it. The box hides itself then;
    // deleting it is left to us.
    browserCallOut = std::make_unique<juce::CallOutBox>(*browserPanel, getScreenBounds(), nullptr);
    browserCallOut->setVisible(true);
    browserCallOut->enterModalState(true, nullptr, false);
    browserBox = browserCallOut.get();
    // Noted like every other window of ours, so that the menus opened from the browser count
    // as ours and no other instance takes the box for one the framework opened from its own.
    windows.add(*browserCallOut, OpenWindows::Ownership::framework);
}

void HeaderBar::closePresetBrowser()
{
    // Taken out of the members first: deleting the panel closes its rating menu, which runs
    // framework code that must find no half-deleted browser here.
    auto box = std::move(browserCallOut);
    auto panel = std::move(browserPanel);

    if (box != nullptr)
    {
        if (box->isCurrentlyModal(false))
            box->exitModalState(0);
        box->setVisible(false);
    }

    // The box first: it refers to the panel.
    box.reset();
    panel.reset();
}

void HeaderBar::browserPresetChosen(BrowserPresetItem item)
{
    const auto wantedBank = item.bank == userBankId ? userBankId : factoryBankId;
    if (bankBox.getSelectedId() != wantedBank)
    {
        bankBox.setSelectedId(wantedBank, juce::dontSendNotification);
        refreshPresetList();
    }

    // The boxes change without notification, so that the choice is applied once, here.
    if (item.bank != userBankId)
    {
        presetBox.setSelectedId(item.index + 1, juce::dontSendNotification);
        if (onFactoryPresetSelected)
            onFactoryPresetSelected(item.index);
        return;
    }

    // The items come from our own scan and carry absolute paths; anything else names no file.
    if (! juce::File::isAbsolutePath(item.file))
        return;

    const juce::File file { item.file };
    for (int i = 0; i < userPresetFiles.size(); ++i)
    {
        if (userPresetFiles.getReference(i) == file)
        {
            presetBox.setSelectedId(i + 1, juce::dontSendNotification);
            break;
        }
    }

    loadPresetFile(file);
}
} // namespace ovk::ui
