// The chord sheet's entries, duplicates, paper and text colours.
#include "SheetTestSupport.h"
#include "core/GuitarVoicings.h"
#include "core/MusicTheory.h"

namespace mup::chords
{

TEST (ChordSheetEntry, SpellsNotesAndTakesTheChosenShapeWithItsStringNotes)
{
    // The arguments are root, quality, voicing index, symbol, numeral, function, colour and
    // spelling. The symbol, numeral, function and colour are copied as given, while the notes are
    // worked out from root, quality and spelling.
    const auto entry = makeChordSheetEntry ("Eb", "7", 1, "Eb7", "V", "Tension", juce::Colours::red, "flat");
    EXPECT_EQ (entry.symbol, "Eb7");
    EXPECT_EQ (entry.roman, "V");
    EXPECT_EQ (entry.function, "Tension");
    EXPECT_EQ (entry.colour, juce::Colours::red);
    EXPECT_EQ (entry.rootPc, 3);
    EXPECT_EQ (entry.notes, (std::vector<std::string> { "Eb", "G", "Bb", "Db" }));

    const auto candidates = mup::getRankedVoicings ("Eb", "7", mup::qualityIntervals ("7"), 10);
    ASSERT_GE (candidates.size(), 2u);
    ASSERT_TRUE (entry.hasShape);
    // Voicing index 1 takes the second of the ranked candidates, found with the same quality
    // intervals and limit of 10.
    EXPECT_EQ (entry.shape.fretString(), candidates[1].fretString());

    // Each string sounds its open note raised by its fret, in the chosen spelling; muted: empty.
    ASSERT_EQ (entry.stringNotes.size(), 6u);
    const auto frets = entry.shape.fretString();
    for (std::size_t s = 0; s < 6; ++s)
    {
        if (frets[s] == 'x')
            EXPECT_EQ (entry.stringNotes[s], "") << s;
        else
        {
            // Fret characters are digits for 0 to 9, then letters from 'a' for 10 upward, so 'b'
            // is fret 11.
            const int fret = frets[s] <= '9' ? frets[s] - '0' : frets[s] - 'a' + 10;
            EXPECT_EQ (entry.stringNotes[s], mup::pcToNote (mup::OPEN_STRING_PCS[s] + fret, "flat")) << s;
            EXPECT_EQ (entry.stringNotes[s].find ('#'), std::string::npos) << "spelled with flats";
        }
    }

    // The spelling argument decides accidentals: "sharp" gives D#, A# and C#. The symbol passed in
    // is used as given.
    const auto sharp = makeChordSheetEntry ("Eb", "7", 0, "D#7", "", "", {}, "sharp");
    EXPECT_EQ (sharp.notes, (std::vector<std::string> { "D#", "G", "A#", "C#" }));
}

TEST (ChordSheetEntry, VoicingIndexIsClampedToTheShapesFound)
{
    const auto candidates = mup::getRankedVoicings ("A", "m", mup::qualityIntervals ("m"), 10);
    ASSERT_FALSE (candidates.empty());

    const struct
    {
        int index;
        std::size_t expected;
    } cases[] = { { -3, 0 }, { 0, 0 }, { 99, candidates.size() - 1 } };
    for (const auto& c : cases)
    {
        const auto entry = makeChordSheetEntry ("A", "m", c.index, "Am", "", "", {}, "sharp");
        ASSERT_TRUE (entry.hasShape);
        EXPECT_EQ (entry.shape.fretString(), candidates[c.expected].fretString()) << c.index;
    }
}

TEST (ChordSheetEntry, UnknownRootStillGivesAnEmptyCell)
{
    // "H" is not a known root, yet the labels are kept. The pitch class falls back to 0, and the
    // cell gets no notes, no shape and no string notes.
    const auto entry = makeChordSheetEntry ("H", "m7", 0, "Hm7", "ii", "Lift", juce::Colours::blue, "sharp");
    EXPECT_EQ (entry.symbol, "Hm7");
    EXPECT_EQ (entry.roman, "ii");
    EXPECT_EQ (entry.rootPc, 0);
    EXPECT_TRUE (entry.notes.empty());
    EXPECT_FALSE (entry.hasShape);
    EXPECT_TRUE (entry.stringNotes.empty());
}

TEST (ChordSheetEntry, UnknownQualityIsSpelledAsAMajorTriad)
{
    const auto entry = makeChordSheetEntry ("D", "nonsense", 0, "D?", "", "", {}, "sharp");
    EXPECT_EQ (entry.notes, (std::vector<std::string> { "D", "F#", "A" }));
}

// Two entries are duplicates when their symbols match and either both lack a shape or their fret
// strings match. The first copy is kept with its own fields, and the survivors keep their order.
TEST (ChordSheetDuplicates, SameSymbolAndFretsCollapseFirstWinsOrderKept)
{
    ChordSheet sheet;
    const auto g0 = makeChordSheetEntry ("G", "M", 0, "G", "I", "Home", juce::Colours::red, "sharp");
    const auto g1 = makeChordSheetEntry ("G", "M", 1, "G", "I", "Home", juce::Colours::red, "sharp");
    ASSERT_NE (g0.shape.fretString(), g1.shape.fretString());
    auto g0Again = g0;
    g0Again.roman = "other"; // only symbol and frets decide
    auto cWithoutShape = makeChordSheetEntry ("C", "M", 0, "C", "IV", "", {}, "sharp");
    cWithoutShape.hasShape = false;
    auto cWithoutShapeAgain = cWithoutShape;
    cWithoutShapeAgain.shape = g1.shape; // a shapeless entry's leftover shape does not count
    const auto em = makeChordSheetEntry ("E", "m", 0, "Em", "vi", "", {}, "sharp");

    // Tracing this list: g0 and em stay, and g0Again goes. g1 stays because its frets differ, and
    // cWithoutShape stays. cWithoutShapeAgain goes because its shape is ignored, and the second em
    // goes. That leaves 4.
    sheet.entries = { g0, em, g0Again, g1, cWithoutShape, cWithoutShapeAgain, em };
    removeDuplicateChords (sheet);

    ASSERT_EQ (sheet.entries.size(), 4u);
    EXPECT_EQ (sheet.entries[0].symbol, "G");
    EXPECT_EQ (sheet.entries[0].roman, "I");
    EXPECT_EQ (sheet.entries[1].symbol, "Em");
    EXPECT_EQ (sheet.entries[2].shape.fretString(), g1.shape.fretString());
    EXPECT_EQ (sheet.entries[3].symbol, "C");

    sheet.entries.clear();
    // An empty list stays empty.
    removeDuplicateChords (sheet);
    EXPECT_TRUE (sheet.entries.empty());
}

TEST (ChordSheetPaper, LetterOnlyForItsRegions)
{
    const struct
    {
        const char* region;
        SheetPaper paper;
    } cases[] = {
        { "US", SheetPaper::Letter },
        { "ca", SheetPaper::Letter },
        { "Mx", SheetPaper::Letter },
        { "PH", SheetPaper::Letter },
        { "GB", SheetPaper::A4 },
        { "DE", SheetPaper::A4 },
        { "", SheetPaper::A4 },
        { "USA", SheetPaper::A4 },
    };
    // Region codes match in any letter case, but only as exact two-letter codes: "USA" and the
    // empty code fall back to A4.
    for (const auto& c : cases)
        EXPECT_EQ (defaultSheetPaper (c.region), c.paper) << c.region;

    EXPECT_EQ (sheetPageBounds (SheetPaper::Letter), juce::Rectangle<float> (0, 0, 612.0f, 792.0f));
    EXPECT_EQ (sheetPageBounds (SheetPaper::A4), juce::Rectangle<float> (0, 0, 595.28f, 841.89f));
}

TEST (ChordSheetPaper, TextColourFollowsTheFillsBrightness)
{
    // Dark fills get paper-coloured text and light fills get ink. The sheet's own rule colour
    // counts as light.
    EXPECT_EQ (textColourOn (juce::Colours::black), sheetColours::paper);
    EXPECT_EQ (textColourOn (juce::Colour (0xFF3A3AD0)), sheetColours::paper);
    EXPECT_EQ (textColourOn (juce::Colours::white), sheetColours::ink);
    EXPECT_EQ (textColourOn (juce::Colour (0xFFF0D060)), sheetColours::ink);
    EXPECT_EQ (textColourOn (sheetColours::rule), sheetColours::ink);
}

} // namespace mup::chords
