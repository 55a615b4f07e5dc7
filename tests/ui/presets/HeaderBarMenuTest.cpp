// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSystemCalls.h"
#include "HeaderBarTestSupport.h"
#include "support/MessageLoopWait.h"
#include "ui/UiTestSupport.h"
#include "ui/presets/ExpansionFiles.h"
#include "ui/presets/HeaderBar.h"
#include "ui/presets/HeaderMenuContent.h"
#include "ui/presets/PresetFileNames.h"
#include "ui/presets/PresetFileReader.h"
#include "ui/presets/PresetFormat.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using ovk::test::runMessageLoopUntil;
using ovk::test::runQueuedMessages;

// The visible desktop window with that title, or null.
juce::Component* findWindow(const juce::String& title)
{
    // Scans the desktop's top-level components in order and returns the first visible one whose
    // name matches the title.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent(i); c->isVisible() && c->getName() == title)
            return c;
    return nullptr;
}

template <typename Type>
Type* findChild(juce::Component& parent)
{
    // Depth-first: a child is tested before its own descendants, and the first match in that order
    // wins.
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*>(child))
            return found;
        if (auto* found = findChild<Type>(*child))
            return found;
    }
    return nullptr;
}

juce::Button* findButton(juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
    {
        // The same depth-first search as findChild, matching buttons by their text; the first
        // button in that order with the text wins.
        if (auto* button = dynamic_cast<juce::Button*>(child); button != nullptr && button->getButtonText() == text)
            return button;
        if (auto* found = findButton(*child, text))
            return found;
    }
    return nullptr;
}

// The box's message: the framework keeps it only in the description it gives screen readers,
// the title followed by ". " and the message.
juce::String messageOf(const juce::AlertWindow& box)
{
    // Takes the text after the first "<title>. ". JUCE's fromFirstOccurrenceOf gives an empty
    // string when that text is absent.
    return box.getDescription().fromFirstOccurrenceOf(box.getName() + ". ", false, false);
}

// The texts of the box's buttons, in order.
juce::String buttonsOf(const juce::AlertWindow& box)
{
    juce::StringArray texts;
    // Only the box's direct children are checked; a box with Yes and No gives "Yes|No".
    for (auto* child : box.getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child))
            texts.add(button->getButtonText());
    return texts.joinIntoString("|");
}

// The header on a window of its own, with the user's folders in a temporary folder.
class HeaderBarMenuOnScreen : public testing::Test
{
protected:
    void SetUp() override
    {
        OVK_REQUIRE_DISPLAY();

        // The choosers open in these folders, so both must exist before any test runs.
        ASSERT_TRUE(presets().createDirectory());
        ASSERT_TRUE(banks().createDirectory());

        // The header fills the window, and the window goes on the desktop, because the tests look
        // for dialogs and menus among the desktop's components.
        window.setSize(1100, 68);
        header->setBounds(window.getLocalBounds());
        window.addAndMakeVisible(*header);
        window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        window.setVisible(true);

        // A pop-up menu needs the keyboard focus on one of the process's windows.
        ASSERT_NE(window.getPeer(), nullptr);
        ASSERT_TRUE(ovk::test::grabKeyboardFocus(*window.getPeer())) << "the test window never got the keyboard focus";
    }

    void TearDown() override
    {
        // The header goes first so that windows it owns close with it. Waiting for an empty
        // desktop keeps leftovers out of the next test's findWindow and countOtherWindows.
        header.reset();
        juce::PopupMenu::dismissAllActiveMenus();
        window.removeFromDesktop();
        runMessageLoopUntil([] { return juce::Desktop::getInstance().getNumComponents() == 0; });
    }

    juce::File presets() const { return fixture.configHome.getPresetsPath(); }
    juce::File banks() const { return fixture.configHome.getBanksPath(); }

    static void writeText(const juce::File& file, const juce::String& text)
    {
        ovk::test::writeText(file, text);
        // An ASSERT here leaves only this helper, not the calling test.
        ASSERT_EQ(file.loadFileAsString(), text) << file.getFullPathName();
    }

