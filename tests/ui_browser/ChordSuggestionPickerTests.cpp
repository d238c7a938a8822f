// The suggestion picker: tile limits, de-duplication under "All", each algorithm's filter, what a
// tile shows and reports, the harmonic-function rule, the buttons and chips, the layout and the
// painted panel.
#include "core/MusicTheory.h"
#include "core/Suggestions.h"
#include "persistence/ChordText.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "ui/UiTestKit.h"
#include "ui/browser/ChordSuggestionPicker.h"
#include "ui/controls/ChordHeader.h"

#include <map>
#include <set>

namespace mup::test::ui
{
using mup::Suggestion;
using mup::ui::ChordSuggestionPicker;

namespace
{

// The fixture adds no members of its own.
class ChordSuggestionPickerTest : public UiTest
{
};

// The category is always "safe" and the degree defaults to "I". Score and cost keep their default
// values unless a test sets them.
Suggestion suggestion (const std::string& root, const std::string& quality, const std::string& algorithm,
                       const std::string& degree = "I")
{
    Suggestion s;
    s.root = root;
    s.quality = quality;
    s.algorithm = algorithm;
    s.degree = degree;
    s.category = "safe";
    return s;
}

// Scales are pitch-class lists. The key's own pitch class is passed to setKey and functionFor
// separately.
const std::vector<int> cMajor { 0, 2, 4, 5, 7, 9, 11 };
// The same seven pitch classes as C major, listed from A.
const std::vector<int> aMinor { 9, 11, 0, 2, 4, 5, 7 };

/** Twelve roots times five qualities: sixty distinct chords, the algorithms taken in turn. */
std::vector<Suggestion> sixtyDistinct()
{
    // Each entry takes its algorithm from its position in the list modulo the number of
    // algorithms. Neighbouring tiles therefore come from different algorithms.
    std::vector<Suggestion> list;
    const auto& algorithms = mup::suggestionAlgorithms();
    for (const auto* quality : { "M", "m", "7", "maj7", "m7" })
        for (const auto& root : mup::KEY_NAMES)
            list.push_back (suggestion (root, quality, algorithms[list.size() % algorithms.size()]));
    return list;
}

} // namespace

TEST_F (ChordSuggestionPickerTest, UnderAllAChordIsShownOnceWhereItFirstAppearsAndAtMostFortyEightTiles)
{
    ChordSuggestionPicker picker;
    picker.setSize (600, 400);
    auto list = sixtyDistinct();
    // The second algorithm proposing chords already proposed: shown once, at the first occurrence.
    list.insert (list.begin() + 2, suggestion ("C", "M", "circle", "I"));
    list.insert (list.begin() + 5, suggestion ("Db", "M", "modal", "bII"));
    picker.setSuggestions (list, false);

    // Sixty distinct chords minus two duplicates still exceed the cap. The first 48 are the M, m,
    // 7 and maj7 rows, which is why tile 47 is B maj7.
    ASSERT_EQ (picker.tileCount(), 48);
    std::set<std::string> seen;
    for (int i = 0; i < picker.tileCount(); ++i)
    {
        const auto& shown = picker.shownSuggestions()[(size_t) i];
        // The key is root plus quality as written. The insert must succeed, proving no pair
        // repeats.
        EXPECT_TRUE (seen.insert (shown.root + "|" + shown.quality).second) << "tile " << i;
    }
    // The first tile keeps the algorithm of the first suggestion, not of a later duplicate.
    EXPECT_EQ (picker.shownSuggestions()[0].algorithm, list[0].algorithm);
    EXPECT_EQ (picker.shownSuggestions()[2].root, "D"); // the duplicate took no place
    EXPECT_EQ (picker.shownSuggestions()[47].root + picker.shownSuggestions()[47].quality, "Bmaj7");

    // Root and quality are compared as they are written: spelled apart, they are two tiles.
    picker.setSuggestions ({ suggestion ("C#", "M", "circle"), suggestion ("Db", "M", "circle"), suggestion ("C#", "M", "modal"),
                             suggestion ("C#", "m", "modal") },
                           false);
    EXPECT_EQ (picker.tileCount(), 3);
}

TEST_F (ChordSuggestionPickerTest, EachAlgorithmsChipShowsOnlyItsSuggestionsInOrderUpToTwentyFour)
{
    ChordSuggestionPicker picker;
    picker.setSize (600, 400);
    std::vector<Suggestion> list;
    std::map<std::string, int> perAlgorithm;
    const auto& algorithms = mup::suggestionAlgorithms();
    for (int i = 0; i < 240; ++i)
    {
        // The algorithm index (i*7 + i/8) mod the algorithm count spreads the algorithms unevenly.
        // Roots cycle every twelve, and the degree carries i, so each shown entry can be traced
        // back.
        const auto& algorithm = algorithms[(size_t) (i * 7 + i / 8) % algorithms.size()];
        const auto& root = mup::KEY_NAMES[(size_t) (i % 12)];
        list.push_back (suggestion (root, "M", algorithm, std::to_string (i))); // the same chords again and again
        ++perAlgorithm[algorithm];
    }
    picker.setSuggestions (list, false);

    // Nine chips: "All" plus the eight algorithms.
    ASSERT_EQ (picker.categoryIds().size(), 9u);
    // The walk starts at 1 to skip "All", which de-duplicates.
    for (size_t chip = 1; chip < picker.categoryIds().size(); ++chip)
    {
        const auto id = picker.categoryIds()[chip];
        picker.selectCategory (id);
        EXPECT_EQ (picker.selectedCategory(), id);
        EXPECT_EQ (picker.chips().getSelectedIndex(), (int) chip);
        std::vector<std::string> expected;
        for (const auto& s : list)
            if (s.algorithm == id && expected.size() < 24)
                expected.push_back (s.degree);
        std::vector<std::string> shown;
        for (const auto& s : picker.shownSuggestions())
        {
            EXPECT_EQ (s.algorithm, id);
            shown.push_back (s.degree);
        }
        EXPECT_EQ (shown, expected) << id; // no de-duplication within an algorithm
        EXPECT_EQ (picker.tileCount(), std::min (24, perAlgorithm[id])) << id;
    }

    // The category survives new suggestions.
    picker.selectCategory ("modal");
    picker.setSuggestions ({ suggestion ("C", "M", "circle"), suggestion ("D", "m", "modal") }, false);
    EXPECT_EQ (picker.tileCount(), 1);
    EXPECT_EQ (picker.shownSuggestions()[0].root, "D");
}

TEST_F (ChordSuggestionPickerTest, ChoosingAChipFiltersAndAnUnknownChipIndexDoesNothing)
{
    ChordSuggestionPicker picker;
    // At 1400 wide the chips have room to lay out uncollapsed.
    TestWindow window (picker, 1400, 300);
    picker.setSuggestions ({ suggestion ("C", "M", "functional"), suggestion ("A", "m", "relative"), suggestion ("G", "7", "cadence") },
                           false);
    ASSERT_FALSE (picker.chips().isCollapsed());

    auto& chips = picker.chips();
    // Segment 6 is "Relative" in the chip order: All, Functional, Voice-Leading, Circle, Modal,
    // Leading-Tone, Relative.
    const auto relative = chips.segmentBounds (6).getCentre();
    click (chips, relative);
    EXPECT_EQ (picker.selectedCategory(), "relative");
    ASSERT_EQ (picker.tileCount(), 1);
    EXPECT_EQ (picker.tile (0).getChord().symbol, "Amin");

    // An index past the last chip leaves the category alone. Index 0 returns to "all" and shows
    // every tile again.
    chips.onChange (42);
    EXPECT_EQ (picker.selectedCategory(), "relative");
    chips.onChange (0);
    EXPECT_EQ (picker.selectedCategory(), "all");
    EXPECT_EQ (picker.tileCount(), 3);
}

TEST_F (ChordSuggestionPickerTest, ChipsListAllThenTheAlgorithmsByTheirDisplayNames)
{
    ChordSuggestionPicker picker;
    EXPECT_EQ (picker.chips().getOptions(), juce::StringArray ({ "All", "Functional", "Voice-Leading", "Circle", "Modal",
                                                                 "Leading-Tone", "Relative", "Cadence", "Extension" }));
    EXPECT_EQ (picker.categoryIds().front(), "all");
    EXPECT_TRUE (picker.chips().isCompact());
    EXPECT_EQ (picker.chips().getSelectedIndex(), 0);
}

TEST_F (ChordSuggestionPickerTest, ATileShowsTheChordAndReportsItsSuggestion)
{
    ChordSuggestionPicker picker;
    // A negative key pitch class is accepted. -3 is read as A, the same as 9.
    picker.setKey (-3, aMinor); // A
    auto picked = suggestion ("Bb", "maj7", "modal", "bII");
    picked.score = 17;
    picked.cost = 40;
    picker.setSuggestions ({ picked, suggestion ("E", "7", "cadence", "V") }, false);
    TestWindow window (picker, 600, 300);

    ASSERT_EQ (picker.tileCount(), 2);
    const auto& chord = picker.tile (0).getChord();
    // With jazz symbols off, maj7 appears as "Maj7" after the flat glyph.
    EXPECT_EQ (chord.symbol, "B" + musicalFlatGlyph() + "Maj7");
    EXPECT_EQ (chord.roman, "bII");
    // bII lies outside A minor, so its function is 3.
    EXPECT_EQ (chord.function, 3);
    // The remaining fields are the tile defaults: length 4, tension -1, unlocked.
    EXPECT_EQ (chord.length, 4.0);
    EXPECT_EQ (chord.tension, -1.0f);
    EXPECT_FALSE (chord.locked);
    EXPECT_TRUE (picker.tile (0).draggable);
    EXPECT_FALSE (picker.tile (0).isSelected());
    EXPECT_EQ (picker.tile (0).getKeyHint(), "");
    EXPECT_EQ (picker.tile (1).getChord().function, 2); // E7 is V of A minor

    std::vector<Suggestion> reported;
    picker.onSuggestionPicked = [&] (const Suggestion& s) { reported.push_back (s); };
    click (picker.tile (0), centreOf (picker.tile (0)));
    // A right click reports its suggestion too, unlike the chord row, where only the left button
    // selects.
    rightClick (picker.tile (1), centreOf (picker.tile (1)));
    ASSERT_EQ (reported.size(), 2u);
    EXPECT_EQ (reported[0].root, "Bb");
    // Score and cost arrive unchanged, so the whole suggestion is reported, not only its chord.
    EXPECT_EQ (reported[0].score, 17);
    EXPECT_EQ (reported[0].cost, 40);
    EXPECT_EQ (reported[1].degree, "V");

    // The lookup returns a pointer into shownSuggestions. Anything that is not a tile, including
    // null, gives nullptr.
    EXPECT_EQ (picker.suggestionForTile (&picker.tile (1)), &picker.shownSuggestions()[1]);
    EXPECT_EQ (picker.suggestionForTile (&picker), nullptr);
    EXPECT_EQ (picker.suggestionForTile (nullptr), nullptr);

    // The second argument turns jazz symbols on, so the quality is shown through getQualityDisplay
    // with true.
    picker.setSuggestions ({ picked }, true);
    EXPECT_EQ (picker.tile (0).getChord().symbol, "B" + musicalFlatGlyph() + juce::String (mup::getQualityDisplay ("maj7", true)));
}

TEST_F (ChordSuggestionPickerTest, APickThatRebuildsTheTilesIsSafe)
{
    ChordSuggestionPicker picker;
    const std::vector<Suggestion> list { suggestion ("C", "M", "functional"), suggestion ("F", "M", "functional") };
    picker.setSuggestions (list, false);
    TestWindow window (picker, 600, 300);
    int picks = 0;
    // The callback replaces every tile, including the one being clicked, while that click is still
    // being handled.
    picker.onSuggestionPicked = [&] (const Suggestion&) {
        ++picks;
        picker.setSuggestions (list, false); // as the Palette tab does after applying a chord
    };
    click (picker.tile (1), centreOf (picker.tile (1)));
    EXPECT_EQ (picks, 1);
    // The pick must be reported once, and the rebuilt grid must hold both tiles.
    EXPECT_EQ (picker.tileCount(), 2);
}

TEST_F (ChordSuggestionPickerTest, ANewKeyRecoloursTheTilesOnlyAtTheNextRebuild)
{
    ChordSuggestionPicker picker;
    picker.setKey (0, cMajor);
    const std::vector<Suggestion> list { suggestion ("G", "M", "functional"), suggestion ("E", "M", "functional") };
    picker.setSuggestions (list, false);
    EXPECT_EQ (picker.tile (0).getChord().function, 2);
    EXPECT_EQ (picker.tile (1).getChord().function, 3); // G sharp is outside C major

    // setKey stores the key but leaves existing tiles as they are.
    picker.setKey (9, aMinor);
    EXPECT_EQ (picker.tile (0).getChord().function, 2);
    EXPECT_EQ (picker.tile (1).getChord().function, 3);

    // Rebuilding applies A minor: G is VII there, and E major is treated as the dominant.
    picker.setSuggestions (list, false);
    EXPECT_EQ (picker.tile (0).getChord().function, 2); // VII of A minor
    EXPECT_EQ (picker.tile (1).getChord().function, 2); // the major V of a minor key
}

TEST_F (ChordSuggestionPickerTest, ClearGoesBackToAllWithoutTiles)
{
    ChordSuggestionPicker picker;
    picker.setSuggestions ({ suggestion ("C", "M", "modal") }, false);
    picker.selectCategory ("modal");
    // Kept as a plain pointer and only compared afterwards, never dereferenced.
    const juce::Component* oldTile = &picker.tile (0);
    ASSERT_NE (picker.suggestionForTile (oldTile), nullptr);

    picker.clear();
    EXPECT_EQ (picker.selectedCategory(), "all");
    EXPECT_EQ (picker.chips().getSelectedIndex(), 0);
    EXPECT_EQ (picker.tileCount(), 0);
    EXPECT_TRUE (picker.allSuggestions().empty());
    EXPECT_EQ (picker.suggestionForTile (oldTile), nullptr);
    // Clearing removes the tile components and collapses the grid to zero height.
    EXPECT_EQ (picker.tileGrid().getNumChildComponents(), 0);
    EXPECT_EQ (picker.tileGrid().getHeight(), 0);
}

TEST_F (ChordSuggestionPickerTest, TheHarmonicFunctionOfAChordInAKey)
{
    struct Case
    {
        const char* root;
        const char* quality;
        int keyPc;
        const std::vector<int>* scale;
        int function;
    };
    const std::vector<int> pentatonic { 9, 0, 2, 4, 7 };
    const std::vector<int> empty;
    // A chord gets 3 if its root, third or fifth falls outside a seven-note scale, if the scale
    // has any other size, or if the root is unreadable. Inside the scale, the cases map degrees
    // III and VI to 0, ii and iv to 1, and V and VII to 2. A major V in minor stays 2 despite its
    // raised third.
    const Case cases[] {
        { "G", "M", 9, &aMinor, 2 },     // VII of A minor
        { "E", "M", 9, &aMinor, 2 },     // a major V in minor stays the dominant
        { "E", "7", 9, &aMinor, 2 },     // and so does its seventh chord
        { "E", "m", 9, &aMinor, 2 },     // v
        { "E", "aug", 9, &aMinor, 3 },   // a raised fifth is not a major triad
        { "D", "M", 9, &aMinor, 3 },     // F sharp is outside
        { "D", "m", 9, &aMinor, 1 },     // iv
        { "C", "M", 9, &aMinor, 0 },     // III
        { "F", "maj7", 9, &aMinor, 0 },  // VI: only root, third and fifth are tested
        { "B", "dim", 9, &aMinor, 1 },   // ii°
        { "B", "m", 9, &aMinor, 3 },     // F sharp again
        { "G", "M", 0, &cMajor, 2 },     // V
        { "D", "M", 0, &cMajor, 3 },     // F sharp is outside C major
        { "E", "M", 0, &cMajor, 3 },     // nor is III major
        { "B", "m7b5", 0, &cMajor, 2 },  // vii
        { "F", "m", 0, &cMajor, 3 },     // borrowed iv
        { "Bb", "M", 0, &cMajor, 3 },    // a root outside the scale
        { "A#", "M", 0, &cMajor, 3 },    // spelled the other way, still outside
        { "Cb", "M", 0, &cMajor, 3 },    // Cb is B, but B major's D sharp and F sharp are outside
        { "Cb", "dim", 0, &cMajor, 2 },  // while Cb diminished is vii°
        { "A", "m", 9, &pentatonic, 3 }, // five notes: always outside
        { "C", "M", 0, &empty, 3 },
        { "H", "M", 0, &cMajor, 3 }, // not a note
        { "", "M", 0, &cMajor, 3 },
        { "C", "zz", 0, &cMajor, 0 }, // an unknown quality counts as a major triad
    };
    for (const auto& c : cases)
        EXPECT_EQ (ChordSuggestionPicker::functionFor (c.root, c.quality, c.keyPc, *c.scale), c.function)
            << c.root << c.quality << " in key " << c.keyPc;
}

TEST_F (ChordSuggestionPickerTest, EachButtonRaisesItsOwnCallbackOnce)
{
    ChordSuggestionPicker picker;
    TestWindow window (picker, 900, 300);
    juce::StringArray log;
    picker.onMutate = [&] { log.add ("mutate"); };
    picker.onFill = [&] { log.add ("fill"); };
    picker.onDice = [&] { log.add ("dice"); };
    picker.onClear = [&] { log.add ("clear"); };
    picker.onSuggestionPicked = [&] (const Suggestion&) { log.add ("picked"); };

    // Clicked in order mutate, fill, dice, clear. The log shows each raises only its own callback
    // and none reports a pick.
    for (auto* button : { &picker.mutateButton, &picker.fillButton, &picker.diceButton, &picker.clearButton })
        click (*button, centreOf (*button));
    EXPECT_EQ (log.joinIntoString (" "), "mutate fill dice clear");
    EXPECT_EQ (picker.diceButton.getTooltip(), "Fill every open key with a random chord that fits");
    // The dice button does not take keyboard focus.
    EXPECT_FALSE (picker.diceButton.getWantsKeyboardFocus());
}

TEST_F (ChordSuggestionPickerTest, TheLayoutPlacesTitleButtonsChipsAndTheTileGrid)
{
    struct Case
    {
        int width;
        int columns, tileWidth;
    };
    // The grid is 12 narrower than the picker, and tiles are 56 high with an 8-pixel gap. At 600
    // the grid is 588: five 111-wide tiles plus four gaps make 587. At 250, two tiles of 115 and
    // one gap exactly fill 238. At 100, one column of 104.
    for (const auto& c : { Case { 600, 5, 111 }, Case { 100, 1, 104 }, Case { 1200, 10, 111 }, Case { 250, 2, 115 } })
    {
        ChordSuggestionPicker picker;
        picker.setSize (c.width, 400);
        picker.setSuggestions (sixtyDistinct(), false);
        EXPECT_EQ (picker.tile (0).getBounds(), juce::Rectangle<int> (0, 0, c.tileWidth, 56)) << c.width;
        if (c.columns > 1)
        {
            EXPECT_EQ (picker.tile (1).getX(), c.tileWidth + 8) << c.width;
        }
        EXPECT_EQ (picker.tile (c.columns).getPosition(), juce::Point<int> (0, 64)) << c.width;
        // For example, 48 tiles in five columns make ten rows, so the grid is 10*64-8 = 632 high.
        const int rows = (48 + c.columns - 1) / c.columns;
        EXPECT_EQ (picker.tileGrid().getHeight(), rows * 64 - 8) << c.width;
        EXPECT_EQ (picker.tileGrid().getWidth(), c.width - 12) << c.width;
    }

    ChordSuggestionPicker picker;
    picker.setSize (900, 300);
    // The title keeps a fixed 130 by 30 at the top-left.
    EXPECT_EQ (picker.titleBounds(), juce::Rectangle<int> (0, 0, 130, 30));
    // Buttons are chained from the right edge, right to left, 6 apart. The clear button sits at
    // its natural width, 1 down and 28 high.
    EXPECT_EQ (picker.clearButton.getBounds(), juce::Rectangle<int> (900 - picker.clearButton.naturalWidth(), 1, picker.clearButton.naturalWidth(), 28));
    EXPECT_EQ (picker.diceButton.getRight(), picker.clearButton.getX() - 6);
    EXPECT_EQ (picker.fillButton.getRight(), picker.diceButton.getX() - 6);
    EXPECT_EQ (picker.mutateButton.getRight(), picker.fillButton.getX() - 6);
    EXPECT_EQ (picker.chips().getX(), 130);
    EXPECT_LE (picker.chips().getRight(), picker.mutateButton.getX() - 10);
    // The viewport starts 40 down and takes the rest of the height: 300-40 = 260.
    EXPECT_EQ (picker.viewport().getBounds(), juce::Rectangle<int> (0, 40, 900, 260));
    EXPECT_EQ (picker.viewport().getScrollBarThickness(), 8);
    EXPECT_FALSE (picker.viewport().isHorizontalScrollBarShown());

    // Squeezed: nothing overlaps the title and nothing gets a negative width.
    picker.setSize (200, 20);
    EXPECT_EQ (picker.titleBounds(), juce::Rectangle<int> (0, 0, 130, 20));
    for (const auto* button : { &picker.mutateButton, &picker.fillButton, &picker.diceButton, &picker.clearButton })
    {
        EXPECT_GE (button->getX(), 130);
        EXPECT_GE (button->getWidth(), 0);
    }
    EXPECT_EQ (picker.viewport().getHeight(), 0);
}

TEST_F (ChordSuggestionPickerTest, PaintedInTwoThemes)
{
    ChordSuggestionPicker picker;
    picker.setKey (0, cMajor);
    picker.setSuggestions ({ suggestion ("C", "maj7", "functional", "I"), suggestion ("D", "m7", "functional", "ii"),
                             suggestion ("G", "7", "cadence", "V"), suggestion ("A", "m", "relative", "vi"),
                             suggestion ("Ab", "M", "modal", "bVI"), suggestion ("F", "M", "circle", "IV") },
                           false);
    picker.setSize (760, 200);
    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        const auto image = paint (picker);
        // Each theme's image is saved under its own name.
        savePng (image, juce::String ("picker-") + theme);
        EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT, 40, picker.titleBounds())) << theme;
        for (int i = 0; i < picker.tileCount(); ++i)
        {
            // Tile bounds are relative to the grid, so the viewport's position is added to reach
            // picker coordinates.
            const auto tile = picker.tile (i).getBounds() + picker.viewport().getPosition();
            const auto expected = mup::ui::ChordHeader::functionColour ((mup::ui::ChordHeader::Function) picker.tile (i).getChord().function);
            // Over 30% of each tile's pixels must be within 12 of the colour for its function.
            EXPECT_GT (fractionNear (image, expected, 12, tile), 0.3f) << theme << " tile " << i;
        }
    }
}

} // namespace mup::test::ui
