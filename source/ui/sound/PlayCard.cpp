/*
 * Lays out and draws the small Play card: a segmented Toggle/Hold control right-aligned in the
 * title row, and two switches under it that sit side by side when both fit and stack otherwise.
 * Each control's change goes out through its std::function callback only when one is set, so the
 * owner may leave any of them empty. paint draws just the background and the "Play" title; the
 * child controls paint themselves.
 */
#include "ui/sound/PlayCard.h"

#include "theme/MupUiTrace.h"
#include "ui/controls/CardFrame.h"
#include "ui/controls/Metrics.h"
#include "ui/sound/CardPainters.h"

#include <algorithm>

namespace mup::ui
{
namespace
{
using controls::kCardMargin;
constexpr int kTitleRowHeight = 30;
constexpr int kModeHeight = 26;
constexpr int kSwitchRowTop = 40; // under the title row
constexpr int kSecondSwitchRow = 34;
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
    // Index 0 means Toggle and every other index means Hold. The constructor selects index 1, so
    // the card starts on Hold.
    mode.onChange = [this] (int index) {
        if (onModeChange)
            onModeChange (index == 0 ? mup::dsp::PlaybackMode::Toggle : mup::dsp::PlaybackMode::Hold);
    };

    // None of these controls takes keyboard focus when clicked, so a click leaves focus where it
    // was.
    for (auto* control : { (juce::Component*) &mode, (juce::Component*) &rootBass, (juce::Component*) &limitVoices })
    {
        control->setWantsKeyboardFocus (false);
        control->setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (*control);
    }
}

PlayCard::~PlayCard() = default;

void PlayCard::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("PlayCard::paint");
    sound::drawCardBackground (g, getLocalBounds());
    const int innerWidth = std::max (getWidth() - 2 * kCardMargin, 0);
    // The title box is clamped to the card's inner height, so a card shorter than the title row
    // gets a shorter box and never a negative one.
    const int titleHeight = std::min (std::max (getHeight() - 2 * kCardMargin, 0), kTitleRowHeight);
    card::drawTitle (g, "Play", juce::Rectangle<int> (kCardMargin, kCardMargin, innerWidth, titleHeight).toFloat());
}

void PlayCard::resized()
{
    MUP_TRACE_SCOPE ("PlayCard::resized");
    const int innerWidth = std::max (getWidth() - 2 * kCardMargin, 0);
    const int titleHeight = std::min (std::max (getHeight() - 2 * kCardMargin, 0), kTitleRowHeight);

    const int modeWidth = mode.naturalWidth();
    const int shownWidth = std::min (innerWidth, modeWidth);
    // When the control fits, it is right-aligned at margin + innerWidth − modeWidth. When it does
    // not fit, shownWidth becomes innerWidth and the control is centred, spilling over both sides
    // equally: innerWidth 100 and modeWidth 140 give x = margin − 20.
    mode.setBounds (kCardMargin + (innerWidth - shownWidth) + (shownWidth - modeWidth) / 2,
                    kCardMargin + (titleHeight - kModeHeight) / 2, modeWidth, kModeHeight);

    const int switchTop = kCardMargin + std::min (std::max (getHeight() - 2 * kCardMargin, 0), kSwitchRowTop);
    const int rootWidth = rootBass.naturalWidth();
    const int limitWidth = limitVoices.naturalWidth();
    rootBass.setBounds (kCardMargin, switchTop, std::min (innerWidth, rootWidth), controls::kSwitchHeight);
    // The switches stack when their two natural widths plus the gap exceed the row, with the
    // second one 34 px lower. For example, innerWidth 300 with widths 110 and 120 needs 254, so
    // both stay on one row and the limit switch goes at margin + 134.
    if (innerWidth < rootWidth + limitWidth + kSwitchGap)
    {
        limitVoices.setBounds (kCardMargin, switchTop + kSecondSwitchRow, std::min (innerWidth, limitWidth),
                               controls::kSwitchHeight);
    }
    else
    {
        const int rootShown = std::min (innerWidth, rootWidth);
        const int gap = std::min (innerWidth - rootShown, kSwitchGap);
        limitVoices.setBounds (kCardMargin + rootShown + gap, switchTop, std::min (innerWidth - rootShown - gap, limitWidth),
                               controls::kSwitchHeight);
    }
}

} // namespace mup::ui
