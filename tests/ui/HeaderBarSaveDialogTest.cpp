// SPDX-License-Identifier: GPL-3.0-or-later
#include "UiTestSupport.h"
#include "support/MessageLoopWait.h"
#include "engine/FactoryPresets.h"
#include "presets/PresetTestSupport.h"
#include "support/ParameterHost.h"
#include "ui/presets/HeaderBar.h"
#include "ui/presets/PresetFileNames.h"
#include "ui/presets/PresetFileReader.h"
#include "ui/presets/PresetFolders.h"
#include "ui/presets/PresetFormat.h"
#include "ui/presets/SavePresetDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace
{
using ovk::test::runMessageLoopUntil;

// Item ids of the header's bank box; the tests select by them and compare getSelectedId against
// them. A new header starts on factoryBank, which the cancel tests expect to find unchanged.
constexpr int factoryBank = 1;
constexpr int userBank = 2;

// A visible alert window on the desktop with the title, or null.
juce::AlertWindow* findAlertWindow(const juce::String& title)
{
    // Walks every top-level component on the desktop and returns the first visible AlertWindow
    // whose name matches. A window that is hidden while it is being taken down does not count as
    // found.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)))
            if (alert->getName() == title && alert->isVisible())
                return alert;
    return nullptr;
}

// Waits for the alert window with the title to show.
juce::AlertWindow* waitForAlertWindow(const juce::String& title)
{
    // The lambda stores each lookup in alert, so the pointer found on the last pass outlives the
    // wait. When runMessageLoopUntil gives up, the result is null instead.
    juce::AlertWindow* alert = nullptr;
    return runMessageLoopUntil([&] { return (alert = findAlertWindow(title)) != nullptr; }) ? alert : nullptr;
}

// Counts hidden alert windows as well as visible ones, so a count of 0 means every dialog,
// question and warning is really gone. findAlertWindow alone cannot show that.
int countAlertWindows()
{
    int count = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)) != nullptr)
            ++count;
    return count;
}

// Looks at direct children only; components nested deeper inside a child are not searched.
template <typename ChildType>
std::vector<ChildType*> childrenOfType(juce::Component& parent)
{
    std::vector<ChildType*> found;
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<ChildType*>(child))
            found.push_back(typed);
    return found;
}

// Keeps the order of the window's children. The tests compare against arrays such as { "Save",
// "Cancel" }, so both the order and the count of buttons are checked.
juce::StringArray buttonTexts(juce::AlertWindow& alert)
{
    juce::StringArray texts;
    for (auto* button : childrenOfType<juce::TextButton>(alert))
        texts.add(button->getButtonText());
    return texts;
}

// The title and message an alert window shows, as its accessible label carries them.
juce::String messageOf(juce::AlertWindow& alert)
{
    // Labels with empty text are skipped, and the first non-empty one is returned. A window with
    // no such label yields an empty string, which then fails any comparison.
    for (auto* label : childrenOfType<juce::Label>(alert))
        if (label->getText().isNotEmpty())
            return label->getText();
    return {};
}

// Presses a key as the window's peer delivers it: to the focused field first, which hands
// Return and Escape on to the window.
void pressKey(juce::AlertWindow& alert, int keyCode)
{
    // A fatal assertion inside a helper only leaves this helper; the calling test goes on and its
    // own later checks fail.
    ASSERT_NE(alert.getPeer(), nullptr);
    alert.getPeer()->handleKeyPress(juce::KeyPress(keyCode));
}

void clickButton(juce::AlertWindow& alert, const juce::String& text)
{
    // Clicks the first button whose text matches exactly. Without a match, FAIL records the
    // failure and returns from this helper only.
    for (auto* button : childrenOfType<juce::TextButton>(alert))
        if (button->getButtonText() == text)
            return button->triggerClick();
    FAIL() << "no button " << text;
}

