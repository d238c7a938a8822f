// The page switcher: a framework tabbed component that knows the eight pages by a fixed
// identifier. Identifiers are not positions (the pages are shown in another order), so every
// lookup goes through the captions. A page change is reported through the message queue, so the
// receiver runs after the switch has finished.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace mup::ui
{

class MupTabbedComponent : public juce::TabbedComponent
    , public juce::ChangeListener
    , public juce::ComponentListener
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
        Fx = 7,
    };

    static constexpr int kTabCount = 8;

    /** The order in which the application shows the pages (and the toolbar lists them). */
    static constexpr std::array<TabID, kTabCount> kDisplayOrder { Scale, Palette, Sound, Fx, Humanize, Midi, Settings, About };
    static constexpr int kLeadingGutter = 8;

    MupTabbedComponent();
    ~MupTabbedComponent() override;

    /** Once per change, after the change has finished; never for a component deleted meanwhile. */
    std::function<void (TabID)> onTabChanged;

    /** "Scale", "Palette", ... ; empty for a value outside the table. */
    static juce::String tabName (TabID id);

    /** The identifier of the shown page; Scale when its caption matches none. */
    TabID currentTabId() const;

    /** Shows the page with this identifier; nothing when no tab carries its caption. */
    void setCurrentTab (TabID id);

    /** Lays the tab bar out after an 8-pixel gutter and keeps the bar's backdrop behind the front
        tab. */
    void applyTabBarLeadingGutter();

    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

private:
    static TabID idForName (const juce::String& name);

    bool layingOutGutter = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MupTabbedComponent)
};

} // namespace mup::ui
