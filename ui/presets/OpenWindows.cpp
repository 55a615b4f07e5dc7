// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/OpenWindows.h"

namespace ovk::ui
{
namespace
{
// Every window list alive in this library. Two instances of the plug-in share the library and
// so the framework's one modal stack, and each must tell its own windows from the other's.
// Message thread only, as are the windows.
std::vector<const OpenWindows*>& getLiveWindowLists()
{
    static std::vector<const OpenWindows*> lists;
    return lists;
}
} // namespace

OpenWindows::OpenWindows()
{
    getLiveWindowLists().push_back(this);
}

OpenWindows::~OpenWindows()
{
    closeAll();

    auto& lists = getLiveWindowLists();
    lists.erase(std::remove(lists.begin(), lists.end(), this), lists.end());
}

void OpenWindows::add(juce::Component& window, Ownership ownership)
{
    // Forget the windows that have gone by themselves, so the list stays short.
    windows.erase(std::remove_if(windows.begin(),
                                 windows.end(),
                                 [](const auto& entry) { return entry.window.getComponent() == nullptr; }),
                  windows.end());
    windows.push_back({ &window, ownership });
}

void OpenWindows::addWindowOpenedBy(const std::function<void()>& launch, Ownership ownership)
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    auto* before = modal.getModalComponent(0);
    launch();

    if (auto* after = modal.getModalComponent(0); after != nullptr && after != before)
        add(*after, ownership);
}

void OpenWindows::showMenu(juce::PopupMenu menu,
                           const juce::PopupMenu::Options& options,
                           std::function<void(int)> onResult)
{
    // The menu's window belongs to the framework's completion callback, which deletes it.
    addWindowOpenedBy([&] { menu.showMenuAsync(options, std::move(onResult)); }, Ownership::framework);
}

void OpenWindows::launchChooser(juce::FileChooser& chooser,
                                int flags,
                                std::function<void(const juce::FileChooser&)> onFinished)
{
    // Noted for what the dialog may open: its "New Folder" box, its fields' menus.
    addWindowOpenedBy([&] { chooser.launchAsync(flags, std::move(onFinished)); }, Ownership::framework);
}

bool OpenWindows::isNoted(const juce::Component* window) const
{
    return std::any_of(windows.begin(), windows.end(), [window](const auto& entry) { return entry.window == window; });
}

const OpenWindows* OpenWindows::findListNoting(const juce::Component* window) const
{
    if (isNoted(window))
        return this;

    const auto& lists = getLiveWindowLists();
    const auto found = std::find_if(lists.begin(), lists.end(), [window](const auto* list) { return list->isNoted(window); });
    return found != lists.end() ? *found : nullptr;
}

namespace
{
void closeWindow(juce::Component& window, OpenWindows::Ownership ownership)
{
    const juce::Component::SafePointer<juce::Component> safeWindow { &window };

    // Our look-and-feel may die with our owner before the framework deletes the window.
    if (ownership == OpenWindows::Ownership::framework)
        window.setLookAndFeel(nullptr);

    if (window.isCurrentlyModal(false))
        window.exitModalState(0);

    // Still there unless ending the modal state deleted it.
    if (auto* stillThere = safeWindow.getComponent())
    {
        if (ownership == OpenWindows::Ownership::deleteOnClose)
            delete stillThere;
        else
            stillThere->setVisible(false);
    }
}
} // namespace

void OpenWindows::closeAll()
{
    // The windows the framework opened from ours (a file dialog's "New Folder" box, a text
    // field's or a combo box's menu) are noted by nobody. A modal window takes all the input,
    // and the framework opens a window only in answer to input, so it opens each one from the
    // window then on top of the modal stack, and puts it right above that one. Windows opened
    // later go above both, and the one below cannot end its modal state by input while the
    // one above blocks it. So a window nobody noted belongs to whoever owns the nearest noted
    // window below it: walking the stack upwards, each noted window names the owner of the
    // unnoted ones above it, up to the next noted one. That tells ours from those of another
    // instance stacked among them (opened by its code, not by input), which must stay open
    // and answer to their own editor. A window with no noted one below is nobody's here.
    //
    // Ours go first, top-most first. The framework's boxes (a file dialog's "New Folder"
    // box, those of AlertWindow::showAsync) belong to their modal state, which forgets a box
    // that is deleted: deleting one now is what its dismissal would do on a later message.
    // Menus belong to their completion callbacks and are only hidden.
    std::vector<juce::Component::SafePointer<juce::Component>> openedFromOurs;
    if (const auto* modal = juce::ModalComponentManager::getInstanceWithoutCreating())
    {
        const OpenWindows* owner = nullptr;
        for (int i = modal->getNumModalComponents(); --i >= 0;)
        {
            auto* window = modal->getModalComponent(i);
            if (const auto* noting = findListNoting(window))
                owner = noting;
            else if (owner == this)
                openedFromOurs.emplace_back(window);
        }
    }

    std::reverse(openedFromOurs.begin(), openedFromOurs.end());
    for (auto& opened : openedFromOurs)
        if (auto* window = opened.getComponent())
            closeWindow(*window, dynamic_cast<juce::AlertWindow*>(window) != nullptr ? Ownership::deleteOnClose : Ownership::framework);

    // Taken out first: deleting a window may run code that notes or closes another.
    auto open = std::move(windows);
    windows.clear();

    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if (auto* window = it->window.getComponent())
            closeWindow(*window, it->ownership);
}

int OpenWindows::getNumOpen() const
{
    return static_cast<int>(std::count_if(windows.begin(),
                                          windows.end(),
                                          [](const auto& entry) { return entry.window.getComponent() != nullptr && entry.window->isVisible(); }));
}

namespace
{
juce::AlertWindow& launch(OpenWindows& windows, juce::AlertWindow* window, std::function<void(int)> onResult)
{
    windows.add(*window);
    window->enterModalState(true,
                            juce::ModalCallbackFunction::create(
                                [onResult = std::move(onResult)](int result)
                                {
                                    if (onResult)
                                        onResult(result);
                                }),
                            true);
    return *window;
}
} // namespace

juce::AlertWindow& showYesNoQuestion(OpenWindows& windows,
                                     juce::MessageBoxIconType icon,
                                     const juce::String& title,
                                     const juce::String& message,
                                     juce::Component* associatedComponent,
                                     std::function<void(int)> onResult)
{
    auto* window = new juce::AlertWindow(title, message, icon, associatedComponent);
    window->addButton("Yes", 1, juce::KeyPress(juce::KeyPress::returnKey));
    window->addButton("No", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    return launch(windows, window, std::move(onResult));
}

juce::AlertWindow& showMessageBox(OpenWindows& windows,
                                  juce::MessageBoxIconType icon,
                                  const juce::String& title,
                                  const juce::String& message,
                                  juce::Component* associatedComponent,
                                  std::function<void(int)> onClosed)
{
    auto* window = new juce::AlertWindow(title, message, icon, associatedComponent);
    window->addButton(TRANS("OK"), 0, juce::KeyPress(juce::KeyPress::returnKey), juce::KeyPress(juce::KeyPress::escapeKey));
    return launch(windows, window, std::move(onClosed));
}
} // namespace ovk::ui
