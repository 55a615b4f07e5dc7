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

    auto panel = std::make_unique<PresetBrowserPanel>(
        std::move(items),
        initialBank,
        OpenWindows::guarded(*this, [](HeaderBar& header, BrowserPresetItem item) { header.browserPresetChosen(std::move(item)); }));

    // The box owns the panel. browserBox names the latest box; every box also goes on the
    // window list, so that the destructor closes one that a second launch left behind too.
    auto& box = juce::CallOutBox::launchAsynchronously(std::move(panel), getScreenBounds(), nullptr);
    windows.add(box, OpenWindows::Ownership::framework);
    browserBox = &box;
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
