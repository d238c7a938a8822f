// One envelope card: an enable switch and title, the draggable envelope curve, four knobs for
// attack, decay, sustain and release, and a centre-zero depth slider.
#pragma once

#include "synth/dsp/DspTypes.h"
#include "theme_editor/DepthSlider.h"
#include "theme_editor/KnobRow.h"
#include "ui/views/ADSRWidget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace mup::theme_editor
{
class ADSREnvelopePanel : public juce::Component
{
public:
    explicit ADSREnvelopePanel (const juce::String& title);

    std::function<void (float attack, float decay, float sustain, float release)> onEnvelopeChanged;
    std::function<void (bool)> onEnabledChanged;
    std::function<void (float)> onDepthChanged;
    std::function<void (float)> onEffectiveDepth;

    /** Seconds, seconds, 0..1, seconds; sets the curve and the knobs without notifying. */
    void setEnvelope (float attack, float decay, float sustain, float release);
    void setDestination (mup::dsp::ModTarget target);
    mup::dsp::ModTarget getDestination() const { return destination; }

    void setCurveColour (juce::Colour colour);
    /** 1: the scale highlight colour; anything else the accent. Clears a custom colour. */
    void setCurveColourRole (int role);
    juce::Colour getCurveColour() const;

    void setEnabled (bool enabled);
    bool isEnvelopeEnabled() const { return enableToggle.getToggleState(); }
    /** −1..1. */
    void setDepth (float depth);
    void syncControlsFromState();
    void pushChanged();
    /** The synthesizer's level and stage of this envelope; `trigger` flashes the curve. */
    void pollLiveState (float level, int stage, bool trigger);

    void applyThemeColours();
    void applyEnvEnablement();
    void lookAndFeelChanged() override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    float getAttack() const { return attack; }
    float getDecay() const { return decay; }
    float getSustain() const { return sustain; }
    float getRelease() const { return release; }

    juce::ToggleButton& getEnableToggle() { return enableToggle; }
    juce::Label& getTitleLabel() { return titleLabel; }
    DepthSlider& getDepthSlider() { return depthSlider; }
    juce::Label& getDepthLabel() { return depthLabel; }
    mup::ADSRWidget& getCurve() { return curve; }
    KnobRow& getKnob (int index); // 0 attack, 1 decay, 2 sustain, 3 release

private:
    static KnobRow::Params knobParams (const char* name, double maximum, double defaultValue, const char* suffix,
                                       const char* tooltip);
    void knobsChanged();
    void setKnobsSilently();

    juce::ToggleButton enableToggle;
    juce::Label titleLabel;
    DepthSlider depthSlider;
    juce::Label depthLabel;
    mup::ADSRWidget curve;
    KnobRow attackKnob;
    KnobRow decayKnob;
    KnobRow sustainKnob;
    KnobRow releaseKnob;
    mup::dsp::ModTarget destination = mup::dsp::ModTarget::Amplitude;
    int curveColourRole = 0;
    std::optional<juce::Colour> customCurveColour;
    bool liveCleared = false;
    float attack = 0.008f;
    float decay = 0.0f;
    float sustain = 1.0f;
    float release = 0.25f;
};

} // namespace mup::theme_editor