    // Every file below the temporary folder with its text, to show that nothing changed.
    juce::String snapshotFiles() const
    {
        juce::StringArray lines;
        // Recursive, and folders are included (they give empty text). Sorting makes the result
        // independent of the order the folder is listed in, so two snapshots compare equal exactly
        // when paths and contents match.
        for (const auto& entry : juce::RangedDirectoryIterator(root, true, "*", juce::File::findFilesAndDirectories))
            lines.add(entry.getFile().getRelativePathFrom(root) + ": " + entry.getFile().loadFileAsString());
        lines.sort(false);
        return lines.joinIntoString("\n");
    }

    // Windows of ours still on the desktop besides the header's own.
    int countOtherWindows() const
    {
        int count = 0;
        auto& desktop = juce::Desktop::getInstance();
        // A single open dialog, question or menu gives 1.
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent(i); c != &window && c->isVisible())
                ++count;
        return count;
    }

    juce::AlertWindow* waitForAlert(const juce::String& title)
    {
        juce::AlertWindow* alert = nullptr;
        // The assignment inside the predicate keeps the window that ended the wait.
        runMessageLoopUntil([&] { return (alert = dynamic_cast<juce::AlertWindow*>(findWindow(title))) != nullptr; });
        return alert;
    }

    // Presses a button of the window and waits until the window has gone and what its
    // answer set off has run.
    static void press(juce::Component& window, const juce::String& buttonText)
    {
        // The SafePointer turns null if the click deletes the window, so the wait can test "gone
        // or hidden" without touching freed memory.
        juce::Component::SafePointer<juce::Component> safeWindow { &window };
        auto* button = findButton(window, buttonText);
        ASSERT_NE(button, nullptr) << buttonText;
        button->triggerClick();
        ASSERT_TRUE(runMessageLoopUntil([&] { return safeWindow == nullptr || ! safeWindow->isVisible(); }));
        // The answer's callbacks may be queued rather than run at once, so queued messages are
        // drained before the caller checks results.
        ASSERT_TRUE(runQueuedMessages());
    }

    void writePresets()
    {
        for (const auto* name : { "Kick", "Snare" })
            writeText(presets().getChildFile(juce::String(name) + ".vynp"),
                      "<OrvaneQuellorVynPreset name=\"" + juce::String(name)
                          + "\"><PARAMETERS><PARAM id=\"drive\" value=\"3\"/></PARAMETERS></OrvaneQuellorVynPreset>");
        // A file that is not a preset, so the tests can show that it is never listed or deleted.
        writeText(presets().getChildFile("notes.txt"), "not a preset");
    }

    // Drives the export chooser as a user would: types a name and presses "Save". Before
    // the press, `beforeSaving` may change the files under the dialog.
    void exportAs(const juce::String& typedName, const std::function<void()>& beforeSaving = {})
    {
        header->showExportExpansionChooser();
        juce::Component* dialog = nullptr;
        ASSERT_TRUE(runMessageLoopUntil([&] { return (dialog = findWindow("Export User Expansion")) != nullptr; }));
        auto* browser = findChild<juce::FileBrowserComponent>(*dialog);
        ASSERT_NE(browser, nullptr);
        // Typing the name updates the selection only later, so the wait below makes sure "Save"
        // acts on the typed name.
        browser->setFileName(typedName);
        ASSERT_TRUE(runMessageLoopUntil([&] { return browser->getSelectedFile(0).getFileName() == typedName; }));
        // Runs after the name is in place and just before the press, so a test can change the disk
        // while the dialog is open.
        if (beforeSaving)
            beforeSaving();
        press(*dialog, "Save");
    }

    // Drives the import chooser as a user would: picks the file in the Banks folder and
    // presses "Open".
    void importFrom(const juce::String& fileName)
    {
        header->showImportExpansionChooser();
        juce::Component* dialog = nullptr;
        ASSERT_TRUE(runMessageLoopUntil([&] { return (dialog = findWindow("Import Orvane Quellor Vyn expansion")) != nullptr; }));
        auto* browser = findChild<juce::FileBrowserComponent>(*dialog);
        ASSERT_NE(browser, nullptr);
        browser->setFileName(fileName);
        ASSERT_TRUE(runMessageLoopUntil([&] { return browser->getSelectedFile(0).getFileName() == fileName; }));
        press(*dialog, "Open");
    }

    ovk::test::HeaderBarFixture fixture;
    // A reference into the fixture, so header.reset() destroys the header the fixture built.
    std::unique_ptr<ovk::ui::HeaderBar>& header = fixture.header;
    const juce::File root = fixture.configHome.getFolder();
    juce::Component window;
};