// The header in a window of its own, with its user folders below a temporary base.
class HeaderSaveDialogOnScreen : public testing::Test
{
protected:
    void SetUp() override
    {
        // Runs before anything else so that no temporary folder or environment change is made when
        // the check stops the test.
        OVK_REQUIRE_DISPLAY();

        // Each test gets its own folder, so files one test leaves never meet the next; TearDown
        // deletes it.
        base = ovk::test::createUniqueTemporaryFolder("ovk-save-dialog");
        ASSERT_TRUE(base.isDirectory());
        // With XDG_CONFIG_HOME pointing at base, getPresetsFolder resolves below it. The two
        // checks after the lookup prove this before any save is tried. configHome is optional so
        // TearDown can end its scope before base is removed.
        configHome.emplace("XDG_CONFIG_HOME", base.getFullPathName().toRawUTF8());
        // Read only after the environment is set; asking earlier would give a folder outside base.
        presets = ovk::ui::getPresetsFolder();
        ASSERT_TRUE(presets.isDirectory());
        ASSERT_TRUE(presets.isAChildOf(base));

        // The header keeps a pointer to factoryPresets, which is declared before header and so is
        // destroyed after it.
        header = std::make_unique<ovk::ui::HeaderBar>(host.apvts, &factoryPresets, nullptr, nullptr, nullptr, nullptr);
        header->setBounds(0, 0, 1100, 68);
        window.setSize(1100, 400);
        window.addAndMakeVisible(*header);
        // The window must be on the desktop with a peer before a dialog is opened, because
        // pressKey sends keys through the dialog's peer; the wait below makes sure of both.
        window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        window.setVisible(true);
        ASSERT_TRUE(runMessageLoopUntil([this] { return window.isShowing() && window.getPeer() != nullptr; }));
    }

    void TearDown() override
    {
        // The header goes first, while its window still exists, then the window leaves the
        // desktop.
        header.reset();
        window.removeFromDesktop();
        // Whatever a failed test left open goes before the next test looks for windows.
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* alert = dynamic_cast<juce::AlertWindow*>(juce::Desktop::getInstance().getComponent(i)))
                delete alert;
        // Delivers messages the deletions and modal callbacks queued, so none of them fires during
        // the next test.
        ovk::test::runQueuedMessages();

        // The environment is restored before base is deleted. The guard skips deletion when SetUp
        // stopped before base was assigned.
        configHome.reset();
        if (base != juce::File())
            base.deleteRecursively();
    }

    // Clicks "Save" in the header and waits for the dialog.
    juce::AlertWindow* openDialog()
    {
        // Goes through the header's own button, so the tests use the same path a user's click
        // does. The result is null when no "Save Preset" window shows in time.
        header->saveButton.triggerClick();
        return waitForAlertWindow("Save Preset");
    }

    // setText replaces the prefilled text of each of the three fields.
    static void fill(juce::AlertWindow& dialog, const juce::String& name, const juce::String& category, const juce::String& type)
    {
        dialog.getTextEditor("preset")->setText(name);
        dialog.getTextEditor("category")->setText(category);
        dialog.getTextEditor("type")->setText(type);
    }

    // Used after every dismissal, because openDialog finds windows by title and a closing one
    // could otherwise be found again.
    bool waitForNoAlertWindows() { return runMessageLoopUntil([] { return countAlertWindows() == 0; }); }

    // Lists files and folders directly inside Presets, without recursion. A size of 1 therefore
    // rules out both extra files and created subfolders.
    juce::Array<juce::File> presetFolderEntries() const
    {
        return presets.findChildFiles(juce::File::findFilesAndDirectories, false, "*");
    }

    juce::File base;
    std::optional<ovk::test::ScopedEnvironment> configHome;
    juce::File presets;
    ovk::test::ParameterHost host;
    // Member order matters: header is declared last, so it is destroyed before window,
    // factoryPresets and host, which it uses.
    const std::vector<ovk::FactoryPreset> factoryPresets = ovk::makeFactoryPresets();
    juce::Component window;
    std::unique_ptr<ovk::ui::HeaderBar> header;
};

