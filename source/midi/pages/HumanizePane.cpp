/*
 * Builds the Humanize tab from two cards placed side by side in one row. Each card hook forwards
 * to the pane's matching hook, and resized splits the width so the velocity card takes about two
 * fifths and the strum card the rest.
 */
#include "midi/pages/HumanizePane.h"

#include "midi/pages/CardShadows.h"
#include "theme/MupDesign.h"
#include "theme/MupUiTrace.h"
#include "ui/controls/Metrics.h"

#include <algorithm>

namespace mup
{

HumanizePane::HumanizePane()
{
    addAndMakeVisible (velocityCard);
    addAndMakeVisible (strumCard);

    // The pane hooks are checked on each call, so the owner may fill them after construction or
    // leave them empty.
    velocityCard.onRandomChange = [this] (bool on) {
        if (onRandomVelocityChanged)
            onRandomVelocityChanged (on);
    };
    velocityCard.onBassVelocityChange = [this] (std::optional<int> v) {
        if (onBassVelocityChanged)
            onBassVelocityChanged (v);
    };
    strumCard.onChange = [this] (const StrumSettings& s) {
        if (onStrumSettingsChanged)
            onStrumSettingsChanged (s);
    };

    setSize (600, 800);
}

HumanizePane::~HumanizePane() = default;

void HumanizePane::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("HumanizePane::paint");

    g.fillAll (MUPColors::COLOR_WINDOW);
    chords::cards::drawChildShadows (g, *this);
}

void HumanizePane::resized()
{
    using namespace ui::controls;

    const int W = std::max (0, getWidth() - 2 * kPageMargin);
    // The top margin is zero; only one margin is taken off the height, and it never goes below
    // zero.
    const int H = std::max (getHeight(), kPageMargin) - kPageMargin;
    const int rowHeight = std::min (H, std::max (MidiVelocity::naturalHeight(), MidiStrum::naturalHeight()));
    // For example W = 600 gives L = (1200 - 32) / 5 = 233; the clamps keep L within 0..W when the
    // pane is narrow.
    const int L = std::max (0, std::min (W, (2 * W - 32) / 5));
    // The gap shrinks when the strum card has no room left, so its width W - L - gap never goes
    // negative.
    const int gap = std::min (W - L, kPageGap);

    velocityCard.setBounds (kPageMargin, 0, L, rowHeight);
    strumCard.setBounds (kPageMargin + L + gap, 0, W - L - gap, rowHeight);
}

} // namespace mup
