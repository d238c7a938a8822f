// Palette keys: the scale and C-anchored layouts and the in-scale / out-of-scale roles that preset
// placement relies on.
#include "core/PaletteKeys.h"

#include <gtest/gtest.h>

#include <map>

namespace mup
{
namespace
{

struct Chord
{
    std::string root;
    std::string quality;
    int degree;
};

// Key index -> chord of every key that holds one.
std::map<int, Chord> chordsOn (const std::vector<KeyboardKeyState>& keys)
{
    std::map<int, Chord> chords;
    for (int i = 0; i < static_cast<int> (keys.size()); ++i)
    {
        const auto& key = keys[static_cast<std::size_t> (i)];
        if (! key.root.empty())
            chords[i] = { key.root, key.quality, key.degree };
    }
    return chords;
}

void expectChords (const std::vector<KeyboardKeyState>& keys, const std::map<int, Chord>& expected)
{
    const auto actual = chordsOn (keys);
    ASSERT_EQ (actual.size(), expected.size());
    for (const auto& [index, chord] : expected)
    {
        SCOPED_TRACE ("key " + std::to_string (index));
        ASSERT_TRUE (actual.count (index));
        EXPECT_EQ (actual.at (index).root, chord.root);
        EXPECT_EQ (actual.at (index).quality, chord.quality);
        EXPECT_EQ (actual.at (index).degree, chord.degree);
        EXPECT_TRUE (keys[static_cast<std::size_t> (index)].scaleChord);
    }
    for (const auto& key : keys)
    {
        EXPECT_TRUE (key.inLayout);
        if (key.root.empty())
        {
            EXPECT_FALSE (key.scaleChord);
            EXPECT_EQ (key.degree, -1);
        }
    }
}

TEST (PaletteKeys, SpanIsSeventeenKeysFromMiddleC)
{
    EXPECT_EQ (keyboardSpanForCScale(), std::make_pair (60, 17));
}

TEST (PaletteKeys, ScaleLayoutPutsDegreesOnTheFirstOctaveOnly)
{
    // The arguments here are root 2 (D), the first MIDI note 60, 17 keys, the scale name, sevenths
    // off and sharp spelling; key index k plays MIDI 60 + k.
    const auto keys = buildKeyboardSlots (2, 60, 17, "Major", false, "sharp");
    ASSERT_EQ (keys.size(), 17u);
    // MIDI 62, 64, 66, 67, 69, 71 and 61; 74 (D5) and 76 (E5) are scale notes but start empty.
    expectChords (keys, { { 2, { "D", "M", 0 } },
                          { 4, { "E", "m", 1 } },
                          { 6, { "F#", "m", 2 } },
                          { 7, { "G", "M", 3 } },
                          { 9, { "A", "M", 4 } },
                          { 11, { "B", "m", 5 } },
                          { 1, { "C#", "dim", 6 } } });
    // Every key carries its own pitch class whether or not it holds a chord; for example, key 13
    // is MIDI 73 and 73 % 12 = 1.
    for (int k = 0; k < 17; ++k)
        EXPECT_EQ (keys[static_cast<std::size_t> (k)].pitchClass, (60 + k) % 12);
}

TEST (PaletteKeys, CAnchoredLayoutPutsDegreesOnTheWhiteKeys)
{
    // No start note or count is passed: the C-anchored layout always gives 17 keys. Degree n of
    // the scale sits on the n-th white key from C, so degree 0 (D) is on key 0 and degree 6 (C#)
    // is on key 11, the B key.
    const auto keys = buildKeyboardSlotsMappedToC (2, "Major", false, "sharp");
    ASSERT_EQ (keys.size(), 17u);
    expectChords (keys, { { 0, { "D", "M", 0 } },
                          { 2, { "E", "m", 1 } },
                          { 4, { "F#", "m", 2 } },
                          { 5, { "G", "M", 3 } },
                          { 7, { "A", "M", 4 } },
                          { 9, { "B", "m", 5 } },
                          { 11, { "C#", "dim", 6 } } });
}

// Sevenths on and flat spelling with root 10. Key 10 (MIDI 70) holds the tonic as Bb with quality
// maj7, and key 3 (MIDI 63) holds the fourth degree spelled Eb rather than D#.
TEST (PaletteKeys, LayoutsFollowSeventhsAndSpelling)
{
    const auto keys = buildKeyboardSlots (10, 60, 17, "Major", true, "flat");
    const auto chords = chordsOn (keys);
    ASSERT_TRUE (chords.count (10));
    EXPECT_EQ (chords.at (10).root, "Bb");
    EXPECT_EQ (chords.at (10).quality, "maj7");
    ASSERT_TRUE (chords.count (3));
    EXPECT_EQ (chords.at (3).root, "Eb");
}

TEST (PaletteKeys, ScalesWithoutSevenNotesGiveOnlyDefaultKeys)
{
    // A default-constructed key state is the reference for an untouched key. A scale that is not
    // seven notes long, or is not known, still gives the requested number of keys, 9 here and 17
    // for the mapped layout, but every one is blank.
    const KeyboardKeyState blank;
    for (const char* scale : { "Pentatonic Major", "Blues", "No Such Scale" })
    {
        SCOPED_TRACE (scale);
        const auto layout = buildKeyboardSlots (0, 60, 9, scale, false, "sharp");
        ASSERT_EQ (layout.size(), 9u);
        for (const auto& key : layout)
            EXPECT_EQ (key, blank);
        const auto mapped = buildKeyboardSlotsMappedToC (0, scale, false, "sharp");
        ASSERT_EQ (mapped.size(), 17u);
        for (const auto& key : mapped)
            EXPECT_EQ (key, blank);
    }
    // A negative key count gives an empty layout rather than an error.
    EXPECT_TRUE (buildKeyboardSlots (0, 60, -4, "Major", false, "sharp").empty());
}

TEST (PaletteKeyRoles, SplitsLaidOutKeysByScaleMembership)
{
    // Root 9 is A. A natural minor has the pitch classes of the white keys, so from C4 the
    // in-scale keys are 0..11 on white keys plus 12, 14 and 16 in the next octave, and the black
    // keys are out of scale.
    const auto keys = buildKeyboardSlots (9, 60, 17, "Natural Minor", false, "sharp");
    const auto roles = paletteKeyRoles (keys, 9, "Natural Minor", false);
    EXPECT_EQ (roles.inScale, (std::vector<int> { 0, 2, 4, 5, 7, 9, 11, 12, 14, 16 }));
    EXPECT_EQ (roles.outOfScale, (std::vector<int> { 1, 3, 6, 8, 10, 13, 15 }));

    // D major on the same keys moves C and F out and C# and F# in.
    const auto dMajor = paletteKeyRoles (keys, 2, "Major", false);
    // D major has pitch classes 2, 4, 6, 7, 9, 11 and 1. Across keys 0..16 that gives 1, 2, 4, 6,
    // 7, 9, 11 and then 13, 14 and 16 an octave up.
    EXPECT_EQ (dMajor.inScale, (std::vector<int> { 1, 2, 4, 6, 7, 9, 11, 13, 14, 16 }));
}

TEST (PaletteKeyRoles, MappedToCUsesTheWhiteKeysWhateverTheScale)
{
    const auto keys = buildKeyboardSlotsMappedToC (1, "Phrygian", false, "flat");
    // With the mapped-to-C flag set, roles come from the white keys. So C# Phrygian gives exactly
    // the same split as A natural minor did above.
    const auto roles = paletteKeyRoles (keys, 1, "Phrygian", true);
    EXPECT_EQ (roles.inScale, (std::vector<int> { 0, 2, 4, 5, 7, 9, 11, 12, 14, 16 }));
    EXPECT_EQ (roles.outOfScale, (std::vector<int> { 1, 3, 6, 8, 10, 13, 15 }));
}

TEST (PaletteKeyRoles, SkipsKeysOutsideTheLayoutAndHandlesUnknownScales)
{
    // Taking keys 0 and 1 out of the layout leaves 15 keys to classify. In C major the first
    // in-scale key left is 2 (D) and the first out-of-scale one is 3 (D#).
    auto keys = buildKeyboardSlots (0, 60, 17, "Major", false, "sharp");
    keys[0].inLayout = false;
    keys[1].inLayout = false;
    const auto roles = paletteKeyRoles (keys, 0, "Major", false);
    EXPECT_EQ (roles.inScale.front(), 2);
    EXPECT_EQ (roles.outOfScale.front(), 3);
    EXPECT_EQ (roles.inScale.size() + roles.outOfScale.size(), 15u);

    // An unknown scale name puts no key in scale, so every laid-out key lands in outOfScale.
    const auto unknown = paletteKeyRoles (keys, 0, "Nonsense", false);
    EXPECT_TRUE (unknown.inScale.empty());
    EXPECT_EQ (unknown.outOfScale.size(), 15u);

    // A root outside 0..11 names no scale either, rather than some wrapped-round one.
    EXPECT_TRUE (paletteKeyRoles (keys, 256, "Major", false).inScale.empty());
}

// pianoKeyIndexForMidiNote (note, first note, count) looks only at keys with the note's pitch
// class and picks the one nearest the note. For example, note 84 could go to key 0 (60, 24 away)
// or key 12 (72, 12 away), so it gets 12. A note far away, such as 66 + 120, still reaches the
// single F# key.
TEST (PaletteKeyForMidiNote, NearestKeyOfThePitchClassInAnyOctave)
{
    struct Case
    {
        int note;
        int expected;
    };
    const Case cases[] = {
        { 66, 6 },  // F#4 on the keyboard
        { 30, 6 },  // F#1: the only F# key
        { 78, 6 },  // F#5 above the keys
        { 48, 0 },  // C3 reaches C4
        { 24, 0 },  // C1 too
        { 60, 0 },  // C4 itself
        { 72, 12 }, // C5 itself
        { 84, 12 }, // C6 reaches C5
        { 66 + 120, 6 },
        { 64, 4 },  // E4 is nearer than E5
        { 76, 16 }, // E5
        { 88, 16 }, // E6 reaches E5
        { 52, 4 },  // E3 reaches E4
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("note " + std::to_string (c.note));
        EXPECT_EQ (pianoKeyIndexForMidiNote (c.note, 60, 17), c.expected);
    }
}

TEST (PaletteKeyForMidiNote, MissingPitchClassesReachNoKey)
{
    // Six keys from 60 cover 60..65. Pitch class 6 is not among them, so there is no key of any
    // octave to return.
    EXPECT_EQ (pianoKeyIndexForMidiNote (66, 60, 6), -1); // C4..F4 have no F#
    // A keyboard of zero keys never has a match.
    EXPECT_EQ (pianoKeyIndexForMidiNote (60, 60, 0), -1);
    // 24 keys from 61 span 61..84, which holds no C4. Its Cs are 72 (index 11) and 84 (index 23);
    // 72 is nearer to 60, so the result is 11.
    EXPECT_EQ (pianoKeyIndexForMidiNote (60, 61, 24), 11); // C5 is the nearest C from C#4 up
}

TEST (PaletteComputerKeys, TableRowsPlayC4ToE5)
{
    // Each table row ties a character to a MIDI note and its pitch class. Row i plays 60 + i, so
    // the 17 rows run from C4 to E5 in the order of the characters string.
    const auto& table = paletteComputerKeys();
    const std::string characters = "awsedftgyhujkolp;";
    for (int i = 0; i < 17; ++i)
    {
        const auto& row = table[static_cast<std::size_t> (i)];
        EXPECT_EQ (row.character, characters[static_cast<std::size_t> (i)]);
        EXPECT_EQ (row.midiNote, 60 + i);
        EXPECT_EQ (row.pitchClass, (60 + i) % 12);
    }
}

TEST (PaletteComputerKeys, KeyCodesReachTheNearestLaidOutKey)
{
    // paletteKeyIndexForKeyCode (keys, first note, code) looks up the table row for the code,
    // upper or lower case alike. It then finds the laid-out key nearest that row's note. With the
    // first note 60, row k ('k', MIDI 72) lands on key 12.
    const auto keys = buildKeyboardSlotsMappedToC (0, "Major", false, "sharp");
    struct Case
    {
        int code;
        int expected;
    };
    // Codes with no table row give -1: 'z', the space, and a value far above the character range.
    const Case cases[] = {
        { 'a', 0 },
        { 'A', 0 },
        { ';', 16 },
        { 'z', -1 },
        { 'Z', -1 },
        { 'k', 12 },
        { 'K', 12 },
        { 'j', 11 },
        { 't', 6 },
        { 'p', 15 },
        { ' ', -1 },
        { 0x10000f, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("code " + std::to_string (c.code));
        EXPECT_EQ (paletteKeyIndexForKeyCode (keys, 60, c.code), c.expected);
    }
}

TEST (PaletteComputerKeys, KeysOutsideTheLayoutAreSkippedForTheNextNearest)
{
    auto keys = buildKeyboardSlotsMappedToC (0, "Major", false, "sharp");
    // With key 0 out of the layout, 'a' (MIDI 60) falls back to the other C, key 12. Once that is
    // gone too no C is left and the result is -1, as it is for an empty key list.
    keys[0].inLayout = false;
    EXPECT_EQ (paletteKeyIndexForKeyCode (keys, 60, 'a'), 12); // C5 stands in for C4
    keys[12].inLayout = false;
    EXPECT_EQ (paletteKeyIndexForKeyCode (keys, 60, 'a'), -1);
    EXPECT_EQ (paletteKeyIndexForKeyCode ({}, 60, 'a'), -1);

    // A keyboard that starts an octave lower still plays its keys nearest the table's notes.
    const std::vector<KeyboardKeyState> low = buildKeyboardSlots (0, 48, 24, "Major", false, "sharp");
    EXPECT_EQ (paletteKeyIndexForKeyCode (low, 48, 'a'), 12);
    EXPECT_EQ (paletteKeyIndexForKeyCode (low, 48, ';'), 16); // E4, the E nearest E5
}

TEST (PaletteComputerKeys, HintsFollowTheRowOfEachKey)
{
    const auto keys = buildKeyboardSlotsMappedToC (0, "Major", false, "sharp");
    std::string hints;
    for (int i = 0; i < 17; ++i)
    {
        // paletteKeyCodeForIndex runs the lookup the other way: it gives the character whose row
        // lands on that key, or 0 when no row does. 0 is shown as '.' so the whole layout reads as
        // one string.
        const char c = paletteKeyCodeForIndex (keys, 60, i);
        hints += c == 0 ? '.' : c;
    }
    EXPECT_EQ (hints, "awsedftgyhujkolp;");
    // Indices outside 0..16 give 0 rather than reading past the vector.
    EXPECT_EQ (paletteKeyCodeForIndex (keys, 60, -1), 0);
    EXPECT_EQ (paletteKeyCodeForIndex (keys, 60, 17), 0);

    auto gaps = keys;
    gaps[3].inLayout = false;
    // A key taken out of the layout shows no hint, even though its row's note matches it.
    EXPECT_EQ (paletteKeyCodeForIndex (gaps, 60, 3), 0);

    // From C4 over two octaves: F..B above B4 have no key, C..E of the upper octave take the upper row.
    const auto wide = buildKeyboardSlots (0, 60, 24, "Major", false, "sharp");
    // Keys 0..16 play the same notes as the table rows and get its characters. Keys 17..23 are
    // MIDI 77..83, which no row plays, so they stay '.'.
    hints.clear();
    for (int i = 0; i < 24; ++i)
    {
        const char c = paletteKeyCodeForIndex (wide, 60, i);
        hints += c == 0 ? '.' : c;
    }
    EXPECT_EQ (hints, "awsedftgyhujkolp;.......");
}

} // namespace
} // namespace mup
