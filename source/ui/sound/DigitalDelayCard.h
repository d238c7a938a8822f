// The FX page's editor of the mix-bus digital delay: power and Ping Pong switches, Time, Feedback,
// Tone and Mix knobs and an echo plot over three seconds on a beat grid. The time is free (ms) or a
// tempo division; a right-click on the Time knob flips between the two. A handle on the first echo
// sets time and feedback by dragging, and note hits make the dry bar and then each echo glow.
#pragma once

#include "ui/controls/FramePacer.h"
#include "ui/controls/RingKnob.h"
#include "ui/controls/SwitchToggle.h"
#include "ui/sound/EffectCard.h"
#include "ui/sound/detail/FrameBeat.h"

#include <vector>

namespace mup::ui
{

class DigitalDelayCard : public EffectCard
{
public:
    struct Echo
    {
        float seconds = 0.0f;
        float level = 0.0f;
        bool right = false;
    };

    struct Hit
    {
        double seconds = 0.0;
        float level = 0.0f;
    };

    static constexpr int kDivisions = 8;
    static constexpr int kMaxHits = 32;
    static constexpr double kPlotSeconds = 3.0;

    DigitalDelayCard();

    juce::String busTag;
    SwitchToggle syncSwitch;
    SwitchToggle pingPongSwitch;
    RingKnob timeKnob, feedbackKnob, toneKnob, mixKnob;

    bool isSynced() const { return timeKnob.getMaximum() < 20.0; }
    void setSync (bool sync, juce::NotificationType notification);
    /** Shows a stored delay time without notification: synced to a division, or free in ms. The
        free time of a stored sound is remembered as a user's edit is, so a trip through synced mode
        brings it back. */
    void showTime (bool sync, int division, double freeMs);
    double timeSeconds() const;
    static juce::String divisionName (int i);
    static double divisionBeats (int i);
    void setTempo (double bpm);
    double getTempo() const { return tempoBpm; }
    double getLastFreeMs() const { return lastFreeMs; }

    std::vector<Echo> echoes() const;
    static double nowSeconds();
    void noteHit (float level);
    const std::vector<Hit>& getHits() const { return hits; }
    float echoGlow (int i) const;
    void setBusTag (const juce::String& text);

    juce::Rectangle<int> getPlotBounds() const { return plotBounds; }
    juce::Rectangle<float> plotArea() const;
    float xForSeconds (float t) const;
    juce::Point<float> timeHandle() const;
    void dragTo (juce::Point<float> position);
    bool isDragging() const { return dragging; }
    bool isAnimating() const { return frames.isRunning(); }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void visibilityChanged() override;

private:
    void nextFrame();
    void edited();
    int nearestDivisionLog (double seconds) const;
    int nearestDivisionLinear (double seconds) const;
    float laneHeight() const;
    float baseline() const;
    /** The glow of hits whose age, shifted by `offset` seconds, is within the glow window. */
    float glowAt (double offset) const;

    double tempoBpm = 120.0;
    double lastFreeMs = 375.0;
    std::vector<Hit> hits;
    controls::FramePacer pacer { 60 };
    sound::detail::FrameTimer frames { [this] { nextFrame(); } };
    bool dragging = false;
    juce::Rectangle<int> plotBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DigitalDelayCard)
};

} // namespace mup::ui
