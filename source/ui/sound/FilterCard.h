// The Sound page's editor of the per-voice filter: power and key-tracking switches, type and style
// selectors, Cutoff, Resonance and Mix knobs, and the response plot whose handle drags cutoff
// (across) and resonance (up and down). The plot follows the knobs' live values, so it moves with
// the modulated cutoff the page shows on the Cutoff knob.
#pragma once

#include "synth/dsp/DspTypes.h"
#include "synth/dsp/Filter.h"
#include "ui/controls/RingKnob.h"
#include "ui/controls/SegmentedControl.h"
#include "ui/controls/SelectBox.h"
#include "ui/controls/SwitchToggle.h"
#include "ui/sound/EffectCard.h"

namespace mup::ui
{

class FilterCard : public EffectCard
{
public:
    /** The knob's travel stops at Q 10; the filter itself takes more. */
    static constexpr double kMaxResonance = 10.0;

    FilterCard();
    ~FilterCard() override;

    SwitchToggle keyTrackingSwitch;
    SegmentedControl typeSelector;
    SelectBox styleSelector;
    RingKnob cutoffKnob;
    RingKnob resonanceKnob;
    RingKnob mixKnob;

    dsp::FilterType type() const;
    dsp::FilterStyle style() const;
    /** Ignored for a type above band-pass's number 2. */
    void setType (dsp::FilterType t, juce::NotificationType notification);
    void setStyle (dsp::FilterStyle s, juce::NotificationType notification);

    /** A short text in the plot's top corner naming what modulates the cutoff; empty for none. */
    void setModulationTag (const juce::String& tag);
    const juce::String& getModulationTag() const { return modulationTag; }

    /** The plotted level in dB at a frequency: the mixed response, clamped to −36..+18 dB. */
    float responseDb (float hz) const;

    juce::Rectangle<float> plotArea() const;
    float xForHz (float hz) const;
    float yForDb (float db) const;
    juce::Point<float> cutoffPoint() const;

    /** A plot position to cutoff (across, logarithmic) and resonance (up, logarithmic), notifying. */
    void dragTo (juce::Point<float> position);

    juce::Rectangle<int> getPlotBounds() const { return plotBounds; }
    juce::Rectangle<int> getCaptionBounds() const { return captionBounds; }
    bool isDragging() const { return dragging; }

    /** Where the value pair of the plot sits for a cutoff point: above, below, right, left of the
        handle, else the opposite corner. Exposed for the layout tests. */
    juce::Rectangle<float> valuePairBounds (juce::Point<float> handle, float pairWidth, juce::Rectangle<float> tag) const;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void paintPlot (juce::Graphics& g);
    juce::Rectangle<float> tagBounds (juce::Point<float> handle) const;

    mutable dsp::Filter preview;
    juce::String modulationTag;
    bool dragging = false;
    juce::Rectangle<int> plotBounds, captionBounds;
    juce::Path curve, area, stroked; // reused by every paint

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterCard)
};

} // namespace mup::ui
