// The Scale tab as its owner and its user meet it: what it hands over to sound, when it releases,
// what its keys change, what it remembers per degree, its chord sheet and how the page looks.
#include "platform/Dialogs.h"
#include "theme/MupDesign.h"
#include "ui/OctaveArrowSweep.h"
#include "ui/UiTestKit.h"
#include "ui/browser/scale/ChordsPane.h"

#include <map>
#include <memory>
#include <set>

using mup::SynthCore;

namespace mup::test::ui
{
using Mode = SynthCore::PlaybackMode;
using K = juce::KeyPress;

namespace
{

/** A Scale tab on an offline synthesizer, with every callback recorded and keys held by hand. */
class ScaleTab : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        openTab();
    }

    /** A new tab on a new synthesizer, as a fresh start has it. */
    void openTab()
    {
        // The pane is built on `*synth`, so the old pane is dropped before the synthesizer it was
        // built on is replaced. Later, `TearDown` keeps the same order.
        pane.reset();
        synth = std::make_unique<SynthCore>();
        pane = std::make_unique<mup::ChordsPane> (*synth);
        // 1125 wide is also the natural width that the layout test expects, so the page is laid
        // out at its own size.
        pane->setSize (1125, 934);
        // Every chord handed over is kept with its revoice flag, and every release is counted.
        // Tests read these records instead of listening to the synthesizer.
        pane->onChordPlayed = [this] (const std::vector<int>& notes, bool revoice) { played.push_back ({ notes, revoice }); };
        pane->onChordReleased = [this] { ++released; };
        // The pane asks this query whether a key is down. The answer comes from `down`, so a test
        // holds a key by adding its code to `down` and lets go by removing it and polling.
        pane->setKeyDownQuery ([this] (int code) { return down.count (code) > 0; });
    }

    void TearDown() override
    {
        pane.reset();
        synth.reset();
        UiTest::TearDown();
    }

    // The mode lives on the synthesizer, not on the pane, so a test may switch it in the middle
    // without touching the pane.
    void useMode (Mode mode) { synth->setPlaybackMode (mode); }

    /** Plain triads in root position: the voicing does not depend on the chord before. */
    void useRootPositionTriads()
    {
        // With sevenths and automatic inversions off, degree 1 of C major comes out as bass 36
        // under 60 64 67. The voicing then does not depend on the chord played before.
        pane->keyBar.setIncludeSevenths (false, true);
        pane->keyBar.setUseAutoInversions (false, true);
    }

    // The key carries no text character (0). The result is whether the pane took the key as its
    // own.
    bool press (int code, juce::ModifierKeys mods = {}) { return pane->keyPressed (K (code, mods, 0)); }
    // The code goes into `down` before the press, so the pane's key-down query already sees the
    // digit held on its first press, as a real held key would be.
    void holdDigit (int digit)
    {
        down.insert ('0' + digit);
        press ('0' + digit);
    }
    // No key-up event is sent. The pane notices the release only when `pollHeldKeys` finds the
    // code gone from `down`.
    void letGo (int digit)
    {
        down.erase ('0' + digit);
        pane->pollHeldKeys();
    }

    // One call of `onChordPlayed`: the notes handed over, and whether they only re-voice the chord
    // already sounding.
    struct Played
    {
        std::vector<int> notes;
        bool revoice = false;
    };

    std::unique_ptr<SynthCore> synth;
    std::unique_ptr<mup::ChordsPane> pane;
    std::vector<Played> played;
    int released = 0;
    // Key codes the fixture reports as held, stored as characters '0' + digit.
    std::set<int> down;
};

// Keeps each note's place in the octave and drops duplicates, so chords match whatever octave or
// inversion they use. For example, 36 60 64 67 gives {0, 4, 7}.
std::set<int> pitchClasses (const std::vector<int>& notes)
{
    std::set<int> pcs;
    for (int n : notes)
        pcs.insert (n % 12);
    return pcs;
}

} // namespace

// The bass is always the chord root 24 semitones below the root in the chord. For example, degree
// 2 has 38 under 62, and degree 4 has 41 under 65.
TEST_F (ScaleTab, DigitsHandOverTheDiatonicTriadsOfCMajorWithTheirRootBass)
{
    useMode (Mode::Hold);
    useRootPositionTriads();
    const std::vector<std::vector<int>> expected {
        { 36, 60, 64, 67 },
        { 38, 62, 65, 69 },
        { 40, 64, 67, 71 },
        { 41, 65, 69, 72 },
        { 43, 67, 71, 74 },
        { 45, 69, 72, 76 },
        { 47, 71, 74, 77 },
    };
    // Keys '1' to '7' stand for degrees 0 to 6. Each press must send exactly one fresh chord, not
    // a revoice, and mark its row as playing.
    for (int d = 0; d < 7; ++d)
    {
        played.clear();
        press ('1' + d);
        ASSERT_EQ (played.size(), 1u) << "degree " << d + 1;
        EXPECT_EQ (played[0].notes, expected[(size_t) d]) << "degree " << d + 1;
        EXPECT_FALSE (played[0].revoice);
        EXPECT_EQ (pane->column().playingIndex(), d);
        // Only `press` was used, so nothing sits in `down`. Polling with `down` empty clears any
        // held state before the next degree.
        down.clear();
        pane->pollHeldKeys();
    }
}

