// The preview's state (key, scale, chord preset, inversion, fret view options) and the single-key
// commands that change it, pushed into whichever instrument views are present.
#pragma once

#include "core/mup_types.h"
#include "ui/views/FretShape.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace mup
{
class PianoWidget;
class FretboardWidget;
class Fret5Widget;
class MiniFretboardWidget;
class ChordCell;
} // namespace mup

namespace mup::widget_preview
{

struct ChordPreset
{
    const char* displayName;
    const char* rootName;
    const char* quality; // short code
    FretShape shape;
    int shapeRootPc;
};

/** The five chord presets the Up and Down keys step through. */
const std::array<ChordPreset, 5>& chordPresets();

struct PreviewState
{
    std::uint8_t root = 0;
    mup_scale_type_t scaleType = MUP_SCALE_MAJOR; // derived from scaleIndex by applyState
    int scaleIndex = 0;                           // 0 Major, 1 Natural Minor, 2 Harmonic Minor
    int startNote = 48;
    int octaves = 2;
    int presetIndex = 0;
    std::uint8_t inversion = 0;
    bool mirrored = false;
    int fret12Orientation = 0; // 0 horizontal, 1 vertical
    int fret5Orientation = 1;  // 1 vertical chord box, 0 horizontal tab
    juce::String dotLabelMode { "fret" };
    FretShape chordShape = chordPresets()[0].shape;
    int shapeRootPc = 0;
};

/** The widgets the state drives; any of them may be absent. */
struct PreviewTargets
{
    PianoWidget* piano = nullptr;
    FretboardWidget* fretboard = nullptr;
    Fret5Widget* fret5 = nullptr;
    MiniFretboardWidget* mini = nullptr;
    std::array<ChordCell*, 3> cells {};
};

struct KeyResult
{
    bool handled = false;
    bool needsRelayout = false;
    juce::String status;
};

void applyState (const PreviewTargets& targets, PreviewState& state);

/** `stepTheme` (may be empty) moves the theme selection by +1 or −1 for "]" and "[". */
KeyResult handleKeyPress (const juce::KeyPress& key, const PreviewTargets& targets, PreviewState& state,
                          const std::function<void (int)>& stepTheme);

/** The (key, description) rows of the help screen. */
std::vector<std::pair<juce::String, juce::String>> shortcutList();

/** "C Major", "F# Harmonic Minor". */
juce::String scaleStatusLine (const PreviewState& state);

/** Copies preset 0..4 into the state; other indices change nothing. */
void loadPreset (PreviewState& state, int index);

/** The MIDI notes of diatonic triad `degree` (0-based) in the state's key, inverted by the state's
    inversion, placed from the octave above the start note; empty for a degree outside the scale. */
std::vector<int> degreeMidis (const PreviewState& state, int degree);

/** The note names the chord cells show for the state's preset ("C4", "E4", "G4"): the preset
    inverted by the state's inversion from the octave above the start note; empty when the
    preset's symbol does not parse. */
juce::StringArray presetNoteNames (const PreviewState& state);

/** Every descendant of the component stops taking the keyboard focus, also on a click. */
void preventKeyboardFocusSteal (juce::Component& component);

} // namespace mup::widget_preview
