// The shell's tab component: pages by TabID, captions, and tab changes reported through the message
// queue once the switch is complete. Its own tab bar is hidden; the toolbar's page selector
// replaces it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mup::app
{

class PageTabs : public juce::TabbedComponent
{
public:
    enum TabID
    {
        Scale = 0,
        Palette = 1,
        Sound = 2,
        Midi = 3,
        Humanize = 4,
        Settings = 5,
        About = 6,
        Fx = 7
    };

    PageTabs();
    ~PageTabs() override;

    /** The caption of a page; empty for any other value. */
    static juce::String tabName (int tabId);
    /** The TabID of the current tab's caption; Scale when none matches. */
    TabID currentTabId() const;
    /** Selects the page with that caption, notifying; an unknown page does nothing. */
    void setCurrentTab (TabID tabId);

    /** After a change of tab, from the message queue (never while the switch is running). */
    std::function<void (TabID)> onTabChanged;

    void currentTabChanged (int newIndex, const juce::String& newName) override;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (PageTabs)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageTabs)
};

} // namespace mup::app