TEST_F (ScaleTab, AtTheDefaultsEveryDegreeSoundsItsSeventhChordOverTheRootInOctaveTwo)
{
    useMode (Mode::Hold);
    // The seventh chords of C major as pitch classes. For example, degree 2 is D F A C, which is
    // {2, 5, 9, 0}.
    const std::vector<std::set<int>> chords { { 0, 4, 7, 11 }, { 2, 5, 9, 0 }, { 4, 7, 11, 2 }, { 5, 9, 0, 4 }, { 7, 11, 2, 5 }, { 9, 0, 4, 7 }, { 11, 2, 5, 9 } };
    for (int d = 0; d < 7; ++d)
    {
        played.clear();
        press ('1' + d);
        ASSERT_EQ (played.size(), 1u);
        const auto& notes = played[0].notes;
        // Semitone offsets of the C major degrees, added to 36 to give the expected bass note.
        const int roots[] = { 0, 2, 4, 5, 7, 9, 11 };
        EXPECT_EQ (notes.front(), 36 + roots[d]) << "degree " << d + 1;
        // The bass note is skipped, so only the upper voices are compared, and only as pitch
        // classes.
        EXPECT_EQ (pitchClasses ({ notes.begin() + 1, notes.end() }), chords[(size_t) d]) << "degree " << d + 1;
        down.clear();
        pane->pollHeldKeys();
    }
}

TEST_F (ScaleTab, ToggleModeReleasesTheSoundingDegreeOnItsSecondPress)
{
    // In Toggle mode, a second press of the same digit stops the chord instead of sending it
    // again. A press of another digit replaces the chord without a release.
    useMode (Mode::Toggle);
    EXPECT_TRUE (press ('1'));
    ASSERT_EQ (played.size(), 1u);
    EXPECT_TRUE (pane->heldDegreeList().empty()) << "Toggle mode holds no degree";
    EXPECT_EQ (pane->column().playingIndex(), 0);

    EXPECT_TRUE (press ('1'));
    EXPECT_EQ (played.size(), 1u);
    EXPECT_EQ (released, 1);
    EXPECT_FALSE (pane->isAuditioning());
    EXPECT_EQ (pane->column().playingIndex(), -1);
    // After the toggle-off, the synthesizer's note history is empty, so the release reached the
    // sound as well as the callback.
    EXPECT_TRUE (synth->noteHistory.empty());

    // The pair 1 then 4 sends two chords but leaves `released` at 1. Switching degrees therefore
    // counts as a new chord, not as a release followed by a play.
    press ('1');
    press ('4');
    ASSERT_EQ (played.size(), 3u);
    EXPECT_EQ (pane->column().playingIndex(), 3);
    EXPECT_EQ (released, 1);
}

TEST_F (ScaleTab, ToggleModeIgnoresTheRepeatsOfAHeldDigitAndToggleOnlyOnANewPress)
{
    // While the digit stays in `down`, later presses count as auto-repeats. They are still
    // consumed, but they neither play nor release.
    useMode (Mode::Toggle);
    holdDigit (1);
    for (int repeat = 0; repeat < 5; ++repeat)
        EXPECT_TRUE (press ('1')) << "a repeat is still the tab's key";
    EXPECT_EQ (played.size(), 1u);
    EXPECT_EQ (released, 0);
    EXPECT_TRUE (pane->isAuditioning());

    // Letting go in Toggle mode keeps the chord sounding and stops the hold poll.
    letGo (1);
    EXPECT_TRUE (pane->isAuditioning()) << "letting go releases nothing in Toggle mode";
    EXPECT_EQ (released, 0);
    EXPECT_FALSE (pane->isHoldPollRunning());

    // `holdDigit` already presses once, and that press turns the chord off. The `press` after it
    // is a repeat, which is why `released` stays 1.
    holdDigit (1); // a new press turns the chord off
    press ('1');
    EXPECT_EQ (released, 1);
    EXPECT_FALSE (pane->isAuditioning());
    letGo (1);

    // Another digit held down plays its chord once.
    holdDigit (4);
    // These two presses are repeats of the held 4, so only one chord is added: two in total, with
    // degree 1 first.
    press ('4');
    press ('4');
    EXPECT_EQ (played.size(), 2u);
    EXPECT_EQ (pane->column().playingIndex(), 3);
}

