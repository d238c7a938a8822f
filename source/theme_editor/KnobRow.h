// One labelled rotary knob: the name above, the value below (typed in after a double click), an
// optional note readout, reset to default, hover callbacks and a drawn modulation overlay.
#pragma once

#include "theme_editor/ResetSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mup::theme_editor
{
class KnobRow : public juce::Component
{
public:
    struct Params
    {
        juce::String name;
        double minimum = 0.0;
        double maximum = 100.0;
        double interval = 1.0;
        double defaultValue = 0.0;
        juce::String suffix;
        int decimals = 0;
        juce::String tooltip;
        /** 0 linear; 1 mid-point at skewMidPoint (1000 when not positive); 2 mid-point at the centre
            of the range; 3 mid-point at skewMidPoint when positive, else linear. */
        int skewMode = 0;
        double skewMidPoint = 1000.0;
        double displayMultiplier = 1.0;
        /** Transparent: the theme's knob colour. */
        juce::Colour knobColour;
        std::function<juce::String (double)> valueFormatter;
        std::function<juce::String (float)> noteFormatter;
        int noteOctave = 4;
        std::function<float (const juce::String&, int octave)> noteParser;
    };

    explicit KnobRow (const Params& params);
    ~KnobRow() override;

    /** The snapped value after every knob movement and typed value. */
    std::function<void (float)> onValueChange;
    std::function<void (KnobRow&)> onHoverStart;
    std::function<void (KnobRow&)> onHoverEnd;

    /** Snaps, sets the knob without notification and refreshes the texts. */
    void setValueSilent (float value);
    float getValue() const { return (float) knob.getValue(); }

    void setKnobColour (juce::Colour colour);
    juce::Colour knobColour() const;

    /** The value as the value label shows it. */
    juce::String valueText (double value) const;

    void setNoteDisplayEnabled (bool on, std::function<juce::String (float)> formatter = {},
                                std::function<juce::Colour (float)> colourFor = {});
    void setNoteParser (std::function<float (const juce::String&, int)> parser);
    void setNoteOctave (int octave);

    void setModulationValue (float value, juce::Colour colour);
    void setModulationDepth (float value, juce::Colour colour);
    void setModulationSpan (float span, juce::Colour colour);
    void clearModulation();
    void setEffectiveBase (float value);
    void applyScaling();

    void applyThemeColours();
    void lookAndFeelChanged() override;
    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;

    ResetSlider<juce::Slider>& getKnob() { return knob; }
    juce::Label& getNameLabel() { return nameLabel; }
    juce::Label& getValueLabel() { return valueLabel; }
    juce::Label& getNoteLabel() { return noteLabel; }
    const Params& getParams() const { return params; }

private:
    /** A label whose editor is only as wide as its text. */
    class ValueLabel : public juce::Label
    {
    protected:
        void editorShown (juce::TextEditor* editor) override;
    };

    class KnobMouseListener : public juce::MouseListener
    {
    public:
        explicit KnobMouseListener (KnobRow& owner)
            : row (owner)
        {
        }
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;

    private:
        KnobRow& row;
    };

    void init (const Params& p);
    float snapped (double value) const;
    void knobMoved();
    void valueTyped();
    void noteTyped();
    void updateNoteDisplay();
    float proportionOf (double value);

    ResetSlider<juce::Slider> knob;
    juce::Label nameLabel;
    ValueLabel valueLabel;
    Params params;
    KnobMouseListener knobMouseListener { *this };
    float modulationMarker = -1.0f;
    float modulationSpan = 0.0f;
    float effectiveBase = -1.0f;
    juce::Colour modulationColour;
    bool noteDisplay = false;
    juce::Label noteLabel;
    std::function<juce::String (float)> noteDisplayFormatter;
    std::function<juce::Colour (float)> noteColourFor;
};

} // namespace mup::theme_editor