TEST_F(HeaderBarMenuOnScreen, EachMenuIdOpensItsWindowAndNoneOtherDoesAnything)
{
    writePresets();
    const auto before = snapshotFiles();

    struct Case
    {
        int id;
        const char* window;
    };
    // Ids 1 to 5 each open one named window. 0, 6 and -1 fall outside and must neither open a
    // window nor change a file.
    const Case cases[] = { { 1, "About Orvane Quellor Vyn" },
                           { 2, "Import Orvane Quellor Vyn expansion" },
                           { 3, "Export User Expansion" },
                           { 4, "Rename Expansion" },
                           { 5, "Delete Expansion" },
                           { 0, nullptr },
                           { 6, nullptr },
                           { -1, nullptr } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        header->headerMenuItemChosen(c.id);
        if (c.window != nullptr)
        {
            EXPECT_TRUE(runMessageLoopUntil([&] { return findWindow(c.window) != nullptr; }));
            EXPECT_EQ(countOtherWindows(), 1);
        }
        else
        {
            ASSERT_TRUE(runQueuedMessages());
            EXPECT_EQ(countOtherWindows(), 0);
        }

        // Closes whatever the id opened and drops the chooser, so the next case begins with no
        // other windows; the bank box must still show 1, because nothing was imported.
        header->windows.closeAll();
        header->fileChooser.reset();
        ASSERT_TRUE(runMessageLoopUntil([&] { return countOtherWindows() == 0; }));
        EXPECT_EQ(header->bankBox.getSelectedId(), 1) << "nothing was imported";
    }
    EXPECT_EQ(snapshotFiles(), before);
}

TEST_F(HeaderBarMenuOnScreen, TheMenuOpensAtItsButtonAndGoesWithTheHeader)
{
    header->menuButton.triggerClick();
    juce::Component* menu = nullptr;
    ASSERT_TRUE(runMessageLoopUntil(
        [&]
        {
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* c = desktop.getComponent(i); c != &window && c->isVisible())
                    menu = c;
            return menu != nullptr;
        }));

    // Right below the button it belongs to.
    const auto buttonArea = header->menuButton.getScreenBounds();
    const auto menuArea = menu->getScreenBounds();
    // The top of the menu lies within 4 pixels of the button's bottom, and its left edge within 40
    // pixels of the button's left edge.
    EXPECT_NEAR(menuArea.getY(), buttonArea.getBottom(), 4);
    EXPECT_LT(std::abs(menuArea.getX() - buttonArea.getX()), 40);

    header.reset();
    // The menu must close the moment the header is destroyed, not only after queued messages have
    // run, so both moments are checked.
    EXPECT_EQ(countOtherWindows(), 0);
    ASSERT_TRUE(runQueuedMessages());
    EXPECT_EQ(countOtherWindows(), 0);
}

TEST_F(HeaderBarMenuOnScreen, TheAboutBoxAndTheRenameNoticeShowTheirTextWithOneOk)
{
    writePresets();
    const auto before = snapshotFiles();

    // Each case pairs the call that shows a box with the title and message the box must carry.
    const std::pair<std::function<void()>, ovk::ui::BoxText> cases[] = {
        { [this] { header->showAboutBox(); }, ovk::ui::getAboutBoxText() },
        { [this] { header->showRenameExpansionNotice(); }, ovk::ui::getRenameExpansionNoticeText() },
    };
    for (const auto& [show, text] : cases)
    {
        SCOPED_TRACE(text.title);
        show();
        auto* box = waitForAlert(text.title);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(messageOf(*box), text.message);
        EXPECT_EQ(buttonsOf(*box), "OK");
        press(*box, "OK");
        EXPECT_EQ(countOtherWindows(), 0);
    }
    EXPECT_EQ(snapshotFiles(), before);
}

