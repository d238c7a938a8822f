/*
 * Paints flat 5 px drop shadows under a component's children and keeps them correct while watched
 * children move. `drawChildShadows` fills a border-coloured rectangle offset right and down for
 * each visible, non-empty child without a true "noShadow" property. `ShadowFollower` registers as
 * listener on each watched component and stores a SafePointer with its last bounds. On each move
 * or resize, the parent repaints the old and new areas, grown to include the shadow. The
 * destructor unregisters from the watched components that still exist.
 */
#include "ui/sound/ShadowFollower.h"

#include "theme/MupDesign.h"

#include <algorithm>

namespace mup::ui::sound
{
namespace
{
constexpr int kShadowOffset = 5;
} // namespace

void drawChildShadows (juce::Graphics& g, juce::Component& parent)
{
    g.setColour (MUPColors::COLOR_BORDER);
    for (auto* child : parent.getChildren())
    {
        if (! child->isVisible() || child->getWidth() <= 0 || child->getHeight() <= 0)
            continue;
        // The page's `setPresetBar` sets this property on the toolbar's bar, whose shadow the page
        // paints itself.
        if ((bool) child->getProperties().getWithDefault ("noShadow", false))
            continue;
        g.fillRect (child->getBounds().translated (kShadowOffset, kShadowOffset));
    }
}
} // namespace mup::ui::sound

namespace mup::chords::cards
{
namespace
{
constexpr int kShadowReach = 5;

juce::Rectangle<int> withShadow (juce::Rectangle<int> r)
{
    // Grows only right and down, where the shadow lies: a 100×40 card at (10, 10) gives (10, 10,
    // 105, 45), covering the card and its shadow.
    return r.withSize (std::max (r.getWidth() + kShadowReach, 0), std::max (r.getHeight() + kShadowReach, 0));
}
} // namespace

ShadowFollower::~ShadowFollower()
{
    for (auto& w : watched)
        if (auto* c = w.component.getComponent())
            c->removeComponentListener (this);
}

void ShadowFollower::watch (juce::Component& component)
{
    component.addComponentListener (this);
    watched.push_back ({ &component, component.getBounds() });
}

void ShadowFollower::componentMovedOrResized (juce::Component& component, bool, bool)
{
    for (auto& w : watched)
    {
        if (w.component.getComponent() != &component)
            continue;
        if (auto* parent = component.getParentComponent())
        {
            // Repainting the old area erases the stale shadow; the bounds are stored afterwards,
            // so the next move starts from here. Without a parent, nothing is repainted and the
            // stored bounds stay old.
            parent->repaint (withShadow (w.bounds));
            parent->repaint (withShadow (component.getBounds()));
            w.bounds = component.getBounds();
        }
    }
}

} // namespace mup::chords::cards
