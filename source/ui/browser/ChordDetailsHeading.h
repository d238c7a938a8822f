// The chord's heading in the chord details: the degree, name and notes labels of the plain layouts
// and the coloured header band of the others, with the harmonic role the degree gives.
#pragma once

#include "ui/browser/ChordDetailsHeaderLabel.h"
#include "ui/browser/ChordDetailsModel.h"
#include "ui/controls/ChordHeader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

namespace mup::ui
{

class ChordDetailsHeading
{
public:
    ChordDetailsHeading();

    /** Role names by harmonic function. */
    static inline const juce::StringArray kRoles { "Home", "Lift", "Tension", "Outside" };

    ChordDetailsHeaderLabel degree { ChordDetailsHeaderLabel::accent };
    ChordDetailsHeaderLabel name { ChordDetailsHeaderLabel::text };
    ChordDetailsHeaderLabel notes { ChordDetailsHeaderLabel::dim };
    ChordHeader band;

    /** The labels for the model's chord; a given degree replaces the computed one. */
    void showLabels (const ChordDetailsModel& model, const std::optional<juce::String>& explicitDegree, bool jazzSymbols);

    /** What the band shows besides its own drawing: the note chips and the function's colour. */
    struct BandShown
    {
        std::vector<juce::String> chips;
        juce::Colour colour;
    };
    /** The band from the model and the labels' texts. */
    BandShown updateBand (const ChordDetailsModel& model);

    void repaintLabels();
};

} // namespace mup::ui