TEST_F(HeaderBarMenuOnScreen, TheChoosersOpenWithTheirTitlesAndFoldersAndCancelOnlyShowsTheUserBank)
{
    writePresets();
    const auto before = snapshotFiles();

    struct Case
    {
        std::function<void()> open;
        const char* title;
        juce::File folder;
        bool saves;
        juce::String fileName;
        int bankAfterCancel;
    };
    // Cancelling the load chooser leaves bank 1. Cancelling import or export still switches to
    // bank 2, the User Bank. Only the export chooser saves, and it offers "User Expansion.vynb".
    const Case cases[] = {
        { [this] { header->showLoadPresetChooser(); }, "Load Orvane Quellor Vyn preset", presets(), false, {}, 1 },
        { [this] { header->showImportExpansionChooser(); }, "Import Orvane Quellor Vyn expansion", banks(), false, {}, 2 },
        { [this] { header->showExportExpansionChooser(); }, "Export User Expansion", banks(), true,
          "User Expansion.vynb", 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        c.open();
        juce::Component* dialog = nullptr;
        ASSERT_TRUE(runMessageLoopUntil([&] { return (dialog = findWindow(c.title)) != nullptr; }));
        auto* browser = findChild<juce::FileBrowserComponent>(*dialog);
        ASSERT_NE(browser, nullptr);
        EXPECT_EQ(browser->getRoot(), c.folder);
        EXPECT_EQ(browser->isSaveMode(), c.saves);
        if (c.saves)
        {
            // In save mode the suggested name appears as the selected file in the Banks folder.
            EXPECT_EQ(browser->getSelectedFile(0), c.folder.getChildFile(c.fileName));
        }

        press(*dialog, "Cancel");
        EXPECT_EQ(countOtherWindows(), 0);
        EXPECT_EQ(header->bankBox.getSelectedId(), c.bankAfterCancel);
    }
    EXPECT_EQ(snapshotFiles(), before);
}

TEST_F(HeaderBarMenuOnScreen, YesToTheDeleteQuestionDeletesOnlyTheUserBankFiles)
{
    writePresets();
    ASSERT_TRUE(presets().getChildFile("sub").createDirectory());
    writeText(presets().getChildFile("sub/Deep.vynp"), "<OrvaneQuellorVynPreset name=\"Deep\"/>");
    // Shows the User Bank at once; only Kick and Snare are listed, not notes.txt and not the
    // preset in the subfolder.
    header->bankBox.setSelectedId(2, juce::sendNotificationSync);
    ASSERT_EQ(header->presetBox.getNumItems(), 2);

    header->confirmDeleteUserBank();
    auto* question = waitForAlert("Delete Expansion");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(messageOf(*question), "Delete all User Bank presets? This cannot be undone.");
    EXPECT_EQ(buttonsOf(*question), "Yes|No");
    press(*question, "Yes");

    // Only the top-level preset files go. The text file and the preset in the subfolder stay.
    EXPECT_FALSE(presets().getChildFile("Kick.vynp").exists());
    EXPECT_FALSE(presets().getChildFile("Snare.vynp").exists());
    EXPECT_TRUE(presets().getChildFile("notes.txt").exists());
    EXPECT_TRUE(presets().getChildFile("sub/Deep.vynp").exists());
    EXPECT_EQ(header->bankBox.getSelectedId(), 2);
    // The bank stays on the User Bank, now empty.
    EXPECT_EQ(header->presetBox.getNumItems(), 0);
}

TEST_F(HeaderBarMenuOnScreen, NoToTheDeleteQuestionChangesNothing)
{
    writePresets();
    const auto before = snapshotFiles();

    header->confirmDeleteUserBank();
    auto* question = waitForAlert("Delete Expansion");
    ASSERT_NE(question, nullptr);
    press(*question, "No");

    EXPECT_EQ(snapshotFiles(), before);
    EXPECT_EQ(header->bankBox.getSelectedId(), 1);
}

TEST_F(HeaderBarMenuOnScreen, AHeaderGoneWhileTheDeleteQuestionIsOpenDeletesNothing)
{
    writePresets();
    const auto before = snapshotFiles();

    header->confirmDeleteUserBank();
    auto* question = waitForAlert("Delete Expansion");
    ASSERT_NE(question, nullptr);
    // Destroying the header must take the open question with it, with no delete run, either at
    // once or from queued messages.
    header.reset();

    EXPECT_EQ(countOtherWindows(), 0);
    ASSERT_TRUE(runQueuedMessages());
    EXPECT_EQ(snapshotFiles(), before);
}

TEST_F(HeaderBarMenuOnScreen, ExportAsksBeforeReplacingAnExistingFileAndOnlyYesReplacesIt)
{
    writePresets();
    const auto existing = banks().getChildFile("Club.vynb");

    struct Case
    {
        const char* typed; // the existing file's name, or a name the export gives its extension
        const char* answer;
        bool replaced;
    };
    // "Club.xml" is saved as "Club.vynb", so both spellings meet the existing file and its
    // question; a Club.xml file must never appear.
    const Case cases[] = {
        { "Club.vynb", "No", false },
        { "Club.vynb", "Yes", true },
        { "Club.xml", "No", false },
        { "Club.xml", "Yes", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.typed) + " " + c.answer);
        // Each case starts again from the same older file, so an earlier "Yes" does not carry
        // over.
        writeText(existing, "an older expansion");

        exportAs(c.typed);
        auto* question = waitForAlert("Export Expansion");
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(countOtherWindows(), 1) << "our question, and no other";
        EXPECT_EQ(messageOf(*question), ovk::ui::getReplaceExpansionQuestionText(existing).message);
        EXPECT_EQ(buttonsOf(*question), "Yes|No");
        press(*question, c.answer);

        const auto text = existing.loadFileAsString();
        EXPECT_EQ(text == "an older expansion", ! c.replaced) << text;
        // A replaced file holds a bank named after the file without its extension, with the
        // presets in it.
        EXPECT_EQ(text.contains("<OrvaneQuellorVynBank name=\"Club\""), c.replaced) << text;
        EXPECT_EQ(text.contains("name=\"Kick\""), c.replaced);
        EXPECT_FALSE(banks().getChildFile("Club.xml").exists());
        EXPECT_EQ(countOtherWindows(), 0);
    }
}

