// The chord row: its ranked guitar shapes (at most ten, clamped, cycling with wrap-around), the
// diagram it fills from them, its notifications, where clicks go in the list and tile looks, and
// its two layouts.
#include "core/GuitarVoicings.h"
#include "core/MupCoreCpp.h"
#include "core/MusicTheory.h"
#include "ui/UiTestKit.h"
#include "ui/browser/ChordMiniRow.h"

#include <functional>
#include <stdexcept>

namespace mup::test::ui
{
using mup::ui::ChordMiniRow;

namespace
{

// Both flags must be true: getInterceptsMouseClicks fills one flag for the component itself and
// one for its children. The tile-look tests use this to see whether the diagram lets clicks pass
// through.
bool interceptsClicks (const juce::Component& c)
{
    bool self = false, children = false;
    c.getInterceptsMouseClicks (self, children);
    return self && children;
}

// The fixture adds no members of its own.
class ChordMiniRowTest : public UiTest
{
};

// A root and quality as the core's ranking takes them. The root stays in whatever spelling the
// caller wrote.
struct ChordName
{
    std::string root, quality;
};

// Asks the core for at most its best ten ranked voicings, the same cap the row keeps, and counts
// them. The result is what the row's voicingCount should report for this chord.
int shapeCount (const ChordName& chord)
{
    return (int) mup::getRankedVoicings (chord.root, chord.quality, mup::qualityIntervals (chord.quality), 10).size();
}

/** A chord of the core's vocabulary whose ranking yields exactly `count` shapes (of the best ten). */
ChordName chordWithShapes (int count)
{
    // Walks the qualities in the map's order, then every note name, and returns the first chord
    // whose count matches. The enum half of each map entry is not used.
    for (const auto& [quality, type] : mup::mup_core::qualityShortToEnum())
        for (const auto& root : mup::NOTE_NAMES)
            if (shapeCount ({ root, quality }) == count)
                return { root, quality };
    // An empty root means no chord matched. Callers assert on this before they use the result.
    return {};
}

// Passes no notes and the fixed "C", "Major", "sharp" arguments, with notification off. Tests that
// count onRowChanged then see only their own changes.
void show (ChordMiniRow& row, const ChordName& chord)
{
    row.setCell (chord.root, chord.quality, {}, "C", "Major", "sharp", false);
}

/** The frets the row's diagram holds, low E first, as a fret string ('x' muted). */
std::string diagramFrets (const ChordMiniRow& row)
{
    // Built one character per string. A fret of 12 becomes 'c', and a string with no entry at all
    // becomes '-'. A missing string can therefore be told apart from a muted one.
    std::string frets;
    const auto& shape = row.getDiagram().getShape();
    // Always six characters, one per guitar string, index 0 first.
    for (int string = 0; string < 6; ++string)
    {
        const auto found = shape.find (string);
        if (found == shape.end())
            frets += '-';
        else if (! found->second.has_value())
            frets += 'x';
        else
            frets += *found->second < 10 ? (char) ('0' + *found->second) : (char) ('a' + *found->second - 10);
    }
    return frets;
}

} // namespace

// A row that has never been given a chord already holds C major, its first ranked shape and its
// natural list width.
TEST_F (ChordMiniRowTest, ANewRowShowsTheBestCMajorShape)
{
    ChordMiniRow row;
    EXPECT_EQ (row.root(), "C");
    EXPECT_EQ (row.quality(), "M");
    EXPECT_EQ (row.notes(), juce::StringArray ({ "C4", "E4", "G4" }));
    EXPECT_FALSE (row.isEmpty());
    EXPECT_EQ (row.voicingIndex(), 0);
    EXPECT_EQ (row.voicingCount(), shapeCount ({ "C", "M" }));
    ASSERT_GT (row.voicingCount(), 0);
    // The expected string comes from the ranked voicing's fretString, so it must use the same
    // encoding as diagramFrets.
    EXPECT_EQ (diagramFrets (row), row.rankedVoicings().front().fretString());
    EXPECT_EQ (row.getDiagram().getRootPc(), 0);
    // This 259 is the natural width that the list-look cases below scale from.
    EXPECT_EQ (row.getBounds().getWidth(), 259);
}

TEST_F (ChordMiniRowTest, TheDiagramShowsTheChosenShapeWithMutedStringsAsMuted)
{
    ChordMiniRow row;
    show (row, { "D", "M" });
    // At least two shapes are required, so the loop really moves the index.
    ASSERT_GT (row.voicingCount(), 1);
    for (int i = 0; i < row.voicingCount(); ++i)
    {
        // Each index refills the diagram. D's root pitch class, 2, must not change with the shape.
        row.setVoicingIndex (i, false);
        const auto expected = row.rankedVoicings()[(size_t) i].fretString();
        EXPECT_EQ (diagramFrets (row), expected) << "shape " << i; // every string present: muted as 'x', never '-'
        EXPECT_EQ (row.getDiagram().getRootPc(), 2);
    }
    // This guards that the 'x' branch is exercised at all.
    EXPECT_NE (row.rankedVoicings().front().fretString().find ('x'), std::string::npos) << "D's best shape mutes strings";
}

TEST_F (ChordMiniRowTest, AtMostTenShapesOnEveryRootAndCommonQuality)
{
    ChordMiniRow row;
    for (const auto& quality : { "M", "m", "7", "maj7", "m7", "m7b5", "dim", "aug", "sus4", "9" })
        for (const auto& root : mup::KEY_NAMES)
        {
            show (row, { root, quality });
            EXPECT_LE (row.voicingCount(), 10) << root << quality;
            // The full ranking is requested with a limit of -1 and cut to ten here. So the row
            // must report the smaller of ten and the full count.
            EXPECT_EQ (row.voicingCount(), std::min (10, (int) mup::getRankedVoicings (root, quality, mup::qualityIntervals (quality), -1).size()))
                << root << quality;
        }
}

TEST_F (ChordMiniRowTest, ShapeIndicesClampAndCyclingWrapsBothWays)
{
    struct Case
    {
        int shapes;
        std::function<void (ChordMiniRow&)> act;
        int expected;
    };
    // Worked cases with ten shapes: from 9, +1 wraps to 0; -1 from 0 gives 9; +23 gives 23 mod 10
    // = 3; -21 gives 9. setVoicingIndex clamps instead of wrapping, so 40 gives 9 and -3 gives 0.
    // With four shapes, syncVoicingFromChord clamps 7 to 3 and -2 to 0.
    const Case cases[] {
        { 10, [] (auto& r) { r.setVoicingIndex (9, false), r.cycleVoicing (1, false); }, 0 },
        { 10, [] (auto& r) { r.cycleVoicing (-1, false); }, 9 },
        { 10, [] (auto& r) { r.cycleVoicing (23, false); }, 3 },
        { 10, [] (auto& r) { r.cycleVoicing (-21, false); }, 9 },
        { 10, [] (auto& r) { r.setVoicingIndex (40, false); }, 9 },
        { 10, [] (auto& r) { r.setVoicingIndex (4, false), r.setVoicingIndex (-3, false); }, 0 },
        // The core ranks at least four shapes for every chord it knows.
        { 4, [] (auto& r) { r.syncVoicingFromChord (7, false); }, 3 },
        { 4, [] (auto& r) { r.syncVoicingFromChord (-2, false); }, 0 },
        { 4, [] (auto& r) { r.cycleVoicing (-1, false); }, 3 },
        { 4, [] (auto& r) { r.setVoicingIndex (3, false), r.cycleVoicing (1, false); }, 0 },
    };
    for (const auto& c : cases)
    {
        const auto chord = chordWithShapes (c.shapes);
        // The search must find a chord with exactly this many shapes, or the case is meaningless.
        ASSERT_FALSE (chord.root.empty()) << "no chord with " << c.shapes << " shapes";
        ChordMiniRow row;
        show (row, chord);
        // The row's own count must agree with the count found through shapeCount.
        ASSERT_EQ (row.voicingCount(), c.shapes);
        c.act (row);
        EXPECT_EQ (row.voicingIndex(), c.expected) << chord.root << chord.quality << " with " << c.shapes << " shapes";
        // The diagram must follow the final index, not just the stored number.
        EXPECT_EQ (diagramFrets (row), row.rankedVoicings()[(size_t) c.expected].fretString());
    }
}

TEST_F (ChordMiniRowTest, ClearEmptiesCellShapesPlayBarAndDots)
{
    ChordMiniRow row;
    // The play bar and a non-zero shape are set first, so clear has something to reset.
    row.setShowPlayBar (true, false);
    row.setVoicingIndex (2, false);
    row.clear (false);

    EXPECT_TRUE (row.isEmpty());
    EXPECT_EQ (row.voicingCount(), 0);
    EXPECT_EQ (row.voicingIndex(), 0);
    EXPECT_FALSE (row.isShowingPlayBar());
    EXPECT_TRUE (row.getDiagram().getShape().empty());
    EXPECT_FALSE (row.getDiagram().getRootPc().has_value());

    // Without shapes, stepping does nothing and reports nothing.
    int changes = 0;
    // The hook is attached after clear, so clear's own change is not counted.
    row.onRowChanged = [&] { ++changes; };
    // Notification is asked for here, yet with no shapes neither call may fire or move the index.
    row.cycleVoicing (1, true);
    row.setVoicingIndex (3, true);
    EXPECT_EQ (changes, 0);
    EXPECT_EQ (row.voicingIndex(), 0);
}

TEST_F (ChordMiniRowTest, AnExplicitNumeralLastsUntilTheNextChord)
{
    ChordMiniRow row;
    show (row, { "Gb", "m7b5" });
    // Before any explicit label, the row shows the cell's own degree text.
    EXPECT_EQ (row.degreeText(), row.getCell().degreeText());
    row.setDegreeLabel ("vii" + juce::String::fromUTF8 ("\xc2\xb0"), false);
    EXPECT_EQ (row.degreeText(), "vii" + juce::String::fromUTF8 ("\xc2\xb0"));
    // The cell's harmonic function follows the explicit numeral, here 2.
    EXPECT_EQ (row.getCell().functionFor(), 2);

    // A new chord drops the explicit label. A minor in C is read as "vi".
    show (row, { "A", "m" });
    EXPECT_EQ (row.degreeText(), "vi");
    row.setDegreeLabel ("ii", false);
    // clear drops an explicit label too, leaving empty degree text.
    row.clear (false);
    EXPECT_EQ (row.degreeText(), "");
}

TEST_F (ChordMiniRowTest, AGivenShapeReplacesTheRankedOnes)
{
    ChordMiniRow row;
    // The map goes from string index to fret, with pitch class 7 as root. A given shape bypasses
    // ranking, so the row reports zero voicings.
    row.setChordShape ({ { 0, 3 }, { 1, 2 }, { 2, 0 }, { 3, 0 }, { 4, 0 }, { 5, 3 } }, 7, false);
    EXPECT_EQ (row.voicingCount(), 0);
    EXPECT_EQ (diagramFrets (row), "320003");
    EXPECT_EQ (row.getDiagram().getRootPc(), 7);
}

TEST_F (ChordMiniRowTest, AnUnreadableRootThrowsToTheCallerAndAnUnknownQualityRanksAMajorTriad)
{
    ChordMiniRow row;
    // The exception from an unreadable root leaves setCell and reaches the caller.
    EXPECT_THROW (row.setCell ("H", "M", {}, "C", "Major", "flat", false), std::invalid_argument);

    show (row, { "A", "nonsense" });
    EXPECT_GT (row.voicingCount(), 0);
    // An unknown quality is ranked with the intervals 0, 4 and 7.
    EXPECT_EQ (row.voicingCount(), (int) mup::getRankedVoicings ("A", "nonsense", { 0, 4, 7 }, 10).size());
    // rootPcForRoot trims the surrounding spaces. An unreadable name gives 0 here instead of
    // throwing.
    EXPECT_EQ (ChordMiniRow::rootPcForRoot (" Bb "), 10);
    EXPECT_EQ (ChordMiniRow::rootPcForRoot ("H"), 0);
}

TEST_F (ChordMiniRowTest, SettersNotifyOnlyWhenAsked)
{
    // Each setter runs once on a fresh row with notify off and once with it on. With it on,
    // exactly one change must be reported, even for an empty given shape or a refused label mode.
    const std::pair<const char*, std::function<void (ChordMiniRow&, bool)>> setters[] {
        { "index", [] (auto& r, bool n) { r.setIndex (3, n); } },
        { "selected", [] (auto& r, bool n) { r.setSelected (true, n); } },
        { "key label shown", [] (auto& r, bool n) { r.setShowKeybind (true, n); } },
        { "play bar", [] (auto& r, bool n) { r.setShowPlayBar (true, n); } },
        { "key label", [] (auto& r, bool n) { r.setKeybindLabel ("Q", n); } },
        { "jazz symbols", [] (auto& r, bool n) { r.setUseJazzSymbols (true, n); } },
        { "numeral", [] (auto& r, bool n) { r.setDegreeLabel ("IV", n); } },
        { "chord", [] (auto& r, bool n) { r.setCell ("E", "m", {}, "C", "Major", "flat", n); } },
        { "chord keeping the key", [] (auto& r, bool n) { r.setChord ("F", "M", {}, n); } },
        { "ranking again", [] (auto& r, bool n) { r.syncVoicingFromChord (1, n); } },
        { "shape", [] (auto& r, bool n) { r.setVoicingIndex (1, n); } },
        { "cycle", [] (auto& r, bool n) { r.cycleVoicing (1, n); } },
        { "clear", [] (auto& r, bool n) { r.clear (n); } },
        { "given shape", [] (auto& r, bool n) { r.setChordShape ({}, 0, n); } },
        { "view options", [] (auto& r, bool n) { r.setMiniFretViewOptions ({ 0, 1 }, n); } },
        { "label mode", [] (auto& r, bool n) { r.setMiniFretMode ("note", n); } },
        { "a label mode that is refused", [] (auto& r, bool n) { r.setMiniFretMode ("names", n); } },
    };
    // A fresh row per pass keeps one setter's state from hiding another's notification.
    for (const auto& [what, set] : setters)
        for (const bool notify : { false, true })
        {
            ChordMiniRow row;
            int changes = 0;
            row.onRowChanged = [&] { ++changes; };
            set (row, notify);
            EXPECT_EQ (changes, notify ? 1 : 0) << what;
        }

    ChordMiniRow row;
    row.setIndex (4, false);
    row.setSelected (true, false);
    row.setShowKeybind (true, false);
    row.setKeybindLabel ("5", false);
    row.setUseJazzSymbols (true, false);
    row.setMiniFretMode ("note", false);
    // "names" is refused, so the mode set just before, "note", remains.
    row.setMiniFretMode ("names", false);
    row.setMiniFretViewOptions ({ 1, 1 }, false);
    EXPECT_EQ (row.index(), 4);
    EXPECT_TRUE (row.isSelected() && row.showKeybind() && row.useJazzSymbols());
    EXPECT_EQ (row.getKeybindLabel(), "5");
    EXPECT_EQ (row.miniFretMode(), "note");
    // The diagram takes the label mode from the row.
    EXPECT_EQ (row.getDiagram().getMode(), "note");
    EXPECT_EQ (row.miniFretViewOptions().mirrored, 1);
}

TEST_F (ChordMiniRowTest, ClicksReachTheCellOrTheDiagramByLook)
{
    ChordMiniRow row;
    row.setIndex (3, false);
    juce::StringArray log;
    row.onCellClicked = [&] (int i) { log.add ("cell " + juce::String (i)); };
    row.onCellMouseUp = [&] (int i) { log.add ("up " + juce::String (i)); };
    row.onDiagramClicked = [&] { log.add ("diagram"); };
    row.onRowChanged = [&] { log.add ("changed"); };
    // A window at the natural 259 by 90 gives the list look, so cell and diagram sit side by side.
    TestWindow window (row, 259, 90);

    const auto onDiagram = row.getDiagram().getBounds().getCentre().toFloat();
    const auto onCell = row.getCell().getBounds().getCentre().toFloat();
    click (row, onCell);
    // Order for a left click on the cell: the cell callback with the index set above, then the
    // change, then mouse-up.
    EXPECT_EQ (log.joinIntoString (" | "), "cell 3 | changed | up 3");
    log.clear();
    rightClick (row, onCell); // only the left button selects
    EXPECT_EQ (log.joinIntoString (" | "), "up 3");
    log.clear();
    click (row, onDiagram);
    // A diagram click in the list look reports the diagram, then a change, and no cell index.
    EXPECT_EQ (log.joinIntoString (" | "), "diagram | changed");
    log.clear();

    // In the tile look the diagram ignores clicks, so the same spot now reaches the cell.
    row.setTileMode (true);
    click (row, row.getDiagram().getBounds().getCentre().toFloat());
    EXPECT_EQ (log.joinIntoString (" | "), "cell 3 | changed | up 3");
}

TEST_F (ChordMiniRowTest, TheListLookScalesCellAndDiagramToTheBottomLeft)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> cell, diagram;
    };
    // The cases fit a scale equal to the smaller of width/259 and height/90, with a 4-pixel gap
    // that scales too. At 130 wide the scale is about 0.5: the cell is 70 by 45, the gap 2, the
    // diagram 58 wide. The 45 spare pixels go above, so the pair sits at y 45.
    const Case cases[] {
        { 259, 90, { 0, 0, 140, 90 }, { 144, 0, 115, 90 } },
        { 518, 180, { 0, 0, 280, 180 }, { 288, 0, 230, 180 } },
        { 130, 90, { 0, 45, 70, 45 }, { 72, 45, 58, 45 } },
        { 400, 90, { 0, 0, 140, 90 }, { 144, 0, 115, 90 } },      // wider: stays at the natural size
        { 259, 200, { 0, 110, 140, 90 }, { 144, 110, 115, 90 } }, // taller: sits at the bottom
    };
    for (const auto& c : cases)
    {
        ChordMiniRow row;
        row.setSize (c.width, c.height);
        EXPECT_EQ (row.getCell().getBounds(), c.cell) << c.width << " x " << c.height;
        EXPECT_EQ (row.getDiagram().getBounds(), c.diagram) << c.width << " x " << c.height;
    }
}

