// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/HeaderMenuContent.h"

#include "plugin/PluginIdentity.h"

namespace ovk::ui
{
namespace
{
// The box states the framework the binary really contains, not the one it was first made for.
juce::String builtWithLine()
{
    return "Built with JUCE " + juce::String(JUCE_MAJOR_VERSION) + ".\n";
}
} // namespace

juce::PopupMenu createHeaderMenu()
{
    juce::PopupMenu menu;
    menu.addItem(static_cast<int>(HeaderMenuItem::about), "About");
    menu.addSeparator();
    menu.addItem(static_cast<int>(HeaderMenuItem::importExpansion), "Import Expansion...");
    menu.addItem(static_cast<int>(HeaderMenuItem::exportExpansion), "Export Expansion...");
    menu.addItem(static_cast<int>(HeaderMenuItem::renameExpansion), "Rename Expansion...");
    menu.addItem(static_cast<int>(HeaderMenuItem::deleteExpansion), "Delete Expansion...");
    return menu;
}

BoxText getAboutBoxText()
{
    const juce::String product { PluginIdentity::productName };
    const juce::String title = "About " + product;

    if (PluginIdentity::deliverable() == PluginIdentity::Deliverable::clap)
        return { title,
                 product + "\nVersion " + juce::String(PluginIdentity::fileVersionText()) + "\n"
                     + "Saturation / clipping plugin for club music production.\n" + "\nManufacturer: "
                     + PluginIdentity::vendorName + "\n" + "Series: " + PluginIdentity::seriesName + "\n\n"
                     + builtWithLine() };

    return { title,
             "Version " + juce::String(PluginIdentity::fileVersionText()) + "\n" + product + "\nDeveloped by " + PluginIdentity::vendorName + "\n\n"
                 + builtWithLine() };
}

BoxText getRenameExpansionNoticeText()
{
    return { "Rename Expansion",
             "Expansion rename metadata is reserved for .vynb files and will be expanded after the "
             "expansion browser is added." };
}

BoxText getDeleteUserBankQuestionText()
{
    return { "Delete Expansion", "Delete all User Bank presets? This cannot be undone." };
}

BoxText getReplaceExpansionQuestionText(const juce::File& file)
{
    return { "Export Expansion", "\"" + file.getFileName() + "\" already exists. Do you want to replace it?" };
}

BoxText getExportFailedText()
{
    return { "Export Expansion", "The expansion file could not be written." };
}
} // namespace ovk::ui
