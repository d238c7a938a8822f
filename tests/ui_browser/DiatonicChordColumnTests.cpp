// The diatonic chord column: seven rows with the right chords, numerals and functions for every
// seven-note scale; selection and play marks with their notifications; remembered guitar shapes
// across respellings, rebuilds and key changes; the fallback message; both layouts; pictures at
// the Scale tab's size.
#include "core/MupCoreCpp.h"
#include "core/MusicTheory.h"
#include "theme/MupDesign.h"
#include "ui/UiTestKit.h"
#include "ui/browser/DiatonicChordColumn.h"
#include "ui/controls/ChordHeader.h"
#include "ui/views/ChordDegree.h"

#include <functional>
#include <memory>

namespace mup::test::ui
{
using mup::ui::DiatonicChordColumn;

namespace
{

// An empty fixture: each test here runs with whatever setup and teardown UiTest provides, and the
// painting, clicking and theme helpers are called unqualified from this namespace.
class DiatonicChordColumnTest : public UiTest
{
};

// Turns the column's four callbacks into text entries in the order they fire, so a test can
// compare a whole sequence of notifications as one string.
struct Log
{
    // The lambdas capture this, so the Log must stay where it was built for as long as the column
    // can call them; it replaces any callbacks already set on the column.
    explicit Log (DiatonicChordColumn& column)
    {
        column.onRowSelected = [this] (int i) { entries.add ("selected " + juce::String (i)); };
        column.onRowClicked = [this] (int i) { entries.add ("clicked " + juce::String (i)); };
        column.onRowReleased = [this] (int i) { entries.add ("released " + juce::String (i)); };
        column.onColumnChanged = [this] { entries.add ("changed"); };
    }
    // Gives an empty string when nothing fired, which is what the cases expecting no notification
    // compare against.
    juce::String text() const { return entries.joinIntoString (" | "); }
    // Tests clear this between steps so each expectation sees only the notifications of that step.
    juce::StringArray entries;
};

/** The numeral's roman letters in upper case, without accidentals or quality marks. */
juce::String romanLetters (const juce::String& numeral)
{
    juce::String letters;
    for (auto c : numeral)
    {
        if (c != 'I' && c != 'V' && c != 'i' && c != 'v')
            break;
        letters += juce::String::charToString (c);
    }
    return letters.toUpperCase();
}

// Counts how many of the seven rows show the play bar; the exclusivity checks expect 0 or 1.
int playBars (const DiatonicChordColumn& column)
{
    int lit = 0;
    for (int i = 0; i < 7; ++i)
        lit += column.row (i).isShowingPlayBar() ? 1 : 0;
    return lit;
}

} // namespace

TEST_F (DiatonicChordColumnTest, ANewColumnShowsCMajorSeventhsWithDegreeOneSelected)
{
    DiatonicChordColumn column;
    EXPECT_EQ (column.key(), "C");
    EXPECT_EQ (column.scale(), "Major");
    EXPECT_TRUE (column.includeSevenths());
    EXPECT_EQ (column.accidentalStyle(), "flat");
    EXPECT_EQ (column.selectedIndex(), 0);
    EXPECT_EQ (column.playingIndex(), -1);
    EXPECT_EQ (playBars (column), 0);
    // The expected qualities of degrees one to seven in C major with sevenths, the column's
    // default state.
    const char* qualities[] { "maj7", "m7", "m7", "maj7", "7", "m7", "m7b5" };
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (column.qualityAt (i), qualities[i]) << i;
        EXPECT_EQ (column.row (i).isSelected(), i == 0);
        EXPECT_TRUE (column.row (i).showKeybind());
        // Key labels are one-based, while row indices are zero-based.
        EXPECT_EQ (column.row (i).getKeybindLabel(), juce::String (i + 1));
        EXPECT_EQ (column.row (i).index(), i);
    }
    // The default size, the same 277 x 766 the vertical layout table uses for its first case.
    EXPECT_EQ (column.getWidth(), 277);
    EXPECT_EQ (column.getHeight(), 766);
}

