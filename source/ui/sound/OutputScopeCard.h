// What the synthesizer plays: a triggered oscilloscope of the mono mix with fading trails, a
// goniometer and a two-bar peak meter with a held-peak readout, watching the output before or after
// the effects. The card pulls samples itself on the message thread through a source its owner
// binds, 30 times a second while on screen and not at all otherwise; it stops drawing after a run
// of silent refreshes.
#pragma once

#include "ui/controls/SegmentedControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace mup::ui
{

class OutputScopeCard : public juce::Component
    , private juce::Timer
{
public:
    enum class Tap
    {
        PreFx = 0,
        PostFx = 1
    };

    /** Writes the newest `count` samples of each channel, oldest first. */
    using Source = std::function<void (float* left, float* right, int count)>;

    static constexpr int kBufferSize = 2048;
    static constexpr int kShowingIntervalMs = 33;
    /** Silent refreshes that still draw; the display then freezes until the signal returns. */
    static constexpr int kSilentRefreshesDrawn = 19;

    OutputScopeCard();
    ~OutputScopeCard() override;

    SegmentedControl tapSelector;
    std::function<void (Tap)> onTapChange;

    /** With a source the card refreshes itself while it is on screen; an empty source stops the timer. */
    void setSource (Source newSource);
    void setTap (Tap newTap, juce::NotificationType notification);
    Tap tap() const;
    void tapChanged (juce::NotificationType notification);
    static juce::Colour traceColour (Tap t);

    /** One update: pull, measure, find the trigger, build the newest trail, repaint. */
    void refresh();
    /** For owners without a source: appends samples to both buffers. */
    void pushSamples (const float* left, const float* right, int count);
    /** Fills the buffers with a synthetic stereo test signal at a time in seconds and refreshes. */
    void simulate (double t);

    juce::Rectangle<float> wellBounds() const { return well; }
    juce::Rectangle<float> scopeBounds() const { return scope; }
    juce::Rectangle<float> gonioBounds() const { return gonio; }
    juce::Rectangle<float> meterBounds() const { return meter; }

    // What the display shows, for tests and benchmarks.
    float getGain() const { return gain; }
    float getPeak (int channel) const { return peak[(size_t) channel]; }
    float getHeldPeak (int channel) const { return heldPeak[(size_t) channel]; }
    int getTriggerIndex() const { return triggerIndex; }
    int getSilentRefreshes() const { return silentRefreshes; }
    int getTimerIntervalMs() const { return isTimerRunning() ? getTimerInterval() : 0; }
    const juce::Path& newestTrail() const { return trails[(size_t) trailIndex]; }
    int trailIndexNow() const { return trailIndex; }
    /** The readout text: "-inf dB" below 0.0001, else the held peak in dB, at least −80.0 dB. */
    juce::String readoutText() const;
    /** Refreshes that ended with a repaint (drawn), for the freeze tests. */
    int drawnRefreshes() const { return drawn; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

private:
    class ShowingWatcher;

    void timerCallback() override;
    void updateTimer();
    void clearTrails();

    Source source;
    std::array<float, kBufferSize> leftSamples {};
    std::array<float, kBufferSize> rightSamples {};
    std::array<juce::Path, 4> trails;
    int trailIndex = 0;
    int triggerIndex = kBufferSize / 2;
    float gain = 1.0f;
    std::array<float, 2> peak {};
    std::array<float, 2> heldPeak {};
    int silentRefreshes = 0;
    int drawn = 0;
    juce::Rectangle<float> well, scope, gonio, meter;
    juce::Path stroked, crossLines; // reused by every paint
    std::unique_ptr<ShowingWatcher> showingWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputScopeCard)
};

} // namespace mup::ui