TEST_F (ChordMiniRowTest, TheTileLookPutsTheDiagramInsideTheCellsRightEdge)
{
    ChordMiniRow row;
    row.setTileMode (true);
    row.setSize (145, 96);
    // In the tile look the cell fills the whole row.
    EXPECT_EQ (row.getCell().getBounds(), juce::Rectangle<int> (0, 0, 145, 96));
    // 76 high, 0.9 of that wide (68.4 rounds to 68), 10 from the right and 6 from the top.
    EXPECT_EQ (row.getDiagram().getBounds(), juce::Rectangle<int> (67, 6, 68, 76));
    EXPECT_TRUE (row.getCell().isTileMode());
    // The tile diagram is drawn in the cell's ink colour.
    EXPECT_EQ (row.getDiagram().getInk(), row.getCell().inkColour());
    // The diagram passes clicks through so they reach the cell underneath.
    EXPECT_FALSE (interceptsClicks (row.getDiagram()));

    // Back in the list look, 145 wide scales by about 0.56, so the 4-pixel gap rounds to 2.
    row.setTileMode (false);
    EXPECT_FALSE (row.getDiagram().getInk().has_value());
    EXPECT_TRUE (interceptsClicks (row.getDiagram()));
    EXPECT_EQ (row.getCell().getX(), 0);
    EXPECT_EQ (row.getDiagram().getX(), row.getCell().getRight() + 2);
}

TEST_F (ChordMiniRowTest, TheTileDiagramInkFollowsATheme)
{
    ChordMiniRow row;
    row.setTileMode (true);
    row.setSize (145, 96);
    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        // The ink is checked after painting under each theme, so it must follow a theme change.
        const auto image = paint (row);
        EXPECT_EQ (row.getDiagram().getInk(), row.getCell().inkColour()) << theme;
        // Some pixel within 30 of the cell's ink must lie inside the diagram's bounds.
        EXPECT_TRUE (containsColourNear (image, row.getCell().inkColour(), 30, row.getDiagram().getBounds())) << theme;
    }
}

} // namespace mup::test::ui
