// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

namespace ovk::ui
{
// Keeps track of the windows a component opens (alerts, questions, call-out boxes, menus,
// file dialogs) and closes every one still open, synchronously, when it is destroyed or told
// to, together with the windows the framework opened from them (a file dialog's "New Folder"
// box, a text field's menu). A host may unload the library right after it closes the
// editor, so nothing we opened may live on and nothing of ours may act once its owner has
// gone. The windows of another owner stay open, also when they are stacked above ours: two
// instances of the plug-in share the library and so the framework's one modal stack.
//
// Usage, from a component that owns an OpenWindows member:
//   windows.add(*someWindowWeJustCreated);
//   windows.showMenu(menu, options, OpenWindows::guarded(*this, [](Owner& o, int id) { ... }));
//   windows.launchChooser(*chooser, flags, OpenWindows::guarded(*this, [](Owner& o, const juce::FileChooser& c) { ... }));
//   auto& box = juce::CallOutBox::launchAsynchronously(...);
//   windows.add(box, OpenWindows::Ownership::framework);
class OpenWindows
{
public:
    OpenWindows();
    ~OpenWindows();

    OpenWindows(const OpenWindows&) = delete;
    OpenWindows& operator=(const OpenWindows&) = delete;

    enum class Ownership
    {
        // A window we created with new and that nothing else deletes but the modal state's
        // end (an AlertWindow entered with deleteWhenDismissed): closing deletes it.
        deleteOnClose,
        // A window that a framework object owns and deletes (a call-out box, a menu window, a
        // file chooser's dialog): closing ends its modal state and hides it at once; its owner
        // deletes it later (the framework on its next message, a chooser when it is deleted).
        framework
    };

    // Notes a window to close later. A window that goes away by itself (dismissed, deleted
    // by the framework) simply drops out.
    void add(juce::Component& window, Ownership ownership = Ownership::deleteOnClose);

    // Shows the menu asynchronously and notes its window.
    void showMenu(juce::PopupMenu menu,
                  const juce::PopupMenu::Options& options,
                  std::function<void(int)> onResult);

    // Launches the chooser asynchronously and notes its dialog when it is the framework's
    // own (a desktop's native dialog is no window of ours). The chooser object owns the
    // dialog: the caller keeps it and deletes it after closeAll.
    void launchChooser(juce::FileChooser& chooser,
                       int flags,
                       std::function<void(const juce::FileChooser&)> onFinished);

    // Ends the modal state of every noted window still there and of every window the
    // framework opened from one (a window no list noted counts as opened from the nearest
    // noted window below it in the modal stack), and deletes or hides each (as its ownership
    // says), now. The windows noted by another list, and those opened from them, stay. The
    // framework then calls each one's modal callback with 0 later on, which is why every
    // callback handed to such a window must check its owner first (see guarded).
    void closeAll();

    // The noted windows that are still there and showing.
    int getNumOpen() const;

    // A callable that holds a safe pointer to the owner and calls function(owner, args...)
    // only while the owner exists; afterwards it does nothing.
    template <typename Owner, typename Function>
    static auto guarded(Owner& owner, Function function)
    {
        return [safeOwner = juce::Component::SafePointer<Owner>(&owner),
                function = std::move(function)](auto&&... args) mutable
        {
            if (auto* alive = safeOwner.getComponent())
                function(*alive, std::forward<decltype(args)>(args)...);
        };
    }

private:
    // Runs the launch and notes the window it made modal, as the framework's asynchronous
    // launches do before they return; notes nothing when the launch made none.
    void addWindowOpenedBy(const std::function<void()>& launch, Ownership ownership);
    bool isNoted(const juce::Component* window) const;
    // This list when it notes the window, else the list of another owner alive in this
    // library that does (another instance's), else null.
    const OpenWindows* findListNoting(const juce::Component* window) const;

    struct Entry
    {
        juce::Component::SafePointer<juce::Component> window;
        Ownership ownership;
    };

    std::vector<Entry> windows;
};

// Opens a question with the buttons "Yes" (result 1, also the Return key) and "No" (result
// 0, also the Escape key), centred on the associated component when one is given, and noted
// in the window list. The result arrives asynchronously through onResult; closing the
// question any other way answers 0. The window deletes itself when it closes.
juce::AlertWindow& showYesNoQuestion(OpenWindows& windows,
                                     juce::MessageBoxIconType icon,
                                     const juce::String& title,
                                     const juce::String& message,
                                     juce::Component* associatedComponent,
                                     std::function<void(int)> onResult);

// Opens a message box with the one button "OK" (result 0; Return and Escape press it too),
// noted in the window list, in the framework's own message-box form. onClosed may be empty.
juce::AlertWindow& showMessageBox(OpenWindows& windows,
                                  juce::MessageBoxIconType icon,
                                  const juce::String& title,
                                  const juce::String& message,
                                  juce::Component* associatedComponent,
                                  std::function<void(int)> onClosed = {});
} // namespace ovk::ui
