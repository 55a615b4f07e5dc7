// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/OpenWindows.h"

namespace ovk::ui
{
OpenWindows::~OpenWindows()
{
    closeAll();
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

void OpenWindows::addTopModalComponent(Ownership ownership)
{
    if (auto* top = juce::ModalComponentManager::getInstance()->getModalComponent(0))
        add(*top, ownership);
}

void OpenWindows::showMenu(juce::PopupMenu menu,
                           const juce::PopupMenu::Options& options,
                           std::function<void(int)> onResult)
{
    auto* before = juce::ModalComponentManager::getInstance()->getModalComponent(0);
    menu.showMenuAsync(options, std::move(onResult));

    auto* after = juce::ModalComponentManager::getInstance()->getModalComponent(0);
    // The menu's window belongs to the framework's completion callback, which deletes it.
    if (after != nullptr && after != before)
        add(*after, Ownership::framework);
}

void OpenWindows::closeAll()
{
    // Taken out first: deleting a window may run code that notes or closes another.
    auto open = std::move(windows);
    windows.clear();

    for (auto it = open.rbegin(); it != open.rend(); ++it)
    {
        auto* window = it->window.getComponent();
        if (window == nullptr)
            continue;

        if (it->ownership == Ownership::framework)
        {
            // Our look-and-feel may die with our owner before the framework deletes the
            // window.
            window->setLookAndFeel(nullptr);
        }

        if (window->isCurrentlyModal(false))
            window->exitModalState(0);

        // Still there unless ending the modal state deleted it.
        if (auto* stillThere = it->window.getComponent())
        {
            if (it->ownership == Ownership::deleteOnClose)
                delete stillThere;
            else
                stillThere->setVisible(false);
        }
    }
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
