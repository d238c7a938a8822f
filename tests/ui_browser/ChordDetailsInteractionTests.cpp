// The chord details in a window, used with the mouse: the steppers move inversion, octave and
// guitar voicing and the labels, band, piano and chord box follow; the switches, the fret-view
// button, Left-Handed, lock and save with its menu, and the note under the mouse.
#include "ChordDetailsTestSupport.h"

#include "core/GuitarVoicings.h"
#include "core/MusicTheory.h"

namespace mup::test::ui
{
namespace
{

using mup::ui::ChordDetails;

// Each test gets a fresh fixture, and every callback of the details appends one word to events, so
// a test checks both which notifications came and in what order.
class ChordDetailsInteractionTest : public ChordDetailsTestBase
{
protected:
    ChordDetails details;
    juce::StringArray events;

    void SetUp() override
    {
        // The base set-up runs first; the callbacks are wired only after it.
        ChordDetailsTestBase::SetUp();
        details.onDetailsChanged = [this] { events.add ("changed"); };
        details.onSavedChanged = [this] (bool saved) { events.add (saved ? "saved" : "unsaved"); };
        details.onLockChanged = [this] (bool locked) { events.add (locked ? "locked" : "unlocked"); };
        details.onLockAll = [this] (bool lock) { events.add (lock ? "lock all" : "unlock all"); };
        details.onLeftHandedChanged = [this] (bool left) { events.add (left ? "left-handed" : "right-handed"); };
    }

    // Joins the band's chips with single spaces, lowest first as the band holds them; an empty
    // band gives an empty string.
    std::string chips()
    {
        std::string all;
        for (const auto& chip : details.band().getState().chips)
        {
            if (! all.empty())
                all += ' ';
            all += chip.toStdString();
        }
        return all;
    }