TEST_F (DiatonicChordColumnTest, SevenRowsWithTheRightChordsNumeralsAndFunctionsForEverySevenNoteScale)
{
    // The expected value of functionFor per degree, the same for every key, scale and spelling;
    // the paint test casts the same values to ChordHeader::Function.
    const int functions[] { 0, 1, 0, 1, 2, 0, 2 };
    const char* letters[] { "I", "II", "III", "IV", "V", "VI", "VII" };

    DiatonicChordColumn column;
    // Twelve pitch classes, two spellings, every heptatonic scale and both seventh settings, all
    // on one column whose setters rebuild it in place without notifying.
    for (int pc = 0; pc < 12; ++pc)
        for (const auto* style : { "flat", "sharp" })
            for (const auto& scale : mup::mup_core::heptatonicScaleNames())
                for (const bool sevenths : { false, true })
                {
                    // Every key in either spelling: a forced spelling names some roots enharmonically
                    // (G major in flats has Gb), and the numerals must not care.
                    const auto key = mup::pcToNote (pc, style);
                    column.setAccidentalStyle (style, false);
                    column.setKey (key, false);
                    column.setScale (scale, false);
                    column.setIncludeSevenths (sevenths, false);
                    // The core's own chord list is the reference: the column must show the same
                    // root, quality and note count for each degree.
                    const auto expected = mup::getDiatonicChords (key, scale, sevenths, style);
                    ASSERT_EQ (expected.size(), 7u);
                    for (int i = 0; i < 7; ++i)
                    {
                        // Names the key, scale, spelling, sevenths and degree in each failure
                        // message.
                        const auto where = key + " " + scale + " (" + style + ")" + (sevenths ? " 7ths" : "") + " degree " + std::to_string (i);
                        const auto& chord = expected[(size_t) i];
                        ASSERT_FALSE (column.rowIsEmpty (i)) << where;
                        EXPECT_EQ (column.rootAt (i), juce::String (chord.root)) << where;
                        EXPECT_EQ (column.qualityAt (i), juce::String (chord.quality)) << where;
                        EXPECT_EQ (column.notesAt (i).size(), (int) chord.notes.size()) << where;
                        const auto numeral = column.row (i).degreeText();
                        // Only the letters are compared here; case and marks are checked for three
                        // scales after the loop.
                        EXPECT_EQ (romanLetters (numeral), letters[i]) << where << ": " << numeral;
                        // No accidental glyph may appear in a numeral, even when the key itself is
                        // spelled with one.
                        EXPECT_FALSE (numeral.containsAnyOf (musicalFlatGlyph() + musicalSharpGlyph())) << where;
                        EXPECT_EQ (column.row (i).getCell().functionFor(), functions[i]) << where;
                        EXPECT_GT (column.row (i).voicingCount(), 0) << where;
                        // Each row of a seven-note scale offers between one and ten guitar shapes.
                        EXPECT_LE (column.row (i).voicingCount(), 10) << where;
                    }
                }

    // Case and marks follow the quality of the degree's triad, also under seventh chords.
    column.setAccidentalStyle ("flat", false);
    column.setKey ("C", false);
    const auto degreeSign = juce::String::fromUTF8 ("\xc2\xb0");
    const std::pair<const char*, juce::StringArray> numerals[] {
        { "Major", { "I", "ii", "iii", "IV", "V", "vi", "vii" + degreeSign } },
        { "Harmonic Minor", { "i", "ii" + degreeSign, "III+", "iv", "V", "VI", "vii" + degreeSign } },
        { "Lydian", { "I", "II", "iii", "iv" + degreeSign, "V", "vi", "vii" } },
    };
    // The numerals are compared as a whole array so a mismatch prints all seven together.
    for (const auto& [scale, expected] : numerals)
    {
        column.setScale (scale, false);
        juce::StringArray shown;
        for (int i = 0; i < 7; ++i)
            shown.add (column.row (i).degreeText());
        EXPECT_EQ (shown, expected) << scale;
    }
}