TEST_F(HeaderSaveDialogOnScreen, OpensWithItsTitleFieldsAndButtonsPrefilledFromTheSelectedEntry)
{
    // The first factory entry is selected in a new header.
    auto* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // The label carries the title and the message joined by ". ", as the expected text shows.
    EXPECT_EQ(messageOf(*dialog), "Save Preset. Save the current settings as a User Bank preset.");
    EXPECT_EQ(buttonTexts(*dialog), juce::StringArray({ "Save", "Cancel" }));
    EXPECT_TRUE(dialog->isCurrentlyModal());

    auto* bank = dialog->getComboBoxComponent("bank");
    ASSERT_NE(bank, nullptr);
    // Only one bank is offered, so a save can never target the factory bank; its item id is 1.
    EXPECT_EQ(bank->getNumItems(), 1);
    EXPECT_EQ(bank->getText(), "User Bank");
    EXPECT_EQ(bank->getSelectedId(), 1);

    // Each field is checked against the selected first factory entry's name, category and
    // descriptor.
    const char* fieldNames[] = { "preset", "category", "type" };
    const char* factoryValues[] = { "Init", "Init", "warm / saturated / club" };
    for (int i = 0; i < 3; ++i)
    {
        auto* field = dialog->getTextEditor(fieldNames[i]);
        ASSERT_NE(field, nullptr) << fieldNames[i];
        EXPECT_EQ(field->getText(), factoryValues[i]);
        // A password character of 0 means the field shows its text in plain form.
        EXPECT_EQ(field->getPasswordCharacter(), 0);
    }
    ovk::test::writeSnapshot(dialog->createComponentSnapshot(dialog->getLocalBounds()), "save-preset-dialog");

    // The dialog must be gone before the next opening, or openDialog could return this closing
    // window.
    clickButton(*dialog, "Cancel");
    ASSERT_TRUE(waitForNoAlertWindows());

    // A User Bank entry offers its file's texts; each click makes a new dialog.
    const auto file = presets.getChildFile("Night.vynp");
    // The file is written after the header exists. Selecting the User Bank with a synchronous
    // notification makes the header list the folder again, which gives the one item checked next.
    ASSERT_TRUE(file.replaceWithText(R"(<OrvaneQuellorVynPreset name="Night Drive" category="Lead" type="edge"/>)"));
    header->bankBox.setSelectedId(userBank, juce::sendNotificationSync);
    ASSERT_EQ(header->presetBox.getNumItems(), 1);

    // Nothing selected yet: the box shows its placeholder, which is not a name.
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // With no entry selected, the dialog falls back to "Untitled", "User" and an empty type, not
    // the box's placeholder text.
    EXPECT_EQ(dialog->getTextEditorContents("preset"), "Untitled");
    EXPECT_EQ(dialog->getTextEditorContents("category"), "User");
    EXPECT_EQ(dialog->getTextEditorContents("type"), "");
    clickButton(*dialog, "Cancel");
    ASSERT_TRUE(waitForNoAlertWindows());

    // Selects the entry without loading it; the dialog still reads its texts from that entry's
    // file.
    header->presetBox.setSelectedId(1, juce::dontSendNotification);

    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getTextEditorContents("preset"), "Night Drive");
    EXPECT_EQ(dialog->getTextEditorContents("category"), "Lead");
    EXPECT_EQ(dialog->getTextEditorContents("type"), "edge");
    pressKey(*dialog, juce::KeyPress::escapeKey);
    ASSERT_TRUE(waitForNoAlertWindows());
}

