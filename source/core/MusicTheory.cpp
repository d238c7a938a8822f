// The theory class layer: strings and vectors over the flat library, with exceptions for names
// that are not notes or scales.
#include "core/MusicTheory.h"

#include "core/mup_core.h"

#include <stdexcept>

namespace mup
{

namespace
{

// C++ % keeps the dividend's sign, so -13 % 12 is -1; adding 12 and taking % again gives 11, while
// 25 gives 1.
int liftPc (int pc)
{
    return ((pc % 12) + 12) % 12;
}

const char* styleText (mup_accidental_style_t style)
{
    return style == MUP_ACCIDENTAL_FLAT ? "flat" : "sharp";
}

mup_scale_type_t scaleTypeOrThrow (const std::string& scaleName)
{
    const auto found = mup_core::scaleNameToEnum().find (scaleName);
    if (found == mup_core::scaleNameToEnum().end())
        throw std::invalid_argument ("Unknown scale type: " + scaleName);
    return found->second;
}

std::uint8_t keyPcOrThrow (const std::string& key)
{
    return static_cast<std::uint8_t> (noteToPc (key));
}

// A non-empty override decides alone; otherwise the key's own style.
mup_accidental_style_t accidentalStyleFor (const std::string& key, const std::string& override)
{
    if (! override.empty())
        return override == "flat" ? MUP_ACCIDENTAL_FLAT : MUP_ACCIDENTAL_SHARP;
    return mup_get_accidental_style_from_chord_name (key.c_str());
}

// Counts the distinct letters A..G that start the names of the given pitch classes, indexing seen
// by letter minus 'A'. For F major's classes 5, 7, 9, 10, 0, 2, 4, a table naming 10 "A#" repeats
// A and counts 6, while one naming it "Bb" counts 7.
int distinctLetters (const std::uint8_t* pitches, std::uint8_t count, const char* const* names)
{
    bool seen[7] = {};
    int letters = 0;
    for (std::uint8_t i = 0; i < count; ++i)
    {
        const int letter = names[pitches[i]][0] - 'A';
        if (! seen[letter])
        {
            seen[letter] = true;
            ++letters;
        }
    }
    return letters;
}

// A scale reads best when each degree has its own letter (F major has Bb, not A#), so the spelling
// with more distinct letters wins; only a tie falls back to the key's or the user's choice.
mup_accidental_style_t scaleSpellingStyle (std::uint8_t keyPc, mup_scale_type_t type,
                                           mup_accidental_style_t fallback)
{
    // count reports how many pitches the library wrote, so a five-note scale compares only five
    // names.
    std::uint8_t pitches[7];
    std::uint8_t count = 0;
    mup_scale_get_pitches (type, keyPc, pitches, 7, &count);
    const int sharpLetters = distinctLetters (pitches, count, mup_note_names_sharp);
    const int flatLetters = distinctLetters (pitches, count, mup_note_names_flat);
    if (flatLetters > sharpLetters)
        return MUP_ACCIDENTAL_FLAT;
    if (sharpLetters > flatLetters)
        return MUP_ACCIDENTAL_SHARP;
    return fallback;
}

// Callers pass a pc already reduced to 0..11; the library writes the name into the four-byte
// buffer, and the text up to its terminator is returned.
std::string noteName (int pc, mup_accidental_style_t style)
{
    char name[4];
    mup_pc_to_note (pc, style, name, sizeof name);
    return name;
}

} // namespace

// The name is looked up on each call and the intervals field is not read; buildScaleTypes calls
// this with root 0 to fill intervals, so they hold the scale on C.
std::vector<int> ScaleType::pitches (int root) const
{
    const auto found = mup_core::scaleNameToEnum().find (name);
    if (found == mup_core::scaleNameToEnum().end())
        return {};
    std::uint8_t out[7];
    std::uint8_t count = 0;
    mup_scale_get_pitches (found->second, static_cast<std::uint8_t> (root), out, 7, &count);
    return std::vector<int> (out, out + count);
}

std::string pcToNote (int pc, const std::string& style)
{
    return noteName (liftPc (pc), style == "flat" ? MUP_ACCIDENTAL_FLAT : MUP_ACCIDENTAL_SHARP);
}

int noteToPc (const std::string& name)
{
    const std::uint8_t pc = mup_note_to_pc (name.c_str());
    if (pc == MUP_PC_NONE)
        throw std::invalid_argument ("Unknown note: " + name);
    return pc;
}

// The octave comes from integer division: 61 gives pc 1 and 61 / 12 - 1 = 4, so the sharp name of
// 1 followed by "4".
std::string midiNoteName (int note)
{
    return NOTE_NAMES[static_cast<std::size_t> (liftPc (note))] + std::to_string (note / 12 - 1);
}

std::string getAccidentalStyle (const std::string& name)
{
    return styleText (mup_get_accidental_style_from_chord_name (name.c_str()));
}

// The key is checked before the scale, so when both are bad the error names the note. The pitches
// are fetched again here with the same type and key that scaleSpellingStyle used, so the chosen
// style fits exactly these notes.
std::vector<std::string> getScaleNotes (const std::string& key, const std::string& scaleName,
                                        const std::string& accidentalOverride)
{
    const std::uint8_t keyPc = keyPcOrThrow (key);
    const mup_scale_type_t type = scaleTypeOrThrow (scaleName);
    const mup_accidental_style_t style =
        scaleSpellingStyle (keyPc, type, accidentalStyleFor (key, accidentalOverride));

    std::uint8_t pitches[7];
    std::uint8_t count = 0;
    mup_scale_get_pitches (type, keyPc, pitches, 7, &count);
    std::vector<std::string> notes;
    notes.reserve (count);
    for (std::uint8_t i = 0; i < count; ++i)
        notes.push_back (noteName (pitches[i], style));
    return notes;
}

std::vector<int> qualityIntervals (const std::string& code)
{
    const auto found = mup_core::qualityShortToEnum().find (code);
    if (found == mup_core::qualityShortToEnum().end())
        return { 0, 4, 7 };
    return mup_core::getQualityIntervals (found->second);
}

// The four codes tested first skip the library formatter. Other known codes are formatted with the
// two symbol flags, and the zero-filled buffer stays terminated even if nothing is written. The
// empty result for "M" lets displayName show a bare root.
std::string qualitySymbol (const std::string& code)
{
    if (code == "M")
        return {};
    if (code == "maj7")
        return "Maj7";
    if (code == "augmaj7")
        return "+Maj7";
    if (code == "mmaj7")
        return "minMaj7";
    const auto found = mup_core::qualityShortToEnum().find (code);
    if (found == mup_core::qualityShortToEnum().end())
        return code;
    char symbol[8] = {};
    mup_quality_format_symbol_ex (found->second, symbol, sizeof symbol, 0,
                                  MUP_SYMBOL_WHITE_TRIANGLE | MUP_SYMBOL_CAPITAL_MAJ);
    return symbol;
}

// Sums are taken in long long after wrapping the root, so a huge interval cannot overflow int.
// Each interval yields exactly one entry, which keeps names aligned with intervals. Root 11 plus 4
// is 15, naming pitch class 3; root 2 plus -5 is -3, giving "".
std::vector<std::string> spellChord (int root, const std::vector<int>& intervals,
                                     const std::string& style)
{
    const mup_accidental_style_t s = style == "flat" ? MUP_ACCIDENTAL_FLAT : MUP_ACCIDENTAL_SHARP;
    const long long r = liftPc (root);
    std::vector<std::string> names;
    names.reserve (intervals.size());
    for (const int interval : intervals)
    {
        const long long sum = r + interval;
        names.push_back (sum < 0 ? std::string() : noteName (static_cast<int> (sum % 12), s));
    }
    return names;
}

// One style serves the whole scale, so chord roots and tones agree with getScaleNotes; count says
// how many of the seven records the library filled.
std::vector<ChordInfo> getDiatonicChords (const std::string& key, const std::string& scaleName,
                                          bool sevenths, const std::string& accidentalOverride)
{
    const std::uint8_t keyPc = keyPcOrThrow (key);
    const mup_scale_type_t type = scaleTypeOrThrow (scaleName);
    const mup_accidental_style_t style =
        scaleSpellingStyle (keyPc, type, accidentalStyleFor (key, accidentalOverride));

    mup_chord_info_t records[7];
    std::uint8_t count = 0;
    mup_get_diatonic_chords (keyPc, type, sevenths ? 1 : 0, records, 7, &count);

    std::vector<ChordInfo> chords;
    chords.reserve (count);
    for (std::uint8_t i = 0; i < count; ++i)
    {
        const mup_chord_info_t& record = records[i];
        ChordInfo chord;
        chord.root = noteName (record.root, style);
        const auto code = mup_core::qualityEnumToShort().find (record.quality);
        chord.quality = code != mup_core::qualityEnumToShort().end() ? code->second : "?";
        chord.degree = record.degree;
        chord.intervals.assign (record.intervals, record.intervals + record.count);
        // spellChord takes the style as text; styleText and spellChord's test round-trip, so the
        // tones use the same style as the root.
        chord.notes = spellChord (record.root, chord.intervals, styleText (style));
        chords.push_back (std::move (chord));
    }
    return chords;
}

// Only the key can throw; an unknown scale returns "" first. The key's own accidental style is
// passed, not the letter-count style that getScaleNotes uses.
std::string getDegreeForRoot (const std::string& root, const std::string& key,
                              const std::string& scaleName)
{
    const std::uint8_t keyPc = keyPcOrThrow (key);
    const auto found = mup_core::scaleNameToEnum().find (scaleName);
    if (found == mup_core::scaleNameToEnum().end())
        return {};
    char degree[8];
    mup_get_degree_for_root_name (root.c_str(), keyPc, found->second,
                                  mup_get_accidental_style_from_chord_name (key.c_str()), degree,
                                  sizeof degree);
    return degree;
}

std::string seventhQualityFromIntervals (const std::vector<int>& intervals)
{
    return mup_core::seventhQualityFromIntervals (intervals);
}

std::vector<std::string> heptatonicDegreeNames (const std::string& scaleName)
{
    const auto found = mup_core::scaleNameToEnum().find (scaleName);
    if (found == mup_core::scaleNameToEnum().end())
        return { "i", "ii", "iii", "iv", "v", "vi", "vii" };
    return mup_core::getDegreeNamesEx (found->second, 1);
}

// An empty cell returns before the root is parsed. The tones are read from interval r onward,
// wrapping: for C with {0, 4, 7}, rotation 1 gives E G C, and rotation -1 gives r = 2 and G C E.
std::vector<std::string> ProgCell::getNotes() const
{
    if (isEmpty())
        return {};
    const std::vector<int> intervals = qualityIntervals (quality);
    const int rootPc = noteToPc (root);
    const int n = static_cast<int> (intervals.size());
    const int r = ((rotation % n) + n) % n;
    const mup_accidental_style_t style = mup_get_accidental_style_from_chord_name (root.c_str());

    std::vector<std::string> names;
    names.reserve (intervals.size());
    for (int i = 0; i < n; ++i)
        names.push_back (noteName ((rootPc + intervals[static_cast<std::size_t> ((i + r) % n)]) % 12, style));
    return names;
}

// A size below 2 is raised to 1, so the division is never by zero. With a triad, rotation 3 gives
// shift 1, and rotation -4 gives -4 / 3 = -1 with remainder -1, lowered to -2.
int ProgCell::effectiveOctave() const
{
    int n = static_cast<int> (qualityIntervals (quality).size());
    if (n < 2)
        n = 1;
    // Floor division: rotation -1 of a triad sits an octave lower.
    int shift = rotation / n;
    if (rotation % n != 0 && rotation < 0)
        --shift;
    return base_octave + shift;
}

// Every field returns to its default, so the cell becomes empty with quality "M", rotation 0 and
// base_octave 3.
void ProgCell::clear()
{
    *this = ProgCell {};
}

namespace detail
{

std::array<std::string, 12> buildNoteNames (bool flat)
{
    std::array<std::string, 12> names;
    for (std::size_t pc = 0; pc < 12; ++pc)
        names[pc] = flat ? mup_note_names_flat[pc] : mup_note_names_sharp[pc];
    return names;
}

// The first pass makes one entry per type from 0 to MUP_SCALE_TYPE_COUNT - 1, keyed by canonical
// name and holding its pitches on C. The second pass gives each alias a copy of its canonical
// entry, which must already exist, so the alias's ScaleType keeps the canonical name. at() throws
// std::out_of_range if a type has no name.
std::unordered_map<std::string, ScaleType> buildScaleTypes()
{
    std::unordered_map<std::string, ScaleType> types;
    for (std::uint32_t t = 0; t < MUP_SCALE_TYPE_COUNT; ++t)
    {
        const auto type = static_cast<mup_scale_type_t> (t);
        const std::string name = mup_core::scaleEnumToName().at (type);
        ScaleType scale { name, {} };
        scale.intervals = scale.pitches (0);
        types.emplace (name, std::move (scale));
    }
    for (const auto& [name, type] : mup_core::scaleNameToEnum())
    {
        if (! types.contains (name))
            types.emplace (name, types.at (mup_core::scaleEnumToName().at (type)));
    }
    return types;
}

// Natural pitch classes have the same name in both tables and get no entry.
std::unordered_map<std::string, std::string> buildEnharmonic()
{
    std::unordered_map<std::string, std::string> partners;
    for (std::size_t pc = 0; pc < 12; ++pc)
    {
        const std::string sharp = mup_note_names_sharp[pc];
        const std::string flat = mup_note_names_flat[pc];
        if (sharp != flat)
        {
            partners.emplace (sharp, flat);
            partners.emplace (flat, sharp);
        }
    }
    return partners;
}

std::unordered_map<std::string, std::vector<std::string>> buildTriadQualities()
{
    std::unordered_map<std::string, std::vector<std::string>> triads;
    // Aliases are included; only seven-note scales are kept, since scaleTriadQualities gives
    // nothing for the others.
    for (const auto& [name, type] : mup_core::scaleNameToEnum())
    {
        if (mup_is_scale_heptatonic (type))
            triads.emplace (name, mup_core::scaleTriadQualities (type));
    }
    return triads;
}

} // namespace detail

} // namespace mup