TEST_F(HeaderBarMenuOnScreen, AFailedExportShowsAWarningAndLeavesNoFile)
{
    writePresets();
    const auto movedBanks = root.getChildFile("moved");

    // The folder goes away while the dialog is open: the write then has nowhere to go.
    exportAs("Club.vynb", [&] { ASSERT_TRUE(banks().moveFileTo(movedBanks)); });

    auto* warning = waitForAlert("Export Expansion");
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(messageOf(*warning), "The expansion file could not be written.");
    EXPECT_EQ(buttonsOf(*warning), "OK");
    press(*warning, "OK");

    EXPECT_FALSE(banks().exists());
    // The moved folder is still empty: neither the expansion nor a temporary file ended up in it.
    EXPECT_TRUE(movedBanks.findChildFiles(juce::File::findFilesAndDirectories, true).isEmpty());
    EXPECT_EQ(countOtherWindows(), 0);
}

TEST_F(HeaderBarMenuOnScreen, AnExportThatWorksShowsNothing)
{
    writePresets();
    // A name without an extension is saved as "Club.vynb".
    exportAs("Club");

    ASSERT_TRUE(runMessageLoopUntil([&] { return banks().getChildFile("Club.vynb").existsAsFile(); }));
    ASSERT_TRUE(runQueuedMessages());
    EXPECT_EQ(countOtherWindows(), 0);
    const auto text = banks().getChildFile("Club.vynb").loadFileAsString();
    EXPECT_TRUE(text.contains("<OrvaneQuellorVynBank name=\"Club\"")) << text;
    // A working export leaves the bank box on bank 1.
    EXPECT_EQ(header->bankBox.getSelectedId(), 1);
}

