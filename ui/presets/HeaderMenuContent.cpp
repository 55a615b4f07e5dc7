// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/HeaderMenuContent.h"

#include "engine/OutsideXml.h"
#include "plugin/PluginIdentity.h"

namespace ovk::ui
{
namespace
{
// The box states the framework the binary really contains, not the one it was first made for.
juce::String builtWithLine()
{
    // Only the major number is named, taken from the JUCE headers at compile time, so the line
    // follows the framework the binary was compiled against. It ends in a newline so that it
    // closes the box's message.
    return "Built with JUCE " + juce::String(JUCE_MAJOR_VERSION) + ".\n";
}

// "10,000" rather than "10000", as a count reads in a sentence.
juce::String withThousandsSeparators(int number)
{
    // Commas go in from the right, three digits apart; each insertion sits after position `end`,
    // so the positions still to the left are unchanged. For example, 1234567 has 7 digits: end 4
    // gives "1234,567", end 1 gives "1,234,567", and end -2 stops. A number of three digits or
    // fewer never enters the loop.
    auto digits = juce::String(number);
    for (auto end = digits.length() - 3; end > 0; end -= 3)
        digits = digits.substring(0, end) + "," + digits.substring(end);
    return digits;
}

juce::String maxPresetsText()
{
    // The limit is formatted here, so the export and import warnings quote the same figure the
    // expansion code enforces.
    return withThousandsSeparators(maxPresetsPerExpansion);
}
} // namespace

juce::PopupMenu createHeaderMenu()
{
    juce::PopupMenu menu;
    // Each id is the HeaderMenuItem value cast to int, and headerMenuItemChosen casts it back.
    // None is 0, because the menu reports 0 when it closes without a choice.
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

    // The CLAP build gets the longer text, with a description, the manufacturer and the series;
    // every other deliverable gets the version, the product and the vendor. Both end with the
    // built-with line.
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
    // Only the file name is quoted, not its folder, since the user has just picked the folder in
    // the dialog.
    return { "Export Expansion", "\"" + file.getFileName() + "\" already exists. Do you want to replace it?" };
}

BoxText getExportFailedText(const ExpansionOutcome& outcome)
{
    using Refusal = ExpansionOutcome::Refusal;
    const juce::String title { "Export Expansion" };
    const juce::String nothingWritten { " No file was written." };

    switch (outcome.refusal)
    {
        case Refusal::tooManyPresets:
            return { title, "The User Bank holds more than " + maxPresetsText()
                                + " presets, more than one expansion can carry." + nothingWritten };
        case Refusal::tooLarge:
            // Shifting right by 20 turns bytes into whole MiB and rounds down, so a limit that is
            // not a whole number of MiB reads as the smaller figure.
            return { title, "The User Bank's presets take more than the "
                                + juce::String(OutsideXml::bankFile.maxBytes >> 20)
                                + " MiB one expansion can hold." + nothingWritten };
        case Refusal::presetNotCarried:
            // A refusal that names no preset falls back to the text about the bank's presets taken
            // together.
            if (outcome.presetName.isNotEmpty())
                return { title, "The preset \"" + outcome.presetName
                                    + "\" is too large or nested too deeply to travel in an expansion."
                                    + nothingWritten };
            return { title, "The User Bank's presets together hold more than one expansion can carry."
                                + nothingWritten };
        // These refusals carry no reason of their own to tell, so they fall through to the generic
        // write failure below.
        case Refusal::none:
        case Refusal::notABank:
        case Refusal::notWritten:
            break;
    }
    return { title, "The expansion file could not be written." };
}

BoxText getImportFailedText(const ExpansionOutcome& outcome)
{
    const juce::String title { "Import Expansion" };
    const juce::String nothingImported { " Nothing was imported." };

    // Only tooManyPresets gets its own text. Every other refusal, notWritten included, reads as a
    // write failure, and the header asks for this text only for those two refusals.
    if (outcome.refusal == ExpansionOutcome::Refusal::tooManyPresets)
        return { title, "This expansion holds more than " + maxPresetsText() + " presets, more than one import takes."
                            + nothingImported };
    return { title, "The presets could not be written to the User Bank." + nothingImported };
}
} // namespace ovk::ui
