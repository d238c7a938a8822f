// A text label of the chord details (degree, name, notes, shape, hover note) that draws note names
// with the musical sharp and flat signs, in one of three inks read from the theme at each paint.
#pragma once

#include "theme/MupTheme.h"

namespace mup::ui
{

class ChordDetailsHeaderLabel : public AccidentalTextLabel
{
public:
    enum Ink : int
    {
        accent = 0, // COLOR_ACCENT
        text = 1,   // COLOR_TEXT
        dim = 2     // COLOR_TEXT_DIM
    };

    explicit ChordDetailsHeaderLabel (Ink ink);

    Ink getInk() const { return ink; }
    juce::Colour inkColour() const;

    void paint (juce::Graphics& g) override;

private:
    const Ink ink;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordDetailsHeaderLabel)
};

} // namespace mup::ui