TEST_F(HeaderBarMenuOnScreen, AnImportShowsTheUserBankWithNothingSelectedAndTheSoundUnchanged)
{
    writeText(presets().getChildFile("Kick.vynp"), "an older Kick");
    writeText(banks().getChildFile("Club.vynb"),
              "<OrvaneQuellorVynBank name=\"Club\">"
              "<OrvaneQuellorVynPreset name=\"Kick\"><PARAMETERS><PARAM id=\"drive\" value=\"20\"/></PARAMETERS>"
              "</OrvaneQuellorVynPreset><OrvaneClubQuellorPreset name=\"Wide\"/></OrvaneQuellorVynBank>");
    // The sound is set to 9 before the import, and the imported Kick carries 20, so a loaded
    // preset would change the sound and fail the final check.
    fixture.set("drive", 9.0f);
    const auto soundBefore = fixture.allValues();

    header->showImportExpansionChooser();
    juce::Component* dialog = nullptr;
    ASSERT_TRUE(runMessageLoopUntil([&] { return (dialog = findWindow("Import Orvane Quellor Vyn expansion")) != nullptr; }));
    auto* browser = findChild<juce::FileBrowserComponent>(*dialog);
    ASSERT_NE(browser, nullptr);
    browser->setFileName("Club.vynb");
    ASSERT_TRUE(runMessageLoopUntil([&] { return browser->getSelectedFile(0).getFileName() == "Club.vynb"; }));
    press(*dialog, "Open");

    ASSERT_TRUE(runMessageLoopUntil([&] { return header->bankBox.getSelectedId() == 2; }));
    EXPECT_EQ(header->presetBox.getNumItems(), 2);
    EXPECT_EQ(header->presetBox.getItemText(0), "Kick");
    EXPECT_EQ(header->presetBox.getItemText(1), "Wide");
    // Id 0 means no item is selected: the import lists presets but loads none of them.
    EXPECT_EQ(header->presetBox.getSelectedId(), 0);
    // The existing Kick file is replaced by the imported one.
    EXPECT_TRUE(presets().getChildFile("Kick.vynp").loadFileAsString().contains("value=\"20\""));
    ASSERT_TRUE(runQueuedMessages());
    EXPECT_EQ(fixture.allValues(), soundBefore);
    EXPECT_EQ(countOtherWindows(), 0);
}

TEST_F(HeaderBarMenuOnScreen, AnImportOfMorePresetsThanOneExpansionCarriesIsRefusedWithAWarning)
{
    writePresets();

    const std::pair<const char*, bool> cases[] = { { "OrvaneQuellorVynBank", true },
                                                   // A file that is no bank passes in silence, as ever.
                                                   { "OrvaneQuellorVynPresets", false } };
    for (const auto& [rootTag, warns] : cases)
    {
        SCOPED_TRACE(rootTag);
        juce::MemoryOutputStream text;
        text << "<" << rootTag << " name=\"Big\">";
        // Counting from 0 up to and including the limit writes one preset more than
        // maxPresetsPerExpansion allows.
        for (int i = 0; i <= ovk::ui::maxPresetsPerExpansion; ++i)
            text << "<OrvaneQuellorVynPreset name=\"P" << juce::String(i) << "\"/>";
        text << "</" << rootTag << ">";
        writeText(banks().getChildFile("Big.vynb"), text.toUTF8());
        const auto before = snapshotFiles();

        importFrom("Big.vynb");

        // Both files still switch the box to the User Bank, whether or not a warning follows.
        ASSERT_TRUE(runMessageLoopUntil([&] { return header->bankBox.getSelectedId() == 2; }));
        if (warns)
        {
            auto* warning = waitForAlert("Import Expansion");
            ASSERT_NE(warning, nullptr);
            ovk::ui::ExpansionOutcome refused;
            refused.refusal = ovk::ui::ExpansionOutcome::Refusal::tooManyPresets;
            EXPECT_EQ(messageOf(*warning), ovk::ui::getImportFailedText(refused).message);
            EXPECT_EQ(buttonsOf(*warning), "OK");
            press(*warning, "OK");
        }
        ASSERT_TRUE(runQueuedMessages());
        EXPECT_EQ(countOtherWindows(), 0);
        EXPECT_EQ(snapshotFiles(), before);
        EXPECT_EQ(header->presetBox.getNumItems(), 2) << "the User Bank is shown as it was";
        // Back to bank 1 without notification, so the next case's switch to 2 can be awaited.
        header->bankBox.setSelectedId(1, juce::dontSendNotification);
    }
}

