// Editing a section lane as a user does it, in a window: edges dragged, blocks moved, swapped,
// locked, removed and thrown out, tiles dropped in from outside, the grid stepped and picked from
// its menu; each edit reports once, and an edit abandoned with Escape changes nothing.
#include "ui/controls/SectionLane.h"

#include "JuceTestSupport.h"
#include "ui/UiTestKit.h"
#include "ui/controls/ChordTile.h"

using mup::ui::ChordTile;
using mup::ui::LaneChord;
using mup::ui::SectionLane;
using mup::ui::SongSection;
namespace mup::test::ui
{

namespace
{

LaneChord chordOf (int id, double start, double length, const char* symbol, int function = 0)
{
    LaneChord chord;
    chord.id = id;
    chord.start = start;
    chord.length = length;
    chord.symbol = symbol;
    chord.roman = "I";
    chord.function = function;
    return chord;
}

/** Four bars at a beat width of 52: C over bar 1, F over bar 2 (touching C), G7 over beats 10
    and 11. Blocks run from y 34 to 134; C from x 12 to 207, F from 213 to 415, G7 from 525 to 623. */
SongSection song()
{
    SongSection section;
    section.chords = { chordOf (1, 0, 4, "C"), chordOf (2, 4, 4, "F", 1), chordOf (3, 10, 2, "G7", 2) };
    return section;
}

juce::String chordsOf (const SongSection& s)
{
    juce::StringArray text;
    for (const auto& c : s.chords)
        text.add (juce::String (c.id) + ":" + c.symbol + "@" + juce::String (c.start, 2) + "+" + juce::String (c.length, 2)
                  + (c.locked ? " locked" : ""));
    return text.joinIntoString (" ");
}

float beatX (double beat)
{
    return 2.0f + 52.0f * (float) beat;
}

/** A page that carries drags, with a chord tile above a lane and room around the lane. */
class Page final : public juce::Component
    , public juce::DragAndDropContainer
{
public:
    Page()
    {
        addAndMakeVisible (tile);
        addAndMakeVisible (lane);
    }

    void resized() override
    {
        tile.setBounds (20, 10, 110, 64);
        lane.setBounds (20, 100, 836, SectionLane::heightFor (4, 836));
    }

    ChordTile tile { chordOf (0, 0, 4, "Am", 0) };
    SectionLane lane;
};

class LaneEditing : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        lane.setSection (song());
        lane.onChange = [this] { log.add ("change"); };
        lane.onChordClick = [this] (const LaneChord& c) { log.add ("click " + c.symbol); };
        lane.onSlotClick = [this] (const SongSection::Slot& s) { log.add ("slot " + juce::String (s.start) + "+" + juce::String (s.length)); };
        lane.onGridChange = [this] (int index) { log.add ("grid " + juce::String (index)); };
        window = std::make_unique<TestWindow> (page, 900, 320);
    }

    void TearDown() override
    {
        window.reset();
        UiTest::TearDown();
    }

    juce::String events() const { return log.joinIntoString (", "); }

    /** Press, move in steps, and stop before the release. */
    void pressAndDrag (juce::Point<float> from, juce::Point<float> to)
    {
        advanceTime (600);
        mouseMove (lane, from);
        mouseDown (lane, from);
        for (int i = 1; i <= 6; ++i)
            mouseDragTo (lane, from + (to - from) * ((float) i / 6.0f));
    }

    Page page;
    SectionLane& lane = page.lane;
    juce::StringArray log;
    std::unique_ptr<TestWindow> window;
};

} // namespace

