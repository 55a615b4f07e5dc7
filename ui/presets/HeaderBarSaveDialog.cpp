// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/HeaderBar.h"
#include "ui/presets/PresetFileNames.h"
#include "ui/presets/SavePresetDialog.h"

namespace ovk::ui
{
void HeaderBar::showSavePresetDialog()
{
    const auto prefill = getSaveDialogPrefill(bankBox.getSelectedId(),
                                              presetBox.getSelectedId() - 1,
                                              presetBox.getText(),
                                              factoryPresets,
                                              userPresetFiles);

    // Owned by its modal callback, which deletes it; the window list closes it first when
    // the header goes while it is open, and the callback then finds it gone.
    auto* dialog = createSavePresetDialog(prefill, this).release();
    windows.add(*dialog);

    dialog->enterModalState(true,
                            juce::ModalCallbackFunction::create(
                                [safeHeader = juce::Component::SafePointer<HeaderBar>(this),
                                 safeDialog = juce::Component::SafePointer<juce::AlertWindow>(dialog)](int result)
                                {
                                    if (auto* header = safeHeader.getComponent())
                                        header->savePresetDialogFinished(result, safeDialog.getComponent());
                                    else
                                        delete safeDialog.getComponent();
                                }),
                            false);
}

void HeaderBar::savePresetDialogFinished(int result, juce::AlertWindow* dialog)
{
    const std::unique_ptr<juce::AlertWindow> closedDialog(dialog);

    if (result != 1 || closedDialog == nullptr)
        return;

    const auto fields = getConfirmedSaveFields(readSavePresetDialog(*closedDialog));
    const auto file = getPresetFileForName(fields.name);

    // A folder of that name is not a preset to replace; the write then reports its failure.
    if (file.existsAsFile())
        confirmOverwrite(file, fields.name, fields.category, fields.type);
    else
        writePresetFile(file, fields.name, fields.category, fields.type);
}

void HeaderBar::confirmOverwrite(const juce::File& file,
                                 const juce::String& name,
                                 const juce::String& category,
                                 const juce::String& type)
{
    showYesNoQuestion(windows,
                      juce::MessageBoxIconType::WarningIcon,
                      "Overwrite Preset",
                      "A preset with this name already exists. Overwrite it?",
                      this,
                      OpenWindows::guarded(*this,
                                           [file, name, category, type](HeaderBar& header, int result)
                                           { header.overwriteConfirmed(result, file, name, category, type); }));
}

void HeaderBar::overwriteConfirmed(int result,
                                   const juce::File& file,
                                   const juce::String& name,
                                   const juce::String& category,
                                   const juce::String& type)
{
    if (result == 1)
        writePresetFile(file, name, category, type);
}
} // namespace ovk::ui
