// The FX page's editor of the mix-bus tape-style delay: power and Freeze switches, Time, Feedback,
// Warmth, Wobble and Mix knobs, and a picture of the repeats as a stack of waveforms receding into
// the distance: quieter by the feedback, smoother by the warmth, swaying with the wobble.
#pragma once

#include "ui/controls/FramePacer.h"
#include "ui/controls/RingKnob.h"
#include "ui/controls/SwitchToggle.h"
#include "ui/sound/EffectCard.h"
#include "ui/sound/detail/FrameBeat.h"

#include <vector>

namespace mup::ui
{

class AnalogDelayCard : public EffectCard
{
public:
    struct Hit
    {
        double seconds = 0.0;
        float level = 0.0f;
    };

    static constexpr int kWaveSamples = 1024;
    static constexpr int kMaxHits = 32;

    AnalogDelayCard();

    juce::String busTag;
    SwitchToggle freezeSwitch;
    RingKnob timeKnob, feedbackKnob, warmthKnob, wobbleKnob, mixKnob;

    /** Ignored for a null or short input or one quieter than 0.02; otherwise resampled to 1024. */
    void setInputWave (const float* samples, int count);
    const std::vector<float>& getInputWave() const { return inputWave; }
    void noteHit (float level);
    const std::vector<Hit>& getHits() const { return hits; }
    static double nowSeconds();
    void setAnimated (bool shouldAnimate);
    void setBusTag (const juce::String& text);
    bool isAnimating() const { return frames.isRunning(); }
    double getWobblePhase() const { return wobblePhase; }

    std::vector<float> repeatLevels() const;
    void rebuild();
    const std::vector<std::vector<float>>& repeatWaves();
    juce::Colour repeatColour (int i, int count) const;

    juce::Rectangle<int> getPlotBounds() const { return plotBounds; }
    /** What a frame of the animation, an input wave or a note hit repaints: the inside of the
        plot's frame, where the repeats are drawn. */
    juce::Rectangle<int> getAnimatedArea() const;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void visibilityChanged() override { updateTimer(); }

private:
    void nextFrame();
    void edited();
    void updateTimer();
    void paintRepeats (juce::Graphics& g);

    std::vector<float> inputWave;
    std::vector<std::vector<float>> repeatSamples;
    double lastWarmth = -1.0, lastFeedback = -1.0, lastFreeze = -1.0;
    bool waveDirty = true;
    std::vector<Hit> hits;
    double wobblePhase = 0.0;
    double lastTickMs = 0.0;
    controls::FramePacer pacer { 60 };
    bool animated = true;
    juce::Rectangle<int> plotBounds;
    juce::Path wave, stroked;
    sound::detail::FrameTimer frames { [this] { nextFrame(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalogDelayCard)
};

} // namespace mup::ui