TEST_F(HeaderBarMenuOnScreen, AnExportTheImportWouldRefuseShowsWhyAndLeavesNoFile)
{
    writePresets();
    // Small in its own file, but every quote is written as "&quot;": more than a preset file
    // may hold, so the import would not bring it back.
    writeText(presets().getChildFile("Quoted.vynp"),
              "<OrvaneQuellorVynPreset name=\"Quoted\" type='" + juce::String::repeatedString("\"", 250000) + "'/>");

    exportAs("Club");

    auto* warning = waitForAlert("Export Expansion");
    ASSERT_NE(warning, nullptr);
    ovk::ui::ExpansionOutcome refused;
    refused.refusal = ovk::ui::ExpansionOutcome::Refusal::presetNotCarried;
    refused.presetName = "Quoted";
    EXPECT_EQ(messageOf(*warning), ovk::ui::getExportFailedText(refused).message);
    EXPECT_EQ(buttonsOf(*warning), "OK");
    press(*warning, "OK");

    // Not even a temporary file is left in the Banks folder.
    EXPECT_TRUE(banks().findChildFiles(juce::File::findFilesAndDirectories, false).isEmpty());
    EXPECT_EQ(countOtherWindows(), 0);
}
// A preset element with one parameter and the attributes given, as text.
juce::String presetWith(const juce::String& attributes)
{
    return "<OrvaneQuellorVynPreset " + attributes
           + "><PARAMETERS><PARAM id=\"drive\" value=\"3\"/></PARAMETERS></OrvaneQuellorVynPreset>";
}

TEST_F(HeaderBarMenuOnScreen, AnImportNamesEveryFileAsTheSaveDoesAndShortensTextsAsTheSaveDialogDoes)
{
    const auto limit = ovk::ui::maxPresetTextLength;
    // Names whose files would take more than the 255 bytes a name may have: in ASCII, in
    // characters of three and four bytes, and two that differ only past where the name is cut,
    // of which the later one stands.
    const auto ascii = juce::String::repeatedString("k", 300);
    // 100 three-byte characters make 300 bytes of UTF-8.
    const auto cjk = juce::String::repeatedString(juce::String::fromUTF8("\xe9\x9f\xb3"), 100);
    // 70 four-byte characters make 280 bytes.
    const auto emoji = juce::String::repeatedString(juce::String::fromUTF8("\xf0\x9f\x98\x80"), 70);
    const auto quotes = juce::String::repeatedString("\"", 90000);
    const auto twin = juce::String::repeatedString("t", 260);
    // Seven names: the two twins end up as one file, so six files are expected.
    const juce::String names[] = { "Short", ascii, cjk, emoji, twin + " first", twin + " second", quotes };

    juce::String bank = "<OrvaneQuellorVynBank name=\"Long\">";
    for (const auto& name : names)
        bank << presetWith("name='" + name + "' category='" + quotes + "' type=\"" + emoji + emoji + "\"");
    writeText(banks().getChildFile("Long.vynb"), bank + "</OrvaneQuellorVynBank>");

    importFrom("Long.vynb");
    ASSERT_TRUE(runMessageLoopUntil([&] { return header->bankBox.getSelectedId() == 2; }));
    ASSERT_TRUE(runQueuedMessages());
    EXPECT_EQ(countOtherWindows(), 0) << "no warning";

    juce::StringArray expectedFiles;
    for (const auto& name : names)
    {
        SCOPED_TRACE(name.substring(0, 20));
        // The name is stored cut to its first limit characters, as the save dialog cuts it.
        const auto stored = name.substring(0, limit);
        const auto file = ovk::ui::getPresetFileForName(stored);
        EXPECT_LE(file.getFileName().getNumBytesAsUTF8(), 255u);
        // Each name is added only if not already there, so the twins, which share a file, count
        // once.
        expectedFiles.addIfNotAlreadyThere(file.getFileName());

        const auto preset = ovk::ui::PresetFileReader::read(file, ovk::ui::PresetFileReader::Kind::preset);
        ASSERT_TRUE(ovk::ui::isPresetRoot(preset)) << file.getFileName();
        // The first twin's file holds the second twin's name, because the later one was written
        // over it.
        EXPECT_EQ(ovk::ui::readAttribute(preset, "name", {}), name == twin + " first" ? twin + " second" : stored);
        EXPECT_EQ(ovk::ui::readAttribute(preset, "category", {}), quotes.substring(0, limit));
        EXPECT_EQ(ovk::ui::readAttribute(preset, "type", {}), emoji + emoji);
    }
    expectedFiles.sort(false);
    // Only the expected files are in the folder, with no leftovers or extra files.
    EXPECT_EQ(ovk::test::namesIn(presets()).joinIntoString("\n"), expectedFiles.joinIntoString("\n"));
    EXPECT_EQ(header->presetBox.getNumItems(), expectedFiles.size());

    // Saving under the longest name meets its imported file.
    header->presetBox.setSelectedId(header->presetBox.getNumItems(), juce::dontSendNotification);
    header->saveButton.triggerClick();
    auto* dialog = waitForAlert("Save Preset");
    ASSERT_NE(dialog, nullptr);
    // The 300-character name cuts down to the same stored name as the imported one, so saving must
    // meet that file and ask whether to overwrite it.
    dialog->getTextEditor("preset")->setText(ascii);
    press(*dialog, "Save");
    auto* question = waitForAlert("Overwrite Preset");
    ASSERT_NE(question, nullptr);
    // Answering "No" leaves the imported file as it is.
    press(*question, "No");
}

