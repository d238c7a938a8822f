/*
 * Supplies the shared frame of an effect card: content bounds inside the card margin, a header
 * strip of at most 30 px, and a title that yields to header controls. layoutFrame() places the
 * optional order handle and the power switch from the left and reduces headerLeft by the space
 * they use. rightInHeader() then sizes a right-side control from what remains, so a subclass's
 * resized() must call layoutFrame() first. changed() is the single path by which an edit repaints
 * the card and reports to onChange.
 */
#include "ui/sound/EffectCard.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "ui/controls/CardFrame.h"
#include "ui/controls/Metrics.h"
#include "ui/sound/CardPainters.h"

#include <algorithm>

namespace mup::ui
{
namespace
{
using controls::kCardMargin;
constexpr int kHeaderHeight = 30;
constexpr int kSlot = 34;
constexpr int kHandleHeight = 22;
constexpr int kHandleGap = 10;
constexpr float kTitleOffset = 44.0f;           // the power switch and its gap
constexpr float kTitleOffsetWithHandle = 88.0f; // the handle, the power switch and their gaps
constexpr float kTitleGap = 8.0f;               // between a shortened title and the header's controls
} // namespace

EffectCard::EffectCard (const juce::String& cardTitle)
    : powerSwitch (juce::String())
    , title (cardTitle)
{
    // Every card starts switched on without notifying, so construction never triggers onChange.
    powerSwitch.setToggleState (true, juce::dontSendNotification);
    followSurfaceOpacity();
}

EffectCard::~EffectCard() = default;

void EffectCard::setOrder (int newOrder)
{
    order = newOrder;
    orderHandle.setOrder (newOrder);
}

EffectCard::Frame EffectCard::frame() const
{
    Frame content;
    const auto bounds = getLocalBounds();
    content.x0 = bounds.getX() + kCardMargin;
    content.y0 = bounds.getY() + kCardMargin;
    content.width = std::max (bounds.getWidth() - 2 * kCardMargin, 0);
    content.height = std::max (bounds.getHeight() - 2 * kCardMargin, 0);
    content.headerHeight = std::min (content.height, kHeaderHeight);
    // headerLeft starts as the full width, and each control placed in the header subtracts its
    // share from it.
    content.headerLeft = content.width;
    return content;
}

EffectCard::Frame EffectCard::layoutFrame()
{
    auto content = frame();
    int x = content.x0;
    if (orderHandle.isVisible())
    {
        const int shown = std::min (content.headerLeft, kSlot);
        // The slot keeps its 34 px width; when less room is left it is moved left by half the
        // shortfall, so with 20 px left it starts 7 px before x.
        orderHandle.setBounds (x - (kSlot - shown) / 2, content.y0 + (content.headerHeight - kHandleHeight) / 2, kSlot, kHandleHeight);
        // The 10 px gap is only taken as far as room remains, so headerLeft never goes negative.
        const int advance = shown + std::min (content.headerLeft - shown, kHandleGap);
        x += advance;
        content.headerLeft -= advance;
    }
    const int shown = std::min (content.headerLeft, kSlot);
    powerSwitch.setBounds (x - (kSlot - shown) / 2, content.y0 + (content.headerHeight - controls::kSwitchHeight) / 2, kSlot,
                           controls::kSwitchHeight);
    content.headerLeft -= shown;
    return content;
}

juce::Rectangle<int> EffectCard::rightInHeader (const Frame& content, int naturalWidth, int height)
{
    const int shown = std::min (content.headerLeft, naturalWidth);
    // When headerLeft is smaller than the natural width, the control keeps its natural size and is
    // centred on the remaining strip. With 60 px left for a 100 px control, it starts 20 px left
    // of that strip.
    return { content.x0 + content.width - shown + (shown - naturalWidth) / 2, content.y0 + (content.headerHeight - height) / 2, naturalWidth, height };
}

juce::Rectangle<float> EffectCard::titleBounds() const
{
    const auto content = frame();
    const float x = (float) content.x0 + (orderHandle.isVisible() ? kTitleOffsetWithHandle : kTitleOffset);
    // The title width is measured in the same bold 18 px font that paintFrame draws with, plus 2
    // px of slack.
    const float width = controls::stringWidth (getDefaultFont (18.0f).boldened(), title) + 2.0f;
    return { x, (float) content.y0, width, (float) content.headerHeight };
}

float EffectCard::titleRoom() const
{
    const auto content = frame();
    const auto area = titleBounds();
    float room = area.getWidth();
    for (const auto* child : getChildren())
    {
        if (child == &orderHandle || child == &powerSwitch || ! child->isVisible() || child->getWidth() <= 0)
            continue;
        const int middle = child->getBounds().getCentreY();
        // Only children whose vertical centre lies in the header and that start right of the
        // title's x can cut the title short.
        if (middle < content.y0 || middle >= content.y0 + content.headerHeight || (float) child->getX() < area.getX())
            continue;
        room = std::min (room, (float) child->getX() - kTitleGap - area.getX());
    }
    return std::max (room, 0.0f);
}

void EffectCard::followSurfaceOpacity()
{
    setOpaque (MUPColors::COLOR_SURFACE.isOpaque());
}

void EffectCard::lookAndFeelChanged()
{
    followSurfaceOpacity();
}

bool EffectCard::paintsInsidePanel (const juce::Graphics& g, juce::Rectangle<int> panel) const
{
    // Reports true only if the raised panel colour is opaque and the whole clip region lies within
    // the panel, so nothing behind it could show through.
    return MUPColors::COLOR_SURFACE_HIGHER.isOpaque() && panel.contains (g.getClipBounds());
}

float EffectCard::paintFrame (juce::Graphics& g) const
{
    sound::drawCardBackground (g, getLocalBounds());
    const auto area = titleBounds();
    const float room = titleRoom();
    // The return value is the x where the title ends, so a caller can place things after it.
    if (room >= area.getWidth())
        return area.getX() + card::drawTitle (g, title, area);

    // A card too narrow for its header: the title gives way to the controls on its right instead
    // of running under them.
    g.setColour (MUPColors::COLOR_TEXT);
    g.setFont (getDefaultFont (18.0f).boldened());
    // The final argument lets JUCE shorten the title with an ellipsis to fit the reduced width.
    g.drawText (title, area.withWidth (room), juce::Justification::centredLeft, true);
    return area.getX() + room;
}

void EffectCard::changed()
{
    // The card repaints before the callback runs, so the callback sees the new state and the card
    // never skips a repaint even without a listener.
    repaint();
    if (onChange)
        onChange();
}

} // namespace mup::ui
