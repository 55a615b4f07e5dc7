// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeaderBarTestSupport.h"
#include "support/MessageLoopWait.h"
#include "engine/ParameterIds.h"
#include "ui/UiTestSupport.h"
#include "ui/presets/PresetFileNames.h"

#include <gtest/gtest.h>

namespace
{
namespace id = ovk::ParameterIds;
using ovk::test::runMessageLoopUntil;
using ovk::test::runQueuedMessages;
using ovk::ui::OpenWindows;

// The visible desktop windows of the given type, other than the host window.
template <typename Type>
std::vector<Type*> findWindows()
{
    std::vector<Type*> found;
    auto& desktop = juce::Desktop::getInstance();
    // Only visible desktop components count, so a window that has been hidden but not yet deleted
    // already reads as closed; with juce::Component as the type, the host window is found as well,
    // which the later checks rely on.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<Type*>(desktop.getComponent(i)); window != nullptr && window->isVisible())
            found.push_back(window);
    return found;
}

// Searches the descendants of parent depth first, in child order, and returns the first one of the
// given type that the predicate accepts; an empty predicate accepts any; parent itself is never
// tested; nullptr when nothing matches.
template <typename Type>
Type* findChild(juce::Component& parent, const std::function<bool(Type&)>& matches = {})
{
    for (auto* child : parent.getChildren())
    {
        // A matching child is returned before its own children are searched, so an outer match
        // wins over one nested inside it.
        if (auto* typed = dynamic_cast<Type*>(child); typed != nullptr && (! matches || matches(*typed)))
            return typed;
        if (auto* inner = findChild<Type>(*child, matches))
            return inner;
    }
    return nullptr;
}

// Matches the exact button text; the result is nullptr when no such button exists, which is why
// callers assert on it before clicking.
juce::TextButton* findButton(juce::Component& parent, const juce::String& text)
{
    return findChild<juce::TextButton>(parent, [&text](juce::TextButton& b) { return b.getButtonText() == text; });
}

// A header in a real window on the X display.
class HeaderBarOnScreen : public testing::Test
{
protected:
    // The window is 1100 by 68, the same size the layout test treats as the full-width row, and
    // the header fills it; dispatching afterwards lets the messages queued by showing the window
    // run before the test body.
    void SetUp() override
    {
        OVK_REQUIRE_DISPLAY();
        window.setSize(1100, 68);
        f.header->setBounds(window.getLocalBounds());
        window.addAndMakeVisible(*f.header);
        window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        window.setVisible(true);
        ovk::test::dispatchPendingMessages();
    }

    // The header goes before the window leaves the desktop, so whatever it opened is closed while
    // its parent is still on screen; in tests that already reset the header, the reset does
    // nothing.
    void TearDown() override
    {
        f.header.reset();
        window.removeFromDesktop();
        ovk::test::dispatchPendingMessages();
    }

