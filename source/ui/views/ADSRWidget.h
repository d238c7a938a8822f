// An attack–decay–sustain–release envelope drawn as a curve over a centre line, edited by dragging
// four handles: the ends of attack, decay and release sideways and the sustain level up and down.
// It can show where a playing envelope is (a live level line, the active stage shaded), flash on
// a trigger and emphasise a stage chosen by its owner. It starts no timer: the owner feeds it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace mup
{

class ADSRWidget : public juce::Component
{
public:
    enum class Stage : int
    {
        Idle = 0,
        Attack = 1,
        Decay = 2,
        Sustain = 3,
        Release = 4,
    };

    /** The handles, as `hitHandle` reports them. */
    enum Handle : int
    {
        noHandle = 0,
        attackHandle = 1,
        decayHandle = 2,
        releaseHandle = 3,
        sustainHandle = 4,
    };

    ADSRWidget();

    /** After every drag step, with the new values. */
    std::function<void (float attack, float decay, float sustain, float release)> onChange;

    /** Vertical scale of the curve, −1..1; negative values hang the curve below the centre line.
        The owner writes it and repaints. */
    float depth = 1.0f;

    /** Clamped to 0..2, 0..2, 0..1 and 0..3; does not call onChange. */
    void setEnvelope (float attack, float decay, float sustain, float release);
    void setCurveColour (juce::Colour colour);
    void setExternalHighlight (Stage stage);
    /** A negative level with Idle when nothing plays. */
    void setLiveState (float level, Stage stage);
    /** The live state from the synthesizer's published envelope stage (its own numbering, with a
        short fade before a retriggered attack) and level: idle shows nothing. */
    void followSynth (float level, int synthStage);
    /** The widget's stage for a stage number the synthesizer publishes. */
    static Stage stageFromSynth (int synthStage);
    void flashTrigger();
    void notify();

    float getAttack() const { return attack; }
    float getDecay() const { return decay; }
    float getSustain() const { return sustain; }
    float getRelease() const { return release; }
    float getLiveLevel() const { return liveLevel; }
    Stage getLiveStage() const { return liveStage; }
    int getHoverHandle() const { return hoverHandle; }
    int getDragHandle() const { return dragHandle; }
    int getExternalHandle() const { return externalHandle; }
    juce::Colour curveColourNow() const;

    // Geometry, recomputed on every use.
    juce::Rectangle<float> plot() const;
    float attackX() const;
    float decayX() const;
    float sustainStartX() const;
    float releaseX() const;
    float sustainY() const;
    float levelY (float level) const;
    int hitHandle (juce::Point<float> point) const;

    static inline const juce::Colour attackColour { 0xFF44CC44 };
    static inline const juce::Colour decayColour { 0xFFEEBB44 };
    static inline const juce::Colour sustainColour { 0xFF888888 };
    static inline const juce::Colour releaseColour { 0xFF4488CC };

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    float segment() const;

    float attack = 0.008f;
    float decay = 0.0f;
    float sustain = 1.0f;
    float release = 0.25f;
    std::optional<juce::Colour> curveColour;
    int dragHandle = 0;
    int hoverHandle = 0;
    int externalHandle = 0;
    float liveLevel = -1.0f;
    Stage liveStage = Stage::Idle;
    juce::uint32 flashStartMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ADSRWidget)
};

} // namespace mup