TEST_F(HeaderSaveDialogOnScreen, CancelAndEscapeWriteNothingAndKeepTheSelection)
{
    const std::function<void(juce::AlertWindow&)> dismissals[] = {
        [](juce::AlertWindow& dialog) { clickButton(dialog, "Cancel"); },
        [](juce::AlertWindow& dialog) { pressKey(dialog, juce::KeyPress::escapeKey); },
    };
    // A factory entry selected without notification; both dismissals must leave this id in place.
    header->presetBox.setSelectedId(4, juce::dontSendNotification);

    for (const auto& dismiss : dismissals)
    {
        auto* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        fill(*dialog, "Would Be Saved", "Kick", "thump");
        dismiss(*dialog);

        EXPECT_TRUE(waitForNoAlertWindows());
        // Any late callback from the closed dialog runs here, before the folder is checked for
        // files.
        ASSERT_TRUE(ovk::test::runQueuedMessages());
        EXPECT_TRUE(presetFolderEntries().isEmpty());
        EXPECT_EQ(header->bankBox.getSelectedId(), factoryBank);
        EXPECT_EQ(header->presetBox.getSelectedId(), 4);
        EXPECT_EQ(header->windows.getNumOpen(), 0);
    }
}

TEST_F(HeaderSaveDialogOnScreen, SaveWritesTheConfirmedFieldsIntoTheirFileInsidePresets)
{
    // Each case holds the typed texts, the file name expected in Presets and the attributes
    // expected inside that file.
    struct Case
    {
        const char* name;
        const char* category;
        const char* type;
        const char* fileName;
        const char* savedName;
        const char* savedCategory;
        const char* savedType;
    };
    // A null name keeps the prefilled fields: the selected factory entry saved under its own
    // name becomes a User Bank copy with its category and descriptor.
    const Case cases[] = {
        { nullptr, nullptr, nullptr, "Init.vynp", "Init", "Init", "warm / saturated / club" },
        { "", "", "", "Untitled.vynp", "Untitled", "User", "" },
        { "  \t ", " ", " ", "Untitled.vynp", "Untitled", "User", "" },
        { " Kick 2.5 ", " Kick ", " thump ", "Kick 2.vynp", "Kick 2.5", "Kick", "thump" },
        { "~", "User", "", "~.vynp", "~", "User", "" },
        { "~/escape", "User", "", "~_escape.vynp", "~/escape", "User", "" },
        { "..", "User", "", "..vynp", "..", "User", "" },
        { "../../Up", "User", "", ".._..vynp", "../../Up", "User", "" },
        { "???", "User", "", "___.vynp", "???", "User", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fileName);
        auto* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        if (c.name != nullptr)
            fill(*dialog, c.name, c.category, c.type);
        // Return confirms the dialog as the Save button would.
        pressKey(*dialog, juce::KeyPress::returnKey);
        ASSERT_TRUE(waitForNoAlertWindows());

        // Nothing lands anywhere but directly in Presets.
        const auto entries = presetFolderEntries();
        ASSERT_EQ(entries.size(), 1);
        // Joined as text: the child-file lookup would read "~" as the home folder.
        EXPECT_EQ(entries[0].getFullPathName(), presets.getFullPathName() + "/" + c.fileName);
        // A recursive count over all of base: one file in total means no name reached a path
        // outside Presets.
        EXPECT_EQ(base.findChildFiles(juce::File::findFiles, true, "*").size(), 1);

        const auto root = juce::parseXML(entries[0]);
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(root->hasTagName("OrvaneQuellorVynPreset"));
        EXPECT_EQ(root->getStringAttribute("name", "missing"), c.savedName);
        EXPECT_EQ(root->getStringAttribute("category", "missing"), c.savedCategory);
        EXPECT_EQ(root->getStringAttribute("type", "missing"), c.savedType);
        // The saved file also holds the parameter state, not only the three texts.
        EXPECT_NE(root->getChildByName("PARAMETERS"), nullptr);

        // The saved entry is shown selected in the User Bank.
        EXPECT_EQ(header->bankBox.getSelectedId(), userBank);
        EXPECT_EQ(header->presetBox.getText(), c.savedName);

        // Each case starts again from the factory bank with an empty Presets folder, so the
        // single-entry checks hold and no overwrite question appears.
        ASSERT_TRUE(entries[0].deleteFile());
        header->bankBox.setSelectedId(factoryBank, juce::sendNotificationSync);
    }
}

