// The theory class layer: note and scale names with their exceptions, spelling rules, palette cells,
// diatonic chords, degrees, the name maps and the process-wide tables.
#include "core/MusicTheory.h"

#include "core/mup_notes.h"
#include "core/mup_scales.h"

#include "CoreTestText.h"

#include <gtest/gtest.h>

#include <set>

namespace mup
{
namespace
{

using mup::test::invalidArgumentMessage;
using Names = std::vector<std::string>;

// Checks the theory layer built over the flat note and scale library: note parsing and naming,
// chord quality intervals, chord spelling, the ProgCell palette cell, scale and diatonic chord
// spelling, degree names, the name maps and the process-wide tables. Every test calls free
// functions or tables directly and compares the result with fixed values, so no test depends on
// another. Thrown messages are read through invalidArgumentMessage, which runs a lambda that must
// throw. One reference test rebuilds each scale's expected spelling from spellChord and letter
// counts, which ties getScaleNotes to spellChord and getAccidentalStyle.
TEST (ClassNotes, PcToNoteWrapsAndNeedsTheExactFlatStyle)
{
    // The pitch class is reduced modulo 12 before naming: 13 gives 1 (Db), -13 gives 11 (B), and
    // 1000 gives 1000 - 996 = 4 (E). Only the exact text "flat" picks flats, so "Flat" and the
    // empty style spell sharp, as 10 with "Flat" giving A# shows.
    const struct
    {
        int pc;
        const char* style;
        const char* name;
    } cases[] = {
        { 13, "flat", "Db" },
        { -1, "sharp", "B" },
        { 10, "Flat", "A#" },
        { 10, "flat", "Bb" },
        { -13, "flat", "B" },
        { 0, "", "C" },
        { 6, "sharp", "F#" },
        { 1000, "flat", "E" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pcToNote (c.pc, c.style), c.name) << c.pc << " " << c.style;
}

TEST (ClassNotes, NoteToPcThrowsForNamesThatAreNotNotes)
{
    // Surrounding blanks are trimmed and Cb wraps down to 11. Anything that is not a bare note
    // name, including a chord name, throws with the raw input appended to the message.
    EXPECT_EQ (noteToPc (" F# "), 6);
    EXPECT_EQ (noteToPc ("Cb"), 11);
    EXPECT_EQ (invalidArgumentMessage ([] { noteToPc ("H"); }), "Unknown note: H");
    EXPECT_EQ (invalidArgumentMessage ([] { noteToPc (""); }), "Unknown note: ");
    EXPECT_EQ (invalidArgumentMessage ([] { noteToPc ("Cmaj7"); }), "Unknown note: Cmaj7");
}

TEST (ClassNotes, MidiNoteNamesUseSharpsAndTheOctave)
{
    // The octave is midi / 12 - 1 and names are always sharp: 60 gives C4, 0 gives C-1, and 127 =
    // 10 * 12 + 7 gives G9.
    EXPECT_EQ (midiNoteName (61), "C#4");
    EXPECT_EQ (midiNoteName (60), "C4");
    EXPECT_EQ (midiNoteName (0), "C-1");
    EXPECT_EQ (midiNoteName (127), "G9");
    EXPECT_EQ (midiNoteName (11), "B-1");
}

TEST (ClassNotes, AccidentalStyleOfKeysAndChordNames)
{
    // The same function takes both key roots and chord names: C counts as flat, Bbm7 finds its Bb
    // root, and empty text falls back to sharp.
    EXPECT_EQ (getAccidentalStyle ("F"), "flat");
    EXPECT_EQ (getAccidentalStyle ("C"), "flat");
    EXPECT_EQ (getAccidentalStyle ("E"), "sharp");
    EXPECT_EQ (getAccidentalStyle ("Bbm"), "flat");
    EXPECT_EQ (getAccidentalStyle ("Bbm7"), "flat");
    EXPECT_EQ (getAccidentalStyle (""), "sharp");
}

TEST (ClassQualities, IntervalsFallBackToAMajorTriad)
{
    const std::vector<int> majorTriad = { 0, 4, 7 };
    // Both quality codes for the minor-major seventh map to one list. Codes the table lacks, such
    // as Maj7 in this casing or empty text, fall back to the major triad, and the enum form does
    // the same for MUP_QUALITY_NONE.
    EXPECT_EQ (qualityIntervals ("minMaj7"), (std::vector<int> { 0, 3, 7, 11 }));
    EXPECT_EQ (qualityIntervals ("mmaj7"), (std::vector<int> { 0, 3, 7, 11 }));
    EXPECT_EQ (qualityIntervals ("13"), (std::vector<int> { 0, 4, 7, 10, 14, 17, 21 }));
    EXPECT_EQ (qualityIntervals ("Maj7"), majorTriad);
    EXPECT_EQ (qualityIntervals (""), majorTriad);
    EXPECT_EQ (mup_core::getQualityIntervals (MUP_QUALITY_NONE), majorTriad);
    EXPECT_EQ (mup_core::getQualityIntervals (MUP_QUALITY_SUS4), (std::vector<int> { 0, 5, 7 }));
}

TEST (ClassQualities, SeventhQualityFromIntervals)
{
    // Only exact four-note stacks get a name; a sixth chord, a triad and an empty list all give
    // ?7.
    EXPECT_EQ (seventhQualityFromIntervals ({ 0, 4, 8, 10 }), "aug7");
    EXPECT_EQ (seventhQualityFromIntervals ({ 0, 3, 6, 9 }), "dim7");
    EXPECT_EQ (seventhQualityFromIntervals ({ 0, 4, 7, 9 }), "?7");
    EXPECT_EQ (seventhQualityFromIntervals ({ 0, 4, 7 }), "?7");
    EXPECT_EQ (seventhQualityFromIntervals ({}), "?7");
    // 267 would wrap to 11 in a byte; it is no seventh.
    EXPECT_EQ (seventhQualityFromIntervals ({ 0, 4, 7, 267 }), "?7");
    EXPECT_EQ (seventhQualityFromIntervals ({ 0, 4, 7, -245 }), "?7");
}

TEST (ClassChords, SpellChordWrapsRootAndIntervals)
{
    // Each note is root plus interval, named in the given style. Root 1 gives 1, 5 and 8, so C#, F
    // and G# with sharps; root 13 is reduced to 1 first and gives Db, F and Ab with flats.
    EXPECT_EQ (spellChord (1, { 0, 4, 7 }, "sharp"), (Names { "C#", "F", "G#" }));
    EXPECT_EQ (spellChord (13, { 0, 4, 7 }, "flat"), (Names { "Db", "F", "Ab" }));
    // The root -1 becomes 11 (B); 11 + 4 = 15 wraps to 3 (D#), and 11 + 14 = 25 wraps to 1 (C#).
    EXPECT_EQ (spellChord (-1, { 0, 4, 14 }, "sharp"), (Names { "B", "D#", "C#" }));
    // A negative sum has no name.
    EXPECT_EQ (spellChord (2, { 0, -1, -3 }, "sharp"), (Names { "D", "C#", "" }));
    EXPECT_TRUE (spellChord (0, {}, "sharp").empty());
}

TEST (ProgCellTest, DefaultsAndClear)
{
    ProgCell cell;
    EXPECT_TRUE (cell.isEmpty());
    EXPECT_EQ (cell.quality, "M");
    EXPECT_EQ (cell.rotation, 0);
    EXPECT_EQ (cell.base_octave, 3);
    EXPECT_EQ (cell.voicing_idx, 0);

    cell = { "F#", "m7", 2, 5, 1 };
    EXPECT_FALSE (cell.isEmpty());
    // clear() must restore every field, quality and octave included, because the result is
    // compared with a default-constructed cell.
    cell.clear();
    EXPECT_EQ (cell, ProgCell {});
}

TEST (ProgCellTest, NotesFollowRotationAndTheRootsSpelling)
{
    // The rotation is taken modulo the chord's note count, so a four-note m7 with rotation 5 or -3
    // rotates once: F Ab C Eb becomes Ab C Eb F. Accidentals follow the root's style, so Bb7 has
    // Ab while A#7 has G#. An unknown quality plays as the major triad, and the root is trimmed
    // before use.
    const struct
    {
        ProgCell cell;
        Names notes;
    } cases[] = {
        { { "F", "m7", 5 }, { "Ab", "C", "Eb", "F" } },
        { { "F", "m7", -3 }, { "Ab", "C", "Eb", "F" } },
        { { "E", "M", 0 }, { "E", "G#", "B" } },
        { { "C", "M", 1 }, { "E", "G", "C" } },
        { { "C", "M", -1 }, { "G", "C", "E" } },
        { { "Bb", "7", 0 }, { "Bb", "D", "F", "Ab" } },
        { { "A#", "7", 0 }, { "A#", "D", "F", "G#" } },
        { { "C", "xyz", 0 }, { "C", "E", "G" } },
        { { "D", "minMaj7", 0 }, { "D", "F", "A", "C#" } },
        { { "C", "9", 4 }, { "D", "C", "E", "G", "Bb" } },
        { { " G ", "m", 0 }, { "G", "A#", "D" } },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.cell.getNotes(), c.notes)
            << c.cell.root << " " << c.cell.quality << " rotation " << c.cell.rotation;
    }
    // An empty root yields no notes whatever the quality, while an unreadable root throws the note
    // message.
    EXPECT_TRUE ((ProgCell { "", "xyz", 3 }).getNotes().empty());
    EXPECT_EQ (invalidArgumentMessage ([] { ProgCell { "H", "M" }.getNotes(); }), "Unknown note: H");
}

TEST (ProgCellTest, EffectiveOctaveClimbsWithWholeRotations)
{
    // The octave rises by the floor of rotation divided by the note count. A triad at rotation 3
    // gives 3 + 1 = 4, at -1 gives 3 - 1 = 2, and at -4 gives 3 - 2 = 1. A seven-note 13 chord
    // needs rotation 7 to climb, and an unknown quality counts as three notes.
    const struct
    {
        const char* quality;
        int rotation;
        int octave;
    } cases[] = {
        { "M", 0, 3 },
        { "M", 2, 3 },
        { "M", 3, 4 },
        { "M", 4, 4 },
        { "M", -1, 2 },
        { "M", -3, 2 },
        { "M", -4, 1 },
        { "7", 4, 4 },
        { "7", 3, 3 },
        { "13", 7, 4 },
        { "xyz", 3, 4 },
    };
    for (const auto& c : cases)
    {
        const ProgCell cell { "C", c.quality, c.rotation, 3 };
        EXPECT_EQ (cell.effectiveOctave(), c.octave) << c.quality << " rotation " << c.rotation;
    }
}

TEST (ScaleNotesTest, SpellsEachLetterOnceWherePossible)
{
    // The spelling that uses more distinct letters wins. The override, matched without regard to
    // case, or else the key's style, decides only a tie. F major keeps Bb even with sharps because
    // A# would repeat A. C# major is spelled with flats because its sharp names use five letters
    // against seven. C blues ties at five letters each way, so the override picks; with no
    // override, C counts as a flat key.
    const struct
    {
        const char* key;
        const char* scale;
        const char* override;
        Names notes;
    } cases[] = {
        { "F", "Major", "", { "F", "G", "A", "Bb", "C", "D", "E" } },
        { "F", "Major", "sharp", { "F", "G", "A", "Bb", "C", "D", "E" } },
        { "D", "Major", "", { "D", "E", "F#", "G", "A", "B", "C#" } },
        { "D", "Major", "flat", { "D", "E", "F#", "G", "A", "B", "C#" } },
        { "A", "Natural minor", "", { "A", "B", "C", "D", "E", "F", "G" } },
        { "C", "Blues", "", { "C", "Eb", "F", "Gb", "G", "Bb" } },
        { "C", "Blues", "sharp", { "C", "D#", "F", "F#", "G", "A#" } },
        { "C", "Blues", "Sharp", { "C", "D#", "F", "F#", "G", "A#" } },
        { "E", "Blues", "", { "E", "G", "A", "A#", "B", "D" } },
        { "Db", "Major", "", { "Db", "Eb", "F", "Gb", "Ab", "Bb", "C" } },
        { "C#", "Major", "", { "Db", "Eb", "F", "Gb", "Ab", "Bb", "C" } },
        { "B", "Harmonic Minor", "", { "B", "C#", "D", "E", "F#", "G", "A#" } },
        { "Bb", "Pentatonic min", "", { "Bb", "Db", "Eb", "F", "Ab" } },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (getScaleNotes (c.key, c.scale, c.override), c.notes)
            << c.key << " " << c.scale << " override \"" << c.override << '"';
    }
}

// at (0) throws on an empty name, so an unnamed note in a spelling makes the test fail instead of
// counting as a letter.
int distinctLetters (const Names& names)
{
    std::set<char> letters;
    for (const auto& name : names)
        letters.insert (name.at (0));
    return static_cast<int> (letters.size());
}

// Reference check over every key spelling and scale: the chosen spelling never uses fewer letters
// than the other one, and the override (or else the key's style) decides only a tie.
TEST (ScaleNotesTest, ChosenSpellingNeverLosesLettersInAnyKey)
{
    for (const auto& scaleName : mup_core::allScaleNames())
    {
        const std::vector<int>& intervals = SCALE_TYPES.at (scaleName).intervals;
        for (int pc = 0; pc < 12; ++pc)
        {
            const Names sharpNames = spellChord (pc, intervals, "sharp");
            const Names flatNames = spellChord (pc, intervals, "flat");
            const int sharpLetters = distinctLetters (sharpNames);
            const int flatLetters = distinctLetters (flatNames);
            const bool tie = sharpLetters == flatLetters;
            const Names& better = sharpLetters > flatLetters ? sharpNames : flatNames;

            // Both spellings of each key, such as C# and Db, must give the same result. The one
            // exception is a tie with no override, where each key's own style decides.
            for (const auto& key : { pcToNote (pc, "sharp"), pcToNote (pc, "flat") })
            {
                SCOPED_TRACE (key + " " + scaleName);
                EXPECT_EQ (getScaleNotes (key, scaleName, "sharp"), tie ? sharpNames : better);
                EXPECT_EQ (getScaleNotes (key, scaleName, "flat"), tie ? flatNames : better);
                const Names& keyStyle = getAccidentalStyle (key) == "flat" ? flatNames : sharpNames;
                EXPECT_EQ (getScaleNotes (key, scaleName, ""), tie ? keyStyle : better);
            }
        }
    }
}

TEST (ScaleNotesTest, UnknownNamesThrowKeyFirst)
{
    EXPECT_EQ (invalidArgumentMessage ([] { getScaleNotes ("C", "Ionian", ""); }),
               "Unknown scale type: Ionian");
    EXPECT_EQ (invalidArgumentMessage ([] { getScaleNotes ("C", "natural minor", ""); }),
               "Unknown scale type: natural minor");
    // The key is checked before the scale, so an unreadable key reports the note even when the
    // scale is also unknown. Scale names are matched with their exact casing, as the lowercase
    // natural minor shows.
    EXPECT_EQ (invalidArgumentMessage ([] { getScaleNotes ("H", "Ionian", ""); }), "Unknown note: H");
    EXPECT_EQ (invalidArgumentMessage ([] { getDiatonicChords ("C", "Ionian", false, ""); }),
               "Unknown scale type: Ionian");
    EXPECT_EQ (invalidArgumentMessage ([] { getDiatonicChords ("H", "Ionian", false, ""); }),
               "Unknown note: H");
}

TEST (DiatonicChordsTest, CMajorTriadsAndSevenths)
{
    // Major and augmented numerals are uppercase, and minor and diminished ones lowercase. The
    // diminished ones carry the degree marker o.
    const std::string o = mup::test::kDegree;
    const std::vector<ChordInfo> triads = {
        { "C", "M", "I", { "C", "E", "G" }, { 0, 4, 7 } },
        { "D", "m", "ii", { "D", "F", "A" }, { 0, 3, 7 } },
        { "E", "m", "iii", { "E", "G", "B" }, { 0, 3, 7 } },
        { "F", "M", "IV", { "F", "A", "C" }, { 0, 4, 7 } },
        { "G", "M", "V", { "G", "B", "D" }, { 0, 4, 7 } },
        { "A", "m", "vi", { "A", "C", "E" }, { 0, 3, 7 } },
        { "B", "dim", "vii" + o, { "B", "D", "F" }, { 0, 3, 6 } },
    };
    EXPECT_EQ (getDiatonicChords ("C", "Major", false, ""), triads);

    const auto sevenths = getDiatonicChords ("C", "Major", true, "");
    ASSERT_EQ (sevenths.size(), 7u);
    EXPECT_EQ (sevenths.back(), (ChordInfo { "B", "m7b5", "vii" + o, { "B", "D", "F", "A" }, { 0, 3, 6, 10 } }));
    EXPECT_EQ (sevenths.front(), (ChordInfo { "C", "maj7", "I", { "C", "E", "G", "B" }, { 0, 4, 7, 11 } }));
}

TEST (DiatonicChordsTest, SpellingFollowsTheScale)
{
    // Chord spelling follows the scale's own choice. The sharp override leaves F major's fourth
    // degree on Bb, and the flat override leaves D major's third degree on F#.
    const auto f = getDiatonicChords ("F", "Major", false, "sharp");
    ASSERT_EQ (f.size(), 7u);
    EXPECT_EQ (f[3], (ChordInfo { "Bb", "M", "IV", { "Bb", "D", "F" }, { 0, 4, 7 } }));
    EXPECT_EQ (f[6].notes, (Names { "E", "G", "Bb" }));

    const auto d = getDiatonicChords ("D", "Major", false, "flat");
    EXPECT_EQ (d[2], (ChordInfo { "F#", "m", "iii", { "F#", "A", "C#" }, { 0, 3, 7 } }));

    // The raised B of harmonic minor makes V a dominant seventh and III an augmented major
    // seventh, numbered III+.
    const auto cHarmonic = getDiatonicChords ("C", "Harmonic minor", true, "");
    EXPECT_EQ (cHarmonic[4], (ChordInfo { "G", "7", "V", { "G", "B", "D", "F" }, { 0, 4, 7, 10 } }));
    EXPECT_EQ (cHarmonic[2], (ChordInfo { "Eb", "augmaj7", "III+", { "Eb", "G", "B", "D" }, { 0, 4, 8, 11 } }));
}

TEST (DiatonicChordsTest, PentatonicChordsHaveNoQuality)
{
    // Pentatonic chords stack every other scale note, so on C D E G A the first chord takes C, E
    // and A. With no triad table the quality is ?, and the numerals stay uppercase.
    const auto chords = getDiatonicChords ("C", "Pentatonic Major", false, "");
    ASSERT_EQ (chords.size(), 5u);
    const Names numerals = { "I", "II", "III", "IV", "V" };
    for (std::size_t i = 0; i < chords.size(); ++i)
    {
        EXPECT_EQ (chords[i].quality, "?");
        EXPECT_EQ (chords[i].degree, numerals[i]);
    }
    EXPECT_EQ (chords[0].notes, (Names { "C", "E", "A" }));
    EXPECT_EQ (getDiatonicChords ("A", "Pentatonic min", false, "").size(), 5u);
}

TEST (DegreeForRootTest, UsesTheKeysStyleAndAnEightByteBuffer)
{
    const std::string flat = mup::test::kFlatSign;
    const std::string sharp = mup::test::kSharpSign;
    EXPECT_EQ (getDegreeForRoot ("Bb", "F", "Major"), "IV");
    EXPECT_EQ (getDegreeForRoot ("Eb", "C", "Major"), flat + "iii");
    // The flat sign and "vii°" do not fit in eight bytes together.
    EXPECT_EQ (getDegreeForRoot ("Bb", "C", "Major"), "vii" + std::string (mup::test::kDegree));
    EXPECT_EQ (getDegreeForRoot ("Bb", "C", "Mixolydian"), "VII");
    EXPECT_EQ (getDegreeForRoot ("Bb", "C", "Natural minor"), "VII");
    EXPECT_EQ (getDegreeForRoot ("A", "C", "Natural Minor"), sharp + "VI");
    EXPECT_EQ (getDegreeForRoot ("F#", "C", "Major"), sharp + "IV");
    // Unlike getScaleNotes, an unknown scale or an unreadable or empty root gives empty text
    // instead of throwing; only an unreadable key throws.
    EXPECT_EQ (getDegreeForRoot ("G", "C", "Ionian"), "");
    EXPECT_EQ (getDegreeForRoot ("H", "C", "Major"), "");
    EXPECT_EQ (getDegreeForRoot ("", "C", "Major"), "");
    EXPECT_EQ (invalidArgumentMessage ([] { getDegreeForRoot ("G", "H", "Major"); }), "Unknown note: H");
}

TEST (NameMaps, HoldTheCanonicalNamesAndTheirAliases)
{
    const auto& scales = mup_core::scaleNameToEnum();
    EXPECT_EQ (scales.size(), 17u);
    EXPECT_EQ (scales.at ("Natural minor"), MUP_SCALE_NATURAL_MINOR);
    EXPECT_EQ (scales.at ("Harmonic minor"), MUP_SCALE_HARMONIC_MINOR);
    EXPECT_EQ (scales.at ("Melodic minor"), MUP_SCALE_MELODIC_MINOR);
    EXPECT_EQ (scales.at ("Pentatonic Maj"), MUP_SCALE_PENTATONIC_MAJOR);
    EXPECT_EQ (scales.at ("Pentatonic min"), MUP_SCALE_PENTATONIC_MINOR);
    EXPECT_FALSE (scales.contains ("natural minor"));
    EXPECT_FALSE (scales.contains ("major"));

    EXPECT_EQ (mup_core::scaleEnumToName().size(), 12u);
    for (const auto& [type, name] : mup_core::scaleEnumToName())
        EXPECT_EQ (scales.at (name), type);

    // minMaj7 and mmaj7 both lead to the same enum, while the reverse map keeps mmaj7 and gives
    // MUP_QUALITY_NONE no code. The loop checks that each reverse entry reads back to its enum.
    const auto& qualities = mup_core::qualityShortToEnum();
    EXPECT_EQ (qualities.size(), 36u);
    EXPECT_EQ (qualities.at ("minMaj7"), MUP_QUALITY_MINMAJ7);
    EXPECT_FALSE (qualities.contains ("Maj7"));
    const auto& codes = mup_core::qualityEnumToShort();
    EXPECT_EQ (codes.size(), 35u);
    EXPECT_FALSE (codes.contains (MUP_QUALITY_NONE));
    EXPECT_EQ (codes.at (MUP_QUALITY_MINMAJ7), "mmaj7");
    for (const auto& [quality, code] : codes)
        EXPECT_EQ (qualities.at (code), quality);
}

TEST (NameMaps, ScaleListsAndTriadCodes)
{
    EXPECT_EQ (mup_core::allScaleNames(),
               (Names { "Major", "Natural Minor", "Harmonic Minor", "Melodic Minor", "Pentatonic Major",
                        "Pentatonic Minor", "Blues", "Dorian", "Phrygian", "Lydian", "Mixolydian",
                        "Locrian" }));
    EXPECT_EQ (mup_core::heptatonicScaleNames(),
               (Names { "Major", "Natural Minor", "Harmonic Minor", "Melodic Minor", "Dorian",
                        "Phrygian", "Lydian", "Mixolydian", "Locrian" }));
    EXPECT_EQ (mup_core::scaleTriadQualities (MUP_SCALE_HARMONIC_MINOR),
               (Names { "m", "dim", "aug", "m", "M", "M", "dim" }));
    EXPECT_TRUE (mup_core::scaleTriadQualities (MUP_SCALE_BLUES).empty());
    EXPECT_TRUE (mup_core::scaleTriadQualities (static_cast<mup_scale_type_t> (12)).empty());
}

TEST (NameMaps, DegreeNameLists)
{
    const std::string o = mup::test::kDegree;
    // An unknown scale name falls back to plain lowercase numerals. Pentatonic and blues scales
    // get plain uppercase ones, five or six of them.
    EXPECT_EQ (heptatonicDegreeNames ("Major"), (Names { "I", "ii", "iii", "IV", "V", "vi", "vii" + o }));
    EXPECT_EQ (heptatonicDegreeNames ("Harmonic minor"),
               (Names { "i", "ii" + o, "III+", "iv", "V", "VI", "vii" + o }));
    EXPECT_EQ (heptatonicDegreeNames ("Ionian"), (Names { "i", "ii", "iii", "iv", "v", "vi", "vii" }));
    EXPECT_EQ (heptatonicDegreeNames ("Pentatonic Major"), (Names { "I", "II", "III", "IV", "V" }));
    EXPECT_EQ (mup_core::getDegreeNamesEx (MUP_SCALE_BLUES, 0), (Names { "I", "II", "III", "IV", "V", "VI" }));
    EXPECT_TRUE (mup_core::getDegreeNamesEx (static_cast<mup_scale_type_t> (12), 0).empty());
}

TEST (StartupTables, NoteAndKeyNames)
{
    for (int pc = 0; pc < 12; ++pc)
    {
        EXPECT_EQ (NOTE_NAMES[pc], mup_note_names_sharp[pc]);
        EXPECT_EQ (KEY_NAMES[pc], mup_note_names_flat[pc]);
    }
    EXPECT_EQ (ENHARMONIC.size(), 10u);
    // ENHARMONIC holds five pairs stored in both directions. Each entry must point back to its
    // partner, and both names must read as the same pitch class.
    for (const auto& [name, partner] : ENHARMONIC)
    {
        EXPECT_EQ (ENHARMONIC.at (partner), name);
        EXPECT_EQ (noteToPc (name), noteToPc (partner));
    }
    EXPECT_EQ (ENHARMONIC.at ("C#"), "Db");
    EXPECT_EQ (ENHARMONIC.at ("Bb"), "A#");
}

TEST (StartupTables, ScaleTypesIncludeTheAliases)
{
    EXPECT_EQ (SCALE_TYPES.size(), 17u);
    EXPECT_EQ (SCALE_TYPES.at ("Major").intervals, (std::vector<int> { 0, 2, 4, 5, 7, 9, 11 }));
    EXPECT_EQ (SCALE_TYPES.at ("Natural minor").name, "Natural Minor");
    // pitches adds the root and wraps: 9 plus 0, 3, 5, 7, 10 gives 9, 12, 14, 16, 19, so 9, 0, 2,
    // 4, 7. A root outside 0..11 gives nothing.
    EXPECT_EQ (SCALE_TYPES.at ("Pentatonic min").pitches (9), (std::vector<int> { 9, 0, 2, 4, 7 }));
    EXPECT_TRUE (SCALE_TYPES.at ("Major").pitches (12).empty());
    EXPECT_TRUE (SCALE_TYPES.at ("Major").pitches (-1).empty());
    EXPECT_TRUE ((ScaleType { "Ionian", { 0, 2, 4 } }).pitches (0).empty());

    EXPECT_EQ (TRIAD_QUALITIES.size(), 12u);
    // The table is keyed by heptatonic names, with the minor aliases included, and has no entry
    // for Blues or the pentatonic alias.
    EXPECT_EQ (TRIAD_QUALITIES.at ("Harmonic minor"), (Names { "m", "dim", "aug", "m", "M", "M", "dim" }));
    EXPECT_EQ (TRIAD_QUALITIES.at ("Locrian"), (Names { "dim", "M", "m", "m", "M", "M", "m" }));
    EXPECT_FALSE (TRIAD_QUALITIES.contains ("Blues"));
    EXPECT_FALSE (TRIAD_QUALITIES.contains ("Pentatonic Maj"));
}

} // namespace
} // namespace mup
