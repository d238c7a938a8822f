/*
 * Shows the pages as tabs and places the tab bar 8 pixels in from the left edge. The bar's own
 * layout and every tab switch undo that offset, so the gutter is laid again from several places:
 * the component's layout, a tab change (once at once and once after the switch settles), the bar's
 * change broadcasts, and any move or resize of the bar. Identifiers are matched to tabs only
 * through their captions.
 */
#include "app/MupTabbedComponent.h"

#include "theme/MupDesign.h"

namespace mup::ui
{

MupTabbedComponent::MupTabbedComponent()
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
    // Tab buttons keep their size; a bar too narrow for them scrolls instead.
    getTabbedButtonBar().setMinimumTabScaleFactor (1.0);
    // Both listeners are attached to the bar, so a move or tab change that the framework makes on
    // its own still brings the gutter back.
    getTabbedButtonBar().addChangeListener (this);
    getTabbedButtonBar().addComponentListener (this);
}

MupTabbedComponent::~MupTabbedComponent()
{
    getTabbedButtonBar().removeComponentListener (this);
    getTabbedButtonBar().removeChangeListener (this);
}

juce::String MupTabbedComponent::tabName (TabID id)
{
    switch (id)
    {
        case Scale: return "Scale";
        case Palette: return "Palette";
        case Sound: return "Sound";
        case Midi: return "MIDI";
        case Humanize: return "Humanize";
        case Settings: return "Settings";
        case About: return "About";
        case Fx: return "FX";
    }
    return {};
}

MupTabbedComponent::TabID MupTabbedComponent::idForName (const juce::String& name)
{
    // Walks the identifiers in numeric order, not display order. A caption no identifier carries
    // (an empty one, for instance) falls through to Scale.
    for (int i = 0; i < kTabCount; ++i)
        if (tabName (static_cast<TabID> (i)) == name)
            return static_cast<TabID> (i);
    return Scale;
}

MupTabbedComponent::TabID MupTabbedComponent::currentTabId() const
{
    return idForName (getCurrentTabName());
}

void MupTabbedComponent::setCurrentTab (TabID id)
{
    const auto caption = tabName (id);
    // An identifier outside the table has no caption, so nothing is looked up.
    if (caption.isEmpty())
        return;
    // The tab's index comes from where its caption sits among the tabs, whatever order they were
    // added in.
    const auto index = getTabNames().indexOf (caption);
    if (index >= 0)
        setCurrentTabIndex (index, true);
}

void MupTabbedComponent::applyTabBarLeadingGutter()
{
    auto& bar = getTabbedButtonBar();
    // The bar starts at x 8 and spans the rest of the width, at least 1 pixel: a 600-wide
    // component gives a bar 592 wide, and a 5-wide one gives a bar 1 wide.
    const juce::Rectangle<int> wanted (kLeadingGutter, 0, juce::jmax (getWidth(), kLeadingGutter + 1) - kLeadingGutter,
                                       getTabBarDepth());
    // Setting bounds only when they differ keeps this from firing the bar's moved-or-resized
    // callback again and again.
    if (bar.getBounds() != wanted)
        bar.setBounds (wanted);

    auto* front = bar.getTabButton (bar.getCurrentTabIndex());
    if (front == nullptr)
        return;

    // The bar's own backdrop component sits behind the front tab; it must follow that tab.
    for (auto* child : bar.getChildren())
        if (child != front && dynamic_cast<juce::Button*> (child) == nullptr)
            child->setBounds (front->getBounds());
    front->toFront (false);
}

void MupTabbedComponent::paintOverChildren (juce::Graphics& g)
{
    const auto depth = getTabBarDepth();
    if (depth < 1)
        return;
    g.setColour (MUPColors::COLOR_BORDER);
    // A 1-pixel rule on the last row of the tab bar, drawn over the tabs: with a depth of 30 it
    // fills row 29.
    g.fillRect (0, depth - 1, getWidth(), 1);
}

void MupTabbedComponent::resized()
{
    // The base layout puts the bar back at x 0, so the gutter has to follow it.
    juce::TabbedComponent::resized();
    applyTabBarLeadingGutter();
}

void MupTabbedComponent::currentTabChanged (int, const juce::String& newCurrentTabName)
{
    applyTabBarLeadingGutter();
    // The identifier is taken from the caption now, so the deferred call reports the page that was
    // switched to.
    const auto id = idForName (newCurrentTabName);
    // The second pass runs after the framework has finished the switch. The safe pointer skips it
    // if the component was deleted in between.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<MupTabbedComponent> (this), id] {
        if (safeThis == nullptr)
            return;
        safeThis->applyTabBarLeadingGutter();
        if (safeThis->onTabChanged)
            safeThis->onTabChanged (id);
    });
}

void MupTabbedComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    applyTabBarLeadingGutter();
}

void MupTabbedComponent::componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized)
{
    // Moves of other components, and the bar move that this method's own layout causes, are
    // ignored.
    if (&component != &getTabbedButtonBar() || ! (wasMoved || wasResized) || layingOutGutter)
        return;
    const juce::ScopedValueSetter<bool> guard (layingOutGutter, true);
    applyTabBarLeadingGutter();
}

} // namespace mup::ui
