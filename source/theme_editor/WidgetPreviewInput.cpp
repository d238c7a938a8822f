// Preview state: pushing it into the views, and the keys that change it.
#include "theme_editor/WidgetPreviewInput.h"

#include "core/mup_diatonic.h"
#include "core/mup_midi.h"
#include "core/mup_notes.h"
#include "core/mup_scales.h"
#include "theme_editor/mup_chord_match.h"
#include "ui/views/ChordCell.h"
#include "ui/views/Fret5Widget.h"
#include "ui/views/FretboardWidget.h"
#include "ui/views/MiniFretboardWidget.h"
#include "ui/views/PianoWidget.h"

#include <algorithm>

namespace mup::widget_preview
{

namespace
{

// Order matches scaleIndex 0, 1 and 2; applyState picks an entry with a wrapped modulo.
constexpr mup_scale_type_t kScaleTypes[] = { MUP_SCALE_MAJOR, MUP_SCALE_NATURAL_MINOR, MUP_SCALE_HARMONIC_MINOR };

FretShape shapeOf (std::array<int, 6> frets)
{
    FretShape shape;
    // A negative fret marks a string that is not played and becomes an empty optional.
    for (int s = 0; s < 6; ++s)
        shape[s] = frets[(size_t) s] < 0 ? std::optional<int>() : std::optional<int> (frets[(size_t) s]);
    return shape;
}

/** The octave whose C is the first C above the start note's octave. */
std::int8_t chordOctave (const PreviewState& state)
{
    // Integer division gives the next octave number: startNote 48 and 59 both give 4, startNote 60
    // gives 5.
    return (std::int8_t) ((state.startNote + 12) / 12 - 1);
}

std::vector<int> midisOf (const mup_chord_info_t& chord, std::int8_t octave)
{
    // Zeroed buffer of seven notes; only the first `count` entries the library fills are copied.
    std::uint16_t notes[7] {};
    std::uint8_t count = 0;
    mup_chord_to_midi (&chord, octave, notes, 7, &count);
    return std::vector<int> (notes, notes + count);
}

/** The chord's closed voicing from its root in the octave, with its lowest `inversion` notes
    moved an octave up, so an inversion changes which keys sound and not only their order. */
std::vector<int> invertedMidis (const mup_chord_info_t& chord, int inversion, std::int8_t octave)
{
    auto notes = midisOf (chord, octave);
    if (notes.empty())
        return notes;
    // The inversion wraps by note count: triad 60, 64, 67 with inversion 1 becomes 72, 64, 67,
    // sorted to 64, 67, 72; inversion 3 is root position again.
    const int steps = inversion % (int) notes.size();
    std::vector<int> result;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        const int note = (int) i < steps ? notes[i] + 12 : notes[i];
        // A raised note above 127 is dropped, so the result can hold fewer notes than the chord.
        if (note <= 127)
            result.push_back (note);
    }
    // Sorting puts the raised notes last, since they are now the highest.
    std::sort (result.begin(), result.end());
    return result;
}

juce::String noteName (int midi)
{
    char name[8] {};
    // Sharp spelling, and octave midi / 12 − 1, so 60 gives "C4" and 61 gives "C#4".
    mup_pc_to_note (midi % 12, MUP_ACCIDENTAL_SHARP, name, sizeof (name));
    return juce::String (name) + juce::String (midi / 12 - 1);
}

int diatonicChords (const PreviewState& state, mup_chord_info_t (&chords)[7])
{
    std::uint8_t count = 0;
    // Returns how many chords the library filled, at most seven, which may be fewer than the array
    // holds.
    mup_get_diatonic_chords (state.root, state.scaleType, 0, chords, 7, &count);
    return count;
}

const ChordPreset& currentPreset (const PreviewState& state)
{
    // The double modulo keeps any presetIndex, negative too, in 0..4: −1 selects preset 4.
    return chordPresets()[(size_t) (((state.presetIndex % 5) + 5) % 5)];
}

void applyCells (const PreviewTargets& targets, const PreviewState& state)
{
    const auto& preset = currentPreset (state);
    const juce::String root (preset.rootName);
    const juce::String quality (preset.quality);
    const auto names = presetNoteNames (state);

    // All cells show the same chord; cell 1 is always drawn selected and cell 2 always with its
    // play bar, whatever the state.
    for (size_t i = 0; i < targets.cells.size(); ++i)
        if (auto* cell = targets.cells[i])
        {
            cell->setChord (root, quality, names);
            cell->setSelected (i == 1);
            cell->setShowPlayBar (i == 2);
        }
}

bool isLetter (const juce::KeyPress& key, char upper)
{
    // Matches the letter in either case; modifiers are not checked, so Shift+O matches 'O' too.
    const int code = key.getKeyCode();
    return code == upper || code == upper - 'A' + 'a';
}

/** The digit 1..9 of a number key or a number-pad key, else 0. */
int digitOf (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    // Top-row digits are tried first, then number-pad codes numberPad0 + 1 to + 9.
    if (code >= '1' && code <= '9')
        return code - '0';
    for (int d = 1; d <= 9; ++d)
        if (code == juce::KeyPress::numberPad0 + d)
            return d;
    return 0;
}

KeyResult handled (juce::String status, bool relayout = false)
{
    // Every returned result marks the key as handled; relayout is requested only where a view
    // changes shape.
    return { true, relayout, std::move (status) };
}

} // namespace

