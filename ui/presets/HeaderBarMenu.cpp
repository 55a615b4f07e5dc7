// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/HeaderBar.h"

namespace ovk::ui
{
void HeaderBar::showHeaderMenu()
{
}

void HeaderBar::headerMenuItemChosen(int)
{
}

void HeaderBar::showAboutBox()
{
}

void HeaderBar::showRenameExpansionNotice()
{
}

void HeaderBar::showExportExpansionChooser()
{
}

void HeaderBar::exportExpansionChooserFinished(const juce::FileChooser&)
{
}

void HeaderBar::showImportExpansionChooser()
{
}

void HeaderBar::importExpansionChooserFinished(const juce::FileChooser&)
{
}

void HeaderBar::confirmDeleteUserBank()
{
}

void HeaderBar::deleteUserBankConfirmed(int)
{
}
} // namespace ovk::ui