TEST_F (DiatonicChordColumnTest, SettersNotifyOnlyWhenAskedAndOnlyOnAChange)
{
    struct Case
    {
        const char* what;
        std::function<void (DiatonicChordColumn&)> act;
        const char* expected;
    };
    // Each case starts from a fresh column in its default state (C, Major, sevenths, flat
    // spelling, degree one selected, nothing playing, key labels shown, no jazz symbols), so the
    // "same" cases repeat those values; a selection of 9 clamps to 6 and reports 6, -4 clamps to
    // the already selected 0, and 7 as the playing index means nothing plays.
    const Case cases[] {
        { "key", [] (auto& c) { c.setKey ("D", true); }, "changed" },
        { "the same key", [] (auto& c) { c.setKey ("C", true); }, "" },
        { "key without notification", [] (auto& c) { c.setKey ("D", false); }, "" },
        { "scale", [] (auto& c) { c.setScale ("Dorian", true); }, "changed" },
        { "the same scale", [] (auto& c) { c.setScale ("Major", true); }, "" },
        { "sevenths", [] (auto& c) { c.setIncludeSevenths (false, true); }, "changed" },
        { "the same sevenths", [] (auto& c) { c.setIncludeSevenths (true, true); }, "" },
        { "spelling", [] (auto& c) { c.setAccidentalStyle ("sharp", true); }, "changed" },
        { "the same spelling", [] (auto& c) { c.setAccidentalStyle ("flat", true); }, "" },
        { "selection", [] (auto& c) { c.setSelectedIndex (3, true); }, "selected 3" },
        { "selection beyond the last row", [] (auto& c) { c.setSelectedIndex (9, true); }, "selected 6" },
        { "the same selection", [] (auto& c) { c.setSelectedIndex (0, true); }, "" },
        { "a negative selection is degree 1", [] (auto& c) { c.setSelectedIndex (-4, true); }, "" },
        { "selection without notification", [] (auto& c) { c.setSelectedIndex (3, false); }, "" },
        { "playing", [] (auto& c) { c.setPlayingIndex (2, true); }, "changed" },
        { "playing nothing while nothing plays", [] (auto& c) { c.setPlayingIndex (7, true); }, "" },
        { "key labels", [] (auto& c) { c.setShowKeybinds (false, true); }, "changed" },
        { "the same key labels", [] (auto& c) { c.setShowKeybinds (true, true); }, "" },
        { "jazz symbols", [] (auto& c) { c.setUseJazzSymbols (true, true); }, "changed" },
        { "the same jazz symbols", [] (auto& c) { c.setUseJazzSymbols (false, true); }, "" },
        { "fret view options, always", [] (auto& c) { c.setFretViewOptions ({}, true); }, "changed" },
        { "cycling the selected shape", [] (auto& c) { c.cycleSelectedVoicing (1, true); }, "changed" },
        { "a shape for a degree", [] (auto& c) { c.setGuitarVoicingAt (2, 1, true); }, "changed" },
        { "a shape for no degree", [] (auto& c) { c.setGuitarVoicingAt (7, 1, true); }, "" },
        { "rebuilding", [] (auto& c) { c.refreshDiatonicChords (true); }, "changed" },
        { "rebuilding silently", [] (auto& c) { c.refreshDiatonicChords (false); }, "" },
        { "an unknown scale still reports", [] (auto& c) { c.setScale ("Nope", true); }, "changed" },
    };
    // A new column and Log per case keep one case's state and notifications out of the next.
    for (const auto& c : cases)
    {
        DiatonicChordColumn column;
        Log log (column);
        c.act (column);
        EXPECT_EQ (log.text(), juce::String (c.expected)) << c.what;
    }
}

TEST_F (DiatonicChordColumnTest, SelectionAndPlayMarksAreExclusiveAndIndependent)
{
    DiatonicChordColumn column;
    Log log (column);

    // The second request also clamps to 6, which is already selected, so only one notification is
    // logged.
    column.setSelectedIndex (9, true);
    column.setSelectedIndex (9, true);
    EXPECT_EQ (log.text(), "selected 6");
    EXPECT_EQ (column.selectedIndex(), 6);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (column.row (i).isSelected(), i == 6);

    // The play mark is independent of the selection: setting it leaves degree 6 selected.
    column.setPlayingIndex (2, false);
    EXPECT_EQ (column.playingIndex(), 2);
    EXPECT_EQ (playBars (column), 1);
    EXPECT_TRUE (column.row (2).isShowingPlayBar());
    EXPECT_EQ (column.selectedIndex(), 6);

    log.entries.clear();
    // An index past the last row clears the mark to -1, and because that is a change, it notifies.
    column.setPlayingIndex (7, true);
    EXPECT_EQ (column.playingIndex(), -1);
    EXPECT_EQ (playBars (column), 0);
    EXPECT_EQ (log.text(), "changed");

    // The mark is re-applied even when the index did not change (a rebuild may have cleared it).
    column.setPlayingIndex (4, false);
    // An unknown scale empties the rows and takes the play mark with them while playingIndex stays
    // 4.
    column.setScale ("Nope", false);
    EXPECT_EQ (playBars (column), 0);
    column.setScale ("Major", false);
    column.setPlayingIndex (4, false);
    EXPECT_TRUE (column.row (4).isShowingPlayBar());
}