TEST_F (LaneEditing, DraggingAnEdgeReportsOnceAtTheRelease)
{
    struct Case
    {
        const char* name;
        juce::Point<float> from;
        float toX;
        const char* after;
    };
    const Case cases[] = {
        { "a free tail to beat 14", { 618, 80 }, beatX (14), "1:C@0.00+4.00 2:F@4.00+4.00 3:G7@10.00+4.00" },
        { "a free tail is held at the section's end", { 618, 80 }, 830, "1:C@0.00+4.00 2:F@4.00+4.00 3:G7@10.00+6.00" },
        { "a tail keeps one grid step", { 618, 80 }, beatX (3), "1:C@0.00+4.00 2:F@4.00+4.00 3:G7@10.00+1.00" },
        { "a free head to beat 9", { 522, 80 }, beatX (9), "1:C@0.00+4.00 2:F@4.00+4.00 3:G7@9.00+3.00" },
        { "a head is held at the previous chord's end", { 522, 80 }, beatX (2), "1:C@0.00+4.00 2:F@4.00+4.00 3:G7@8.00+4.00" },
        { "the joint moves one end and the other's start", { 209, 80 }, beatX (2), "1:C@0.00+2.00 2:F@2.00+6.00 3:G7@10.00+2.00" },
        { "the joint stops a step before the second chord's end", { 209, 80 }, beatX (15), "1:C@0.00+7.00 2:F@7.00+1.00 3:G7@10.00+2.00" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        lane.setSection (song());
        log.clear();
        pressAndDrag (c.from, { c.toX, 80 });
        EXPECT_EQ (lane.getMouseMode(), SectionLane::MouseMode::edgeEdit);
        EXPECT_EQ (chordsOf (lane.getSection()), c.after) << "the lane shows the edit while it is dragged";
        EXPECT_TRUE (log.isEmpty()) << "nothing is reported while dragging";
        mouseUp (lane, { c.toX, 80 });
        EXPECT_EQ (chordsOf (lane.getSection()), c.after);
        EXPECT_EQ (events(), "change");
    }

    // An edge dragged back to where it was reports nothing.
    lane.setSection (song());
    log.clear();
    pressAndDrag ({ 618, 80 }, { beatX (14), 80 });
    mouseDragTo (lane, { beatX (12), 80 });
    mouseUp (lane, { beatX (12), 80 });
    EXPECT_EQ (chordsOf (lane.getSection()), chordsOf (song()));
    EXPECT_EQ (events(), "");
}

TEST_F (LaneEditing, MovingABlockAlongTheGrid)
{
    // Grabbed a little right of its start, the chord keeps that grab while it moves.
    drag (lane, { 570, 80 }, { 570 + 52 * 3, 90 });
    EXPECT_EQ (chordsOf (lane.getSection()), "1:C@0.00+4.00 2:F@4.00+4.00 3:G7@13.00+2.00");
    EXPECT_EQ (lane.getSelectedChord(), 3);
    EXPECT_EQ (events(), "change");
    EXPECT_FALSE (lane.getDrag().has_value());

    // Onto another chord: the two swap their content.
    log.clear();
    drag (lane, { 100, 80 }, { 600 + 52 * 3, 80 });
    EXPECT_EQ (chordsOf (lane.getSection()), "1:G7@0.00+4.00 2:F@4.00+4.00 3:C@13.00+2.00");
    EXPECT_EQ (lane.getSelectedChord(), 3);
    EXPECT_EQ (events(), "change");

    // Dropped where it would overlap a neighbour: nothing changes.
    log.clear();
    // Grabbed a beat and a half into it, it would start a beat before F ends.
    drag (lane, { beatX (14.5), 80 }, { beatX (8.9), 80 });
    EXPECT_EQ (chordsOf (lane.getSection()), "1:G7@0.00+4.00 2:F@4.00+4.00 3:C@13.00+2.00");
    EXPECT_EQ (events(), "");
}

TEST_F (LaneEditing, PressAndReleaseWithinFourPixelsIsAClick)
{
    advanceTime (600);
    mouseMove (lane, { 300, 80 });
    mouseDown (lane, { 300, 80 });
    mouseDragTo (lane, { 304, 80 });
    EXPECT_FALSE (lane.getDrag().has_value());
    mouseUp (lane, { 304, 80 });
    EXPECT_EQ (events(), "click F");
    EXPECT_EQ (lane.getSelectedChord(), 2);
    EXPECT_EQ (chordsOf (lane.getSection()), chordsOf (song()));

    // Clicking empty space clears the selection; an open slot is marked and reported.
    log.clear();
    click (lane, { beatX (13), 80 });
    EXPECT_EQ (lane.getSelectedChord(), -1);
    EXPECT_EQ (lane.getMarkedSlot(), 12);
    EXPECT_EQ (events(), "slot 12+4");
}

TEST_F (LaneEditing, RightClickAsksForTheContextMenuWhenThereIsOne)
{
    rightClick (lane, { 300, 80 });
    EXPECT_EQ (events(), "click F") << "without a context handler a right click is a click";

    log.clear();
    lane.setSelectedChord (-1);
    lane.onChordContext = [this] (const LaneChord& c) { log.add ("context " + c.symbol); };
    rightClick (lane, { 300, 80 });
    click (lane, { 300, 80 }, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (events(), "context F, context F");
    EXPECT_EQ (lane.getSelectedChord(), 2);
    EXPECT_EQ (chordsOf (lane.getSection()), chordsOf (song()));
}

TEST_F (LaneEditing, LockAndRemoveBoxes)
{
    // F's last segment is 202 wide: room for a lock box left of the remove box.
    const auto& f = *lane.getSection().findChord (2);
    ASSERT_EQ (lane.lockBounds (f), juce::Rectangle<float> (360, 110, 20, 20));
    click (lane, { 370, 120 });
    EXPECT_TRUE (lane.getSection().findChord (2)->locked);
    click (lane, { 370, 120 });
    EXPECT_FALSE (lane.getSection().findChord (2)->locked);
    EXPECT_EQ (events(), "change, change");

    // A locked chord can still be removed: the lock is for the owner.
    click (lane, { 370, 120 });
    log.clear();
    click (lane, { 601, 120 });
    EXPECT_EQ (chordsOf (lane.getSection()), "1:C@0.00+4.00 2:F@4.00+4.00 locked");
    EXPECT_EQ (events(), "change");
}

TEST_F (LaneEditing, ChordsAreDeletedByThrowingThemOutOrWithTheDeleteKey)
{
    // Released below the lane, inside the window.
    drag (lane, { 100, 80 }, { 100, 200 });
    EXPECT_EQ (chordsOf (lane.getSection()), "2:F@4.00+4.00 3:G7@10.00+2.00");
    EXPECT_EQ (events(), "change");

    // Released in the header band or the margin: still inside the lane, nothing changes.
    log.clear();
    drag (lane, { 300, 80 }, { 300, 10 });
    drag (lane, { 300, 80 }, { 835, 80 });
    EXPECT_EQ (chordsOf (lane.getSection()), "2:F@4.00+4.00 3:G7@10.00+2.00");
    EXPECT_EQ (events(), "");

    // The selected chord goes with Delete; with nothing selected the key is not used.
    click (lane, { 300, 80 });
    log.clear();
    EXPECT_TRUE (pressKey (juce::KeyPress::deleteKey));
    EXPECT_EQ (chordsOf (lane.getSection()), "3:G7@10.00+2.00");
    EXPECT_EQ (events(), "change");
    EXPECT_FALSE (pressKey (juce::KeyPress::backspaceKey));
}

TEST_F (LaneEditing, EscapeAbandonsAnEditAndChangesNothing)
{
    struct Case
    {
        const char* name;
        juce::Point<float> from, to;
    };
    const Case cases[] = {
        { "tail", { 618, 80 }, { beatX (15), 80 } },
        { "joint", { 209, 80 }, { beatX (2), 80 } },
        { "head", { 522, 80 }, { beatX (8), 80 } },
        { "move", { 570, 80 }, { 570 + 52 * 3, 80 } },
        { "swap", { 100, 80 }, { 600, 80 } },
        { "throw out", { 100, 80 }, { 100, 190 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        lane.setSection (song());
        lane.setSelectedChord (-1);
        log.clear();
        pressAndDrag (c.from, c.to);
        EXPECT_NE (lane.getMouseMode(), SectionLane::MouseMode::idle);
        EXPECT_TRUE (pressKey (juce::KeyPress::escapeKey));
        EXPECT_EQ (lane.getMouseMode(), SectionLane::MouseMode::idle);
        EXPECT_FALSE (lane.getDrag().has_value());
        EXPECT_EQ (chordsOf (lane.getSection()), chordsOf (song())) << "put back at once";
        mouseDragTo (lane, c.to + juce::Point<float> (30, 0));
        mouseUp (lane, c.to + juce::Point<float> (30, 0));
        EXPECT_EQ (chordsOf (lane.getSection()), chordsOf (song()));
        EXPECT_EQ (lane.getSelectedChord(), -1);
        EXPECT_EQ (events(), "");
    }
    // Without an edit, Escape is left for the lane's parents.
    EXPECT_FALSE (pressKey (juce::KeyPress::escapeKey));
}

TEST_F (LaneEditing, ATileDroppedFromOutsideFillsTheSlot)
{
    // Beats 8 and 9 are free before G7: a slot of two beats, whatever the tile's own length.
    const auto target = page.tile.getLocalPoint (&lane, juce::Point<float> (beatX (8.5), 80));
    drag (page.tile, { 40, 30 }, target);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! page.isDragAndDropActive(); }));
    EXPECT_EQ (chordsOf (lane.getSection()), "1:C@0.00+4.00 2:F@4.00+4.00 3:G7@10.00+2.00 4:Am@8.00+2.00");
    EXPECT_EQ (lane.getSelectedChord(), 4);
    EXPECT_EQ (events(), "change");
    EXPECT_FALSE (lane.getDrag().has_value());

    // Onto a chord: the chord takes the tile's content and keeps its place.
    log.clear();
    drag (page.tile, { 40, 30 }, page.tile.getLocalPoint (&lane, juce::Point<float> (300, 80)));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! page.isDragAndDropActive(); }));
    EXPECT_EQ (chordsOf (lane.getSection()), "1:C@0.00+4.00 2:Am@4.00+4.00 3:G7@10.00+2.00 4:Am@8.00+2.00");
    EXPECT_EQ (events(), "change");
}

