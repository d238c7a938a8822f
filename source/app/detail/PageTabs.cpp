/*
 * Wraps a JUCE TabbedComponent whose pages are identified by caption. tabName maps each TabID to
 * its caption, and currentTabId and setCurrentTab translate between TabIDs and the framework's
 * indices through those captions. Tab changes reach onTabChanged from the message queue, after the
 * framework has finished switching.
 */
#include "app/detail/PageTabs.h"

namespace mup::app
{

PageTabs::PageTabs()
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
    getTabbedButtonBar().setMinimumTabScaleFactor (1.0);
}

PageTabs::~PageTabs() = default;

juce::String PageTabs::tabName (int tabId)
{
    switch (tabId)
    {
        case Scale: return "Scale";
        case Palette: return "Palette";
        case Sound: return "Sound";
        case Midi: return "MIDI";
        case Humanize: return "Humanize";
        case Settings: return "Settings";
        case About: return "About";
        case Fx: return "FX";
        default: return {};
    }
}

PageTabs::TabID PageTabs::currentTabId() const
{
    const auto name = getCurrentTabName();
    // Only IDs from Scale to Fx are scanned, so a caption with no match yields Scale.
    for (int id = Scale; id <= Fx; ++id)
        if (tabName (id) == name)
            return static_cast<TabID> (id);
    return Scale;
}

void PageTabs::setCurrentTab (TabID tabId)
{
    // A page added under any other caption is not found; indexOf gives -1 and nothing happens.
    const auto index = getTabNames().indexOf (tabName (tabId));
    if (index >= 0)
        setCurrentTabIndex (index, true);
}

void PageTabs::currentTabChanged (int, const juce::String&)
{
    // The receiver moves focus and re-lays pages; doing that inside the switch would run it while
    // the framework is still swapping the visible page.
    juce::WeakReference<PageTabs> weak (this);
    // The weak reference drops the call if the tabs were deleted before the queue runs it.
    juce::MessageManager::callAsync ([weak] {
        if (auto* tabs = weak.get(); tabs != nullptr && tabs->onTabChanged)
            tabs->onTabChanged (tabs->currentTabId());
    });
}

} // namespace mup::app
