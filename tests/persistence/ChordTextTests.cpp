// Chord texts (quality symbols, spelled names, MIDI note names), sub-bass notes and the two log
// formatters.
#include "persistence/ChordText.h"

#include "core/MupCoreCpp.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>

namespace
{
// Tests text helpers: the standard, jazz and spelled quality symbols; getQualityDisplay, which
// picks between the first two by its flag; MIDI note names; the sub-bass note added under a chord;
// and the columns of the two log formatters. Expected symbols are built from UTF-8 escape strings
// such as kTriangle, so the comparisons are byte for byte.
const std::string kTriangle = "\u25b3";

TEST (QualityText, StandardJazzAndSpelledForms)
{
    const struct
    {
        const char* code;
        std::string standard;
        std::string jazz;
        std::string spelled;
    } cases[] = {
        { "M", "", kTriangle, "Major" },
        { "m", "min", "\u2212", "minor" },
        { "maj7", "Maj7", kTriangle + "7", "Major 7" },
        { "mmaj7", "minMaj7", "\u2212" + kTriangle + "7", "minor Major 7" },
        { "minMaj7", "min" + kTriangle + "7", "\u2212" + kTriangle + "7", "minor Major 7" },
        { "augmaj7", "+Maj7", "+" + kTriangle + "7", "augmented Major 7" },
        { "maj9", kTriangle + "9", kTriangle + "9", "Major 9" },
        { "6", "6", "6", "Major 6" },
        { "m7b5", "min7b5", "\u00f8", "minor 7b5" },
        { "dim7", "\u00b07", "\u00b07", "diminished 7" },
        { "7", "7", "7", "7" },
        { "xyz", "xyz", "xyz", "xyz" },
        { "", "", "", "" },
    };
    // An unknown code, xyz, comes back unchanged in every form, and the empty code stays empty.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        EXPECT_EQ (mup::qualitySymbol (c.code), c.standard);
        EXPECT_EQ (mup::qualitySymbolJazz (c.code), c.jazz);
        EXPECT_EQ (mup::qualitySpelled (c.code), c.spelled);
        EXPECT_EQ (mup::getQualityDisplay (c.code, false), c.standard);
        EXPECT_EQ (mup::getQualityDisplay (c.code, true), c.jazz);
    }
}

// The symbols are formatted into small buffers; none of the 35 qualities may come out cut short.
TEST (QualityText, EveryKnownQualityHasASymbolAndAName)
{
    for (const auto& [code, quality] : mup::mup_core::qualityShortToEnum())
    {
        SCOPED_TRACE (code);
        // The major quality's standard symbol is empty, as the table above shows, so it alone is
        // exempt from this check.
        if (code != "M")
        {
            EXPECT_FALSE (mup::qualitySymbol (code).empty());
        }
        EXPECT_FALSE (mup::qualitySymbolJazz (code).empty());
        EXPECT_FALSE (mup::qualitySpelled (code).empty());
        EXPECT_EQ (mup::qualitySymbol (code).find ("\u0394"), std::string::npos) << "delta drawn as a triangle";
        EXPECT_EQ (mup::qualitySpelled (code).find ("Minor"), std::string::npos);
        EXPECT_EQ (mup::qualitySpelled (code).find ("major"), std::string::npos);
    }
}

TEST (MidiNoteName, SharpNamesWithOctaveInsideTheMidiRange)
{
    const struct
    {
        int note;
        const char* name;
    } cases[] = {
        { 60, "C4" },
        { 61, "C#4" },
        { 0, "C-1" },
        { 127, "G9" },
        { 128, "" },
        { -1, "" },
        { 65536 + 60, "" },
        { INT_MIN, "" },
        { INT_MAX, "" },
    };
    // The octave is note / 12 - 1, with sharp names: 60 gives C4, 0 gives C-1 and 127 gives G9.
    // Anything outside 0..127 gives an empty name, even 65536 + 60, whose low 16 bits equal 60.
    for (const auto& c : cases)
        EXPECT_EQ (mup::midiToNoteName (c.note), c.name) << c.note;
}

