// The chord details' voicing controls: the inversion, octave and guitar voicing steppers, the fret
// view button and the three fret switches, with their key hints, tooltips, values and enabling.
// The panel places them and turns their clicks into its operations.
#pragma once

#include "ui/browser/ChordDetailsModel.h"
#include "ui/browser/ChordDetailsStepper.h"
#include "ui/controls/RuledButton.h"
#include "ui/controls/SwitchToggle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace mup::ui
{

class ChordDetailsControls
{
public:
    ChordDetailsControls();

    ChordDetailsStepper inversion;
    ChordDetailsStepper octave;
    ChordDetailsStepper voicing;
    RuledButton fretView { {} };
    SwitchToggle leftHanded { "Left-Handed" };
    SwitchToggle showNotes { "Show Notes" };
    SwitchToggle showScale { "Show Scale" };

    std::array<ChordDetailsStepper*, 3> steppers() { return { &inversion, &octave, &voicing }; }
    std::array<const ChordDetailsStepper*, 3> steppers() const { return { &inversion, &octave, &voicing }; }

    /** The tags' key badges and the switches' hints; none while key hints are hidden. */
    void refreshKeybindTexts (bool keybindsShown, bool neckActive);
    void refreshFretViewButton (bool keybindsShown, bool neckActive);

    /** Dashes and every step button disabled. */
    void showEmpty();
    /** The model's inversion, octave and guitar voicing, with the steps it allows. */
    void showVoicing (const ChordDetailsModel& model);

    void applyThemeColours();
    /** The value boxes behind the stepper values. */
    void paintValueBoxes (juce::Graphics& g) const;

    static juce::String emptyValue();
};

} // namespace mup::ui