TEST_F (LaneEditing, EscapeAbandonsATileDrag)
{
    int scored = 0;
    lane.scoreSlot = [&] (const LaneChord&, int start, int) {
        ++scored;
        return start == 12 ? 0.9f : 0.3f;
    };
    const juce::Point<float> from { 40, 30 };
    advanceTime (600);
    mouseMove (page.tile, from);
    mouseDown (page.tile, from);
    const auto over = page.tile.getLocalPoint (&lane, juce::Point<float> (beatX (13), 80));
    for (int i = 1; i <= 6; ++i)
        mouseDragTo (page.tile, from + (over - from) * ((float) i / 6.0f));
    ASSERT_TRUE (lane.getDrag().has_value());
    EXPECT_EQ (lane.getDrag()->sourceId, -1);
    EXPECT_EQ (lane.getSlotScores().size(), 2u);
    EXPECT_EQ (lane.getBestSlot(), 1);
    EXPECT_GT (scored, 0);

    EXPECT_TRUE (pressKey (juce::KeyPress::escapeKey));
    EXPECT_FALSE (lane.getDrag().has_value());
    EXPECT_TRUE (lane.getSlotScores().empty());
    mouseUp (page.tile, over);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! page.isDragAndDropActive(); }));
    EXPECT_EQ (chordsOf (lane.getSection()), chordsOf (song()));
    EXPECT_EQ (events(), "");
}