TEST_F(HeaderSaveDialogOnScreen, AnExistingFileIsReplacedOnlyAfterYes)
{
    const auto existing = presets.getChildFile("Kick 2.vynp");
    const juce::String oldText = R"(<OrvaneQuellorVynPreset name="Kick 2.1" category="Old" type="old"/>)";
    // The exact bytes are kept so that a refusal can be shown to leave the file untouched, not
    // merely equal in parsed content.
    ASSERT_TRUE(existing.replaceWithText(oldText));
    juce::MemoryBlock oldBytes;
    ASSERT_TRUE(existing.loadFileAsData(oldBytes));

    // "No" (by button and by Escape) keeps the old file byte for byte.
    const std::function<void(juce::AlertWindow&)> refusals[] = {
        [](juce::AlertWindow& question) { clickButton(question, "No"); },
        [](juce::AlertWindow& question) { pressKey(question, juce::KeyPress::escapeKey); },
    };
    for (const auto& refuse : refusals)
    {
        auto* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        // "Kick 2.5" maps to "Kick 2.vynp", the existing file, so Save asks before replacing.
        fill(*dialog, "Kick 2.5", "New", "new");
        clickButton(*dialog, "Save");

        auto* question = waitForAlertWindow("Overwrite Preset");
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(messageOf(*question), "Overwrite Preset. A preset with this name already exists. Overwrite it?");
        EXPECT_EQ(buttonTexts(*question), juce::StringArray({ "Yes", "No" }));
        // The dialog is gone while the question is open.
        EXPECT_EQ(findAlertWindow("Save Preset"), nullptr);
        // The question is the only alert window; the dialog has already been removed, not just
        // hidden.
        EXPECT_EQ(countAlertWindows(), 1);

        refuse(*question);
        ASSERT_TRUE(waitForNoAlertWindows());
        ASSERT_TRUE(ovk::test::runQueuedMessages());
        juce::MemoryBlock bytes;
        ASSERT_TRUE(existing.loadFileAsData(bytes));
        EXPECT_EQ(bytes, oldBytes);
        // A refused save changes neither the file nor the bank selection, and it adds no entry.
        EXPECT_EQ(header->bankBox.getSelectedId(), factoryBank);
        EXPECT_EQ(presetFolderEntries().size(), 1);
    }

    // "Yes" replaces it with the new preset.
    auto* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    fill(*dialog, "Kick 2.5", "New", "new");
    clickButton(*dialog, "Save");
    auto* question = waitForAlertWindow("Overwrite Preset");
    ASSERT_NE(question, nullptr);
    // Return answers the question with "Yes".
    pressKey(*question, juce::KeyPress::returnKey);
    ASSERT_TRUE(waitForNoAlertWindows());

    const auto root = juce::parseXML(existing);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getStringAttribute("name"), "Kick 2.5");
    EXPECT_EQ(root->getStringAttribute("category"), "New");
    EXPECT_EQ(root->getStringAttribute("type"), "new");
    EXPECT_NE(root->getChildByName("PARAMETERS"), nullptr);
    EXPECT_EQ(presetFolderEntries().size(), 1);
    EXPECT_EQ(header->bankBox.getSelectedId(), userBank);
    EXPECT_EQ(header->presetBox.getText(), "Kick 2.5");
}

TEST_F(HeaderSaveDialogOnScreen, AFolderOfTheTargetNameIsNotOfferedForReplacing)
{
    // A folder carrying the exact file name the save would write to.
    const auto folder = presets.getChildFile("Snare.vynp");
    ASSERT_TRUE(folder.createDirectory());

    auto* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    fill(*dialog, "Snare", "", "");
    clickButton(*dialog, "Save");

    // No question: the write itself fails and says so.
    juce::AlertWindow* warning = nullptr;
    // The warning carries the dialog's own title, so the "OK" button is what tells it apart from a
    // Save dialog that is still closing.
    ASSERT_TRUE(runMessageLoopUntil([&]
                          {
                              warning = findAlertWindow("Save Preset");
                              return warning != nullptr && buttonTexts(*warning).contains("OK");
                          }));
    EXPECT_EQ(findAlertWindow("Overwrite Preset"), nullptr);
    // The failed write leaves the folder in place.
    EXPECT_TRUE(folder.isDirectory());
    clickButton(*warning, "OK");
    ASSERT_TRUE(waitForNoAlertWindows());
}

