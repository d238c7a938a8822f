// Degree numerals and harmonic functions across keys and scales, and the chord cell: its colours,
// key labels, placement in its bounds, tile mode, row layout and clicks.
#include "ViewsTestSupport.h"
#include "theme/MupTokens.h"
#include "ui/views/ChordCell.h"
#include "ui/views/ChordDegree.h"
#include "ui/views/ContrastInk.h"

namespace mup::test
{
namespace
{

const juce::String flat = musicalFlatGlyph();
const juce::String sharp = musicalSharpGlyph();

// Looks the token up in the active theme, so expected colours follow each useTheme call.
juce::Colour harmony (const char* token)
{
    return mup::ui::ThemeRegistry::instance().resolve (token);
}

TEST (ChordDegrees, NumeralsAndFunctionsAcrossKeysAndScales)
{
    struct Case
    {
        const char* root;
        const char* key;
        const char* scale;
        juce::String numeral;
        int function;
    };
    // Function codes, as the cell fills show: 0 tonic, 1 predominant, 2 dominant, 3 outside. A
    // root that is not in the scale gets an accidental prefix and function 3, for example G over E
    // major gives flat-iii. Any unparsable key, scale or root gives an empty numeral, which itself
    // maps to 3.
    const Case cases[] {
        { "G", "C", "Major", "V", 2 },
        { "D", "C", "Major", "ii", 1 },
        { "A", "C", "Major", "vi", 0 },
        { "Bb", "C", "Major", flat + "vii" + juce::String::fromUTF8 ("\xc2\xb0"), 3 }, // borrowed: the sign must survive
        { "F#", "C", "Major", sharp + "IV", 3 },
        { "Db", "C", "Major", flat + "ii", 3 },
        { "C", "A", "Natural Minor", "III", 0 },
        { "E", "A", "Natural Minor", "v", 2 },
        { "D", "A", "Natural minor", "iv", 1 }, // an accepted alias
        { "G#", "A", "Harmonic Minor", "vii" + juce::String::fromUTF8 ("\xc2\xb0"), 2 },
        { "G", "D", "Dorian", "IV", 1 },
        { "F", "E", "Phrygian", "II", 1 },
        { "Bb", "G", "Mixolydian", flat + "iii" + juce::String::fromUTF8 ("\xc2\xb0"), 3 },
        { "F", "B", "Locrian", "V", 2 },
        { "Eb", "Bb", "Major", "IV", 1 },  // a flat key
        { "E#", "C#", "Major", "iii", 0 }, // a sharp key's own spelling
        { "G", "E", "Major", flat + "iii", 3 },
        { "C", " C ", "Major", "I", 0 }, // blanks around the key
        { "C", "H", "Major", "", 3 },    // a key that is not a note
        { "C", "C", "Nope", "", 3 },     // an unknown scale
        { "X", "C", "Major", "", 3 },    // a root that is not a note
    };
    for (const auto& c : cases)
    {
        const auto numeral = ChordDegree::getDegreeForRoot (c.root, c.key, c.scale);
        EXPECT_EQ (numeral, c.numeral) << c.root << " in " << c.key << " " << c.scale;
        // The computed numeral is fed back in, so the numeral text and its function must agree.
        EXPECT_EQ (ChordDegree::functionForNumeral (numeral), c.function) << c.root << " in " << c.key << " " << c.scale;
    }
}

TEST (ChordDegrees, FunctionOfANumeral)
{
    // Suffixes such as 7 and + keep the base numeral's function. Slash numerals, a leading ASCII b
    // or an accidental glyph, and unknown text all give 3.
    const std::pair<juce::String, int> cases[] {
        { "I", 0 },
        { "III", 0 },
        { "vi", 0 },
        { "III+", 0 },
        { "ii", 1 },
        { "IV", 1 },
        { "iv7", 1 },
        { "V", 2 },
        { "V7", 2 },
        { "vii" + juce::String::fromUTF8 ("\xc2\xb0"), 2 },
        { "V/V", 3 },
        { "ii/IV", 3 },
        { "bVII", 3 },
        { flat + "VI", 3 },
        { sharp + "iv", 3 },
        { "", 3 },
        { "IIII", 3 },
        { "X", 3 },
    };
    for (const auto& [numeral, function] : cases)
        EXPECT_EQ (ChordDegree::functionForNumeral (numeral), function) << numeral;
}

class ChordCellTest : public ViewsTest
{
};

TEST_F (ChordCellTest, FactoriesAndDefaults)
{
    const auto box = ChordCell::createChordBox();
    // The chord box's design size is 140 × 90; each factory fixes its own size.
    EXPECT_EQ (box->getWidth(), 140);
    EXPECT_EQ (box->getHeight(), 90);
    EXPECT_EQ (ChordCell::createProgressionCell()->getWidth(), 88);
    EXPECT_EQ (ChordCell::createProgressionCellSquare()->getHeight(), 78);
    EXPECT_EQ (ChordCell::createProgressionCellWide()->getHeight(), 39);
    EXPECT_EQ (box->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_EQ (box->getQuality(), "M");
}

TEST_F (ChordCellTest, FillFollowsTheFunction)
{
    const auto cell = ChordCell::createChordBox();
    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        const std::pair<const char*, const char*> cases[] {
            { "C", "harmony.tonic" },
            { "D", "harmony.predominant" },
            { "G", "harmony.dominant" },
            { "Bb", "harmony.outside" },
        };
        for (const auto& [root, token] : cases)
        {
            // The arguments are root, quality, chord notes, key and scale; the fill colour comes
            // from the root's degree in the key.
            cell->setCell (root, "M", { root }, "C", "Major");
            const auto image = ui::paint (*cell);
            // A pixel near the bottom-right corner, inside the outline, samples the fill.
            EXPECT_TRUE (colourIs (image, 130, 80, harmony (token))) << theme << " " << root;
            // The ink colour is contrastInk of the same fill, so text stays readable in every
            // theme.
            EXPECT_EQ (cell->inkColour(), contrastInk (harmony (token)));
            EXPECT_TRUE (colourIs (image, 0, 45, MUPColors::COLOR_BORDER)) << "outlined";
        }
        // An explicit degree label replaces the computed one, so "V/V" counts as outside. An empty
        // label restores the computed degree.
        cell->setDegreeLabel ("V/V"); // an explicit secondary numeral is outside
        EXPECT_EQ (cell->functionFor(), 3);
        cell->setDegreeLabel ({});
        // A background colour overrides the function fill until cleared. Clearing it keeps the
        // next theme's pass unaffected.
        cell->setBgColour (juce::Colours::purple);
        EXPECT_TRUE (colourIs (ui::paint (*cell), 130, 80, juce::Colours::purple));
        cell->clearBgColour();
    }
}

TEST_F (ChordCellTest, EmptyBoxKeepsOutlineKeyLabelAndPlayBar)
{
    const auto cell = ChordCell::createChordBox();
    cell->setIndex (9); // "W"
    cell->setShowKeybind (true);
    cell->setShowPlayBar (true);
    const auto image = ui::paint (*cell);
    // The play bar lies along the bottom, near y = 84 of 90.
    EXPECT_TRUE (colourIs (image, 70, 84, MUPColors::COLOR_CHORD_CELL_PLAY_BAR));
    EXPECT_TRUE (colourIs (image, 12, 45, MUPColors::COLOR_CHORD_CELL_FILL)); // no function colour without a chord
    // The key label's accent is drawn in the top-right 40 × 22 corner.
    EXPECT_TRUE (ui::containsColourNear (image, MUPColors::COLOR_CHORD_CELL_KEYBIND_ACCENT, 10, { 100, 2, 40, 22 }));
    EXPECT_EQ (cell->keyLabel(), "W");
    // "Empty" in the secondary colour across the middle.
    EXPECT_FALSE (ui::boundsOfColour (image, MUPColors::COLOR_TEXT_DIM, 40, { 0, 35, 140, 20 }).isEmpty());

    cell->setIndex (40); // no default label for 40
    EXPECT_EQ (cell->keyLabel(), "");
    // Without a label no accent is drawn either. An explicit keybind label then takes over.
    EXPECT_FALSE (ui::containsColourNear (ui::paint (*cell), MUPColors::COLOR_CHORD_CELL_KEYBIND_ACCENT, 10, { 100, 2, 40, 22 }));
    cell->setKeybindLabel ("Z");
    EXPECT_EQ (cell->keyLabel(), "Z");
}

TEST_F (ChordCellTest, DesignScalesIntoItsBounds)
{
    ChordCell cell (ChordCell::chordBox, 140, 90);
    cell.setChord ("C", "M", { "C", "E", "G" });
    cell.setAlignContentToBottom (true);
    // The 140 × 90 design scales to fit while keeping its proportions. In 140 × 120 the scale is
    // 1, and bottom alignment puts it at y = 120 − 90 = 30.
    cell.setSize (140, 120);
    EXPECT_EQ (cell.contentArea(), juce::Rectangle<float> (0, 30, 140, 90));
    auto image = ui::paint (cell);
    // The row just above the content shows the window colour, and the first content row is the
    // border.
    EXPECT_TRUE (colourIs (image, 70, 29, MUPColors::COLOR_WINDOW));
    EXPECT_TRUE (colourIs (image, 70, 30, MUPColors::COLOR_BORDER));

    // Half the width gives scale 0.5, so the content is 70 × 45 at y = 120 − 45 = 75.
    cell.setSize (70, 120);
    EXPECT_EQ (cell.contentArea(), juce::Rectangle<float> (0, 75, 70, 45));
    image = ui::paint (cell);
    EXPECT_TRUE (colourIs (image, 35, 74, MUPColors::COLOR_WINDOW));
    EXPECT_TRUE (colourIs (image, 60, 110, harmony ("harmony.tonic")));

    cell.setAlignContentToBottom (false);
    cell.setSize (300, 90); // wide: centred across
    // With centring the content starts at x = (300 − 140) / 2 = 80.
    EXPECT_EQ (cell.contentArea(), juce::Rectangle<float> (80, 0, 140, 90));
}

TEST_F (ChordCellTest, WideCellHasNoFunctionColourAndNoNotes)
{
    const auto wide = ChordCell::createProgressionCellWide();
    wide->setCell ("G", "7", { "G", "B", "D", "F" }, "C", "Major");
    const auto image = ui::paint (*wide);
    // Even for G7 in C major the wide cell keeps the neutral fill, and no dominant colour appears
    // anywhere.
    EXPECT_TRUE (colourIs (image, 74, 35, MUPColors::COLOR_CHORD_CELL_FILL));
    EXPECT_FALSE (ui::containsColourNear (image, harmony ("harmony.dominant"), 3));
}

TEST_F (ChordCellTest, ProgressionMarksAndNumeral)
{
    const auto cell = ChordCell::createProgressionCell();
    cell->setCell ("F", "M", { "F", "A", "C" }, "C", "Major");
    const auto plain = ui::paint (*cell);
    cell->setLocked (true);
    cell->setSaved (true);
    const auto locked = ui::paint (*cell);
    cell->setLocked (false);
    const auto saved = ui::paint (*cell);
    // The lock and save marks cover part of this area, so fewer fill-coloured pixels remain when a
    // mark is shown.
    const juce::Rectangle<int> markArea (30, 50, 28, 24);
    const auto fill = harmony ("harmony.predominant");
    EXPECT_GT (countNear (plain, markArea, fill, 0), countNear (locked, markArea, fill, 0));
    EXPECT_NE (countNear (locked, markArea, fill, 0), countNear (saved, markArea, fill, 0)) << "the lock hides the save mark";

    cell->setDegreeColour (juce::Colours::red); // the numeral in its own colour, top left
    EXPECT_TRUE (ui::containsColourNear (ui::paint (*cell), juce::Colours::red, 40, { 6, 3, 30, 18 }));
}

TEST_F (ChordCellTest, TileNameFallsBackToJazzSymbols)
{
    // The arguments are root, quality, a jazz-symbol flag and a maximum width.
    const auto standard = ChordCell::tileChordName ("C#", "mmaj7", false, 1000);
    const auto jazz = ChordCell::tileChordName ("C#", "mmaj7", true, 1000);
    EXPECT_EQ (standard, "C" + sharp + "minMaj7");
    EXPECT_NE (jazz, standard);
    // At 19 px the standard name is wider than 86, which is why the 86-wide call below returns the
    // jazz form.
    EXPECT_GT (mixedAccidentalTextWidth (standard, 19.0f, true), 86);
    EXPECT_EQ (ChordCell::tileChordName ("C#", "mmaj7", false, 86), jazz);
}

TEST_F (ChordCellTest, TileModePaintsATile)
{
    ChordCell cell (ChordCell::chordBox, 140, 90);
    cell.setCell ("G", "7", { "G", "B", "D", "F" }, "C", "Major");
    cell.setTileMode (true);
    cell.setSize (200, 90);
    cell.setShowKeybind (true);
    cell.setShowPlayBar (true);
    cell.setSelected (true);
    const auto image = ui::paint (cell);
    const auto fill = harmony ("harmony.dominant");
    // In tile mode the dominant fill still reaches x = 150 of a 200-wide cell.
    EXPECT_TRUE (colourIs (image, 150, 40, fill));
    EXPECT_TRUE (colourIs (image, 198, 88, MUPColors::COLOR_BORDER)) << "the selected tile's shadow";
    EXPECT_TRUE (ui::containsColourNear (image, cell.inkColour(), 30, { 10, 8, 80, 24 })) << "the name in the ink";
}

TEST_F (ChordCellTest, RowLayout)
{
    std::vector<juce::Rectangle<int>> cells;
    const auto collect = [&] (int, juce::Rectangle<int> r) { cells.push_back (r); };
    // The arguments are area, count, design width, design height, callback and gap. Seven design
    // cells need 7 × 140 + 6 × 8 = 1028. The row shrinks, but stops at 134 × 86 with a gap of 4,
    // so the cells reach 6 × 138 + 134 = 962, past the 700 width.
    ChordCell::layoutRowInArea ({ 0, 0, 700, 90 }, 7, 140, 90, collect, 8);
    ASSERT_EQ (cells.size(), 7u);
    EXPECT_EQ (cells[0], juce::Rectangle<int> (0, 0, 134, 86)); // the minima hold
    EXPECT_EQ (cells[1].getX(), 138);                           // gap 4 after shrinking
    EXPECT_EQ (cells[6].getX(), 6 * 138);

    cells.clear();
    ChordCell::layoutRowInArea ({ 10, 5, 2000, 200 }, 3, 140, 90, collect, 8); // room to spare: design size
    // With room to spare each step is 140 + 8 = 148, giving x = 10, 158, 306.
    EXPECT_EQ (cells, (std::vector<juce::Rectangle<int>> { { 10, 5, 140, 90 }, { 158, 5, 140, 90 }, { 306, 5, 140, 90 } }));

    cells.clear();
    // An empty area or a count of zero produces no callbacks.
    ChordCell::layoutRowInArea ({}, 3, 140, 90, collect, 8);
    ChordCell::layoutRowInArea ({ 0, 0, 100, 100 }, 0, 140, 90, collect, 8);
    EXPECT_TRUE (cells.empty());

    ChordCell::layoutGridInArea ({ 0, 0, 1000, 400 }, 4, 2, 88, 78, collect, 6); // centred across
    ASSERT_EQ (cells.size(), 8u);
    // Four 88-wide columns with gaps of 6 span 370, so the grid starts at (1000 − 370) / 2 = 315.
    // cells[5] lies in the second row, at 78 + 6 = 84.
    EXPECT_EQ (cells[0], juce::Rectangle<int> ((1000 - (4 * 88 + 3 * 6)) / 2, 0, 88, 78));
    EXPECT_EQ (cells[5].getY(), 84);
}

TEST_F (ChordCellTest, ClicksReportTheIndex)
{
    const auto cell = ChordCell::createChordBox();
    std::vector<int> clicks, ups;
    cell->setIndex (5);
    cell->setOnClick ([&] (int i) { clicks.push_back (i); });
    cell->setOnMouseUp ([&] (int i) { ups.push_back (i); });
    ui::TestWindow window (*cell, 140, 90);
    ui::click (*cell, { 70, 45 });
    ui::rightClick (*cell, { 70, 45 });
    EXPECT_EQ (clicks, std::vector<int> { 5 });
    // Only the left click reaches onClick, while both the left and the right button report mouse
    // up with index 5.
    EXPECT_EQ (ups, (std::vector<int> { 5, 5 }));
}

} // namespace
} // namespace mup::test