// The callback below captures the name label and the first column row at the moment of sound. Both
// must still show the previous state, which proves the sound leaves before any redraw.
TEST_F (ScaleTab, AKeyHandsItsChordOverBeforeThePanelAndTheColumnAreRedrawn)
{
    useMode (Mode::Toggle);
    pane->setKeepPlayingOnScaleChange (true);
    juce::String nameAtSound, firstRowAtSound;
    // This replaces the fixture's callback but still records into `played`, so the counts below
    // stay valid.
    pane->onChordPlayed = [&] (const std::vector<int>& notes, bool revoice) {
        played.push_back ({ notes, revoice });
        nameAtSound = pane->chordDetails().nameLabel().getText();
        firstRowAtSound = pane->column().row (0).root();
    };
    const auto name = [&] { return pane->chordDetails().nameLabel().getText(); };

    const auto before = name();
    // At sound time the label still shows its text from before the press. Only afterwards does it
    // name the G chord.
    press ('5');
    ASSERT_EQ (played.size(), 1u);
    EXPECT_EQ (nameAtSound, before);
    EXPECT_TRUE (name().startsWith ("G")) << name();

    // With keep-playing on, the next key re-sends the chord. At that moment, row 0 still shows C
    // and the label still shows G.
    press (']'); // a key change that keeps the chord playing
    ASSERT_EQ (played.size(), 2u);
    EXPECT_EQ (firstRowAtSound, "C");
    EXPECT_TRUE (nameAtSound.startsWith ("G"));
    EXPECT_NE (pane->column().row (0).root(), "C");
    EXPECT_FALSE (name().startsWith ("G")) << name();

    // An inversion step re-voices the sounding chord, so it is handed over with `revoice` set.
    press (K::rightKey); // an inversion step
    ASSERT_EQ (played.size(), 3u);
    EXPECT_TRUE (played.back().revoice);
    EXPECT_EQ (pane->chordDetails().inversionStepper().value.getText(), "1st");
}

TEST_F (ScaleTab, ToggleCountsAnotherInversionOfTheSoundingChordAsTheSameChord)
{
    useMode (Mode::Toggle);
    press ('1');
    // A re-voiced chord stays the same degree, so pressing its digit again still toggles it off.
    pane->chordDetails().cycleInversion (1, true); // re-voices the sounding chord
    ASSERT_EQ (played.size(), 2u);
    EXPECT_TRUE (played[1].revoice);
    press ('1');
    EXPECT_EQ (released, 1);
}

TEST_F (ScaleTab, HoldModeTracksHeldDigitsAndFallsBackToTheOlderOne)
{
    // Hold mode keeps every held digit in press order. The newest one is selected and sounds.
    useMode (Mode::Hold);
    int emptied = 0;
    pane->onHeldKeysEmpty = [&] { ++emptied; };

    holdDigit (1);
    holdDigit (3);
    EXPECT_EQ (pane->column().selectedIndex(), 2);
    EXPECT_EQ (pane->heldDegreeList(), (std::vector<int> { 0, 2 }));
    EXPECT_TRUE (pane->isHoldPollRunning());

    // A repeat of a digit already held neither sends a chord nor adds the digit again.
    press ('3'); // the key repeats while held
    EXPECT_EQ (played.size(), 2u);
    EXPECT_EQ (pane->heldDegreeList(), (std::vector<int> { 0, 2 }));

    // Releasing the newest digit falls back to the older held degree and sends its chord again.
    // That chord is C major seventh, {0, 4, 7, 11}.
    letGo (3);
    EXPECT_EQ (pane->column().selectedIndex(), 0);
    ASSERT_EQ (played.size(), 3u);
    EXPECT_EQ (pitchClasses (played.back().notes), (std::set<int> { 0, 4, 7, 11 }));

    // When the last digit goes up, `onHeldKeysEmpty` fires once. The pane stops playing but calls
    // no release.
    letGo (1);
    EXPECT_FALSE (pane->isHoldPollRunning());
    EXPECT_EQ (emptied, 1);
    EXPECT_EQ (released, 0); // the owner decides what sounds next
    EXPECT_FALSE (pane->isAuditioning());
    EXPECT_EQ (pane->column().playingIndex(), -1);
}

// This test sets no `onHeldKeysEmpty`, so the pane releases the sound itself. The release callback
// runs once and the synthesizer's notes stop.
TEST_F (ScaleTab, HoldModeWithoutAnOwnerReleasesTheSynthesizerItselfWhenTheLastDigitGoesUp)
{
    useMode (Mode::Hold);
    holdDigit (2);
    letGo (2);
    EXPECT_EQ (released, 1);
    EXPECT_TRUE (synth->noteHistory.empty());
}