    // Owns the header as a std::unique_ptr, so a test can destroy the header early by resetting
    // it.
    ovk::test::HeaderBarFixture f;
    // A plain Component placed on the desktop acts as the header's host window; it is not a
    // TopLevelWindow, so it never appears in the top-level window counts.
    juce::Component window;
};

TEST_F(HeaderBarOnScreen, TheLoadChooserOpensOnThePresetsFolderAndCancelChangesNothing)
{
    // The change to drive is made before the snapshot so that a cancel can be shown to leave it,
    // and its undo step, untouched.
    f.set(id::drive, 0.42f);
    const auto before = f.allValues();

    // A folder deleted while the editor is open comes back when the chooser opens.
    ASSERT_TRUE(f.configHome.getFolder().getChildFile("Brennik").deleteRecursively());
    // Deleting this folder first lets the test show that opening the chooser brings the presets
    // folder back.
    f.header->loadButton.triggerClick();

    // The chooser appears only once the message loop runs, so the test waits for it instead of
    // looking straight away.
    ASSERT_TRUE(runMessageLoopUntil([] { return ! findWindows<juce::FileChooserDialogBox>().empty(); }));
    auto* dialog = findWindows<juce::FileChooserDialogBox>().front();
    EXPECT_EQ(dialog->getName(), "Load Orvane Quellor Vyn preset");
    auto* browser = findChild<juce::FileBrowserComponent>(*dialog);
    ASSERT_NE(browser, nullptr);
    // The browser is rooted at the presets folder, and that folder exists again by the time the
    // chooser shows.
    EXPECT_EQ(browser->getRoot(), f.configHome.getPresetsPath());
    EXPECT_TRUE(f.configHome.getPresetsPath().isDirectory());
    EXPECT_FALSE(browser->isSaveMode());

    auto* cancel = findButton(*dialog, "Cancel");
    ASSERT_NE(cancel, nullptr);
    cancel->triggerClick();
    ASSERT_TRUE(runMessageLoopUntil([] { return findWindows<juce::FileChooserDialogBox>().empty(); }));
    // Messages that are still queued after the dialog has gone are handled here, so any late
    // callback from the cancel would already have changed the values.
    ovk::test::dispatchPendingMessages();

    EXPECT_EQ(f.allValues(), before);
    // The undo step left by setting drive is still there, whereas a real load clears the history,
    // as the next test shows.
    EXPECT_TRUE(f.host.undoManager.canUndo());
    EXPECT_EQ(f.header->bankBox.getSelectedId(), 1);
    EXPECT_EQ(f.header->presetBox.getSelectedId(), 1);
}

TEST_F(HeaderBarOnScreen, TheLoadChooserLoadsTheChosenFile)
{
    const auto file = ovk::ui::getPresetFileForName("Chosen");
    f.set(id::drive, 0.8f);
    // The file is written with drive at 0.8; drive is then moved to 0.1 so that only a real load
    // can bring it back to 0.8.
    f.header->writePresetFile(file, "Chosen", "User", "");
    // Returning to the factory bank synchronously gives the later check a known state: loading a
    // chosen file must leave the factory bank and its first entry selected.
    f.header->bankBox.setSelectedId(1, juce::sendNotificationSync);
    f.set(id::drive, 0.1f);

    f.header->showLoadPresetChooser();
    ASSERT_TRUE(runMessageLoopUntil([] { return ! findWindows<juce::FileChooserDialogBox>().empty(); }));
    auto* dialog = findWindows<juce::FileChooserDialogBox>().front();
    auto* browser = findChild<juce::FileBrowserComponent>(*dialog);
    ASSERT_NE(browser, nullptr);
    // Typing the bare file name into the browser picks the file from its root, the presets folder.
    browser->setFileName(file.getFileName());
    auto* open = findButton(*dialog, "Open");
    ASSERT_NE(open, nullptr);
    open->triggerClick();

    // The load lands on a later message, so the test waits for it and compares with a tolerance
    // rather than exactly.
    EXPECT_TRUE(runMessageLoopUntil([&] { return std::abs(f.plain(id::drive) - 0.8f) < 1.0e-6f; }));
    // A load from the chooser leaves no undo history behind.
    EXPECT_FALSE(f.host.undoManager.canUndo());
    EXPECT_EQ(f.header->bankBox.getSelectedId(), 1) << "the boxes stay as they were";
    EXPECT_EQ(f.header->presetBox.getSelectedId(), 1);
}

TEST_F(HeaderBarOnScreen, AFailedSaveShowsSavePresetAndChangesNothing)
{
    // The target is taken by a folder, so the finished file cannot be put in its place.
    const auto target = ovk::ui::getPresetFileForName("Blocked");
    // A directory at the target path makes the write fail.
    ASSERT_TRUE(target.createDirectory());
    // The preset box is moved without a notification, so nothing is applied and the box can be
    // seen to keep id 3 after the failure.
    f.header->presetBox.setSelectedId(3, juce::dontSendNotification);
    const auto before = f.allValues();

    f.header->writePresetFile(target, "Blocked", "User", "");

    ASSERT_TRUE(runMessageLoopUntil([] { return ! findWindows<juce::AlertWindow>().empty(); }));
    auto* alert = findWindows<juce::AlertWindow>().front();
    EXPECT_EQ(alert->getName(), "Save Preset");
    // The description repeats the title, followed by ". ", in front of the message.
    EXPECT_EQ(alert->getDescription(), "Save Preset. The preset file could not be written.");
    ASSERT_EQ(alert->getNumButtons(), 1);
    auto* ok = findButton(*alert, "OK");
    ASSERT_NE(ok, nullptr);

    EXPECT_EQ(f.allValues(), before);
    EXPECT_TRUE(target.isDirectory());
    // The blocking directory is the only entry in the presets folder, so nothing else was left
    // behind by the failed write.
    EXPECT_EQ(f.presetsFolder().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1) << "no temporary file left";
    EXPECT_EQ(f.header->bankBox.getSelectedId(), 1);
    EXPECT_EQ(f.header->presetBox.getSelectedId(), 3);

    // The alert is closed here so that it cannot remain open into the next test.
    ok->triggerClick();
    EXPECT_TRUE(runMessageLoopUntil([] { return findWindows<juce::AlertWindow>().empty(); }));
}

TEST_F(HeaderBarOnScreen, DestroyingTheHeaderClosesEveryWindowItOpenedAndNoCallbackActs)
{
    // Counts every call to either guarded callback; it must still be zero once the header has been
    // destroyed.
    int answers = 0;
    f.set(id::drive, 0.42f);
    const auto before = f.allValues();

    f.header->showLoadPresetChooser();
    // Both boxes are shown through the header's window list, and each callback is wrapped by
    // OpenWindows::guarded so that it is tied to this header.
    ovk::ui::showYesNoQuestion(f.header->windows, juce::MessageBoxIconType::WarningIcon, "Question", "Sure?", f.header.get(),
                               OpenWindows::guarded(*f.header, [&answers](ovk::ui::HeaderBar&, int) { ++answers; }));
    ovk::ui::showMessageBox(f.header->windows, juce::MessageBoxIconType::InfoIcon, "Note", "Text", nullptr,
                            OpenWindows::guarded(*f.header, [&answers](ovk::ui::HeaderBar&, int) { ++answers; }));
    // All three windows are open before the header goes away: one chooser dialog and two alert
    // windows.
    ASSERT_TRUE(runMessageLoopUntil([] { return findWindows<juce::FileChooserDialogBox>().size() == 1 && findWindows<juce::AlertWindow>().size() == 2; }));
    EXPECT_EQ(f.header->windows.getNumOpen(), 3) << "the chooser's dialog and both boxes";

    f.header.reset();

    // These checks run before any message is dispatched, so the windows must close during the
    // reset itself.
    EXPECT_TRUE(findWindows<juce::FileChooserDialogBox>().empty()) << "closed at once, not on a later message";
    EXPECT_TRUE(findWindows<juce::AlertWindow>().empty());
    ovk::test::dispatchPendingMessages();
    // After the queue has run, no top-level window of any kind remains; the host window is a plain
    // Component and does not count.
    EXPECT_TRUE(findWindows<juce::TopLevelWindow>().empty());
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(f.allValues(), before);
}

TEST_F(HeaderBarOnScreen, TheYesNoQuestionAnswersByItsButtonsAndKeys)
{
    struct Case
    {
        const char* label;
        std::function<void(juce::AlertWindow&)> answer;
        int expected;
    };
    // Each case answers the same question one way: Yes or Return is expected to give 1, and No or
    // Escape to give 0.
    const Case cases[] = {
        { "Yes", [](juce::AlertWindow& w) { findButton(w, "Yes")->triggerClick(); }, 1 },
        { "No", [](juce::AlertWindow& w) { findButton(w, "No")->triggerClick(); }, 0 },
        { "Return", [](juce::AlertWindow& w) { static_cast<juce::Component&>(w).keyPressed(juce::KeyPress(juce::KeyPress::returnKey)); }, 1 },
        { "Escape", [](juce::AlertWindow& w) { static_cast<juce::Component&>(w).keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); }, 0 },
    };