TEST_F (DiatonicChordColumnTest, PressingARowSelectsItAndReportsEvenWhenAlreadySelected)
{
    DiatonicChordColumn column;
    // Horizontal tiles in a 1065 x 96 window; click positions are in the column's coordinates.
    column.setHorizontal (true);
    TestWindow window (column, 1065, 96);
    Log log (column);

    const auto centreOfRow = [&] (int i) { return column.row (i).getBounds().getCentre().toFloat(); };
    click (column, centreOfRow (3));
    // A press reports clicked, then selected, then released, in that order.
    EXPECT_EQ (log.text(), "clicked 3 | selected 3 | released 3");
    EXPECT_EQ (column.selectedIndex(), 3);
    log.entries.clear();

    // Pressing the already selected row still reports all three.
    click (column, centreOfRow (3));
    EXPECT_EQ (log.text(), "clicked 3 | selected 3 | released 3");
    log.entries.clear();

    // The diagram inside a tile is part of the tile.
    const auto& diagram = column.row (5).getDiagram();
    // Diagram bounds are relative to its row, so the row's position is added to reach column
    // coordinates.
    click (column, diagram.getBounds().getCentre().toFloat() + column.row (5).getPosition().toFloat());
    EXPECT_EQ (log.text(), "clicked 5 | selected 5 | released 5");
    log.entries.clear();

    // A right press only reports the release: no click, and the selection stays on degree 5.
    rightClick (column, centreOfRow (1));
    EXPECT_EQ (log.text(), "released 1");
    EXPECT_EQ (column.selectedIndex(), 5);
}

TEST_F (DiatonicChordColumnTest, AnOwnerMayDeleteTheColumnWhenARowIsPressed)
{
    juce::Component host;
    TestWindow window (host, 1065, 96);
    // Owned by a unique_ptr so the click callback can destroy the column in the middle of its own
    // mouse handling.
    auto column = std::make_unique<DiatonicChordColumn>();
    column->setHorizontal (true);
    column->setBounds (host.getLocalBounds());
    host.addAndMakeVisible (*column);

    juce::StringArray heard;
    column->onRowClicked = [&] (int i) {
        heard.add ("clicked " + juce::String (i));
        // After this reset the expected log holds only the click, so nothing may fire once the
        // column is gone.
        column.reset();
    };
    column->onRowSelected = [&] (int i) { heard.add ("selected " + juce::String (i)); };
    column->onRowReleased = [&] (int i) { heard.add ("released " + juce::String (i)); };

    // At 1065 wide a tile is 143 with a gap of 10, so tile 2 spans 306 to 449 and x 377 falls
    // inside it.
    click (host, juce::Point<float> (377.0f, 48.0f)); // on degree 2
    // Confirms the callback really ran and deleted the column.
    EXPECT_EQ (column, nullptr);
    EXPECT_EQ (heard.joinIntoString (" | "), "clicked 2");
}