TEST_F(HeaderSaveDialogOnScreen, WithoutAPresetsFolderTheSaveFailsWithAWarningAndWritesNothing)
{
    // A file where the folders would go: the Presets folder cannot be made.
    const auto blocked = base.getChildFile("blocked");
    ASSERT_TRUE(blocked.replaceWithText("not a folder"));
    // Overrides the fixture's setting for the rest of this test only.
    const ovk::test::ScopedEnvironment blockedHome("XDG_CONFIG_HOME", blocked.getFullPathName().toRawUTF8());

    auto* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    fill(*dialog, "Nowhere", "", "");
    pressKey(*dialog, juce::KeyPress::returnKey);

    juce::AlertWindow* warning = nullptr;
    ASSERT_TRUE(runMessageLoopUntil([&]
                          {
                              warning = findAlertWindow("Save Preset");
                              return warning != nullptr && buttonTexts(*warning).contains("OK");
                          }));
    EXPECT_EQ(findAlertWindow("Overwrite Preset"), nullptr);
    clickButton(*warning, "OK");
    ASSERT_TRUE(waitForNoAlertWindows());

    // The blocked file is still the only file under base: nothing was created anywhere.
    EXPECT_TRUE(blocked.existsAsFile());
    const auto files = base.findChildFiles(juce::File::findFiles, true, "*");
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0], blocked);
    EXPECT_EQ(header->bankBox.getSelectedId(), factoryBank);
}

