/*
 * Builds and refreshes the chord details' voicing controls: the three steppers, the fret view
 * button and three switches. The constructor styles the stepper labels and writes tooltips naming
 * the keys KeybindMap holds at that moment, while refreshKeybindTexts rewrites the tag badges and
 * switch hints whenever it is called, then updates the fret view button. showEmpty and showVoicing
 * fill the stepper values and enable the step arrows from a ChordDetailsModel. applyThemeColours
 * sets fonts and colours. paintValueBoxes is left to the owner's paint and draws behind the value
 * labels at whatever bounds they have been given.
 */
#include "ui/browser/ChordDetailsControls.h"

#include "persistence/KeybindMap.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "ui/controls/Metrics.h"

namespace mup::ui
{

namespace
{

// Asks the shared KeybindMap for the display text of the key bound to an action.
juce::String keyDisplay (const char* actionId)
{
    return KeybindMap::instance().keyDisplay (actionId);
}

// Asks KeybindMap for the tooltip suffix of an action's key, appended straight after the tooltip
// text.
juce::String keyHintSuffix (const char* actionId)
{
    return KeybindMap::instance().keyHintSuffix (actionId);
}

// Ordinals for the first three inversions. Any other number gets "th", so 4 shows "4th" and 5
// shows "5th".
juce::String inversionText (int inversion)
{
    switch (inversion)
    {
        case 0: return "Root";
        case 1: return "1st";
        case 2: return "2nd";
        case 3: return "3rd";
        default: break;
    }
    return juce::String (inversion) + "th";
}

} // namespace

// A single character, built from its code point, shown wherever a stepper or the name has no
// value.
juce::String ChordDetailsControls::emptyValue()
{
    return juce::String::charToString ((juce::juce_wchar) 0x2014);
}

ChordDetailsControls::ChordDetailsControls()
{
    // Tags are left-aligned and values centred. A minimum horizontal scale of 1 keeps value text
    // from being squashed. The value label passes every click through to whatever lies beneath it.
    for (auto* stepper : steppers())
    {
        stepper->tag.setJustificationType (juce::Justification::centredLeft);
        stepper->value.setJustificationType (juce::Justification::centred);
        stepper->value.setMinimumHorizontalScale (1.0f);
        stepper->value.setInterceptsMouseClicks (false, false);
    }

    // Tooltips name the keys bound when the panel is made; the tags' badges follow rebinding.
    voicing.previous.setTooltip ("Previous guitar voicing (Shift+" + keyDisplay ("cycle_voicing") + ")");
    // Previous voicing is the same key with Shift, so its tooltip above builds that text itself
    // instead of taking a suffix.
    voicing.next.setTooltip ("Next guitar voicing" + keyHintSuffix ("cycle_voicing"));
    inversion.previous.setTooltip ("Previous inversion" + keyHintSuffix ("inversion_down"));
    inversion.next.setTooltip ("Next inversion" + keyHintSuffix ("inversion_up"));
    octave.previous.setTooltip ("Lower chord octave" + keyHintSuffix ("octave_down"));
    octave.next.setTooltip ("Raise chord octave" + keyHintSuffix ("octave_up"));
    showNotes.setTooltip ("Toggle note name display on fretboard" + keyHintSuffix ("show_note_names"));
    showScale.setTooltip ("Toggle scale display on fretboard" + keyHintSuffix ("scale_fret12"));
    leftHanded.setTooltip ("Mirror the fretboards for left-handed players" + keyHintSuffix ("handedness"));
}

void ChordDetailsControls::refreshKeybindTexts (bool keybindsShown, bool neckActive)
{
    // Hides every hint while key hints are turned off, so tags and switches show only their names.
    const auto hint = [keybindsShown] (const juce::String& text) { return keybindsShown ? text : juce::String(); };
    // The tag's badge lists both step keys, down first, separated by a space.
    inversion.tag.setNameAndHint ("Inversion", hint (keyDisplay ("inversion_down") + " " + keyDisplay ("inversion_up")));
    octave.tag.setNameAndHint ("Octave", hint (keyDisplay ("octave_down") + " " + keyDisplay ("octave_up")));
    voicing.tag.setNameAndHint ("Guitar Voicing", hint (keyDisplay ("cycle_voicing")));
    showNotes.setKeyHint (hint (keyDisplay ("show_note_names")));
    // Unbound, the scale switch shows no badge rather than the "-" of an unbound key.
    const bool scaleKeyBound = KeybindMap::instance().get ("scale_fret12").isValid();
    showScale.setKeyHint (scaleKeyBound ? hint (keyDisplay ("scale_fret12")) : juce::String());
    // The fret view button carries a key hint too, so it is refreshed with the rest.
    refreshFretViewButton (keybindsShown, neckActive);
}

void ChordDetailsControls::refreshFretViewButton (bool keybindsShown, bool neckActive)
{
    // The bracketed key appears in the button text only while hints are shown. The tooltip always
    // names it and describes the figure the press switches to: the 5-fret diagram while the neck
    // is active, otherwise the 12-fret neck.
    const auto key = keyDisplay ("fret_diagram");
    fretView.setButtonText (keybindsShown ? "Fret View [" + key + "]" : juce::String ("Fret View"));
    fretView.setTooltip (neckActive ? "Switch to 5-fret chord diagram (" + key + ")" : "Switch to 12-fret neck view (" + key + ")");
}

void ChordDetailsControls::showEmpty()
{
    for (auto* stepper : steppers())
    {
        // Only the steppers are cleared. The switches and the fret view button keep their states.
        stepper->value.setText (emptyValue(), juce::dontSendNotification);
        stepper->previous.setEnabled (false);
        stepper->next.setEnabled (false);
    }
}

void ChordDetailsControls::showVoicing (const ChordDetailsModel& model)
{
    inversion.value.setText (inversionText (model.inversion()), juce::dontSendNotification);
    octave.value.setText (juce::String (model.effectiveMidiOctave()), juce::dontSendNotification);
    // The voicing count of zero shows the empty placeholder. Otherwise the index is shown
    // one-based, so index 0 of 3 reads "1/3".
    voicing.value.setText (model.voicingCount() == 0 ? emptyValue()
                                                     : juce::String (model.voicingIndex() + 1) + "/" + juce::String (model.voicingCount()),
                           juce::dontSendNotification);

    const bool unlocked = ! model.isLocked();
    // Inverting needs at least two sounding notes and an unlocked chord.
    const bool inversions = model.voicingMidiNotes().size() >= 2 && unlocked;
    inversion.previous.setEnabled (inversions);
    inversion.next.setEnabled (inversions);
    // An arrow is on exactly when pressing it moves what sounds by an octave, from the octave shown.
    octave.previous.setEnabled (model.canCycleBaseOctave (-1));
    octave.next.setEnabled (model.canCycleBaseOctave (1));
    // Cycling needs at least two voicings, and the chord must be unlocked.
    const bool voicings = model.voicingCount() >= 2 && unlocked;
    voicing.previous.setEnabled (voicings);
    voicing.next.setEnabled (voicings);
}

void ChordDetailsControls::applyThemeColours()
{
    // Tags and values share one bold 14-point font.
    const auto font = getDefaultFont (14.0f).boldened();
    for (auto* stepper : steppers())
    {
        stepper->tag.setFont (font);
        stepper->value.setFont (font);
        stepper->value.setColour (juce::Label::textColourId, MUPColors::COLOR_TEXT);
    }
    // The three switches get the theme's text colour, the accent for an active tick and the chord
    // border colour for a disabled tick.
    for (auto* toggle : { &leftHanded, &showNotes, &showScale })
    {
        toggle->setColour (juce::ToggleButton::textColourId, MUPColors::COLOR_TEXT);
        toggle->setColour (juce::ToggleButton::tickColourId, MUPColors::COLOR_ACCENT);
        toggle->setColour (juce::ToggleButton::tickDisabledColourId, MUPColors::COLOR_CHORD_BORDER);
    }
}

void ChordDetailsControls::paintValueBoxes (juce::Graphics& g) const
{
    for (const auto* stepper : steppers())
    {
        const auto& value = stepper->value;
        // Skips a value that is hidden or not yet given bounds, so nothing is drawn at the origin
        // before layout.
        if (! value.isVisible() || value.getBounds().isEmpty())
            continue;
        g.setColour (MUPColors::COLOR_CONTROL_INACTIVE);
        g.fillRect (value.getBounds());
        g.setColour (MUPColors::COLOR_BORDER);
        // The outline is drawn inside the same bounds, at the controls' outline width truncated to
        // whole pixels.
        g.drawRect (value.getBounds(), (int) controls::kOutline);
    }
}

} // namespace mup::ui