TEST_F (LaneEditing, ANewSectionDuringAnEditStands)
{
    pressAndDrag ({ 618, 80 }, { beatX (14), 80 });
    auto other = song();
    other.chords.pop_back();
    lane.setSection (other);
    mouseDragTo (lane, { beatX (15), 80 });
    mouseUp (lane, { beatX (15), 80 });
    EXPECT_EQ (chordsOf (lane.getSection()), chordsOf (other));
    EXPECT_EQ (events(), "");

    // The same section handed back mid-edit leaves the edit running.
    log.clear();
    pressAndDrag ({ 209, 80 }, { beatX (2), 80 });
    lane.setSection (lane.getSection());
    mouseUp (lane, { beatX (2), 80 });
    EXPECT_EQ (chordsOf (lane.getSection()), "1:C@0.00+2.00 2:F@2.00+6.00");
    EXPECT_EQ (events(), "change");
}

TEST_F (LaneEditing, GridStepperAndMenu)
{
    const auto centre = [] (juce::Rectangle<float> r) { return r.getCentre(); };
    click (lane, centre (lane.gridPlusBounds()));
    EXPECT_EQ (lane.getGridIndex(), 5);
    EXPECT_EQ (lane.gridBeats(), 2.0);

    lane.setGridIndex (0, juce::dontSendNotification);
    click (lane, centre (lane.gridMinusBounds()));
    EXPECT_EQ (lane.getGridIndex(), 0);
    EXPECT_EQ (events(), "grid 5") << "nothing below the first grid, and silent setters report nothing";

    log.clear();
    click (lane, centre (lane.gridBoxBounds()));
    ASSERT_NE (openMenu(), nullptr);
    const auto entries = menuEntries();
    ASSERT_EQ (entries.size(), 8u);
    juce::StringArray names;
    for (const auto& e : entries)
        names.add (e.text + (e.ticked ? "*" : ""));
    EXPECT_EQ (names.joinIntoString (" "), "1/16* 1/8T 1/8 1/4T 1/4 1/2 Bar 2 Bars");
    ASSERT_TRUE (chooseMenuItem ("Bar"));
    EXPECT_EQ (lane.getGridIndex(), 6);
    EXPECT_EQ (events(), "grid 6");

    log.clear();
    click (lane, centre (lane.gridBoxBounds()));
    ASSERT_NE (openMenu(), nullptr);
    dismissMenus();
    EXPECT_EQ (lane.getGridIndex(), 6);
    EXPECT_FALSE (chooseMenuItem ("Bar"));
    EXPECT_EQ (events(), "");

    // Setting from outside: clamped, reported once when asked, nothing when unchanged.
    lane.setGridIndex (9, juce::sendNotification);
    lane.setGridIndex (9, juce::sendNotificationSync);
    EXPECT_EQ (lane.getGridIndex(), 7);
    EXPECT_EQ (events(), "grid 7");

    // The hidden stepper takes no clicks: the header band is plain lane there.
    log.clear();
    lane.setShowGridStepper (false);
    click (lane, { 800, 13 });
    EXPECT_EQ (lane.getGridIndex(), 7);
    EXPECT_EQ (openMenu(), nullptr);
    EXPECT_EQ (events(), "");
}

