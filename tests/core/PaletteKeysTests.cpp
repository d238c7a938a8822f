// Palette keys: the scale and C-anchored layouts and the in-scale / out-of-scale roles that preset
// placement relies on.
#include "core/PaletteKeys.h"

#include <gtest/gtest.h>

#include <map>

namespace
{

using namespace mup;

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
    for (int k = 0; k < 17; ++k)
        EXPECT_EQ (keys[static_cast<std::size_t> (k)].pitchClass, (60 + k) % 12);
}

TEST (PaletteKeys, CAnchoredLayoutPutsDegreesOnTheWhiteKeys)
{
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
    EXPECT_TRUE (buildKeyboardSlots (0, 60, -4, "Major", false, "sharp").empty());
}

TEST (PaletteKeyRoles, SplitsLaidOutKeysByScaleMembership)
{
    const auto keys = buildKeyboardSlots (9, 60, 17, "Natural Minor", false, "sharp");
    const auto roles = paletteKeyRoles (keys, 9, "Natural Minor", false);
    EXPECT_EQ (roles.inScale, (std::vector<int> { 0, 2, 4, 5, 7, 9, 11, 12, 14, 16 }));
    EXPECT_EQ (roles.outOfScale, (std::vector<int> { 1, 3, 6, 8, 10, 13, 15 }));

    // D major on the same keys moves C and F out and C# and F# in.
    const auto dMajor = paletteKeyRoles (keys, 2, "Major", false);
    EXPECT_EQ (dMajor.inScale, (std::vector<int> { 1, 2, 4, 6, 7, 9, 11, 13, 14, 16 }));
}

TEST (PaletteKeyRoles, MappedToCUsesTheWhiteKeysWhateverTheScale)
{
    const auto keys = buildKeyboardSlotsMappedToC (1, "Phrygian", false, "flat");
    const auto roles = paletteKeyRoles (keys, 1, "Phrygian", true);
    EXPECT_EQ (roles.inScale, (std::vector<int> { 0, 2, 4, 5, 7, 9, 11, 12, 14, 16 }));
    EXPECT_EQ (roles.outOfScale, (std::vector<int> { 1, 3, 6, 8, 10, 13, 15 }));
}

TEST (PaletteKeyRoles, SkipsKeysOutsideTheLayoutAndHandlesUnknownScales)
{
    auto keys = buildKeyboardSlots (0, 60, 17, "Major", false, "sharp");
    keys[0].inLayout = false;
    keys[1].inLayout = false;
    const auto roles = paletteKeyRoles (keys, 0, "Major", false);
    EXPECT_EQ (roles.inScale.front(), 2);
    EXPECT_EQ (roles.outOfScale.front(), 3);
    EXPECT_EQ (roles.inScale.size() + roles.outOfScale.size(), 15u);

    const auto unknown = paletteKeyRoles (keys, 0, "Nonsense", false);
    EXPECT_TRUE (unknown.inScale.empty());
    EXPECT_EQ (unknown.outOfScale.size(), 15u);

    // A root outside 0..11 names no scale either, rather than some wrapped-round one.
    EXPECT_TRUE (paletteKeyRoles (keys, 256, "Major", false).inScale.empty());
}

} // namespace
