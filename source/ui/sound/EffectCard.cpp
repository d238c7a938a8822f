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
using card::kInset;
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
    powerSwitch.setToggleState (true, juce::dontSendNotification);
}

EffectCard::~EffectCard() = default;

void EffectCard::setOrder (int newOrder)
{
    order = newOrder;
    orderHandle.setOrder (newOrder);
}

EffectCard::Frame EffectCard::frame() const
{
    Frame f;
    const auto b = getLocalBounds();
    f.x0 = b.getX() + kInset;
    f.y0 = b.getY() + kInset;
    f.width = std::max (b.getWidth() - 2 * kInset, 0);
    f.height = std::max (b.getHeight() - 2 * kInset, 0);
    f.headerHeight = std::min (f.height, kHeaderHeight);
    f.headerLeft = f.width;
    return f;
}

EffectCard::Frame EffectCard::layoutFrame()
{
    auto f = frame();
    int x = f.x0;
    if (orderHandle.isVisible())
    {
        const int k = std::min (f.headerLeft, kSlot);
        orderHandle.setBounds (x - (kSlot - k) / 2, f.y0 + (f.headerHeight - kHandleHeight) / 2, kSlot, kHandleHeight);
        const int advance = k + std::min (f.headerLeft - k, kHandleGap);
        x += advance;
        f.headerLeft -= advance;
    }
    const int k = std::min (f.headerLeft, kSlot);
    powerSwitch.setBounds (x - (kSlot - k) / 2, f.y0 + (f.headerHeight - controls::kSwitchHeight) / 2, kSlot,
                           controls::kSwitchHeight);
    f.headerLeft -= k;
    return f;
}

juce::Rectangle<int> EffectCard::rightInHeader (const Frame& f, int naturalWidth, int height)
{
    const int k = std::min (f.headerLeft, naturalWidth);
    return { f.x0 + f.width - k + (k - naturalWidth) / 2, f.y0 + (f.headerHeight - height) / 2, naturalWidth, height };
}

juce::Rectangle<float> EffectCard::titleBounds() const
{
    const auto f = frame();
    const float x = (float) f.x0 + (orderHandle.isVisible() ? kTitleOffsetWithHandle : kTitleOffset);
    const float width = controls::stringWidth (getDefaultFont (18.0f).boldened(), title) + 2.0f;
    return { x, (float) f.y0, width, (float) f.headerHeight };
}

float EffectCard::titleRoom() const
{
    const auto f = frame();
    const auto area = titleBounds();
    float room = area.getWidth();
    for (const auto* child : getChildren())
    {
        if (child == &orderHandle || child == &powerSwitch || ! child->isVisible() || child->getWidth() <= 0)
            continue;
        const int middle = child->getBounds().getCentreY();
        if (middle < f.y0 || middle >= f.y0 + f.headerHeight || (float) child->getX() < area.getX())
            continue;
        room = std::min (room, (float) child->getX() - kTitleGap - area.getX());
    }
    return std::max (room, 0.0f);
}

float EffectCard::paintFrame (juce::Graphics& g) const
{
    sound::drawCardBackground (g, getLocalBounds());
    const auto area = titleBounds();
    const float room = titleRoom();
    if (room >= area.getWidth())
        return area.getX() + card::drawTitle (g, title, area);

    // A card too narrow for its header: the title gives way to the controls on its right instead
    // of running under them.
    g.setColour (MUPColors::COLOR_TEXT);
    g.setFont (getDefaultFont (18.0f).boldened());
    g.drawText (title, area.withWidth (room), juce::Justification::centredLeft, true);
    return area.getX() + room;
}

void EffectCard::changed()
{
    repaint();
    if (onChange)
        onChange();
}

} // namespace mup::ui