juce::StringArray presetNoteNames (const PreviewState& state)
{
    const auto& preset = currentPreset (state);
    const juce::String root (preset.rootName);
    const juce::String quality (preset.quality);
    // Quality "M" is left out of the symbol, so the parser gets "C" for C major but "Am" for A
    // minor.
    const auto symbol = quality == "M" ? root : root + quality;

    juce::StringArray names;
    mup_chord_info_t chord {};
    // Only a return of 1 counts as parsed; otherwise the list stays empty.
    if (mup_chord_match_from_name (symbol.toRawUTF8(), &chord) == 1)
        for (const int midi : invertedMidis (chord, state.inversion, chordOctave (state)))
            names.add (noteName (midi));
    return names;
}

const std::array<ChordPreset, 5>& chordPresets()
{
    // Built once on first use; −1 marks a string not played, and the last field is the shape's
    // root pitch class (C 0, A 9, G 7, F 5, D 2).
    static const std::array<ChordPreset, 5> presets { {
        { "C Major", "C", "M", shapeOf ({ -1, 3, 2, 0, 1, 0 }), 0 },
        { "A minor", "A", "m", shapeOf ({ -1, 0, 2, 2, 1, 0 }), 9 },
        { "G Major", "G", "M", shapeOf ({ 3, 2, 0, 0, 0, 3 }), 7 },
        { "F Major", "F", "M", shapeOf ({ 1, 3, 3, 2, 1, 1 }), 5 },
        { "D minor", "D", "m", shapeOf ({ -1, -1, 0, 2, 3, 1 }), 2 },
    } };
    return presets;
}

void loadPreset (PreviewState& state, int index)
{
    // An index outside the array is ignored and leaves the state as it was.
    if (index < 0 || index >= (int) chordPresets().size())
        return;
    const auto& preset = chordPresets()[(size_t) index];
    state.presetIndex = index;
    state.chordShape = preset.shape;
    state.shapeRootPc = preset.shapeRootPc;
}

std::vector<int> degreeMidis (const PreviewState& state, int degree)
{
    mup_chord_info_t chords[7] {};
    const int count = diatonicChords (state, chords);
    // The degree is checked against how many chords the library returned, not against seven.
    if (degree < 0 || degree >= count)
        return {};

    return invertedMidis (chords[degree], state.inversion, chordOctave (state));
}