TEST_F(HeaderSaveDialogOnScreen, AHeaderDestroyedWhileTheDialogOrQuestionIsOpenWritesNothing)
{
    const auto existing = presets.getChildFile("Bass.vynp");
    // An existing "Bass" file, so the question stage can be reached through an overwrite.
    ASSERT_TRUE(existing.replaceWithText(R"(<OrvaneQuellorVynPreset name="Bass"/>)"));
    juce::MemoryBlock oldBytes;
    ASSERT_TRUE(existing.loadFileAsData(oldBytes));

    enum class OpenAt
    {
        dialog,
        question
    };
    for (const auto stage : { OpenAt::dialog, OpenAt::question })
    {
        SCOPED_TRACE(stage == OpenAt::dialog ? "dialog" : "question");
        // The first pass destroys the header, so the second pass builds a new one in the same
        // place.
        if (header == nullptr)
        {
            header = std::make_unique<ovk::ui::HeaderBar>(host.apvts, &factoryPresets, nullptr, nullptr, nullptr, nullptr);
            header->setBounds(0, 0, 1100, 68);
            window.addAndMakeVisible(*header);
        }

        auto* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        // A new name in the dialog, so that any late write would show as a second file.
        fill(*dialog, stage == OpenAt::dialog ? "Fresh" : "Bass", "", "");
        // SafePointer turns null once its window is deleted, so the check after destroying the
        // header needs no dangling pointer.
        juce::Component::SafePointer<juce::AlertWindow> openWindow(dialog);

        if (stage == OpenAt::question)
        {
            clickButton(*dialog, "Save");
            openWindow = waitForAlertWindow("Overwrite Preset");
            ASSERT_NE(openWindow.getComponent(), nullptr);
        }

        header.reset();
        // Closed at once, not on some later message.
        EXPECT_EQ(openWindow.getComponent(), nullptr);
        EXPECT_EQ(countAlertWindows(), 0);

        // The late modal callbacks find nothing to act on.
        ASSERT_TRUE(ovk::test::runQueuedMessages());
        EXPECT_EQ(countAlertWindows(), 0);
        juce::MemoryBlock bytes;
        ASSERT_TRUE(existing.loadFileAsData(bytes));
        EXPECT_EQ(bytes, oldBytes);
        EXPECT_EQ(presetFolderEntries().size(), 1);
    }
}
// A User Bank file may carry texts of any length up to what the reader takes of one tag; the
// framework's writer escapes each character of them as up to ten bytes.
TEST_F(HeaderSaveDialogOnScreen, TextsACraftedFilePrefillsAreLimitedAndTheirSaveReadsBack)
{
    const auto limit = ovk::ui::maxPresetTextLength;
    // 60,000 copies of one four-byte UTF-8 character, and 90,000 double quotes; both are longer
    // than limit.
    const auto emoji = juce::String::repeatedString(juce::String::fromUTF8("\xf0\x9f\x98\x80"), 60000);
    const auto quotes = juce::String::repeatedString("\"", 90000);
    struct Case
    {
        const char* what;
        juce::String fileText;
        juce::String name;
        juce::String category;
        juce::String type;
    };
    // The quote cases wrap their attribute in single quotes, so the double quotes inside stay
    // literal text.
    const Case cases[] = {
        { "a category of 60,000 emoji",
          "<OrvaneQuellorVynPreset name=\"Crafted\" category=\"" + emoji + "\" type=\"edge\"/>", "Crafted", emoji, "edge" },
        { "a category of 90,000 quotes",
          "<OrvaneQuellorVynPreset name=\"Crafted\" category='" + quotes + "' type=\"edge\"/>", "Crafted", quotes, "edge" },
        { "a name and a type of 90,000 quotes",
          "<OrvaneQuellorVynPreset name='" + quotes + "' category=\"Lead\" type='" + quotes + "'/>", quotes, "Lead", quotes },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty folder, so the crafted file is item 1 of the User Bank.
        for (const auto& entry : presetFolderEntries())
            ASSERT_TRUE(entry.deleteRecursively());
        const auto crafted = presets.getChildFile("Crafted.vynp");
        ASSERT_TRUE(crafted.replaceWithText(c.fileText));
        // The reader accepts the crafted file, so what is tested here is the dialog's limit, not
        // the reader's refusal.
        ASSERT_TRUE(ovk::ui::isPresetRoot(ovk::ui::PresetFileReader::read(crafted, ovk::ui::PresetFileReader::Kind::preset)));
        header->bankBox.setSelectedId(userBank, juce::sendNotificationSync);
        header->presetBox.setSelectedId(1, juce::dontSendNotification);

        auto* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        // Each prefilled text is expected cut to its first limit characters.
        const ovk::ui::PresetSaveFields expected { c.name.substring(0, limit), c.category.substring(0, limit),
                                                           c.type.substring(0, limit) };
        EXPECT_EQ(dialog->getTextEditorContents("preset"), expected.name);
        EXPECT_EQ(dialog->getTextEditorContents("category"), expected.category);
        EXPECT_EQ(dialog->getTextEditorContents("type"), expected.type);

        // When the cut name maps to "Crafted.vynp", as it does for the name "Crafted", the crafted
        // file is the target and the overwrite question comes first.
        const auto target = ovk::ui::getPresetFileForName(expected.name);
        const auto replacing = target.existsAsFile();
        pressKey(*dialog, juce::KeyPress::returnKey);
        if (replacing)
        {
            auto* question = waitForAlertWindow("Overwrite Preset");
            ASSERT_NE(question, nullptr);
            clickButton(*question, "Yes");
        }
        // A failed write would leave a warning open, so this wait would not succeed.
        ASSERT_TRUE(waitForNoAlertWindows()) << "no warning";

        // What was saved lists and loads: the reader takes it, with the texts as offered.
        const auto saved = ovk::ui::PresetFileReader::read(target, ovk::ui::PresetFileReader::Kind::preset);
        ASSERT_TRUE(ovk::ui::isPresetRoot(saved)) << target.getFileName();
        EXPECT_EQ(ovk::ui::readAttribute(saved, "name", {}), expected.name);
        EXPECT_EQ(ovk::ui::readAttribute(saved, "category", {}), expected.category);
        EXPECT_EQ(ovk::ui::readAttribute(saved, "type", {}), expected.type);
        EXPECT_EQ(header->bankBox.getSelectedId(), userBank);
        EXPECT_EQ(header->presetBox.getText(), expected.name);
    }

    // Nor do the fields take more from the keyboard or a paste.
    auto* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    for (const auto* field : { "preset", "category", "type" })
    {
        auto* editor = dialog->getTextEditor(field);
        // selectAll before inserting makes the insert replace all of the text, as a paste over a
        // selection does; the editor keeps only limit characters.
        editor->selectAll();
        editor->insertTextAtCaret(emoji);
        EXPECT_EQ(editor->getText(), emoji.substring(0, limit)) << field;
    }
    clickButton(*dialog, "Cancel");
    ASSERT_TRUE(waitForNoAlertWindows());
}