TEST_F (ScaleTab, HoldModeLeavesTheSoundAloneWhileAnotherSurfaceIsActive)
{
    useMode (Mode::Hold);
    // While another surface reports itself active, letting go of the newest digit sends nothing.
    // The selection also stays on degree 5 (index 4).
    pane->isActiveSurface = [] { return false; };
    holdDigit (1);
    holdDigit (5);
    letGo (5);
    EXPECT_EQ (pane->column().selectedIndex(), 4);
    EXPECT_EQ (played.size(), 2u);
}

TEST_F (ScaleTab, ReplayNewestHeldPlaysTheHeldDegreeEvenInToggleMode)
{
    // The digit is held under Hold mode, and the mode is then switched to Toggle.
    // `replayNewestHeld` still sends the same notes again and leaves them sounding.
    useMode (Mode::Hold);
    holdDigit (6);
    useMode (Mode::Toggle);
    pane->replayNewestHeld();
    ASSERT_EQ (played.size(), 2u);
    EXPECT_EQ (played[0].notes, played[1].notes);
    EXPECT_TRUE (pane->isAuditioning());
}

TEST_F (ScaleTab, TheRowReleaseSilencesOnlyInHoldModeWithNoDigitHeld)
{
    // A row release does nothing in Toggle mode. In Hold mode it also does nothing while a digit
    // is held, so a key's chord is not cut by the mouse.
    useMode (Mode::Toggle);
    press ('2');
    pane->handleChordRelease();
    EXPECT_TRUE (pane->isAuditioning());

    useMode (Mode::Hold);
    holdDigit (3);
    pane->handleChordRelease();
    EXPECT_TRUE (pane->isAuditioning());
    EXPECT_EQ (released, 0);

    // Clearing `down` and polling drops the held digit first, so the mouse-played row is the only
    // thing sounding when its release arrives.
    down.clear();
    pane->pollHeldKeys();
    pane->playDegree (3); // a row pressed with the mouse
    pane->handleChordRelease();
    EXPECT_FALSE (pane->isAuditioning());
}

TEST_F (ScaleTab, ThePlayKeyReleasesOnlyWhatSounds)
{
    // The play key is consumed even when nothing sounds, but a release is sent only when something
    // actually plays.
    useMode (Mode::Hold);
    EXPECT_TRUE (press (K::spaceKey));
    EXPECT_EQ (released, 0);

    holdDigit (1);
    // Stopping a held digit also clears the hold list and the poll. Otherwise the still-held key
    // would bring the chord back.
    EXPECT_TRUE (press (K::spaceKey));
    EXPECT_EQ (released, 1);
    EXPECT_FALSE (pane->isHoldPollRunning());
    EXPECT_TRUE (pane->heldDegreeList().empty());
    EXPECT_EQ (pane->column().playingIndex(), -1);
}

