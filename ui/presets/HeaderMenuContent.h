// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/presets/ExpansionFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

// What the header's "Menu" button offers and the texts of the boxes it leads to. The
// header shows them; keeping them here lets them be checked without opening a window.
namespace ovk::ui
{
// The ids of the header menu's entries; the menu reports 0 when it closes without a choice.
enum class HeaderMenuItem : int
{
    about = 1,
    importExpansion = 2,
    exportExpansion = 3,
    renameExpansion = 4,
    deleteExpansion = 5
};

// The header menu: "About", a separator, then the four expansion commands, all enabled.
juce::PopupMenu createHeaderMenu();

// The title and text of an information, warning or question box.
struct BoxText
{
    juce::String title;
    juce::String message;
};

// The About box of the deliverable this code runs in. Its last line names the JUCE version
// the plug-in was built with.
BoxText getAboutBoxText();

// The notice that "Rename Expansion..." shows; it renames nothing.
BoxText getRenameExpansionNoticeText();

// The question before the whole User Bank is deleted.
BoxText getDeleteUserBankQuestionText();

// The question before an export replaces `file`, an existing file: the one the user chose,
// or the one the export made of it by giving it the ".vynb" extension.
BoxText getReplaceExpansionQuestionText(const juce::File& file);

// The warning after an export that wrote no file, saying why: its file could not be written,
// or the import would not bring the User Bank back from it.
BoxText getExportFailedText(const ExpansionOutcome& outcome);

// The warning after an import that wrote nothing, saying why: the bank holds more presets
// than one expansion carries, or its presets could not be written.
BoxText getImportFailedText(const ExpansionOutcome& outcome);
} // namespace ovk::ui