TEST_F (LaneEditing, EditsSnapToTheChosenGrid)
{
    lane.setGridIndex (2, juce::dontSendNotification); // "1/8": half beats
    pressAndDrag ({ 618, 80 }, { beatX (13.3), 80 });
    mouseUp (lane, { beatX (13.3), 80 });
    EXPECT_EQ (chordsOf (lane.getSection()), "1:C@0.00+4.00 2:F@4.00+4.00 3:G7@10.00+3.50");

    lane.setGridIndex (6, juce::dontSendNotification); // "Bar": the tail goes to a bar line
    pressAndDrag ({ 695, 80 }, { beatX (14.5), 80 });
    mouseUp (lane, { beatX (14.5), 80 });
    EXPECT_EQ (chordsOf (lane.getSection()), "1:C@0.00+4.00 2:F@4.00+4.00 3:G7@10.00+6.00");
}

class LaneMenuAfterDeletion : public UiTest
{
};

TEST_F (LaneMenuAfterDeletion, AChoiceArrivesAtNothing)
{
    auto lane = std::make_unique<SectionLane>();
    int reported = 0;
    lane->onGridChange = [&] (int) { ++reported; };
    juce::Component panel;
    panel.addAndMakeVisible (*lane);
    lane->setBounds (0, 0, 836, 146);
    TestWindow window (panel, 836, 146);

    click (*lane, lane->gridBoxBounds().getCentre());
    ASSERT_NE (openMenu(), nullptr);
    lane.reset();
    chooseMenuItem ("Bar");
    settle (20);
    EXPECT_EQ (reported, 0);
}