    // Clicks the middle of a component, as a user's click does.
    static void press (juce::Component& c) { click (c, centreOf (c)); }
};

TEST_F (ChordDetailsInteractionTest, TheSteppersMoveTheVoicingAndEverythingFollows)
{
    details.setCardsMode (true, 96);
    TestWindow window (details, 1098, 775);
    auto& piano = details.piano();

    // C major from octave 4 in first inversion is E4 G4 C5, so C5 (MIDI 72) lights up and C4 (MIDI
    // 60) does not.
    press (details.inversionStepper().next);
    EXPECT_EQ (text (details.inversionStepper().value), "1st");
    EXPECT_EQ (chips(), "E4 G4 C5");
    EXPECT_EQ (joined (details.notes()), "E4 G4 C5");
    EXPECT_NE (piano.highlightFor (72), nullptr);
    EXPECT_EQ (piano.highlightFor (60), nullptr);

    // One octave up moves every note by 12: C6 is MIDI 84 and E5 is MIDI 76, both on the drawn
    // keyboard.
    press (details.octaveStepper().next);
    EXPECT_EQ (text (details.octaveStepper().value), "5");
    EXPECT_EQ (chips(), "E5 G5 C6");
    EXPECT_NE (piano.highlightFor (84), nullptr);
    EXPECT_TRUE (piano.isMidiOnKeyboard (76) && piano.isMidiOnKeyboard (84));

    // From first inversion, one step back gives root position and a second gives the last
    // inversion, one octave lower, so octave 5 returns to 4.
    press (details.inversionStepper().previous);
    press (details.inversionStepper().previous);
    EXPECT_EQ (text (details.inversionStepper().value), "2nd");
    EXPECT_EQ (text (details.octaveStepper().value), "4") << "before root position: the last inversion an octave down";
    EXPECT_EQ (chips(), "G4 C5 E5");

    // The same ranking the voicing stepper uses, capped at 10 shapes, so the shown count and shape
    // text can be checked against it.
    const auto ranked = mup::getRankedVoicings ("C", "M", mup::qualityIntervals ("M"), 10);
    press (details.voicingStepper().next);
    EXPECT_EQ (text (details.voicingStepper().value), "2/" + std::to_string (ranked.size()));
    EXPECT_EQ (text (details.shapeLabel()), ranked[1].fretString());
    // An open string (fret 0) need not carry a dot, so only fretted strings must have one.
    for (const auto& [string, fret] : mup::shapeToDiagram (ranked[1]))
        EXPECT_TRUE (details.chordBox().hasDot (string, fret) || fret == 0) << string << ":" << fret;
    // From index 1, two steps back reach index 0 and then wrap to the last voicing.
    press (details.voicingStepper().previous);
    press (details.voicingStepper().previous);
    EXPECT_EQ (details.voicingIndex(), (int) ranked.size() - 1) << "guitar voicings wrap around";

    // Seven presses give seven events, and the first is a change of the details.
    EXPECT_EQ (events.size(), 7);
    EXPECT_EQ (events.indexOf ("changed"), 0);
    // The reference for automatic inversions follows the voicing now in use.
    EXPECT_EQ (details.autoInversionState().referenceNotes, details.voicingMidiNotes());
}

TEST_F (ChordDetailsInteractionTest, SwitchesAndTheFretViewButton)
{
    TestWindow window (details, 1000, 760);

    // Turning note names off puts both the fret mode and the neck into "fret" mode with one
    // notification.
    press (details.showNotesSwitch());
    EXPECT_FALSE (details.showNoteNames());
    EXPECT_EQ (details.fretMode(), "fret");
    EXPECT_EQ (details.neck().getMode(), "fret");
    EXPECT_EQ (events, juce::StringArray ("changed"));

    press (details.showScaleSwitch());
    EXPECT_FALSE (details.showScaleOnFret12());
    EXPECT_TRUE (details.piano().getScalePcs().empty());
    EXPECT_TRUE (details.neck().getHighlights().empty());
    EXPECT_EQ (events.size(), 2);

    // Twice back to the neck, without a notification.
    press (details.fretViewButton());
    // The fret-view button swaps the neck for the chord box and back, and adds no event: the count
    // stays 2.
    EXPECT_FALSE (details.usesFret12Diagram());
    EXPECT_TRUE (details.chordBox().isShowing());
    EXPECT_EQ (str (details.fretViewButton().getTooltip()), "Switch to 12-fret neck view (/)");
    press (details.fretViewButton());
    EXPECT_TRUE (details.usesFret12Diagram());
    EXPECT_TRUE (details.neck().isShowing());
    EXPECT_EQ (events.size(), 2);
}

TEST_F (ChordDetailsInteractionTest, LeftHandedMirrorsBothFigures)
{
    details.setCardsMode (true, 96);
    TestWindow window (details, 1098, 775);
    // One press mirrors both the neck and the chord box and sends two events, the change before
    // "left-handed".
    press (details.leftHandedSwitch());
    EXPECT_EQ (details.neck().getViewOptions(), (mup::ui::FretViewOptions { 0, 1 }));
    EXPECT_EQ (details.chordBox().getViewOptions().mirrored, 1);
    EXPECT_EQ (details.chordBox().getViewOptions().orientation, 1);
    EXPECT_EQ (events, juce::StringArray ({ "changed", "left-handed" }));
    press (details.leftHandedSwitch());
    EXPECT_EQ (details.neck().getViewOptions().mirrored, 0);
    // The second press also sends two events, so "right-handed" is the fourth.
    EXPECT_EQ (events[3], "right-handed");
}

TEST_F (ChordDetailsInteractionTest, LockAndSave)
{
    details.setLockVisible (true);
    details.setHorizontalMode (true);
    details.setEditorMode (true);
    TestWindow window (details, 1100, 190);

    // Locking also marks the voicing saved, turns off automatic inversions and disables the
    // steppers and the root choice, yet reports only "locked".
    press (details.lockButton());
    EXPECT_TRUE (details.isLocked());
    EXPECT_TRUE (details.saveButton().getToggleState());
    EXPECT_FALSE (details.useAutoInversions());
    EXPECT_FALSE (details.inversionStepper().next.isEnabled());
    EXPECT_FALSE (details.rootSelect().isEnabled());
    EXPECT_EQ (events, juce::StringArray ("locked"));

    // While locked, a press on save neither clears it nor sends anything.
    press (details.saveButton()); // a locked voicing stays saved
    EXPECT_TRUE (details.saveButton().getToggleState());
    EXPECT_EQ (events.size(), 1);

    press (details.inversionStepper().next); // disabled: nothing
    EXPECT_EQ (details.inversion(), 0);

    // Unlocking leaves the saved state, so automatic inversions stay off until save is pressed
    // again.
    press (details.lockButton());
    EXPECT_FALSE (details.isLocked());
    EXPECT_FALSE (details.useAutoInversions()) << "still saved";
    EXPECT_TRUE (details.inversionStepper().next.isEnabled());

    press (details.saveButton());
    EXPECT_FALSE (details.saveButton().getToggleState());
    EXPECT_TRUE (details.useAutoInversions());
    EXPECT_EQ (events, juce::StringArray ({ "locked", "unlocked", "unsaved" }));
}

TEST_F (ChordDetailsInteractionTest, TheLockButtonsMenuLocksOrUnlocksAll)
{
    details.setLockVisible (true);
    details.setCardsMode (true, 96);
    TestWindow window (details, 1098, 775);

    // A right click opens a two-entry menu whose choices go to onLockAll and leave this lock as it
    // was.
    rightClick (details.lockButton(), centreOf (details.lockButton()));
    ASSERT_NE (openMenu(), nullptr);
    const auto entries = menuEntries();
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].text, "Lock All");
    EXPECT_EQ (entries[1].text, "Unlock All");
    EXPECT_TRUE (chooseMenuItem ("Unlock All"));
    EXPECT_FALSE (details.isLocked()) << "a right click never toggles the lock";

    rightClick (details.lockButton(), centreOf (details.lockButton()));
    EXPECT_TRUE (chooseMenuItem ("Lock All"));
    // A menu dismissed without a choice adds no event.
    rightClick (details.lockButton(), centreOf (details.lockButton()));
    dismissMenus();
    EXPECT_EQ (events, juce::StringArray ({ "unlock all", "lock all" }));
}

TEST_F (ChordDetailsInteractionTest, TheNoteUnderTheMouseShowsBesideTheFretboardTitle)
{
    details.setCardsMode (true, 96);
    TestWindow window (details, 1098, 775);
    auto& neck = details.neck();
    // Fret 3 on the A string: C.
    const juce::Point<float> position { neck.dotX (3), neck.stringYDisplay (1) };
    // The desktop's mouse position is moved to the same point as the mouse event, so the neck sees
    // one pointer position either way.
    juce::Desktop::setMousePosition (neck.localPointToGlobal (position).roundToInt());
    mouseMove (neck, position);
    EXPECT_EQ (text (details.hoverLabel()), "C");

    // A point in the corner of the details is off the neck and clears the label to empty.
    const juce::Point<float> outside { 4.0f, 4.0f };
    juce::Desktop::setMousePosition (details.localPointToGlobal (outside).roundToInt());
    mouseMove (details, outside);
    EXPECT_EQ (text (details.hoverLabel()), "");
}

} // namespace
} // namespace mup::test::ui