    for (const auto& c : cases)
    {
        // -1 is neither answer, so the wait below ends only once the callback has actually been
        // called.
        int result = -1;
        // An unguarded callback is used here; the function returns the alert window itself, which
        // can be checked before any answer is given.
        auto& question = ovk::ui::showYesNoQuestion(f.header->windows, juce::MessageBoxIconType::WarningIcon, "Overwrite Preset",
                                                    "A preset with this name already exists. Overwrite it?", f.header.get(),
                                                    [&result](int r) { result = r; });
        EXPECT_EQ(question.getName(), "Overwrite Preset") << c.label;
        EXPECT_EQ(question.getDescription(), "Overwrite Preset. A preset with this name already exists. Overwrite it?") << c.label;
        ASSERT_EQ(question.getNumButtons(), 2) << c.label;
        EXPECT_TRUE(question.isCurrentlyModal()) << c.label;

        c.answer(question);
        EXPECT_TRUE(runMessageLoopUntil([&result] { return result != -1; })) << c.label;
        EXPECT_EQ(result, c.expected) << c.label;
        // Each case waits for the alert to close, so the next case starts with no alert windows
        // open.
        EXPECT_TRUE(runMessageLoopUntil([] { return findWindows<juce::AlertWindow>().empty(); })) << c.label;
    }
}