TEST_F (DiatonicChordColumnTest, RememberedShapesSurviveRespellingsAndRebuildsButNotAKeyChange)
{
    DiatonicChordColumn column;
    // Degree two needs at least five shapes so that index 4 below is a real shape.
    ASSERT_GT (column.row (2).voicingCount(), 4);

    column.setGuitarVoicingAt (2, 4, false);
    EXPECT_EQ (column.row (2).voicingIndex(), 4);
    EXPECT_EQ (column.guitarVoicingAt (2), 4);

    // A respelling and a silent rebuild both bring back the remembered index 4.
    column.setAccidentalStyle ("sharp", false);
    EXPECT_EQ (column.row (2).voicingIndex(), 4);
    column.refreshDiatonicChords (false);
    column.setAccidentalStyle ("flat", false);
    EXPECT_EQ (column.row (2).voicingIndex(), 4);
    EXPECT_EQ (column.guitarVoicingAt (2), 4);

    // A remembered index beyond the chord's shapes shows its last one and stays as it was.
    column.setGuitarVoicingAt (1, 50, false);
    EXPECT_EQ (column.row (1).voicingIndex(), column.row (1).voicingCount() - 1);
    EXPECT_EQ (column.guitarVoicingAt (1), 50);

    // A key, scale or sevenths change resets the rows and forgets every remembered index, degree
    // one's 50 as well as degree two's 4.
    for (const auto& change : std::initializer_list<std::function<void()>> {
             [&] { column.setKey ("D", false); },
             [&] { column.setScale ("Lydian", false); },
             [&] { column.setIncludeSevenths (false, false); },
         })
    {
        // Remembered again before each change, since the previous change cleared it.
        column.setGuitarVoicingAt (2, 4, false);
        change();
        EXPECT_EQ (column.row (2).voicingIndex(), 0);
        EXPECT_EQ (column.guitarVoicingAt (2), 0);
        EXPECT_EQ (column.guitarVoicingAt (1), 0);
    }

    // Cleared by the owner: the rows keep what they show until the next rebuild.
    column.setGuitarVoicingAt (3, 2, false);
    column.clearRememberedGuitarVoicings();
    EXPECT_EQ (column.guitarVoicingAt (3), 0);
    EXPECT_EQ (column.row (3).voicingIndex(), 2);
    column.refreshDiatonicChords (false);
    EXPECT_EQ (column.row (3).voicingIndex(), 0);

    // Queries outside the degrees are neutral.
    EXPECT_EQ (column.guitarVoicingAt (-1), 0);
    EXPECT_EQ (column.rootAt (7), "");
    EXPECT_TRUE (column.notesAt (7).isEmpty());
    EXPECT_TRUE (column.rowIsEmpty (-1));
}

TEST_F (DiatonicChordColumnTest, CyclingTheSelectedRowWrapsAndIsRemembered)
{
    DiatonicChordColumn column;
    column.setIncludeSevenths (false, false);
    // Looks for a triad degree with exactly ten shapes so the wrap arithmetic below has known
    // numbers.
    int degree = 0;
    while (degree < 7 && column.row (degree).voicingCount() != 10)
        ++degree;
    ASSERT_LT (degree, 7) << "a C major triad with ten shapes";
    column.setSelectedIndex (degree, false);

    // From shape 0, one step back wraps to 9.
    column.cycleSelectedVoicing (-1, false);
    EXPECT_EQ (column.row (degree).voicingIndex(), 9);
    EXPECT_EQ (column.guitarVoicingAt (degree), 9);
    // From 9, one step forward wraps to 0.
    column.cycleSelectedVoicing (1, false);
    EXPECT_EQ (column.row (degree).voicingIndex(), 0);
    EXPECT_EQ (column.guitarVoicingAt (degree), 0);
    // Thirteen steps from 0 land on 13 mod 10 = 3; the next degree's remembered shape is
    // untouched.
    column.cycleSelectedVoicing (13, false);
    EXPECT_EQ (column.guitarVoicingAt (degree), 3);
    EXPECT_EQ (column.guitarVoicingAt ((degree + 1) % 7), 0);

    // The respelling rebuild brings the cycled shape back.
    column.setAccidentalStyle ("sharp", false);
    EXPECT_EQ (column.row (degree).voicingIndex(), 3);
}

TEST_F (DiatonicChordColumnTest, AHeldDisplayKnowsTheNewChordsAtOnceAndShowsThemOnRelease)
{
    DiatonicChordColumn column;
    column.setGuitarVoicingAt (1, 2, false);
    // While held, the column's chord data changes at once but the rows keep drawing the old
    // chords.
    column.holdDisplay();
    column.setKey ("D", false);
    EXPECT_EQ (column.rootAt (0), "D");
    EXPECT_EQ (column.qualityAt (1), "m7");
    EXPECT_FALSE (column.rowIsEmpty (6));
    EXPECT_EQ (column.row (0).root(), "C") << "the rows wait";
    // Replaces the shape 2 remembered before the hold; the row shows it on release.
    column.setGuitarVoicingAt (1, 1, false);

    column.releaseDisplay();
    EXPECT_EQ (column.row (0).root(), "D");
    EXPECT_EQ (column.row (1).root(), "E");
    // In D major, degree two is E, so the row now shows shape 1 of the new chord.
    EXPECT_EQ (column.row (1).voicingIndex(), 1) << "a shape chosen while held reaches its row";
    EXPECT_TRUE (column.row (1).degreeText().startsWith ("ii"));
}