TEST (SubBass, NoteUnderTheChordOrInAFixedOctave)
{
    const struct
    {
        int root;
        std::vector<int> notes;
        std::optional<int> octave;
        std::optional<int> sub;
    } cases[] = {
        { 0, { 60, 64, 67 }, {}, 48 },
        { 0, { 48, 52 }, {}, 36 },
        { 9, { 45, 48, 52 }, {}, 33 },
        { 0, { 64, 60, 67 }, {}, 48 }, // the lowest note counts, not the first
        { 7, { 60, 64, 67 }, 2, 43 },
        { -5, { 60 }, 2, 43 }, // a fixed octave takes the root's pitch class
        { 7, { 30 }, 4, 67 },  // and may sit above the chord
        { 0, { 5, 9 }, {}, 0 },
        { 5, { 3, 7 }, {}, std::nullopt },
        { 0, { 0 }, {}, std::nullopt },
        { 11, { 60 }, 9, std::nullopt }, // 131 is no MIDI note
        { 0, { 60 }, INT_MAX, std::nullopt },
        { 0, { 60 }, INT_MIN, std::nullopt },
        { 0, { INT_MIN }, {}, std::nullopt },
    };
    // Without an octave, the sub is the highest note of the root's pitch class below the chord's
    // lowest note. Root 0 under 60 gives 48, and under 48 gives 36 rather than 48 itself; there is
    // none when it would fall under 0, as for root 5 under 3. With an octave, the sub is the pitch
    // class plus 12 × (octave + 1): 7 in octave 2 is 43, and root -5 counts as pitch class 7.
    // There is no sub past 127.
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("root " + std::to_string (c.root) + " octave " + (c.octave ? std::to_string (*c.octave) : "none"));
        EXPECT_EQ (mup::subMidi (c.root, c.notes, true, c.octave), c.sub);
        // With the sub switched off there is never a sub, and the notes play as given.
        EXPECT_EQ (mup::subMidi (c.root, c.notes, false, c.octave), std::nullopt);

        auto expected = c.notes;
        if (c.sub)
            expected.insert (expected.begin(), *c.sub);
        // The sub, when there is one, goes in front of the chord's notes.
        EXPECT_EQ (mup::playbackMidisWithSub (c.root, c.notes, true, c.octave), expected);
        EXPECT_EQ (mup::playbackMidisWithSub (c.root, c.notes, false, c.octave), c.notes);
    }
    EXPECT_EQ (mup::subMidi (0, {}, true, 2), std::nullopt);
    EXPECT_TRUE (mup::playbackMidisWithSub (0, {}, true, 2).empty());
    // Without the octave argument the sub follows the lowest note, 60, giving 48; repeated notes
    // are kept.
    EXPECT_EQ (mup::playbackMidisWithSub (0, { 64, 60, 64 }, true), (std::vector<int> { 48, 64, 60, 64 }));
}

TEST (LogProgressionRow, NamesTheCellsOfOneRow)
{
    std::vector<mup::ProgCell> cells (8);
    cells[4].root = "A";
    cells[4].quality = "m";
    cells[6].root = "F#";
    cells[6].quality = "M";
    cells[7].root = "Bb";
    cells[7].quality = "maj13";

    std::ostringstream out;
    mup::logProgressionRow (1, cells, 4, out);
    // Row 1 with four cells per row covers cells 4 to 7. Each cell is index:root plus quality,
    // padded to 9 bytes and joined by one space, with -- for an empty cell.
    EXPECT_EQ (out.str(), "[row 1]  4:Am      5:--      6:F#      7:Bbmaj13\n");

    cells.resize (6);
    out.str ({});
    mup::logProgressionRow (1, cells, 4, out);
    // With only six cells, the row stops at cell 5.
    EXPECT_EQ (out.str(), "[row 1]  4:Am      5:--     \n");

    for (const int perRow : { 0, -3 })
    {
        out.str ({});
        mup::logProgressionRow (0, cells, perRow, out);
        // With zero or a negative number of cells per row, no cell is named.
        EXPECT_EQ (out.str(), "[row 0]  \n");
    }

    out.str ({});
    mup::logProgressionRow (-1, cells, 4, out);
    EXPECT_EQ (out.str(), "[row -1]  \n") << "a row before the first names no cells";
}

TEST (FmtEvent, FixedColumns)
{
    const auto line = mup::fmtEvent ("play", "C", "maj7", "v100", { "C4", "E4", "G4" }, { "60", "64", "67", "71", "74" }, "");
    // The columns are 11, 6, 10, 7, 16, 20 and 6 bytes wide, joined by two spaces. Note names take
    // four bytes each and MIDI numbers five.
    const std::string gap = "  ";
    EXPECT_EQ (line, "play       " + gap + "C     " + gap + "maj7      " + gap + "v100   " + gap
                         + "C4  E4  G4      " + gap     // three fields of 4 and an empty fourth
                         + "60   64   67   71   " + gap // cut to 20 bytes: the fifth note is lost
                         + "sub:--");

    const auto withSub = mup::fmtEvent ("a", "b", "c", "d", {}, {}, "C2");
    EXPECT_EQ (withSub.substr (withSub.size() - 6), "sub:C2");
    EXPECT_EQ (withSub.size(), 11u + 2 + 6 + 2 + 10 + 2 + 7 + 2 + 16 + 2 + 20 + 2 + 6);

    const auto wide = mup::fmtEvent ("a-very-long-event", "b", "c", "d", {}, {}, "");
    // The long first field is not cut; the second field starts two spaces after it.
    EXPECT_EQ (wide.rfind ("a-very-long-event  b      ", 0), 0u) << "a long field pushes the rest to the right";
}

} // namespace
