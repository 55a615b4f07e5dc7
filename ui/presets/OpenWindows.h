// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

namespace ovk::ui
{
// Keeps track of the windows a component opens (alerts, questions, call-out boxes, menus)
// and closes every one still open, synchronously, when it is destroyed or told to. A host
// may unload the library right after it closes the editor, so nothing we opened may live
// on and nothing of ours may act once its owner has gone.
//
// Usage, from a component that owns an OpenWindows member:
//   windows.add(*someWindowWeJustCreated);
//   windows.showMenu(menu, options, OpenWindows::guarded(*this, [](Owner& o, int id) { ... }));
//   auto& box = juce::CallOutBox::launchAsynchronously(...);
//   windows.add(box, OpenWindows::Ownership::framework);
// File choosers need no entry: deleting the chooser object closes its dialog at once.
class OpenWindows
{
public:
    OpenWindows() = default;
    ~OpenWindows();

    OpenWindows(const OpenWindows&) = delete;
    OpenWindows& operator=(const OpenWindows&) = delete;

    enum class Ownership
    {
        // A window we created with new and that nothing else deletes but the modal state's
        // end (an AlertWindow entered with deleteWhenDismissed): closing deletes it.
        deleteOnClose,
        // A window that a framework object owns and deletes (a call-out box, a menu window):
        // closing ends its modal state and hides it at once; the framework deletes it on
        // its next message.
        framework
    };

    // Notes a window to close later. A window that goes away by itself (dismissed, deleted
    // by the framework) simply drops out.
    void add(juce::Component& window, Ownership ownership = Ownership::deleteOnClose);

    // Notes the top-most modal component, which the framework's asynchronous launches
    // (AlertWindow::showAsync, CallOutBox::launchAsynchronously, ...) create and make modal
    // before they return. Does nothing when no component is modal.
    void addTopModalComponent(Ownership ownership);

    // Shows the menu asynchronously and notes its window.
    void showMenu(juce::PopupMenu menu,
                  const juce::PopupMenu::Options& options,
                  std::function<void(int)> onResult);

    // Ends the modal state of every noted window still there and deletes or hides it (as
    // its ownership says), now. The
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
