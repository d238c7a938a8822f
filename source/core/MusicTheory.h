// The theory class layer used by the pages, presets and suggestions: note, scale, chord and degree
// functions on standard strings and vectors. Unknown note and scale names throw
// std::invalid_argument; unknown quality codes fall back to a major triad.
#pragma once

#include "core/MupCoreCpp.h"

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

namespace mup
{

// One palette or preset chord; an empty root marks an empty cell.
struct ProgCell
{
    std::string root;
    std::string quality = "M";
    int rotation = 0; // chord tones moved from the bottom to the top, taken modulo the chord size
    int base_octave = 3;
    int voicing_idx = 0;

    bool isEmpty() const { return root.empty(); }
    // Note names of the chord tones in rotation order, spelled in the root's style. Throws
    // std::invalid_argument "Unknown note: ..." for a root that is not a note.
    std::vector<std::string> getNotes() const;
    // base_octave plus the whole octaves that the rotation climbs (floor of rotation / size).
    int effectiveOctave() const;
    void clear();

    bool operator== (const ProgCell&) const = default;
};

// One diatonic chord.
struct ChordInfo
{
    std::string root;
    std::string quality; // short code, "?" when the chord has none
    std::string degree;  // roman numeral, "I", "ii", "vii°"
    std::vector<std::string> notes;
    std::vector<int> intervals; // 0..11 above the root, in the order of `notes`

    bool operator== (const ChordInfo&) const = default;
};

// A named scale with its pitch classes on C.
struct ScaleType
{
    std::string name;
    std::vector<int> intervals;

    // Pitch classes on `root` (low 8 bits, 0..11); empty for a name that is not a scale.
    std::vector<int> pitches (int root) const;
};

// Note names: the pitch class of pc mod 12 (negative values wrap), flat names only for "flat".
std::string pcToNote (int pc, const std::string& style);
// 0..11; throws std::invalid_argument "Unknown note: " + name.
int noteToPc (const std::string& name);
// "C4" for 60, "C-1" for 0, sharp names.
std::string midiNoteName (int note);
// "flat" or "sharp" for a key or chord root.
std::string getAccidentalStyle (const std::string& name);

// The scale's notes on the key, spelled with whichever of sharps or flats uses more distinct
// letters; the override ("flat"/"sharp"), or else the key's own style, decides a tie.
std::vector<std::string> getScaleNotes (const std::string& key, const std::string& scaleName,
                                        const std::string& accidentalOverride);

// Intervals of a quality short code; {0, 4, 7} for an unknown code.
std::vector<int> qualityIntervals (const std::string& code);
// Standard chord symbol of a quality code: "" for "M", "min" for "m", "Maj7", "°7", ...; an
// unknown code comes back unchanged.
std::string qualitySymbol (const std::string& code);
// Names of (root + interval) mod 12; a negative sum gives the empty text for that note.
std::vector<std::string> spellChord (int root, const std::vector<int>& intervals,
                                     const std::string& style);

// One chord per scale degree, spelled like getScaleNotes.
std::vector<ChordInfo> getDiatonicChords (const std::string& key, const std::string& scaleName,
                                          bool sevenths, const std::string& accidentalOverride);

// Roman degree of a chord root in a key ("ii", "♭III"); empty for an unknown scale or a root that is
// not a note. Throws for a key that is not a note.
std::string getDegreeForRoot (const std::string& root, const std::string& key,
                              const std::string& scaleName);

std::string seventhQualityFromIntervals (const std::vector<int>& intervals);
// Numerals of a known scale; "i" to "vii" for any other name.
std::vector<std::string> heptatonicDegreeNames (const std::string& scaleName);

namespace detail
{
std::array<std::string, 12> buildNoteNames (bool flat);
std::unordered_map<std::string, ScaleType> buildScaleTypes();
std::unordered_map<std::string, std::string> buildEnharmonic();
std::unordered_map<std::string, std::vector<std::string>> buildTriadQualities();
} // namespace detail

// Process-wide tables. Inline variables are initialised before any later static in every file that
// includes this header, so other start-up code may read them.
inline const std::array<std::string, 12> NOTE_NAMES = detail::buildNoteNames (false); // sharp names
inline const std::array<std::string, 12> KEY_NAMES = detail::buildNoteNames (true);   // flat names
// Canonical names and aliases; an alias holds its canonical entry.
inline const std::unordered_map<std::string, ScaleType> SCALE_TYPES = detail::buildScaleTypes();
// Sharp <-> flat partners of the five black keys, both ways.
inline const std::unordered_map<std::string, std::string> ENHARMONIC = detail::buildEnharmonic();
// Triad quality codes of every seven-note scale name (aliases included).
inline const std::unordered_map<std::string, std::vector<std::string>> TRIAD_QUALITIES =
    detail::buildTriadQualities();

} // namespace mup