TEST_F(HeaderBarMenuOnScreen, AnImportThatCannotWriteEveryPresetLeavesTheUserBankAsItWasAndSaysSo)
{
    // Four presets in bank order. Kick matches an existing file; Snare comes last.
    writeText(banks().getChildFile("Club.vynb"),
              "<OrvaneQuellorVynBank name=\"Club\">" + presetWith("name=\"New\"") + presetWith("name=\"Kick\"")
                  + presetWith("name=\"Wide\"") + presetWith("name=\"Snare\"") + "</OrvaneQuellorVynBank>");

    struct Case
    {
        const char* what;
        const char* folderInTheWay;
        int failingRename;
    };
    // A folder of a preset's file name is known before anything is written; a disk failing in
    // the middle of the renames is not, and the renames made are taken back.
    const Case cases[] = {
        { "a folder holds the last preset's name", "Snare.vynp", 0 },
        { "the first rename fails", nullptr, 1 },
        { "the rename over an existing preset fails", nullptr, 2 },
        { "the last rename fails", nullptr, 4 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case: Kick with an older category, and Keep, which the bank does
        // not touch.
        ASSERT_TRUE(presets().deleteRecursively() && presets().createDirectory());
        writeText(presets().getChildFile("Kick.vynp"), presetWith("name=\"Kick\" category=\"older\""));
        writeText(presets().getChildFile("Keep.vynp"), presetWith("name=\"Keep\""));
        if (c.folderInTheWay != nullptr)
        {
            ASSERT_TRUE(presets().getChildFile(c.folderInTheWay).createDirectory());
        }
        const auto before = snapshotFiles();

        // The list of calls is not used here; only the rename failure is needed.
        ovk::test::fileSystemCalls::record([this] { importFrom("Club.vynb"); }, { 0, 0, c.failingRename });

        auto* warning = waitForAlert("Import Expansion");
        ASSERT_NE(warning, nullptr);
        ovk::ui::ExpansionOutcome failed;
        failed.refusal = ovk::ui::ExpansionOutcome::Refusal::notWritten;
        EXPECT_EQ(messageOf(*warning), ovk::ui::getImportFailedText(failed).message);
        press(*warning, "OK");

        // Comparing contents as well as names also shows that the older Kick text was put back.
        EXPECT_EQ(snapshotFiles(), before) << "no preset, earlier file or temporary file is left";
        EXPECT_EQ(header->bankBox.getSelectedId(), 2);
        // The User Bank lists only Kick and Keep, as before the import.
        EXPECT_EQ(header->presetBox.getNumItems(), 2);
        header->bankBox.setSelectedId(1, juce::dontSendNotification);
    }
}

TEST_F(HeaderBarMenuOnScreen, AnImportRemovesOnlyTheTemporaryFilesThatInterruptedWritesLeft)
{
    const ovk::test::LeftoverTemporaryFiles leftovers { presets() };
    writeText(banks().getChildFile("Club.vynb"),
              "<OrvaneQuellorVynBank name=\"Club\">" + presetWith("name=\"Kick\"") + "</OrvaneQuellorVynBank>");

    importFrom("Club.vynb");
    ASSERT_TRUE(runMessageLoopUntil([&] { return header->bankBox.getSelectedId() == 2; }));

    // Whatever the helper placed in the folder and does not list as kept must be gone; the kept
    // files remain, alongside the imported Kick.vynp.
    auto expected = leftovers.kept;
    expected.add("Kick.vynp");
    expected.sort(false);
    EXPECT_EQ(ovk::test::namesIn(presets()).joinIntoString("\n"), expected.joinIntoString("\n"));
}
} // namespace