TEST_F (ScaleTab, DigitsWithCommandOrControlAreLeftForTheTabSwitchButShiftStillPlays)
{
    useMode (Mode::Toggle);
    // With Ctrl or Command held, a digit is not consumed and plays nothing. Shift does not block
    // it: the digit plays and selects its row.
    EXPECT_FALSE (press ('3', juce::ModifierKeys::ctrlModifier));
    EXPECT_FALSE (press ('3', juce::ModifierKeys::commandModifier));
    EXPECT_TRUE (played.empty());
    EXPECT_TRUE (press ('3', juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (pane->column().selectedIndex(), 2);
    EXPECT_EQ (played.size(), 1u);
}

// Each bound key must change the value its reader returns. An empty `before` or `after` in the
// table means only the change is checked, because that default is not fixed here.
TEST_F (ScaleTab, TheBoundKeysChangeKeyScaleVoicingAndViews)
{
    struct Case
    {
        const char* name;
        int code;
        juce::ModifierKeys mods;
        std::function<juce::String (mup::ChordsPane&)> read;
        juce::String before, after;
    };
    // Every reader turns its setting into a string, so a single comparison serves all the cases.
    const auto keyName = [] (mup::ChordsPane& p) { return p.keyBar.keyName(); };
    const auto scaleName = [] (mup::ChordsPane& p) { return p.keyBar.scaleName(); };
    const auto inversion = [] (mup::ChordsPane& p) { return juce::String (p.chordDetails().inversion()); };
    const auto octave = [] (mup::ChordsPane& p) { return juce::String (p.chordDetails().baseOctave()); };
    const auto voicing = [] (mup::ChordsPane& p) { return juce::String (p.chordDetails().voicingIndex()); };
    const auto names = [] (mup::ChordsPane& p) { return juce::String ((int) p.chordDetails().showNoteNames()); };
    const auto neckScale = [] (mup::ChordsPane& p) { return juce::String ((int) p.chordDetails().showScaleOnFret12()); };
    const auto mirrored = [] (mup::ChordsPane& p) { return juce::String (p.chordDetails().fretViewOptions().mirrored); };
    const auto diagram = [] (mup::ChordsPane& p) { return juce::String ((int) p.chordDetails().usesFret12Diagram()); };
    const auto spelling = [] (mup::ChordsPane& p) { return p.keyBar.accidentalStyleString(); };

    const juce::ModifierKeys none, shift (juce::ModifierKeys::shiftModifier);
    const std::vector<Case> cases {
        { "] next key", ']', none, keyName, "C", "Db" },
        { "[ previous key wraps to B", '[', none, keyName, "C", "B" },
        { "= next scale", '=', none, scaleName, "Major", "" },
        { "- previous scale", '-', none, scaleName, "Major", "" },
        { "right arrow inversion up", K::rightKey, none, inversion, "0", "1" },
        { "shift right arrow still steps up", K::rightKey, shift, inversion, "0", "1" },
        { "left arrow inversion down", K::leftKey, none, inversion, "0", "" },
        { "down arrow octave down", K::downKey, none, octave, "", "" },
        { "up arrow octave up", K::upKey, none, octave, "", "" },
        { "V voicing", 'V', none, voicing, "0", "1" },
        { "N note names", 'N', none, names, "", "" },
        { "I scale on the neck", 'I', none, neckScale, "", "" },
        { "M handedness", 'M', none, mirrored, "0", "1" },
        { "/ fret diagram", '/', none, diagram, "", "" },
        { "X accidental spelling", 'X', none, spelling, "flat", "sharp" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from defaults on its own synthesizer and pane, without the fixture's
        // callbacks. Earlier cases therefore cannot shift the starting values.
        synth = std::make_unique<SynthCore>();
        pane = std::make_unique<mup::ChordsPane> (*synth);
        pane->setSize (1125, 934);
        const auto before = c.read (*pane);
        if (c.before.isNotEmpty())
        {
            EXPECT_EQ (before, c.before);
        }
        // Every listed key, the Shift variant included, must be consumed by the pane.
        EXPECT_TRUE (pane->keyPressed (K (c.code, c.mods, 0)));
        const auto after = c.read (*pane);
        EXPECT_NE (after, before);
        if (c.after.isNotEmpty())
        {
            EXPECT_EQ (after, c.after);
        }
    }
    // An unbound letter is left for others to handle.
    EXPECT_FALSE (pane->keyPressed (K ('Q', {}, 0)));
    // The `M` case changes fret view options held outside the pane. Resetting them here keeps
    // later tests at the defaults.
    mup::setFretViewOptions ({});
}

TEST_F (ScaleTab, NextKeyFromBSelectsC)
{
    // Key pitch class 11 (B). The next key wraps round to 0 (C).
    pane->keyBar.setKeyPc (11, true);
    press (']');
    EXPECT_EQ (pane->keyBar.keyPc(), 0);
}

TEST_F (ScaleTab, RememberedVoicingsComeBackPerDegreeAcrossKeysUntilSaveChangesIsOff)
{
    useMode (Mode::Hold);
    // With save-changes on, the inversion and octave chosen for a degree are kept and restored
    // when that degree is played again.
    pane->keyBar.setSaveChanges (true, true);
    pane->playDegree (1);
    pane->chordDetails().cycleInversion (1, true);
    pane->chordDetails().cycleBaseOctave (1, true);
    const auto remembered = pane->chordDetails().voicingState();

    // Degree index 4 has its own, untouched voicing, so the state differs while it plays.
    pane->playDegree (4);
    EXPECT_NE (pane->chordDetails().voicingState(), remembered);
    pane->playDegree (1);
    EXPECT_EQ (pane->chordDetails().voicingState().inversionStep, remembered.inversionStep);
    EXPECT_EQ (pane->chordDetails().voicingState().baseOctave, remembered.baseOctave);

    // In D major, degree index 1 is E. The remembered inversion follows the degree to the new key,
    // not the chord name.
    pane->keyBar.setKeyPc (2, true);
    EXPECT_EQ (pane->chordDetails().root(), "E");
    EXPECT_EQ (pane->chordDetails().voicingState().inversionStep, remembered.inversionStep);

    // Turning save-changes off empties the store, so no degree has a voicing to load afterwards.
    pane->keyBar.setSaveChanges (false, true);
    mup::ChordsPane::VoicingState slot;
    for (int d = 0; d < 7; ++d)
        EXPECT_FALSE (pane->degreeVoicings().load (d, slot));
}

TEST_F (ScaleTab, TheOctaveArrowsAndKeysMoveTheChordAnOctaveWhereverItFits)
{
    // The pane is put in a window so that its stepper arrows take part in the sweep the way they
    // do on screen.
    TestWindow window (*pane, 1125, 934);
    sweepOctaveArrows (pane->chordDetails(), [this] (int delta) { press (delta < 0 ? K::downKey : K::upKey); });
}

TEST_F (ScaleTab, AfterInversionStepsFromAnEndOfTheOctaveRangeTheOctaveKeysStillMoveTheChord)
{
    // Degree 6 (A minor seventh) taken as far down (up) as it goes, then carried an octave and a half
    // back by inversion steps: the octave key that led to the end moves it again, from the octave
    // shown, and the sounding chord moves with it.
    struct Case
    {
        const char* what;
        int octaveKey, inversionKey;
        std::vector<int> chord;
        int octave;
    };
    const Case cases[] = {
        { "down to the lowest octave, right six times: G4 A4 C5 E5", K::downKey, K::rightKey, { 67, 69, 72, 76 }, 3 },
        { "up to the highest octave, left six times: G6 A6 C7 E7", K::upKey, K::leftKey, { 91, 93, 96, 100 }, 5 },
    };
    for (const auto& c : cases)
    {
        openTab();
        pane->setPreferredOctave (3); // as the application's first start has them
        pane->setOctaveCorrectionSpeed (0.25f);
        auto& details = pane->chordDetails();
        press ('6');
        // Nine octave presses are enough to reach the end of the range. Six inversion steps then
        // carry the chord back an octave and a half, as the case texts describe.
        for (int i = 0; i < 9; ++i)
            press (c.octaveKey);
        for (int i = 0; i < 6; ++i)
            press (c.inversionKey);
        ASSERT_EQ (details.voicingMidiNotes(), c.chord) << c.what;
        ASSERT_EQ (details.octaveStepper().value.getText(), juce::String (c.octave)) << c.what;

        // `by` is -1 for the down key and +1 for the up key. For example, the first case moves 67
        // 69 72 76 to 55 57 60 64 and octave 3 to 2.
        const int by = c.octaveKey == K::downKey ? -1 : 1;
        auto& arrow = by < 0 ? details.octaveStepper().previous : details.octaveStepper().next;
        EXPECT_TRUE (arrow.isEnabled()) << c.what;
        played.clear();
        EXPECT_TRUE (press (c.octaveKey));
        auto moved = c.chord;
        for (auto& n : moved)
            n += 12 * by;
        EXPECT_EQ (details.voicingMidiNotes(), moved) << c.what;
        EXPECT_EQ (details.octaveStepper().value.getText(), juce::String (c.octave + by)) << c.what;
        EXPECT_FALSE (played.empty()) << c.what << ": the sounding chord moves";
        if (! played.empty())
        {
            // The comparison runs from the top note down, because the sounding notes may carry a
            // bass note in front of the voicing.
            EXPECT_TRUE (std::equal (moved.rbegin(), moved.rend(), played.back().notes.rbegin())) << c.what;
        }
    }
}

TEST_F (ScaleTab, TheVoicingCacheIgnoresDegreesOutsideTheScale)
{
    // The cache holds degrees 0 to 6 only. Saves at 7 and -1 are dropped. A failed load leaves
    // `out` as it was, and a saved degree comes back unchanged.
    mup::ChordsPane::DegreeVoicingCache cache;
    const mup::ChordsPane::VoicingState stored { 2, 5, 3 };
    cache.save (7, stored);
    cache.save (-1, stored);
    mup::ChordsPane::VoicingState out { 9, 9, 9 };
    EXPECT_FALSE (cache.load (7, out));
    EXPECT_FALSE (cache.load (0, out));
    EXPECT_EQ (out, (mup::ChordsPane::VoicingState { 9, 9, 9 }));
    cache.save (6, stored);
    EXPECT_TRUE (cache.load (6, out));
    EXPECT_EQ (out, stored);
}

TEST_F (ScaleTab, BassSettingsReSendTheSoundingChord)
{
    useMode (Mode::Hold);
    useRootPositionTriads();
    press ('1');
    // The root-position C triad with its bass note 36.
    ASSERT_EQ (played.back().notes, (std::vector<int> { 36, 60, 64, 67 }));

    // Each bass setting re-sends the sounding chord. With the lock off and 2, the bass becomes 48,
    // an octave above the default.
    pane->setBassOctaveLock (false, 2);
    EXPECT_EQ (played.back().notes, (std::vector<int> { 48, 60, 64, 67 }));

    // A lock at 12 reads back as octave 8. Asking again for the same setting sends nothing.
    pane->setBassOctaveLock (true, 12);
    EXPECT_EQ (pane->bassLockedOctave(), 8);
    const auto count = played.size();
    pane->setBassOctaveLock (true, 12);
    EXPECT_EQ (played.size(), count);

    // With MIDI bass off, the chord is sent without a bass note, as a new chord and not as a
    // revoice.
    pane->setMidiBass (false);
    EXPECT_EQ (played.back().notes, (std::vector<int> { 60, 64, 67 }));
    EXPECT_FALSE (played.back().revoice);
}

TEST_F (ScaleTab, ASilentTabDoesNotSoundAVoicingChange)
{
    // With nothing sounding, a voicing change hands nothing over.
    pane->chordDetails().cycleInversion (1, true);
    EXPECT_TRUE (played.empty());
}

TEST_F (ScaleTab, KeyChangesReleaseUnlessTheTabKeepsPlaying)
{
    useMode (Mode::Hold);
    useRootPositionTriads();
    released = 0;
    press ('1');
    // By default a key change releases the sounding chord.
    pane->keyBar.setKeyPc (2, true);
    EXPECT_EQ (released, 1);
    EXPECT_FALSE (pane->isAuditioning());

    pane->setKeepPlayingOnScaleChange (true);
    press ('1');
    const auto count = played.size();
    // With keep-playing on, degree 1 follows the key and is re-sent. In E major its bass is 40.
    pane->keyBar.setKeyPc (4, true); // keeps playing, follows the key: E major
    ASSERT_EQ (played.size(), count + 1);
    EXPECT_EQ (played.back().notes.front(), 40);
    EXPECT_EQ (released, 1);

    // With chord updates off, a key change sends nothing. The playing row moves to the degree that
    // holds the same chord, or to -1 when the new key has no such chord.
    pane->setUpdateChordOnScaleChange (false);
    pane->keyBar.setKeyPc (9, true); // A major: E major is its fifth degree
    EXPECT_EQ (played.size(), count + 1);
    EXPECT_EQ (pane->column().playingIndex(), 4);
    pane->keyBar.setKeyPc (1, true); // D flat major has no E major chord
    EXPECT_EQ (pane->column().playingIndex(), -1);
}

TEST_F (ScaleTab, AScaleWithoutDiatonicChordsPlaysNothing)
{
    // The tab hides the switch that offers every scale; a caller that shows it can pick one.
    pane->keyBar.setDiatonicToggleVisible (true);
    // With diatonic chords off and a scale that has none, the panel and column show nothing to
    // play. Digits send nothing, and the sheet keeps its 13 keys but lists no chords.
    pane->keyBar.setUseDiatonics (false, false);
    pane->keyBar.setScaleName ("Blues", true);
    ASSERT_EQ (pane->keyBar.scaleName(), "Blues");
    EXPECT_TRUE (pane->chordDetails().isEmpty());
    EXPECT_TRUE (pane->column().isShowingFallbackMessage());
    useMode (Mode::Toggle);
    press ('1');
    press ('4');
    EXPECT_TRUE (played.empty());
    EXPECT_TRUE (pane->chordSheet().entries.empty());
    EXPECT_EQ (pane->chordSheet().keys.size(), 13u);
}

//==============================================================================
TEST_F (ScaleTab, TheChordSheetOfCMajorTriads)
{
    // The sheet spans 13 keys from the tonic (MIDI 60 in C) to its octave. Keys in the scale are
    // flagged and labelled, and the others have no label.
    useRootPositionTriads();
    const auto sheet = pane->chordSheet();
    EXPECT_EQ (sheet.title, "Scale Chords");
    EXPECT_EQ (sheet.subtitle, "C Major");
    EXPECT_EQ (sheet.firstKeyNote, 60);
    ASSERT_EQ (sheet.keys.size(), 13u);
    // The C major semitones, with 12 for the closing C.
    const std::set<int> inScale { 0, 2, 4, 5, 7, 9, 11, 12 };
    for (int i = 0; i < 13; ++i)
    {
        EXPECT_EQ (sheet.keys[(size_t) i].inScale, inScale.count (i) > 0) << i;
        EXPECT_EQ (sheet.keys[(size_t) i].label.empty(), inScale.count (i) == 0) << i;
    }
    EXPECT_EQ (sheet.keys[0].label, "C");
    EXPECT_EQ (sheet.keys[12].label, "C");
    // The closing C repeats the tonic's label and roman numeral.
    EXPECT_EQ (sheet.keys[12].roman, sheet.keys[0].roman);

    ASSERT_EQ (sheet.entries.size(), 7u);
    const char* functions[] = { "Home", "Lift", "Home", "Lift", "Tension", "Home", "Tension" };
    const char* symbols[] = { "C", "D", "E", "F", "G", "A", "B" };
    for (size_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ (sheet.entries[i].function, functions[i]) << i;
        // `rfind` with position 0 is a starts-with test. A symbol may add a quality after its root
        // letter.
        EXPECT_EQ (sheet.entries[i].symbol.rfind (symbols[i], 0), 0u) << sheet.entries[i].symbol;
    }
    EXPECT_EQ (sheet.entries[0].roman, "I");
}

TEST_F (ScaleTab, TheChordSheetFollowsTheKeyAndTheJazzSymbols)
{
    useRootPositionTriads();
    // A key change moves the sheet's first key to the new tonic: 62 for D.
    pane->keyBar.setKeyPc (2, true);
    auto sheet = pane->chordSheet();
    EXPECT_EQ (sheet.firstKeyNote, 62);
    EXPECT_EQ (sheet.keys[0].label, "D");
    EXPECT_EQ (sheet.subtitle, "D Major");

    const auto plain = sheet.entries[1].symbol;
    // Jazz symbols change how degree ii is written but not its function.
    pane->setUseJazzSymbols (true);
    sheet = pane->chordSheet();
    EXPECT_NE (sheet.entries[1].symbol, plain);
    EXPECT_EQ (sheet.entries[1].function, "Lift");
}

TEST_F (ScaleTab, TheMajorFifthOfHarmonicMinorIsTension)
{
    useRootPositionTriads();
    // In A harmonic minor, the E chord must be on the sheet and be marked as tension. `found`
    // guards against a sheet that has no E chord.
    pane->keyBar.setKeyPc (9, true);
    pane->keyBar.setScaleName ("Harmonic Minor", true);
    const auto sheet = pane->chordSheet();
    bool found = false;
    for (const auto& e : sheet.entries)
        if (e.symbol == "E")
        {
            found = true;
            EXPECT_EQ (e.function, "Tension");
        }
    EXPECT_TRUE (found) << pane->keyBar.scaleName();
}

TEST_F (ScaleTab, CommandPAsksWhereToSaveTheChordSheet)
{
    // The scripted dialogs stand in for the platform's dialogs within this scope, so the Command-P
    // press records a save-file request instead of opening one.
    mup::platform::ScriptedDialogs scripted;
    mup::platform::ScopedDialogs scope (scripted);
    EXPECT_TRUE (press ('p', juce::ModifierKeys::commandModifier));
    ASSERT_EQ (scripted.shown.size(), 1u);
    EXPECT_EQ (scripted.shown[0].kind, mup::platform::ScriptedDialogs::Kind::SaveFile);
}

//==============================================================================
TEST_F (ScaleTab, ThePageLaysOutItsColumnInsideTheTopCardAndPrintOnTheKeysCard)
{
    // Card rectangles are in the panel's coordinates. Adding the panel's position makes them
    // comparable with the pane-level bounds of the column and the Print control.
    pane->resized();
    const auto& cards = pane->chordDetails().cards();
    const auto offset = pane->chordDetails().getPosition();
    EXPECT_EQ (pane->chordDetails().getBounds(), juce::Rectangle<int> (16, 0, 1098, 923));
    EXPECT_TRUE ((cards.top + offset).contains (pane->column().getBounds()));
    EXPECT_TRUE ((cards.keys + offset).contains (pane->printControl().getBounds()));
    EXPECT_EQ (pane->printControl().getHeight(), 28);
    EXPECT_EQ (pane->naturalWidth(), 1125);
    EXPECT_EQ (pane->naturalHeight(), 786);
}

TEST_F (ScaleTab, ThePagePaintedInTwoThemes)
{
    useMode (Mode::Hold);
    // A chord is sounding while the page is painted. For each theme, the brightness of the keys
    // card's dominant colour must fall below 0.4 (dark) or above 0.6 (light).
    press ('1');
    std::map<std::string, float> keysCardBrightness;
    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        pane->resized();
        const auto image = paint (*pane);
        // Each theme's picture is saved under its name, so it can be looked at after the run.
        savePng (image, juce::String ("scale-tab-") + theme);
        const auto keys = pane->chordDetails().cards().keys + pane->chordDetails().getPosition();
        keysCardBrightness[theme] = dominantColour (image, keys).getPerceivedBrightness();
        // The Print button's caption is drawn on the keys card.
        EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT, 40, pane->printControl().getBounds()));
    }
    EXPECT_LT (keysCardBrightness[kDarkTheme], 0.4f);
    EXPECT_GT (keysCardBrightness[kLightTheme], 0.6f);
}

TEST_F (ScaleTab, HoldModePlaysTheSoundingDegreeAgainAndAnnouncesEachChordFirst)
{
    useMode (Mode::Hold);
    useRootPositionTriads();
    std::vector<juce::String> order;
    // `onPerformanceChord` names root, quality, key and scale. Each time, it fires before
    // `onChordPlayed`, so listeners know the chord before it sounds.
    pane->onPerformanceChord = [&] (const juce::String& root, const juce::String& quality, const juce::StringArray&,
                                    const juce::String& key, const juce::String& scale, const mup::ChordsPane::VoicingState&) { order.push_back ("chord " + root + quality + " in " + key + " " + scale); };
    pane->onChordPlayed = [&] (const std::vector<int>&, bool revoice) { order.push_back (revoice ? "revoiced" : "played"); };

    // In Hold mode, playing the sounding degree again sends it again instead of stopping it.
    pane->playDegree (4);
    pane->playDegree (4);
    EXPECT_EQ (order, (std::vector<juce::String> { "chord GM in C Major", "played", "chord GM in C Major", "played" }));
    EXPECT_EQ (pane->playingChordRoot(), "G");
    EXPECT_EQ (pane->column().playingIndex(), 4);
}

} // namespace mup::test::ui
