// What the chord details' layouts measure: the natural widths of the stepper tags and values, the
// text widths of labels, and the room a hover note needs. Measured with the theme's fonts.
#pragma once

#include "ui/browser/ChordDetailsLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace mup::ui
{

struct ChordDetailsMeasures
{
    /** The widest stepper tag, with or without its key badge. */
    static int chipTagNaturalWidth();
    /** The widest stepper value. */
    static int chipValueNaturalWidth();
    /** A label's text width with the label's padding. */
    static int labelTextWidth (const juce::Label& label);
    /** Room for the hover note after the panel's second row: a wide note name at the hover label's
        size, the label's padding, its margin and a gap. */
    static int hoverRoom();
    /** The design metrics with the measured stepper widths. */
    static ChordDetailsLayout::Metrics metrics();
};

} // namespace mup::ui
