// What the piano shows and does: follow scrolling, highlight roles and their colours, scale tones,
// labels, hints, marks, disabled keys and clicks.
#include "ViewsTestSupport.h"
#include "ui/views/ContrastInk.h"
#include "ui/views/PianoWidget.h"

namespace mup::test
{
namespace
{

using Piano = mup::PianoWidget;
using Role = Piano::HighlightRole;

// Fixture for the piano tests. Every test gets its own fresh `piano`, sized in `SetUp`, and two
// helpers that find points on a key for pixel checks and clicks.
class PianoTest : public ViewsTest
{
protected:
    // The base setup runs first, and only then is the size set. The key layout comes from the
    // component size. At 0×0 the layout is empty and `midiAtPoint` returns -1, so `keyRect` and
    // painting would have nothing to work with.
    void SetUp() override
    {
        ViewsTest::SetUp();
        // At this size the keyboard fills the component with no offset, so `keyRect` coordinates
        // are also component and image coordinates. White keys sit at x = 1 + 49i, are 48 wide and
        // have their tops at y = 1.
        piano.setSize (1030, 242); // design size for 21 white keys
    }

    /** A point low on a white key, below the black keys and above the label band. */
    juce::Point<int> whitePoint (int midi) const
    {
        const auto r = piano.keyRect (midi);
        // For C4 this gives (25, 1 + 0.7·240 = 169). That is below the 150 px black keys and above
        // the band that starts at 78 % of the key.
        return { (int) r.getCentreX(), (int) (r.getY() + 0.7f * r.getHeight()) };
    }

    juce::Point<int> blackPoint (int midi) const
    {
        const auto r = piano.keyRect (midi);
        // For C#4 (x 34.5 to 64.5, 150 high) this gives about (49, 113), in the lower part of the
        // black key.
        return { (int) r.getCentreX(), (int) (r.getY() + 0.75f * r.getHeight()) };
    }

