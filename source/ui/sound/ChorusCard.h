// The FX page's editor of the mix-bus chorus: a power switch, the voice count (2, 3 or 4), Rate,
// Depth, Width and Mix knobs, and a preview that draws each voice as a trace of its delay modulation
// over the last three seconds, spread by its stereo position, thicker for a moment after a note.
#pragma once

#include "ui/controls/FramePacer.h"
#include "ui/controls/RingKnob.h"
#include "ui/controls/SegmentedControl.h"
#include "ui/sound/EffectCard.h"
#include "ui/sound/detail/FrameBeat.h"

namespace mup::ui
{

class ChorusCard : public EffectCard
{
public:
    ChorusCard();

    SegmentedControl voicesSelector;
    RingKnob rateKnob, depthKnob, widthKnob, mixKnob;

    int voices() const;
    void setVoices (int n, juce::NotificationType notification);
    float voicePan (int i) const;
    float voiceSwing (int i) const;
    void setPhase (double x);
    double getPhase() const { return lfoPhase; }
    void setAnimated (bool shouldAnimate);
    bool running() const;
    void noteHit (float level);
    float getHitLevel() const { return hitLevel; }
    bool isAnimating() const { return frames.isRunning(); }

    juce::Rectangle<int> getPlotBounds() const { return plotBounds; }
    juce::Rectangle<int> getCaptionBounds() const { return captionBounds; }
    /** What a frame of the animation repaints: the inside of the preview where the traces and
        dots move, not its frame or the pan meter, which stand still while the phase moves. */
    juce::Rectangle<int> getAnimatedArea() const;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void visibilityChanged() override { updateTimer(); }

private:
    void nextFrame();
    void edited();
    void updateTimer();
    void paintVoices (juce::Graphics& g);

    double lfoPhase = 0.0;
    double lastTickMs = 0.0;
    controls::FramePacer pacer { 60 };
    float hitLevel = 0.0f;
    bool animated = true;
    juce::Rectangle<int> plotBounds, captionBounds;
    juce::Path trace, stroked; // reused by every paint
    sound::detail::FrameTimer frames { [this] { nextFrame(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChorusCard)
};

} // namespace mup::ui