TEST_F(HeaderBarOnScreen, AMenuShownThroughTheWindowListClosesWithTheHeader)
{
    ASSERT_TRUE(ovk::test::grabKeyboardFocus(*window.getPeer()));

    int chosen = 0;
    juce::PopupMenu menu;
    menu.addItem(1, "About");
    f.header->windows.showMenu(menu,
                               juce::PopupMenu::Options().withTargetComponent(&f.header->menuButton),
                               OpenWindows::guarded(*f.header, [&chosen](ovk::ui::HeaderBar&, int id) { chosen = id + 100; }));
    // Showing the menu through the window list adds it to the header's open windows.
    EXPECT_EQ(f.header->windows.getNumOpen(), 1);

    f.header.reset();
    ovk::test::dispatchPendingMessages();
    EXPECT_EQ(chosen, 0);
    // Any desktop component other than the host window must now be hidden.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
    {
        auto* c = juce::Desktop::getInstance().getComponent(i);
        EXPECT_TRUE(c == &window || ! c->isVisible()) << c->getName();
    }
}
TEST_F(HeaderBarOnScreen, ACallOutBoxStillOpenClosesWithTheHeader)
{
    auto content = std::make_unique<juce::Component>();
    content->setSize(200, 100);
    // The SafePointer becomes null once the content component is deleted, which is how the test
    // sees that the content was deleted.
    juce::Component::SafePointer<juce::Component> contentAlive(content.get());
    // The call box takes ownership of the content; storing it in browserBox ties it to the header,
    // which is expected to close it.
    auto& box = juce::CallOutBox::launchAsynchronously(std::move(content), f.header->getScreenBounds(), nullptr);
    f.header->browserBox = &box;
    ASSERT_TRUE(runMessageLoopUntil([] { return findWindows<juce::CallOutBox>().size() == 1; }));

    f.header.reset();
    EXPECT_TRUE(findWindows<juce::CallOutBox>().empty()) << "hidden at once";
    // Deletion happens later than hiding, so the test waits on the message loop for it.
    EXPECT_TRUE(runMessageLoopUntil([&contentAlive] { return contentAlive == nullptr; })) << "and deleted with its content";
}