TEST_F(HeaderSaveDialogOnScreen, ASaveThatWouldNotReadBackFailsWithTheWarningAndKeepsThePreviousFile)
{
    const auto existing = presets.getChildFile("Kick.vynp");
    // The existing file is what the failed save must leave untouched.
    ASSERT_TRUE(existing.replaceWithText(R"(<OrvaneQuellorVynPreset name="Kick" category="Old"/>)"));
    juce::MemoryBlock oldBytes;
    ASSERT_TRUE(existing.loadFileAsData(oldBytes));

    // A state holding a text that no file can carry, as no cleaned state does any longer:
    // written, its tag would be twice what the reader takes.
    auto state = host.apvts.copyState();
    // The appended child's id is 100,000 double quotes. replaceState puts it into the state that
    // the save serializes.
    state.appendChild(juce::ValueTree("PARAM").setProperty("id", juce::String::repeatedString("\"", 100000), nullptr), nullptr);
    host.apvts.replaceState(state);

    auto* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    fill(*dialog, "Kick", "New", "");
    clickButton(*dialog, "Save");
    auto* question = waitForAlertWindow("Overwrite Preset");
    ASSERT_NE(question, nullptr);
    clickButton(*question, "Yes");

    juce::AlertWindow* warning = nullptr;
    ASSERT_TRUE(runMessageLoopUntil([&]
                                    {
                                        warning = findAlertWindow("Save Preset");
                                        return warning != nullptr && buttonTexts(*warning).contains("OK");
                                    }));
    EXPECT_EQ(messageOf(*warning), "Save Preset. The preset file could not be written.");
    clickButton(*warning, "OK");
    ASSERT_TRUE(waitForNoAlertWindows());

    juce::MemoryBlock bytes;
    ASSERT_TRUE(existing.loadFileAsData(bytes));
    EXPECT_EQ(bytes, oldBytes);
    // Only the original file remains: the failed attempt left no other file behind.
    EXPECT_EQ(ovk::test::namesIn(presets).joinIntoString("|"), "Kick.vynp") << "no temporary file is left";
    // A failed save keeps the factory bank selected.
    EXPECT_EQ(header->bankBox.getSelectedId(), factoryBank);
}

TEST_F(HeaderSaveDialogOnScreen, ASaveRemovesOnlyTheTemporaryFilesThatInterruptedWritesLeft)
{
    // Creates leftover files in Presets; kept lists the names expected to survive a save.
    const ovk::test::LeftoverTemporaryFiles leftovers { presets };

    auto* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    fill(*dialog, "Fresh", "", "");
    pressKey(*dialog, juce::KeyPress::returnKey);
    ASSERT_TRUE(waitForNoAlertWindows());

    // The expected listing is the kept names plus the new file, sorted to compare against namesIn.
    // Any other leftover still present would make the strings differ.
    auto expected = leftovers.kept;
    expected.add("Fresh.vynp");
    expected.sort(false);
    EXPECT_EQ(ovk::test::namesIn(presets).joinIntoString("\n"), expected.joinIntoString("\n"));
}
} // namespace
