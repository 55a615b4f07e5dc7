// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/HeaderBar.h"

#include "engine/ParameterValues.h"
#include "ui/presets/PresetFileReader.h"
#include "ui/presets/PresetFileWriter.h"
#include "ui/presets/PresetFolders.h"
#include "ui/presets/PresetFormat.h"
#include "ui/presets/TemporaryFiles.h"

namespace ovk::ui
{
namespace
{
constexpr int userBankId = 2;

void showSaveFailure(HeaderBar& header, const juce::String& message)
{
    showMessageBox(header.windows, juce::MessageBoxIconType::WarningIcon, "Save Preset", message, nullptr);
}
} // namespace

void HeaderBar::writePresetFile(const juce::File& file,
                                const juce::String& name,
                                const juce::String& category,
                                const juce::String& type)
{
    // Copied under the state's lock; the disk is touched only after the lock is released.
    const auto state = apvts.copyState();
    const auto xml = createPresetTree(state, name, category, type).createXml();
    if (xml == nullptr)
    {
        showSaveFailure(*this, "The preset XML could not be created.");
        return;
    }

    // A file our own reader refuses would never list or load: it is not written, and the
    // save fails as one the disk refused does.
    const auto text = toXmlText(*xml);
    removeStaleTemporaryFiles(getPresetsFolder());
    if (! isPresetRoot(PresetFileReader::readDocumentElement(text.getData(), text.getSize(), PresetFileReader::Kind::preset))
        || ! writeFileReplacing(text, file))
    {
        showSaveFailure(*this, "The preset file could not be written.");
        return;
    }

    bankBox.setSelectedId(userBankId, juce::dontSendNotification);
    refreshPresetList();

    for (int i = 0; i < userPresetFiles.size(); ++i)
    {
        if (userPresetFiles.getReference(i) == file)
        {
            presetBox.setSelectedId(i + 1, juce::dontSendNotification);
            break;
        }
    }
}

void HeaderBar::loadPresetFile(const juce::File& file)
{
    const auto root = PresetFileReader::read(file, PresetFileReader::Kind::preset);
    if (! isPresetRoot(root))
        return;

    // Every state child applies in turn, the last one staying, as a file with several of
    // them always has.
    for (const auto& child : root)
    {
        if (! hasTagIgnoringCase(child, presetTags::parameters))
            continue;

        // The cleaner hands back a new tree; the file's stays as it was.
        auto tree = child;
        sanitiseParameterTree(apvts, tree);
        replaceParameterState(apvts, tree);
    }
}

void HeaderBar::showLoadPresetChooser()
{
    // The framework's own dialog: the desktop's native one on this platform runs a helper
    // program that changes the host's working directory and environment.
    fileChooser = std::make_unique<juce::FileChooser>("Load Orvane Quellor Vyn preset",
                                                      getPresetsFolder(),
                                                      "*.vynp",
                                                      false);

    windows.launchChooser(*fileChooser,
                          juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          OpenWindows::guarded(*this,
                                               [](HeaderBar& header, const juce::FileChooser& chooser)
                                               { header.loadPresetChooserFinished(chooser); }));
}

void HeaderBar::loadPresetChooserFinished(const juce::FileChooser& chooser)
{
    const auto chosen = chooser.getResult();
    if (chosen == juce::File())
        return;

    loadPresetFile(chosen);
}
} // namespace ovk::ui