    Piano piano;
};

TEST_F (PianoTest, FollowViewportKeepsChordsInView)
{
    // One viewport case: the notes to follow, the home start set before following, and the start
    // expected afterwards.
    struct Case
    {
        std::vector<int> notes;
        int defaultStart;
        int expectedStart;
    };
    // The scroll range set below allows starts from 24 to 84: 8 octaves from 24, with a 3-octave
    // view ending at 84 + 36 − 1 = 119. With no notes, the home start is clamped into that span,
    // so 12 becomes 24 and 120 becomes 84.
    const Case cases[] {
        { { 60, 64, 67 }, 60, 60 },
        { { 60, 84 }, 60, 60 },
        { { 59, 96 }, 60, 72 }, // 48 rises two octaves to show 96; 59 leaves the view
        { { 100 }, 60, 84 },    // the highest start of the range
        { { 10, 14 }, 60, 24 }, // below the range: its lowest start
        { {}, 60, 60 },
        { {}, 12, 24 },
        { {}, 120, 84 },
    };
    for (const auto& c : cases)
    {
        // A new piano for each case, so no start or focus notes carry over from the case before.
        // The piano is never sized, because the start and the key lists do not need a layout.
        Piano p;
        p.setViewportMode (Piano::ViewportMode::Follow);
        p.setScrollRange (24, 8);
        p.defaultStartMidi = c.defaultStart;
        p.updateViewportForMidis (c.notes);
        // The notes are printed so a failing case can be told apart.
        EXPECT_EQ (p.startMidi, c.expectedStart) << ::testing::PrintToString (c.notes);
        // The white-key list is rebuilt from the new start, so its first key must match it.
        EXPECT_EQ (p.getWhiteKeys().front(), c.expectedStart);
    }
}

TEST_F (PianoTest, FollowModeScrollsOnHighlightsButNotOnClicks)
{
    piano.setViewportMode (Piano::ViewportMode::Follow);
    // 40 aligns down to the C at 36, and the view 36 to 71 holds all three notes.
    piano.highlightNotes ({ 40, 43, 47 }, Piano::noColour);
    EXPECT_EQ (piano.startMidi, 36);
    EXPECT_EQ (piano.getFocusNotes(), (std::vector<int> { 40, 43, 47 }));

    piano.highlightNote (90, Piano::noColour); // scrolls to the one note, keeps the focus notes
    EXPECT_EQ (piano.startMidi, 84);
    EXPECT_EQ (piano.getFocusNotes(), (std::vector<int> { 40, 43, 47 }));

    piano.setOctaveCount (2); // re-follows the focus notes
    EXPECT_EQ (piano.startMidi, 36);

    const int before = piano.startMidi;
    // Left clicks toggle highlights (see `ClicksToggleAndReport`), yet following must not react to
    // them. The start is compared with its value just before the click.
    piano.mouseDown (mouseAt (piano, piano.keyRect (48).getCentre(), leftButton));
    EXPECT_EQ (piano.startMidi, before);

    piano.clearAll(); // back to the home start
    EXPECT_EQ (piano.startMidi, 60);
    EXPECT_TRUE (piano.getFocusNotes().empty());

    Piano fixed;
    // A default piano is in fixed mode and starts at 60.
    fixed.highlightNotes ({ 30 }, Piano::noColour);
    EXPECT_EQ (fixed.startMidi, 60); // fixed mode moves only when told
}

TEST_F (PianoTest, ChordRolesDependOnWhatIsShown)
{
    Piano low;
    // `applyStartMidi` aligns down to a C, so the view is 48 to 83 and holds the bass note.
    low.applyStartMidi (48); // shows 48
    low.highlightChordNotes ({ 48, 52, 55, 60 }, 0, false, 48);
    // 48 is both the bass note and of root pitch class 0. The bass role takes precedence over the
    // root role.
    EXPECT_EQ (low.highlightFor (48)->role, Role::Bass);
    EXPECT_EQ (low.highlightFor (60)->role, Role::Root);
    EXPECT_EQ (low.highlightFor (52)->role, Role::Chord);
    EXPECT_EQ (low.highlightFor (55)->role, Role::Chord);

    Piano standard; // 60 to 95: the bass note 48 is not shown, so it is a root like 60
    // A root pitch class of 12 acts as 0 here, which is why 48 and 60 both come out as roots.
    standard.highlightChordNotes ({ 48, 52, 55, 60 }, 12, true, 48);
    EXPECT_EQ (standard.highlightFor (48)->role, Role::Root);
    EXPECT_EQ (standard.highlightFor (60)->role, Role::Root);

    standard.highlightChordNotes ({ 62 }, -10, false, -1); // root pitch class −10 is 2
    EXPECT_EQ (standard.highlightFor (62)->role, Role::Root);
    // `highlightChordNotes` adds to the existing records rather than replacing them, so 52 from
    // the call above is still there.
    EXPECT_NE (standard.highlightFor (52), nullptr); // other records stay
}

TEST_F (PianoTest, ColourDecidesTheRole)
{
    // `noColour` is the only value here that maps to the chord role. The transparent-white case
    // shows the test is not a check on alpha.
    EXPECT_EQ (Piano::roleFromColour (Piano::noColour), Role::Chord);
    EXPECT_EQ (Piano::roleFromColour (juce::Colour (0x00FFFFFF)), Role::Custom); // transparent white is a colour
    EXPECT_EQ (Piano::roleFromColour (juce::Colours::black), Role::Custom);

    piano.highlightNote (64, juce::Colours::purple);
    EXPECT_EQ (piano.highlightFor (64)->role, Role::Custom);
    piano.highlightNote (64, Piano::noColour); // the record is replaced
    EXPECT_EQ (piano.highlightFor (64)->role, Role::Chord);
    // The cast value 9 still gets a colour: the chord colour.
    EXPECT_EQ (piano.colourForHighlight ({ static_cast<Role> (9), {} }), MUPColors::COLOR_PIANO_HIGHLIGHT_CHORD);
}

TEST_F (PianoTest, HighlightRolesPaintInTheirColours)
{
    for (const char* theme : kContrastingThemes)
    {
        useTheme (theme);
        // The same piano is repainted for each theme, so highlights are cleared first to start
        // from the same records.
        piano.clearAll();
        // Root pitch class 0 makes 60 a root, painted in the root colour the fretboard also uses.
        piano.highlightChordNotes ({ 60, 64, 67 }, 0, false, -1);
        piano.highlightNote (71, juce::Colour (0xFF8040C0));
        piano.highlightRootNotes ({ 72 });
        piano.highlightNote (61, Piano::noColour);
        piano.highlightNotes ({ 74 }, Piano::noColour);

        // The image has the component's size. At the design size, `whitePoint` and `blackPoint`
        // index it directly.
        const auto image = ui::paint (piano);
        const auto at = [&] (juce::Point<int> p) { return image.getPixelAt (p.x, p.y); };
        EXPECT_TRUE (near (at (whitePoint (60)), MUPColors::COLOR_FRETBOARD_ROOT)) << theme;
        EXPECT_TRUE (near (at (whitePoint (64)), MUPColors::COLOR_PIANO_HIGHLIGHT_CHORD)) << theme;
        EXPECT_TRUE (near (at (whitePoint (71)), juce::Colour (0xFF8040C0))) << theme;
        EXPECT_TRUE (near (at (whitePoint (72)), MUPColors::COLOR_FRETBOARD_ROOT)) << theme;
        EXPECT_TRUE (near (at (blackPoint (61)), MUPColors::COLOR_PIANO_HIGHLIGHT_CHORD)) << theme;
        // Keys with no record keep the theme's plain white and black fills.
        EXPECT_TRUE (near (at (whitePoint (62)), MUPColors::COLOR_PIANO_WHITE_KEY)) << theme;
        EXPECT_TRUE (near (at (blackPoint (63)), MUPColors::COLOR_PIANO_BLACK_KEY)) << theme;
        // Margins and gaps show the separator.
        const auto c4 = piano.keyRect (60);
        // C4 spans x 1 to 49 and D4 starts at 50. Pixel column 49 at y 200 is therefore the gap,
        // the same point where `midiAtPoint(49.5, 200)` finds no key.
        EXPECT_TRUE (near (image.getPixelAt ((int) c4.getRight(), 200), MUPColors::COLOR_PIANO_SEPARATOR)) << theme;
    }
}

TEST_F (PianoTest, BassRoleUsesTheBassColour)
{
    // The start moves to 48 so the bass note is on screen. An unshown bass becomes a root instead.
    piano.applyStartMidi (48);
    piano.highlightChordNotes ({ 48, 52 }, 0, false, 48);
    const auto image = ui::paint (piano);
    const auto p = whitePoint (48);
    EXPECT_TRUE (colourIs (image, p.x, p.y, MUPColors::COLOR_PIANO_HIGHLIGHT_BASS));
}

TEST_F (PianoTest, ScaleTonesAreTintedUnlessTheyAreTheWhiteKeys)
{
    // These pitch classes are exactly the white keys, so tinting would mark nothing new and scale
    // tones are not shown.
    piano.setScalePcs ({ 0, 2, 4, 5, 7, 9, 11 });
    EXPECT_FALSE (piano.showsScaleTones());
    auto image = ui::paint (piano);
    EXPECT_TRUE (colourIs (image, whitePoint (62).x, whitePoint (62).y, MUPColors::COLOR_PIANO_WHITE_KEY));

    piano.setScalePcs ({ 60, 62, 63, 65, 67, 68, 70 }); // MIDI notes count by pitch class
    // Each value is reduced to its pitch class, for example 70 gives 10 and 63 gives 3.
    EXPECT_EQ (piano.getScalePcs(), (std::unordered_set<int> { 0, 2, 3, 5, 7, 8, 10 }));
    piano.highlightNote (67, Piano::noColour); // a highlight wins over the tint
    image = ui::paint (piano);
    // D (pc 2) and E♭ (pc 3) are in the scale and tinted. E (pc 4) and F# (pc 6) are not, and keep
    // their plain fills.
    EXPECT_TRUE (colourIs (image, whitePoint (62).x, whitePoint (62).y, MUPColors::COLOR_PIANO_SCALE_TONE));
    EXPECT_TRUE (colourIs (image, blackPoint (63).x, blackPoint (63).y, MUPColors::COLOR_PIANO_SCALE_TONE));
    EXPECT_TRUE (colourIs (image, whitePoint (64).x, whitePoint (64).y, MUPColors::COLOR_PIANO_WHITE_KEY));
    EXPECT_TRUE (colourIs (image, blackPoint (66).x, blackPoint (66).y, MUPColors::COLOR_PIANO_BLACK_KEY));
    EXPECT_TRUE (colourIs (image, whitePoint (67).x, whitePoint (67).y, MUPColors::COLOR_PIANO_HIGHLIGHT_CHORD));
}

TEST_F (PianoTest, ClearAllKeepsLabelsHintsMarksAndDisabledKeys)
{
    piano.highlightNote (60, Piano::noColour);
    // Pitch class 1 is not a white-key scale, so this state really exists before `clearAll`
    // removes it.
    piano.setScalePcs ({ 1 });
    piano.setNoteLabel (60, "C");
    piano.setKeyHint (62, "W");
    piano.setKeyLocked (64, true);
    piano.setKeySaved (65, true);
    piano.setDisabledKeys ({ 67 });
    piano.clearAll();
    // `clearAll` removes highlights and the scale. Labels, hints, the lock and save marks, and
    // disabled keys all remain.
    EXPECT_EQ (piano.highlightFor (60), nullptr);
    EXPECT_TRUE (piano.getScalePcs().empty());
    EXPECT_EQ (piano.getNoteLabel (60), "C");
    EXPECT_EQ (piano.getKeyHint (62), "W");
    EXPECT_TRUE (piano.isKeyLocked (64));
    EXPECT_TRUE (piano.isKeySaved (65));
    EXPECT_TRUE (piano.isKeyDisabled (67));

    piano.setNoteLabel (60, {}); // an empty text removes
    EXPECT_EQ (piano.getNoteLabel (60), "");
}

TEST_F (PianoTest, RecordsSurviveRangeChanges)
{
    piano.highlightNote (40, Piano::noColour); // outside the range: kept, not drawn
    // The view becomes 36 to 71, so the record kept for 40 now has a key to be drawn on.
    piano.applyStartMidi (36);
    piano.setSize (1030, 242);
    const auto image = ui::paint (piano);
    // A highlight stored while its key was off screen is painted once the key comes into view.
    EXPECT_TRUE (colourIs (image, whitePoint (40).x, whitePoint (40).y, MUPColors::COLOR_PIANO_HIGHLIGHT_CHORD));
}

TEST_F (PianoTest, DisabledKeysAreDimmedAndIgnoreClicks)
{
    piano.setDisabledKeys ({ 62, 63 });
    piano.highlightNote (62, Piano::noColour); // a disabled key shows only its dimmed fill
    piano.setNoteLabel (62, "D");
    const auto image = ui::paint (piano);
    // A dimmed fill is the key colour blended halfway toward the window colour.
    const auto dimWhite = MUPColors::COLOR_PIANO_WHITE_KEY.interpolatedWith (MUPColors::COLOR_WINDOW, 0.5f);
    const auto dimBlack = MUPColors::COLOR_PIANO_BLACK_KEY.interpolatedWith (MUPColors::COLOR_WINDOW, 0.5f);
    EXPECT_TRUE (colourIs (image, whitePoint (62).x, whitePoint (62).y, dimWhite));
    EXPECT_TRUE (colourIs (image, blackPoint (63).x, blackPoint (63).y, dimBlack));
    const auto d = piano.keyRect (62);
    // The rectangle is the bottom 22 % of D4, where a label would go. The expected count is that
    // band's area, so every pixel in it must be the dimmed fill.
    EXPECT_EQ (countNear (image, d.withTrimmedTop (0.78f * d.getHeight()).toNearestInt(), dimWhite, 3),
               (int) (d.getWidth() * 0.22f * d.getHeight()) - 0) // the label band is plain fill
        << "no label is drawn on a disabled key";

    int clicks = 0;
    // Both callbacks share one counter, so a report from either button would show up.
    piano.onKeyClick = [&] (int, juce::String) { ++clicks; };
    piano.onKeyRightClick = [&] (int, juce::String) { ++clicks; };
    piano.mouseDown (mouseAt (piano, d.getCentre(), leftButton));
    piano.mouseDown (mouseAt (piano, d.getCentre(), rightButton));
    EXPECT_EQ (clicks, 0);
}

TEST_F (PianoTest, ClicksToggleAndReport)
{
    std::vector<std::pair<int, juce::String>> clicks, rightClicks;
    piano.onKeyClick = [&] (int midi, juce::String name) { clicks.emplace_back (midi, name); };
    piano.onKeyRightClick = [&] (int midi, juce::String name) { rightClicks.emplace_back (midi, name); };

    const auto e4 = piano.keyRect (64).getCentre();
    // The first left click on an empty key adds a chord-role highlight and reports the key.
    piano.mouseDown (mouseAt (piano, e4, leftButton));
    ASSERT_NE (piano.highlightFor (64), nullptr);
    EXPECT_EQ (piano.highlightFor (64)->role, Role::Chord);

    piano.mouseDown (mouseAt (piano, e4, rightButton)); // reports, changes nothing
    EXPECT_NE (piano.highlightFor (64), nullptr);

    piano.mouseDown (mouseAt (piano, e4, leftButton)); // a second click removes it and still reports
    EXPECT_EQ (piano.highlightFor (64), nullptr);

    piano.mouseDown (mouseAt (piano, { 49.5f, 200.0f }, leftButton)); // a gap: nothing
    // Each left click on a key reports its MIDI number and its name, as `midiName` spells it. The
    // click in the gap does not report.
    EXPECT_EQ (clicks, (std::vector<std::pair<int, juce::String>> { { 64, "E4" }, { 64, "E4" } }));
    EXPECT_EQ (rightClicks, (std::vector<std::pair<int, juce::String>> { { 64, "E4" } }));

    // With clicks turned off, there is no report and no toggle, so 64 stays without a highlight.
    piano.clicksEnabled = false;
    piano.mouseDown (mouseAt (piano, e4, leftButton));
    EXPECT_EQ (clicks.size(), 2u);
    EXPECT_EQ (piano.highlightFor (64), nullptr);
}

TEST_F (PianoTest, UserClicksThroughAWindow)
{
    std::vector<juce::String> log;
    piano.onKeyClick = [&] (int, juce::String name) { log.push_back ("click " + name); };
    piano.onKeyRightClick = [&] (int, juce::String name) { log.push_back ("right " + name); };
    // The window puts the piano on screen, so `ui::click` and `ui::rightClick` go through the
    // framework's real mouse path rather than direct `mouseDown` calls.
    ui::TestWindow window (piano, 1030, 242);

    ui::click (piano, piano.keyRect (61).getCentre());
    ui::rightClick (piano, piano.keyRect (67).getCentre());
    // y = 230 is inside G4, which runs from 1 to 241, and below the black keys. After the right
    // click left G4 unchanged, this left click highlights it.
    ui::click (piano, { piano.keyRect (67).getCentreX(), 230.0f });
    EXPECT_EQ (log, (std::vector<juce::String> { "click C#4", "right G4", "click G4" }));
    EXPECT_NE (piano.highlightFor (61), nullptr);
    EXPECT_NE (piano.highlightFor (67), nullptr);
}

TEST_F (PianoTest, LockMarkHidesTheSaveMark)
{
    piano.setKeyLocked (64, true);
    const auto lockedOnly = ui::paint (piano);
    piano.setKeySaved (64, true);
    const auto both = ui::paint (piano);
    piano.setKeyLocked (64, false);
    const auto savedOnly = ui::paint (piano);

    const auto key = piano.keyRect (64).toNearestInt();
    // The count of exact white-fill pixels is the same with and without the save mark while the
    // key is locked. The save mark therefore adds nothing visible.
    EXPECT_EQ (countNear (both, key, MUPColors::COLOR_PIANO_WHITE_KEY, 0), countNear (lockedOnly, key, MUPColors::COLOR_PIANO_WHITE_KEY, 0));
    EXPECT_NE (countNear (savedOnly, key, MUPColors::COLOR_PIANO_WHITE_KEY, 0), countNear (lockedOnly, key, MUPColors::COLOR_PIANO_WHITE_KEY, 0));
    // `contrastInk` gives the ink colour used on the white key fill.
    const auto ink = mup::contrastInk (MUPColors::COLOR_PIANO_WHITE_KEY);
    EXPECT_GT (countNear (both, key, ink, 8), 20); // the mark is drawn in the contrast ink
}

/** The rows of a key rectangle that hold ink (pixels far from the key's fill). */
std::vector<int> inkRows (const juce::Image& image, juce::Rectangle<int> r, juce::Colour fill)
{
    // Collects, in rising order, each row that has a pixel more than 40 away from the fill. The 3
    // px at each side are skipped. `break` records a row once, at its first such pixel.
    std::vector<int> rows;
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX() + 3; x < r.getRight() - 3; ++x)
            if (! near (image.getPixelAt (x, y), fill, 40))
            {
                rows.push_back (y);
                break;
            }
    return rows;
}

int runsOf (const std::vector<int>& rows)
{
    // Counts the stretches of consecutive rows. For example, rows {190, 191, 192, 205, 206} give 2
    // runs.
    int runs = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        runs += (i == 0 || rows[i] != rows[i - 1] + 1) ? 1 : 0;
    return runs;
}

TEST_F (PianoTest, LabelsSitAtTheKeyBottom)
{
    piano.setNoteLabel (64, "E");
    piano.setNoteLabel (65, "F\nIV"); // two lines
    const auto image = ui::paint (piano);
    // The scan starts 2 px below the black keys, so their edges are not counted as ink.
    const int belowBlackKeys = piano.getLayout().keyTop() + piano.getLayout().blackKeyHeight + 2;
    const auto e = piano.keyRect (64).toNearestInt();
    // The bottom 2 rows of the key are left out of the scan.
    const auto rows = inkRows (image, e.withTop (belowBlackKeys).withTrimmedBottom (2), MUPColors::COLOR_PIANO_WHITE_KEY);
    ASSERT_FALSE (rows.empty());
    // For E4 the first ink row must be at 1 + 0.75·240 = 181 or lower.
    EXPECT_GE (rows.front(), e.getY() + (int) (0.75f * e.getHeight())) << "one line sits in the bottom band";
    EXPECT_EQ (runsOf (rows), 1);

    const auto f = piano.keyRect (65).toNearestInt();
    // A two-line label gives two runs, separated by the blank rows between its lines.
    EXPECT_EQ (runsOf (inkRows (image, f.withTop (belowBlackKeys).withTrimmedBottom (2), MUPColors::COLOR_PIANO_WHITE_KEY)), 2);
}

TEST_F (PianoTest, HintsNeedRoomOnTheKey)
{
    const auto withoutHints = ui::paint (piano);
    piano.setKeyHint (64, "E");
    piano.setKeyHint (61, "2");
    const auto withHints = ui::paint (piano);
    const auto e = piano.keyRect (64).toNearestInt();
    // At the design size, the hint on E4 covers more than 10 of its white pixels.
    EXPECT_GT (countNear (withoutHints, e, MUPColors::COLOR_PIANO_WHITE_KEY, 0) - countNear (withHints, e, MUPColors::COLOR_PIANO_WHITE_KEY, 0), 10);

    // White keys 70 px high: the hint row is below 10 px, so no hint is drawn.
    piano.setSize (1030, 72);
    // These asserts hold the premise of the next check: a white key 69 to 70 px high at this size.
    ASSERT_GE (piano.getLayout().whiteKeyHeight, 69);
    ASSERT_LE (piano.getLayout().whiteKeyHeight, 70);
    const auto lowWith = ui::paint (piano);
    // The same piano is painted without hints, so the only difference between the two images is
    // the hints.
    piano.clearKeyHints();
    const auto lowWithout = ui::paint (piano);
    const auto lowKey = piano.keyRect (64).toNearestInt();
    // Equal counts on E4 mean its hint drew nothing at this height.
    EXPECT_EQ (countNear (lowWith, lowKey, MUPColors::COLOR_PIANO_WHITE_KEY, 0), countNear (lowWithout, lowKey, MUPColors::COLOR_PIANO_WHITE_KEY, 0));
}

TEST_F (PianoTest, NothingIsDrawnWithoutRoom)
{
    piano.setSize (0, 0);
    // A 0×0 component has no keys, so every point misses.
    EXPECT_EQ (piano.midiAtPoint (0, 0), -1);
    piano.setSize (20, 1); // s ≤ 0.001: an empty layout
    EXPECT_TRUE (piano.getLayout().isEmpty());
    EXPECT_EQ (piano.midiAtPoint (10, 0), -1);
    const auto image = ui::paint (piano);
    // An empty layout still paints the window colour as its background.
    EXPECT_EQ (image.getPixelAt (10, 0), MUPColors::COLOR_WINDOW);
}

} // namespace
} // namespace mup::test
