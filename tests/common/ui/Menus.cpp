#include "ui/UiTestKit.h"

namespace mup::test::ui
{
namespace
{

/** The framework names its pop-up menu windows "menu". */
bool isMenuWindow (const juce::Component* c)
{
    return c != nullptr && c->isShowing() && c->getName() == "menu";
}

void collectItems (juce::Component& parent, std::vector<juce::Component*>& out)
{
    for (auto* child : parent.getChildren())
    {
        // Items a user cannot choose (disabled ones) are hidden from accessibility but keep their
        // title; separators have none.
        if (auto* handler = child->getAccessibilityHandler();
            handler != nullptr
            && (handler->getRole() == juce::AccessibilityRole::menuItem
                || (handler->getRole() == juce::AccessibilityRole::ignored && handler->getTitle().isNotEmpty())))
            out.push_back (child);
        collectItems (*child, out);
    }
}

std::vector<juce::Component*> itemsOfOpenMenu()
{
    std::vector<juce::Component*> items;
    if (auto* menu = openMenu())
        collectItems (*menu, items);
    return items;
}

} // namespace

juce::Component* modalComponent()
{
    return juce::Component::getCurrentlyModalComponent();
}

juce::Component* openMenu()
{
    // Menus are modal while open; the top-most modal component comes first.
    auto* modal = juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modal->getNumModalComponents(); ++i)
        if (auto* c = modal->getModalComponent (i); isMenuWindow (c))
            return c;

    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); isMenuWindow (c))
            return c;
    return nullptr;
}

std::vector<MenuEntry> menuEntries()
{
    std::vector<MenuEntry> entries;
    for (auto* item : itemsOfOpenMenu())
    {
        auto* handler = item->getAccessibilityHandler();
        MenuEntry entry;
        entry.text = handler->getTitle();
        entry.ticked = handler->getCurrentState().isChecked();
        entry.enabled = handler->getActions().contains (juce::AccessibilityActionType::press);
        entries.push_back (entry);
    }
    return entries;
}

bool chooseMenuItem (const juce::String& text)
{
    for (auto* item : itemsOfOpenMenu())
    {
        auto* handler = item->getAccessibilityHandler();
        if (handler->getTitle() == text && handler->getActions().invoke (juce::AccessibilityActionType::press))
        {
            // The menu reports its result through the modal manager, on a later message.
            settle (20);
            return true;
        }
    }
    return false;
}

void dismissMenus()
{
    if (juce::PopupMenu::dismissAllActiveMenus())
        settle (20);
}

} // namespace mup::test::ui
