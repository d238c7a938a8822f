#include "ui/sound/PlayCard.h"

#include "theme/MupUiTrace.h"
#include "ui/controls/CardFrame.h"
#include "ui/sound/CardPainters.h"

#include <algorithm>

namespace mup::ui
{
namespace
{
constexpr int kInset = 14;
constexpr int kSwitchGap = 24;
} // namespace

PlayCard::PlayCard()
    : mode ({ "Toggle", "Hold" }, 1)
    , rootBass ("Root Bass")
    , limitVoices ("Limit Voices")
{
    mode.setCompact (true);
    rootBass.setTooltip ("Add a root bass note below the chord");
    limitVoices.setTooltip ("Cap how many voices play at once");

    rootBass.onClick = [this] {
        if (onRootBassChange)
            onRootBassChange (rootBass.getToggleState());
    };
    limitVoices.onClick = [this] {
        if (onLimitChange)
            onLimitChange (limitVoices.getToggleState());
    };
    mode.onChange = [this] (int index) {
        if (onModeChange)
            onModeChange (index == 0 ? mup::dsp::PlaybackMode::Toggle : mup::dsp::PlaybackMode::Hold);
    };

    for (auto* c : { (juce::Component*) &mode, (juce::Component*) &rootBass, (juce::Component*) &limitVoices })
    {
        c->setWantsKeyboardFocus (false);
        c->setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (*c);
    }
}

PlayCard::~PlayCard() = default;

void PlayCard::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("PlayCard::paint");
    sound::drawCardBackground (g, getLocalBounds());
    const int iw = std::max (getWidth() - 2 * kInset, 0);
    const int th = std::min (std::max (getHeight() - 2 * kInset, 0), 30);
    card::drawTitle (g, "Play", juce::Rectangle<int> (kInset, kInset, iw, th).toFloat());
}

void PlayCard::resized()
{
    MUP_TRACE_SCOPE ("PlayCard::resized");
    const int iw = std::max (getWidth() - 2 * kInset, 0);
    const int th = std::min (std::max (getHeight() - 2 * kInset, 0), 30);

    const int w = mode.naturalWidth();
    const int m = std::min (iw, w);
    mode.setBounds (kInset + (iw - m) + (m - w) / 2, kInset + (th - 26) / 2, w, 26);

    const int y0 = kInset + std::min (std::max (getHeight() - 2 * kInset, 0), 40);
    const int rw = rootBass.naturalWidth();
    const int lw = limitVoices.naturalWidth();
    rootBass.setBounds (kInset, y0, std::min (iw, rw), 24);
    if (iw < rw + lw + kSwitchGap)
    {
        limitVoices.setBounds (kInset, y0 + 34, std::min (iw, lw), 24);
    }
    else
    {
        const int r = std::min (iw, rw);
        const int gap = std::min (iw - r, kSwitchGap);
        limitVoices.setBounds (kInset + r + gap, y0, std::min (iw - r - gap, lw), 24);
    }
}

} // namespace mup::ui