TEST_F (DiatonicChordColumnTest, AScaleTheCoreRefusesEmptiesEveryRowAndAShortScaleTheRest)
{
    DiatonicChordColumn column;
    // Selection and play mark are placed on degree 2 before the scale fails, to see which of them
    // survives.
    column.setSelectedIndex (2, false);
    column.setPlayingIndex (2, false);
    column.setScale ("Nope", false);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_TRUE (column.rowIsEmpty (i)) << i;
        EXPECT_EQ (column.rootAt (i), "") << i;
        EXPECT_EQ (column.row (i).voicingCount(), 0) << i;
        EXPECT_EQ (column.row (i).degreeText(), "") << i;
        // The selection survives empty rows; the play bar does not.
        EXPECT_EQ (column.row (i).isSelected(), i == 2) << i;
        EXPECT_FALSE (column.row (i).isShowingPlayBar()) << i;
    }

    // Five notes, five chords: the last two rows stay empty.
    column.setScale ("Pentatonic Major", false);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (column.rowIsEmpty (i), i >= 5) << i;

    column.setScale ("Major", false);
    // An unknown key empties the rows just as an unknown scale does; going back to C fills them
    // again.
    column.setKey ("H", false);
    EXPECT_TRUE (column.rowIsEmpty (0));
    column.setKey ("C", false);
    EXPECT_FALSE (column.rowIsEmpty (0));
}

TEST_F (DiatonicChordColumnTest, TheFallbackMessageHidesTheRowsAndForgetsTheShapes)
{
    DiatonicChordColumn column;
    // Sized 600 x 120 so the message bounds below can be checked against a known area.
    column.setSize (600, 120);
    column.setGuitarVoicingAt (1, 3, false);
    Log log (column);

    // Showing the message hides every row and forgets remembered shapes at once, while row 1 keeps
    // showing shape 3 until it is rebuilt.
    column.setShowFallbackMessage (true);
    EXPECT_TRUE (column.isShowingFallbackMessage());
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE (column.row (i).isVisible());
    EXPECT_EQ (column.guitarVoicingAt (1), 0);
    EXPECT_EQ (column.row (1).voicingIndex(), 3); // not rebuilt yet

    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        const auto image = paint (column);
        savePng (image, juce::String ("column-fallback-") + theme);
        // The dim text colour, matched with a tolerance of 40, locates the painted message.
        const auto text = boundsOfColour (image, MUPColors::COLOR_TEXT_DIM, 40);
        EXPECT_FALSE (text.isEmpty()) << theme;
        // The message must keep an inset of 12 at the sides and 8 at top and bottom: 12 + 576 =
        // 588 and 8 + 104 = 112 inside the 600 x 120 column.
        EXPECT_TRUE (juce::Rectangle<int> (12, 8, 576, 104).contains (text)) << theme;
        EXPECT_GT (text.getHeight(), 20) << theme << ": two lines";
    }

    // Hiding the message rebuilds the rows: they show again with shape 0, and no callback has
    // fired at any point.
    column.setShowFallbackMessage (false);
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE (column.row (i).isVisible());
    EXPECT_EQ (column.row (1).voicingIndex(), 0);
    EXPECT_EQ (log.text(), "");
}

