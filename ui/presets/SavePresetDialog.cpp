// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/SavePresetDialog.h"

#include "ui/presets/BrowserItemBuilder.h"
#include "ui/presets/PresetFileReader.h"
#include "ui/presets/PresetFormat.h"

namespace ovk::ui
{
namespace
{
constexpr int factoryBankId = 1;
constexpr int userBankId = 2;

constexpr const char* untitledName = "Untitled";
constexpr const char* userCategory = "User";

bool isIndexBelow(int index, int size) noexcept { return index >= 0 && index < size; }

// A crafted file may bring texts of hundreds of thousands of characters.
PresetSaveFields limited(const PresetSaveFields& fields)
{
    return { limitPresetText(fields.name), limitPresetText(fields.category), limitPresetText(fields.type) };
}

// A factory preset stores no type, so it offers its three-word descriptor, as the browser
// shows it, instead.
PresetSaveFields getFactoryPrefill(const FactoryPreset& preset, int index)
{
    const auto item = makeFactoryBrowserItem(preset, index);
    return { item.name, item.category, item.type };
}

// An attribute that is present wins even when it is empty; the fallback stands in only for
// a missing one.
void takeUserPresetAttributes(const juce::ValueTree& root, PresetSaveFields& fields)
{
    fields.category = readAttribute(root, presetAttributes::category, userCategory);
    fields.type = readAttribute(root, presetAttributes::type, {});
    fields.name = readAttribute(root, presetAttributes::name, fields.name);
}
} // namespace

PresetSaveFields getSaveDialogPrefill(int bankId,
                                      int presetIndex,
                                      const juce::String& presetBoxText,
                                      const std::vector<FactoryPreset>* factoryPresets,
                                      const juce::Array<juce::File>& userPresetFiles)
{
    PresetSaveFields fields;
    fields.name = presetBoxText.trim();
    if (fields.name.isEmpty())
        fields.name = untitledName;
    fields.category = userCategory;

    const int numFactoryPresets = factoryPresets != nullptr ? static_cast<int>(factoryPresets->size()) : 0;

    if (bankId == factoryBankId && isIndexBelow(presetIndex, numFactoryPresets))
        return limited(getFactoryPrefill(getFactoryPreset(*factoryPresets, presetIndex), presetIndex));

    if (bankId == userBankId && isIndexBelow(presetIndex, userPresetFiles.size()))
    {
        // Whatever the root is called: the dialog only offers its texts for editing. A file
        // the reader refuses counts as one that cannot be parsed.
        if (const auto root = PresetFileReader::readDocumentElement(userPresetFiles.getReference(presetIndex));
            root.isValid())
            takeUserPresetAttributes(root, fields);
    }

    return limited(fields);
}

PresetSaveFields getConfirmedSaveFields(const PresetSaveFields& entered)
{
    const auto limitedFields = limited(entered);
    PresetSaveFields fields { limitedFields.name.trim(), limitedFields.category.trim(), limitedFields.type.trim() };
    if (fields.name.isEmpty())
        fields.name = untitledName;
    if (fields.category.isEmpty())
        fields.category = userCategory;
    return fields;
}

std::unique_ptr<juce::AlertWindow> createSavePresetDialog(const PresetSaveFields& prefill,
                                                          juce::Component* associatedComponent)
{
    auto dialog = std::make_unique<juce::AlertWindow>("Save Preset",
                                                      "Save the current settings as a User Bank preset.",
                                                      juce::MessageBoxIconType::QuestionIcon,
                                                      associatedComponent);

    // Shown for clarity only and never read: every save goes to the User Bank.
    dialog->addComboBox("bank", { "User Bank" }, "Bank");
    dialog->addTextEditor("preset", prefill.name, "Preset");
    dialog->addTextEditor("category", prefill.category, "Category");
    dialog->addTextEditor("type", prefill.type, "Type");
    for (const auto* field : { "preset", "category", "type" })
        dialog->getTextEditor(field)->setInputRestrictions(maxPresetTextLength);
    dialog->addButton("Save", 1, juce::KeyPress(juce::KeyPress::returnKey));
    dialog->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    return dialog;
}

PresetSaveFields readSavePresetDialog(const juce::AlertWindow& dialog)
{
    return { dialog.getTextEditorContents("preset"),
             dialog.getTextEditorContents("category"),
             dialog.getTextEditorContents("type") };
}
} // namespace ovk::ui