// Returns the first visible desktop window with exactly this name, the host window included;
// nullptr when none has it.
juce::Component* findWindowNamed(const juce::String& name)
{
    for (auto* window : findWindows<juce::Component>())
        if (window->getName() == name)
            return window;
    return nullptr;
}

TEST_F(HeaderBarOnScreen, ClosingTheHeaderClosesWhatItsFileDialogsOpened)
{
    ASSERT_TRUE(ovk::test::grabKeyboardFocus(*window.getPeer()));
    // An expansion file already sits in the banks folder so that the export chooser's Save runs
    // into an existing file.
    const auto existing = f.configHome.getBanksPath().getChildFile("User Expansion.vynb");

    struct Case
    {
        const char* what;
        std::function<void(ovk::ui::HeaderBar&)> openChooser;
        // Opens a window from the chooser's dialog.
        std::function<void(juce::FileChooserDialogBox&)> openFromDialog;
        const char* opened; // the name of the window that opens
    };
    // Builds an action that presses the named button in the dialog; the fatal assertion inside
    // returns only from that action, not from the test.
    const auto pressButton = [](const char* text)
    {
        return [text](juce::FileChooserDialogBox& dialog)
        {
            auto* button = findButton(dialog, text);
            ASSERT_NE(button, nullptr) << text;
            button->triggerClick();
        };
    };
    const Case cases[] = {
        { "the Load chooser's file name menu", [](ovk::ui::HeaderBar& h) { h.showLoadPresetChooser(); },
          [](juce::FileChooserDialogBox& dialog)
          {
              auto* field = findChild<juce::TextEditor>(dialog);
              ASSERT_NE(field, nullptr);
              const auto press = ovk::test::mouseEventAt(*field, { 10.0f, 5.0f }, juce::ModifierKeys::rightButtonModifier);
              field->mouseUp(press); // a first click focuses the field; the menu comes with the next
              field->mouseDown(press);
          },
          "menu" },
        { "the export chooser's New Folder box", [](ovk::ui::HeaderBar& h) { h.showExportExpansionChooser(); },
          pressButton("New Folder"), "New Folder" },
        { "the export's question about the existing file", [](ovk::ui::HeaderBar& h) { h.showExportExpansionChooser(); },
          pressButton("Save"), "Export Expansion" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every case gets a fresh header built with null callbacks and placed in the same host
        // window; the header from the previous case was reset at the end of that case.
        f.header = std::make_unique<ovk::ui::HeaderBar>(f.host.apvts, &f.factoryPresets, nullptr, nullptr, nullptr, nullptr);
        f.header->setBounds(window.getLocalBounds());
        window.addAndMakeVisible(*f.header);
        // The file is rewritten in every case, so a case that overwrote it would fail the content
        // check below.
        ovk::test::writeText(existing, "an older expansion");

        c.openChooser(*f.header);
        ASSERT_TRUE(runMessageLoopUntil([] { return findWindows<juce::FileChooserDialogBox>().size() == 1; }));
        c.openFromDialog(*findWindows<juce::FileChooserDialogBox>().front());
        ASSERT_TRUE(runMessageLoopUntil([&c] { return findWindowNamed(c.opened) != nullptr; }));

        f.header.reset();

        // Right after the reset, only the host window is still visible: the dialog and whatever it
        // opened close at once.
        EXPECT_EQ(findWindows<juce::Component>(), std::vector<juce::Component*> { &window }) << "closed at once, not on a later message";
        EXPECT_EQ(juce::TopLevelWindow::getNumTopLevelWindows(), 0);
        ASSERT_TRUE(runQueuedMessages());
        // After the queue has run, the desktop holds the host alone, so the closed windows were
        // also deleted.
        EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), 1) << "and deleted";
        EXPECT_EQ(existing.loadFileAsString(), "an older expansion");
        // The banks folder still holds just the one file, so neither a new folder nor an export
        // was made.
        EXPECT_EQ(f.configHome.getBanksPath().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
    }
}
} // namespace