void applyState (const PreviewTargets& targets, PreviewState& state)
{
    // scaleType is recomputed from scaleIndex on every apply, so changing scaleIndex alone is
    // enough.
    state.scaleType = kScaleTypes[((state.scaleIndex % 3) + 3) % 3];

    if (auto* piano = targets.piano)
    {
        std::uint8_t pitches[7] {};
        std::uint8_t count = 0;
        // The piano gets the scale's pitch classes, the start note and at least one octave, then
        // its highlights are reset and the tonic chord (degree 0) is highlighted.
        mup_scale_get_pitches (state.scaleType, state.root, pitches, 7, &count);
        piano->setScalePcs (std::vector<int> (pitches, pitches + count));
        piano->applyStartMidi (state.startNote);
        piano->setOctaveCount (std::max (1, state.octaves));
        piano->repaint();
        piano->clearHighlights();
        piano->highlightNotes (degreeMidis (state, 0), juce::Colours::transparentBlack);
    }

    // Mirroring is passed as an int in the view options of all three fret views.
    const auto mirrored = state.mirrored ? 1 : 0;
    if (auto* neck = targets.fretboard)
    {
        neck->setMode (state.dotLabelMode);
        neck->setChordShape (state.chordShape, state.shapeRootPc);
        neck->setViewOptions ({ state.fret12Orientation, mirrored });
    }
    if (auto* box = targets.fret5)
    {
        box->setMode (state.dotLabelMode);
        box->setChordShape (state.chordShape, state.shapeRootPc);
        box->setViewOptions ({ state.fret5Orientation, mirrored });
    }
    if (auto* mini = targets.mini)
    {
        mini->setMode (state.dotLabelMode);
        mini->setChordShape (state.chordShape, state.shapeRootPc);
        // The mini neck keeps its own orientation, since the state has none for it; only mirroring
        // changes.
        mini->setViewOptions ({ mini->getViewOptions().orientation, mirrored });
    }

    // The cells are updated only when at least one exists, which skips parsing the preset's chord
    // otherwise.
    if (std::any_of (targets.cells.begin(), targets.cells.end(), [] (auto* c) { return c != nullptr; }))
        applyCells (targets, state);
}

