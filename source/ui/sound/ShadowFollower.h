// The flat drop shadows of a page's cards: the painter the page calls, and a listener that keeps
// the shadow of a moving card clean by repainting the page where the card was and where it is.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace mup::ui::sound
{
/** For every visible child with a positive size whose property "noShadow" is not true, a border-
    coloured rectangle of its size 5 px right and down. The page paints it under its children. */
void drawChildShadows (juce::Graphics& g, juce::Component& parent);
} // namespace mup::ui::sound

namespace mup::chords::cards
{

class ShadowFollower : private juce::ComponentListener
{
public:
    ShadowFollower() = default;
    ~ShadowFollower() override;

    /** Follows a component's moves; its parent repaints the old and the new shadow area. */
    void watch (juce::Component& component);

private:
    struct Watched
    {
        juce::Component::SafePointer<juce::Component> component;
        juce::Rectangle<int> bounds;
    };

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    std::vector<Watched> watched;

    JUCE_DECLARE_NON_COPYABLE (ShadowFollower)
};

} // namespace mup::chords::cards