TEST_F (LaneEditing, PointerShowsWhatAPressWouldDo)
{
    struct Case
    {
        const char* name;
        juce::Point<float> p;
        juce::MouseCursor::StandardCursorType cursor;
        int hover;
    };
    const Case cases[] = {
        { "stepper minus", lane.gridMinusBounds().getCentre(), juce::MouseCursor::PointingHandCursor, 1 },
        { "stepper box", lane.gridBoxBounds().getCentre(), juce::MouseCursor::PointingHandCursor, 2 },
        { "stepper plus", lane.gridPlusBounds().getCentre(), juce::MouseCursor::PointingHandCursor, 3 },
        { "a joint", { 209, 80 }, juce::MouseCursor::LeftRightResizeCursor, 0 },
        { "a free tail", { 618, 80 }, juce::MouseCursor::LeftRightResizeCursor, 0 },
        { "a block", { 300, 80 }, juce::MouseCursor::DraggingHandCursor, 0 },
        { "an open slot", { beatX (13), 80 }, juce::MouseCursor::NormalCursor, 0 },
    };
    for (const auto& c : cases)
    {
        mouseMove (lane, c.p);
        EXPECT_TRUE (lane.getMouseCursor() == juce::MouseCursor (c.cursor)) << c.name;
        EXPECT_EQ (lane.getStepperHover(), c.hover) << c.name;
    }
    mouseMove (lane, lane.gridPlusBounds().getCentre());
    mouseMove (page, { 450, 310 });
    EXPECT_EQ (lane.getStepperHover(), 0) << "leaving the lane";
}

TEST_F (LaneEditing, AnOwnerMayDeleteTheLaneFromItsCallbacks)
{
    // Owners rebuild their widgets when a section changes; the lane must not touch itself after.
    struct Case
    {
        const char* name;
        std::function<void (juce::Component&)> gesture; // sent through the lane's holder, which stays
    };
    const juce::Point<float> plus { 819, 13 }; // the stepper's plus at a width of 836
    const Case cases[] = {
        { "remove box", [] (juce::Component& h) { click (h, { 601, 120 }); } },
        { "lock box", [] (juce::Component& h) { click (h, { 370, 120 }); } },
        { "click", [] (juce::Component& h) { click (h, { 300, 80 }); } },
        { "slot", [] (juce::Component& h) { click (h, { beatX (13), 80 }); } },
        { "edge", [] (juce::Component& h) { drag (h, { 618, 80 }, { beatX (14), 80 }); } },
        { "move", [] (juce::Component& h) { drag (h, { 570, 80 }, { 570 + 52 * 3, 80 }); } },
        { "grid", [plus] (juce::Component& h) { click (h, plus); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto owned = std::make_unique<SectionLane>();
        owned->setSection (song());
        juce::Component holder;
        holder.addAndMakeVisible (*owned);
        owned->setBounds (0, 0, 836, 146);
        TestWindow w (holder, 836, 146);
        int calls = 0;
        const auto deleteLane = [&] {
            ++calls;
            owned.reset();
        };
        owned->onChange = deleteLane;
        owned->onChordClick = [&] (const LaneChord&) { deleteLane(); };
        owned->onSlotClick = [&] (const SongSection::Slot&) { deleteLane(); };
        owned->onGridChange = [&] (int) { deleteLane(); };
        c.gesture (holder);
        settle();
        EXPECT_EQ (calls, 1);
        EXPECT_EQ (owned, nullptr);
    }
}

} // namespace mup::test::ui