KeyResult handleKeyPress (const juce::KeyPress& key, const PreviewTargets& targets, PreviewState& state,
                          const std::function<void (int)>& stepTheme)
{
    const int code = key.getKeyCode();
    const auto apply = [&] { applyState (targets, state); };

    // Bracket keys are handled only when a theme stepper is given; otherwise they fall through and
    // end unhandled.
    if (code == ']' && stepTheme)
    {
        stepTheme (1);
        return handled ("Theme: next");
    }
    if (code == '[' && stepTheme)
    {
        stepTheme (-1);
        return handled ("Theme: previous");
    }
    if (isLetter (key, 'C'))
    {
        if (targets.piano != nullptr)
            targets.piano->clearHighlights();
        // Reported as handled even without a piano.
        return handled ("Cleared highlights");
    }
    if (isLetter (key, 'I'))
    {
        mup_chord_info_t chords[7] {};
        const int count = diatonicChords (state, chords);
        // The cycle length is the tonic chord's note count: a triad steps 0, 1, 2, 0; the fallback
        // of 1 holds it at 0.
        const int n = count > 0 && chords[0].count >= 2 ? chords[0].count : 1;
        state.inversion = (std::uint8_t) ((state.inversion + 1) % n);
        apply();
        return handled ("Inversion " + juce::String (state.inversion));
    }
    if (isLetter (key, 'K'))
    {
        // The key wraps from B (11) back to C (0).
        state.root = (std::uint8_t) ((state.root + 1) % 12);
        apply();
        return handled ("Key: " + scaleStatusLine (state));
    }
    if (isLetter (key, 'S'))
    {
        state.scaleIndex = (state.scaleIndex + 1) % 3;
        apply();
        return handled ("Scale: " + scaleStatusLine (state));
    }
    if (code == juce::KeyPress::leftKey)
    {
        // Octave down stops at 0: 48 becomes 36, while 12 or less becomes 0.
        state.startNote = state.startNote < 13 ? 0 : state.startNote - 12;
        apply();
        return handled ("Octave down");
    }
    if (code == juce::KeyPress::rightKey)
    {
        // Octave up stops at 108: 95 becomes 107, while 96 or more becomes 108.
        state.startNote = state.startNote < 96 ? state.startNote + 12 : 108;
        apply();
        return handled ("Octave up");
    }
    // Without a 12-fret neck "N" falls through the later checks and ends unhandled.
    if (isLetter (key, 'N') && targets.fretboard != nullptr)
    {
        state.dotLabelMode = state.dotLabelMode == "fret" ? "note" : "fret";
        apply();
        return handled ("Dot labels: " + state.dotLabelMode);
    }
    if (isLetter (key, 'M') && (targets.fretboard != nullptr || targets.fret5 != nullptr || targets.mini != nullptr))
    {
        state.mirrored = ! state.mirrored;
        apply();
        return handled (state.mirrored ? "Mirror on" : "Mirror off");
    }
    if (isLetter (key, 'O'))
    {
        // Plain O flips the 12-fret neck when present; Shift+O, or O without that neck, flips the
        // 5-fret view; with neither, it falls through and ends unhandled.
        const bool shift = key.getModifiers().isShiftDown();
        const auto orientationText = [] (int orientation) { return juce::String (orientation == 1 ? "vertical" : "horizontal"); };
        if (! shift && targets.fretboard != nullptr)
        {
            state.fret12Orientation = state.fret12Orientation == 0 ? 1 : 0;
            apply();
            return handled ("12-fret: " + orientationText (state.fret12Orientation), true);
        }
        if (targets.fret5 != nullptr)
        {
            state.fret5Orientation = state.fret5Orientation == 1 ? 0 : 1;
            apply();
            return handled ("5-fret tab: " + orientationText (state.fret5Orientation), true);
        }
    }
    if ((code == juce::KeyPress::upKey || code == juce::KeyPress::downKey) && targets.fretboard != nullptr)
    {
        // Down adds 4, which is −1 modulo 5, so the index stays in 0..4: Down from preset 0 loads
        // preset 4.
        const int step = code == juce::KeyPress::upKey ? 1 : 4;
        loadPreset (state, (state.presetIndex + step) % 5);
        apply();
        return handled ("Voicing: " + juce::String (chordPresets()[(size_t) state.presetIndex].displayName));
    }
    // Digits 8 and 9 fall through unhandled; the highlight is drawn directly, without changing the
    // state or calling applyState.
    if (const int digit = digitOf (key); digit >= 1 && digit <= 7)
    {
        if (auto* piano = targets.piano)
        {
            piano->clearHighlights();
            piano->highlightNotes (degreeMidis (state, digit - 1), juce::Colours::transparentBlack);
        }
        return handled ("Degree " + juce::String (digit));
    }
    // A default KeyResult reports the key as not handled, so the caller can pass it on.
    return {};
}

std::vector<std::pair<juce::String, juce::String>> shortcutList()
{
    return {
        { "C", "Clear highlights" },
        { "S", "Cycle scale (Major / Natural minor / Harmonic minor)" },
        { "K", "Cycle key" },
        { "I", "Cycle chord inversion" },
        { "Left / Right", "Shift piano octave" },
        { "1-7", "Highlight diatonic degree" },
        { "N", "Toggle fret / note labels" },
        { "M", "Flip strings (left-handed)" },
        { "O", "Toggle 12-fret orientation (Shift+O for 5-fret tab)" },
        { "Up / Down", "Cycle chord preset" },
        { "[ / ]", "Previous / next theme" },
    };
}

juce::String scaleStatusLine (const PreviewState& state)
{
    char root[8] {};
    mup_pc_to_note (state.root, MUP_ACCIDENTAL_SHARP, root, sizeof (root));
    // A scale type without a name shows "?".
    const char* scale = mup_scale_get_name (state.scaleType);
    return juce::String (root) + " " + (scale != nullptr ? juce::String (scale) : juce::String ("?"));
}

void preventKeyboardFocusSteal (juce::Component& component)
{
    // Depth-first over every descendant; the component itself keeps its own focus settings.
    for (auto* child : component.getChildren())
    {
        child->setWantsKeyboardFocus (false);
        child->setMouseClickGrabsKeyboardFocus (false);
        preventKeyboardFocusSteal (*child);
    }
}

} // namespace mup::widget_preview