TEST_F (DiatonicChordColumnTest, TheHorizontalLayoutSharesTheWidthBetweenSevenTiles)
{
    struct Case
    {
        int width;
        int tile, lastTile;
    };
    // Six gaps of 10 leave width - 60 for seven tiles, rounded down, and the last tile takes the
    // rest: 765 gives 100 and 765 - 6 x 110 = 105; 1065 gives 143 and 1065 - 6 x 153 = 147.
    for (const auto& c : { Case { 760, 100, 100 }, Case { 765, 100, 105 }, Case { 1065, 143, 147 } })
    {
        DiatonicChordColumn column;
        column.setHorizontal (true);
        column.setSize (c.width, 96);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (column.row (i).getBounds(), juce::Rectangle<int> (i * (c.tile + 10), 0, c.tile, 96)) << c.width << " row " << i;
        EXPECT_EQ (column.row (6).getBounds(), juce::Rectangle<int> (6 * (c.tile + 10), 0, c.lastTile, 96)) << c.width;
        EXPECT_EQ (column.rowsArea(), column.getLocalBounds());
        EXPECT_TRUE (column.row (0).isTileMode());
    }
}

TEST_F (DiatonicChordColumnTest, TheVerticalLayoutScalesAndCentresTheGroup)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> firstRow;
        int pitch;
    };
    // The rows area is the height minus 8, and a 16 margin at top and bottom plus six gaps of 16
    // make 128; at 400 tall, 392 - 128 = 264 over seven rows is 37, the group 7 x 37 + 96 = 355,
    // so the first row sits at (392 - 355) / 2 = 18.
    const Case cases[] {
        { 277, 766, { 16, 16, 259, 90 }, 106 },
        { 277, 400, { 16, 18, 259, 37 }, 53 },    // too short: rows shrink to (392 - 128) / 7, the group centred
        { 277, 1000, { 16, 31, 259, 119 }, 135 }, // taller: rows grow with the height, 90 x 960 / 726
        { 400, 766, { 16, 16, 382, 90 }, 106 },   // wider: rows take the width
    };
    for (const auto& c : cases)
    {
        DiatonicChordColumn column;
        column.setSize (c.width, c.height);
        EXPECT_EQ (column.row (0).getBounds(), c.firstRow) << c.width << " x " << c.height;
        // Row 6 lies six pitches (row height plus 16) below the first row.
        EXPECT_EQ (column.row (6).getY(), c.firstRow.getY() + 6 * c.pitch) << c.width << " x " << c.height;
        EXPECT_EQ (column.chordRowsTop(), c.firstRow.getY());
        EXPECT_EQ (column.chordRowsBottom(), column.row (6).getBottom());
    }

    // A group shorter than the space is centred in it.
    DiatonicChordColumn column;
    column.setSize (277, 766);
    // At the natural height the rows area stops 8 short of the bottom.
    EXPECT_EQ (column.rowsArea(), juce::Rectangle<int> (0, 0, 277, 758));
}

TEST_F (DiatonicChordColumnTest, PaintedInTwoThemesAtTheScaleTabsSize)
{
    // E flat harmonic minor with degree five both selected and playing, at the Scale tab's 1065 x
    // 96, so both marks are painted.
    DiatonicChordColumn column;
    column.setHorizontal (true);
    column.setKey ("Eb", false);
    column.setScale ("Harmonic Minor", false);
    column.setSelectedIndex (4, false);
    column.setPlayingIndex (4, false);
    column.setSize (1065, 96);

    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        const auto image = paint (column);
        savePng (image, juce::String ("column-tiles-") + theme);
        for (int i = 0; i < 7; ++i)
        {
            const auto& cell = column.row (i).getCell();
            const auto tile = column.row (i).getBounds();
            // Each tile is filled with its function's colour, and its diagram drawn in the tile's ink.
            const auto fill = dominantColour (image, tile.reduced (8));
            EXPECT_LT (colourDistance (fill, mup::ui::ChordHeader::functionColour ((mup::ui::ChordHeader::Function) cell.functionFor())), 12)
                << theme << " tile " << i;
            // Diagram bounds are row-relative, so the tile's position moves them into the image's
            // coordinates.
            const auto diagram = column.row (i).getDiagram().getBounds() + tile.getPosition();
            EXPECT_TRUE (containsColourNear (image, cell.inkColour(), 30, diagram)) << theme << " tile " << i;
        }
    }

    // The list look, at its natural size.
    DiatonicChordColumn list;
    // The vertical list at its natural size, saved for a look only; nothing is asserted on it.
    list.setSize (DiatonicChordColumn::naturalWidth(), DiatonicChordColumn::naturalHeight());
    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        savePng (paint (list), juce::String ("column-list-") + theme);
    }
}

} // namespace mup::test::ui
