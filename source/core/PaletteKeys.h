// The seventeen palette keys (C4 to E5): the state of one key, the two layouts that put a key's
// diatonic chords on them, and the split into in-scale and out-of-scale keys used to place presets.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace mup
{

// One palette key; the Palette tab keeps one per key in key order (index 0 is the lowest key).
struct KeyboardKeyState
{
    int pitchClass = 0;        // of the key's note, 0..11
    bool inLayout = true;      // the key belongs to the palette and may hold a chord
    bool scaleChord = false;   // holds the chord a layout put there for its degree
    int degree = -1;           // that degree, 0..6, or -1
    std::string root;          // empty: no chord
    std::string quality;       // chord-quality code
    std::string functionLabel; // empty: computed from key and scale

    bool operator== (const KeyboardKeyState&) const = default;
};

// Laid-out key indices, each list ascending.
struct PaletteKeyRoles
{
    std::vector<int> inScale;
    std::vector<int> outOfScale;

    bool operator== (const PaletteKeyRoles&) const = default;
};

// (first MIDI note, key count) of the palette: (60, 17).
std::pair<int, int> keyboardSpanForCScale();

// The scale layout: `count` keys from `firstNote`; the first twelve keys whose pitch class is in
// the scale carry that degree's diatonic chord. Only default keys for a scale that is unknown or
// not heptatonic.
std::vector<KeyboardKeyState> buildKeyboardSlots (int rootPc, int firstNote, int count,
                                                  const std::string& scaleName, bool sevenths,
                                                  const std::string& accidentalStyle);

// The "Map as C Scale" layout: 17 keys from MIDI 60 whose white keys C4..B4 carry degrees I..VII of
// the key, whatever its tonic. Only default keys for a scale that is unknown or not heptatonic.
std::vector<KeyboardKeyState> buildKeyboardSlotsMappedToC (int rootPc, const std::string& scaleName,
                                                           bool sevenths,
                                                           const std::string& accidentalStyle);

// The key that plays a MIDI note of any octave: the nearest key of the note's pitch class, the
// lower one on a tie; -1 when no key among `count` from `firstNote` has that pitch class.
int pianoKeyIndexForMidiNote (int note, int firstNote, int count);

// One row of the computer-key table: the lower row a..j plays C4 to B4, the upper row k..; plays
// C5 to E5.
struct PaletteComputerKey
{
    char character; // lower case
    int pitchClass;
    int midiNote;
};

// The seventeen rows in key order: a w s e d f t g y h u j k o l p ;
const std::array<PaletteComputerKey, 17>& paletteComputerKeys();

// The laid-out key a computer key plays: among the keys of the row's pitch class, the one whose
// note is nearest the row's note, the lower one on a tie. -1 for a code outside the table (letters
// in either case) or when no laid-out key has that pitch class.
int paletteKeyIndexForKeyCode (const std::vector<KeyboardKeyState>& keys, int firstNote, int keyCode);

// The computer key drawn as a key's hint: the upper row above B4 for C..E, the lower row for the
// rest up to B4; 0 for an index outside the keys, a key not laid out, or F..B above B4.
char paletteKeyCodeForIndex (const std::vector<KeyboardKeyState>& keys, int firstNote, int index);

// Splits the laid-out keys by whether their pitch class is in the scale on `rootPc` (the white
// keys when mapped to C). An unknown scale puts every laid-out key out of scale.
PaletteKeyRoles paletteKeyRoles (const std::vector<KeyboardKeyState>& keys, int rootPc,
                                 const std::string& scaleName, bool mappedToC);

} // namespace mup
