// The Palette tab driven as its owner and its user drive it: keys laid out for a key and scale,
// chords played from computer keys, the mouse and MIDI, edits, presets and preset files, and the
// undo steps the edits settle into. The owner's hooks are recorded instead of sounding anything.
#include "ui/palette/ProgressionPane.h"

#include "NamedPipes.h"
#include "ui/OctaveArrowSweep.h"
#include "ui/UiTestKit.h"

#include "persistence/FactoryPresets.h"
#include "persistence/ProgressionPresets.h"
#include "platform/Dialogs.h"
#include "synth/SynthCore.h"
#include "theme/MupDesign.h"
#include "ui/controls/ChordHeader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace mup::test::ui
{
namespace
{

using Accidentals = mup::ui::KeyScaleToolbar::AccidentalStyle;

// Resolves a file in the folder that the MUP_PALETTE_FIXTURES_DIR macro names. The import tests
// read their good, escaped and hostile preset files from there, so a fixture's name here must
// match a file in that folder.
juce::File paletteFixture (const char* name)
{
    return juce::File (MUP_PALETTE_FIXTURES_DIR).getChildFile (name);
}

// Builds one Palette tab over its own SynthCore for each test, at 1000 by 1100. The owner's hooks
// only record what reaches them, so a test checks counts and note lists instead of sound. The
// `down` set stands in for the physical keyboard: isKeyDown reads it, so a test fills or empties
// it before press or pollHeldKeys to show a key as held or let go.
class PaletteTab : public UiTest
{
protected:
    // The base setup runs first, then the synth is built before the pane, because the pane's
    // constructor is given `*synth`.
    void SetUp() override
    {
        UiTest::SetUp();
        synth = std::make_unique<SynthCore>();
        pane = std::make_unique<mup::ui::ProgressionPane> (*synth);
        // The pane is sized before any test lays keys out. The picture and layout tests later
        // resize it and check the card bounds at this size.
        pane->setBounds (0, 0, 1000, 1100);
        // A fixed seed makes diceRoll repeatable. DiceFillsEveryFreeKey reseeds with the same
        // 12345 and expects the same chords a second time.
        pane->seedRandom (12345);
        // Each sounded chord is kept with its notes and its revoice flag. Tests tell a fresh chord
        // from a re-sounded voicing by that flag and by played.size().
        pane->onChordPlayed = [this] (const std::vector<int>& notes, bool revoice) {
            played.push_back ({ notes, revoice });
        };
        pane->onChordReleased = [this] { ++released; };
        // Counts how often the pane reports that no held computer key or MIDI note is left. The
        // Hold-mode and MIDI tests expect exactly one report, after the last key goes up.
        pane->onHeldKeysEmpty = [this] { ++heldEmpty; };
        // Gives the pane its only view of which computer keys are physically down. This is how a
        // press is told apart from an auto-repeat of a held key.
        pane->isKeyDown = [this] (int character) { return down.count (character) > 0; };
    }

    // The pane is destroyed first and the synth second, the reverse of the order SetUp built them
    // in, since the pane was constructed over the synth.
    void TearDown() override
    {
        pane.reset();
        synth.reset();
        UiTest::TearDown();
    }

    /** Key, scale and layout as a user picks them in the key bar; the undo history starts here. */
    void useKey (int pc, const juce::String& scale, bool mappedToC = true, bool sevenths = false,
                 Accidentals style = Accidentals::Sharp)
    {
        // setMappedToC is called only when the layout actually differs. A test that keeps the
        // current layout then does not switch it at all.
        if (pane->isMappedToC() != mappedToC)
            pane->setMappedToC (mappedToC);
        // The pitch class, scale, sevenths flag and accidental style come from the arguments. The
        // other flags are passed the same way on every call.
        pane->keyBar().setSelection (pc, scale, false, sevenths, style, true, false, true);
        // Starts a fresh undo history after the key change, so the change is never an undo step.
        // Undo tests that check canUndo() start from an empty history.
        pane->resetUndoHistory();
        // A key change may sound or release chords. Clearing both records means later counts see
        // only what the test itself does.
        played.clear();
        released = 0;
    }

    // `at` rather than `[]` makes an index past the laid-out keys throw instead of reading past
    // the vector. Valid indices run from 0 to keyCount() - 1; on the 17-key layout, key i is MIDI
    // note 60 + i.
    const KeyboardKeyState& key (int index) const { return pane->model().paletteKeys.at ((size_t) index); }

    // Joins root and quality with one space: a D major triad reads "D M" and a diminished C# reads
    // "C# dim". An empty key gives a lone " ", which is why chords() checks for an empty root
    // first.
    std::string chordOn (int index) const { return key (index).root + " " + key (index).quality; }

    // Returns one entry per key, with an empty string where a key holds no chord. Comparing two
    // such lists shows both which chords moved and which keys are empty.
    std::vector<std::string> chords() const
    {
        std::vector<std::string> all;
        for (int i = 0; i < pane->keyCount(); ++i)
            all.push_back (key (i).root.empty() ? std::string() : chordOn (i));
        return all;
    }

    // Sends a bare character with no modifiers. The result is whether the pane took the key; a
    // non-heptatonic palette, for instance, answers false for 'a'.
    bool press (char character) { return pane->keyPressed (juce::KeyPress (character)); }

    // One call of onChordPlayed. revoice is true when a chord that is already sounding is played
    // again in a new voicing, as after an inversion or octave step.
    struct Played
    {
        std::vector<int> notes;
        bool revoice = false;
    };

    std::unique_ptr<SynthCore> synth;
    std::unique_ptr<mup::ui::ProgressionPane> pane;
    std::vector<Played> played;
    int released = 0;
    int heldEmpty = 0;
    // These are the characters the test holds down. isKeyDown answers from this set, so press() on
    // a character in it counts as a repeat once the pane has seen that key go down.
    std::set<int> down;
};

//==============================================================================
// Layouts.

TEST_F (PaletteTab, TheScaleLayoutPutsEachDegreeOnItsOwnPitchClass)
{
    // The third argument false chooses the scale layout rather than the C-anchored one. Pitch
    // class 2 with "Major" is D major, and the 17 keys cover MIDI notes 60 to 76.
    useKey (2, "Major", false);
    ASSERT_EQ (pane->keyCount(), 17);
    struct Expected
    {
        int note;
        const char* chord;
        int degree;
    };
    // In the scale layout each degree sits on the key of its root's pitch class, within the first
    // octave only. D is 62 and so key 2. The leading-tone chord C# dim lands on 61, key 1, below
    // the tonic, because C# falls in the 60 to 71 octave there.
    const Expected expected[] = {
        { 62, "D M", 0 },
        { 64, "E m", 1 },
        { 66, "F# m", 2 },
        { 67, "G M", 3 },
        { 69, "A M", 4 },
        { 71, "B m", 5 },
        { 61, "C# dim", 6 },
    };
    for (const auto& e : expected)
    {
        // Key index is the note minus 60, so note 62 checks key 2 and note 61 checks key 1.
        const int i = e.note - 60;
        EXPECT_EQ (chordOn (i), e.chord) << "note " << e.note;
        EXPECT_EQ (key (i).degree, e.degree) << "note " << e.note;
        EXPECT_TRUE (key (i).scaleChord);
    }
    // The second octave, notes 72 to 76 and so keys 12 to 16, is left empty in this layout even
    // where a note is in the scale.
    for (int note = 72; note <= 76; ++note)
        EXPECT_TRUE (key (note - 60).root.empty()) << "note " << note; // 74 and 76 are scale notes, still empty
    EXPECT_EQ (pane->selectedKey(), 1);                                // the first key with a chord: C#
    // The last field reads "r" in this scale layout and "c" in the C-anchored layout of the next
    // test; the fields before it match.
    EXPECT_EQ (pane->voicingContextKey(), "2|Major|sharp|t|r");
}

TEST_F (PaletteTab, TheCAnchoredLayoutPlaysTheDegreesOnTheWhiteKeys)
{
    // With the C-anchored layout the seven degrees of D major go to the white keys 60, 62, 64, 65,
    // 67, 69 and 71, which are keys 0, 2, 4, 5, 7, 9 and 11, whatever the key's own pitch classes
    // are.
    useKey (2, "Major");
    const std::pair<int, const char*> expected[] = { { 60, "D M" }, { 62, "E m" }, { 64, "F# m" }, { 65, "G M" }, { 67, "A M" }, { 69, "B m" }, { 71, "C# dim" } };
    for (const auto& [note, chord] : expected)
        EXPECT_EQ (chordOn (note - 60), chord) << "note " << note;
    // All black keys and the whole second octave stay empty, so the only chords are the seven on
    // the white keys.
    for (int note : { 61, 63, 66, 68, 70, 72, 73, 74, 75, 76 })
        EXPECT_TRUE (key (note - 60).root.empty()) << "note " << note;
    // Key 0 holds D M here, the first key with a chord, so it is selected. In the scale layout key
    // 1 was selected instead.
    EXPECT_EQ (pane->selectedKey(), 0);
    EXPECT_EQ (pane->voicingContextKey(), "2|Major|sharp|t|c");

    // The tile of a major triad shows the bare root; its note label carries the jazz symbol below.
    const auto* tile = pane->piano().tileFor (60);
    ASSERT_NE (tile, nullptr);
    EXPECT_EQ (tile->name, "D");
    EXPECT_TRUE (pane->piano().getNoteLabel (60).startsWith ("D\n"));
    // The key hints match editableIndexForKeyCode: 'a' plays key 0 (note 60) and ';' plays key 16
    // (note 76).
    EXPECT_EQ (pane->piano().getKeyHint (60), "A");
    EXPECT_EQ (pane->piano().getKeyHint (76), ";");
}

TEST_F (PaletteTab, KeyRolesComputerKeysAndMidiNotesFindTheirKeys)
{
    // A natural minor in the scale layout, so the keys follow pitch classes from C.
    useKey (9, "Natural Minor", false);
    // These are the keys whose pitch class lies outside A natural minor: 1 is C#, 3 is D#, 6 is
    // F#, 8 is G#, 10 is A#, and 13 and 15 are C# and D# an octave up.
    EXPECT_EQ (pane->currentKeyRoles().outOfScale, (std::vector<int> { 1, 3, 6, 8, 10, 13, 15 }));

    // Case does not matter, since 'a' and 'A' both give key 0. ';' gives the last key, 16, and a
    // character that plays no key gives -1.
    EXPECT_EQ (pane->editableIndexForKeyCode ('a'), 0);
    EXPECT_EQ (pane->editableIndexForKeyCode ('A'), 0);
    EXPECT_EQ (pane->editableIndexForKeyCode (';'), 16);
    EXPECT_EQ (pane->editableIndexForKeyCode ('z'), -1);
    // keyCodeForIndex maps back the other way: key 12 is 'k' and key 5 is 'f'.
    EXPECT_EQ (pane->keyCodeForIndex (12), 'k');
    EXPECT_EQ (pane->keyCodeForIndex (5), 'f');

    // The notes 30, 66 and 78 all have pitch class 6 (30 % 12 = 66 % 12 = 78 % 12 = 6). Each one
    // selects key 6, F#, whatever its octave.
    for (int note : { 30, 66, 78 })
    {
        pane->midiNoteOn (note, 100);
        EXPECT_EQ (pane->selectedKey(), 6) << "MIDI note " << note;
        // Releases every note before the next one, so no held MIDI note carries over into the
        // following pass.
        pane->midiAllNotesOff();
    }
}

// A voicing picked on a key is remembered for that key, key and scale. Leaving C major for D major
// and coming back brings the same voicing index back to the strip.
TEST_F (PaletteTab, VoicingMemosReturnWithTheirKeyAndScale)
{
    useKey (0, "Major");
    pane->selectKey (2, false);
    // The voicing index the strip holds is the value memoed for key 2 of C major. The ASSERT
    // confirms the strip took index 3 before the key changes.
    pane->strip().setVoicingIndex (3, true);
    ASSERT_EQ (pane->strip().voicingIndex(), 3);

    // Changing to D and back to C goes through useKey both times. The memo therefore also has to
    // survive the undo history resets that come with it.
    useKey (2, "Major");
    useKey (0, "Major");
    pane->selectKey (2, false);
    EXPECT_EQ (pane->strip().voicingIndex(), 3);
}

TEST_F (PaletteTab, APentatonicScaleHasNoKeysAndIgnoresThem)
{
    // The tab's bar offers only seven-note scales; a caller can still set another one directly.
    auto& bar = pane->keyBar();
    // These bar settings come before useKey. The ASSERT on scaleName that follows checks that the
    // bar kept the pentatonic scale.
    bar.setDiatonicToggleVisible (true);
    bar.setUseDiatonics (false, false);
    useKey (0, "Pentatonic Major");
    ASSERT_EQ (bar.scaleName(), "Pentatonic Major");
    // A five-note scale gives keyCount() 0. Every lookup below then finds no key: the computer
    // key, the MIDI note and the tile for 60.
    EXPECT_TRUE (pane->isNonHeptatonic());
    EXPECT_EQ (pane->keyCount(), 0);
    EXPECT_FALSE (press ('a'));
    pane->midiNoteOn (60, 100);
    EXPECT_TRUE (played.empty());
    // Command-C and Command-V are still taken as the tab's own keys, but with no key to copy from
    // the clipboard stays empty.
    EXPECT_TRUE (pane->keyPressed (juce::KeyPress ('c', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_TRUE (pane->keyPressed (juce::KeyPress ('v', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_FALSE (pane->clipboard().has_value());
    EXPECT_EQ (pane->piano().tileFor (60), nullptr);

    // The top card says why there are no chords.
    const auto image = paint (*pane);
    savePng (image, "palette-tab-pentatonic");
    // A 400 by 40 band centred in the top card's area (x 300 to 700, y 0 to 384). Dim text colour
    // found in it counts as the card's message.
    auto message = juce::Rectangle<int> (300, 0, 400, 384).withSizeKeepingCentre (400, 40);
    EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT_DIM, 10, message));
}

//==============================================================================
// Playing.

TEST_F (PaletteTab, ToggleModePlaysAKeyAndTheSameChordAgainStopsIt)
{
    // In Toggle mode a press starts a chord and a later press of the same chord stops it. This
    // test depends on that mode, so it sets the mode before laying out the keys.
    synth->playbackMode = SynthCore::PlaybackMode::Toggle;
    useKey (0, "Major");

    // 'a' is key 0, which is C M on note 60 in the C-anchored C major layout, and its tile shows
    // as playing.
    ASSERT_TRUE (press ('a'));
    ASSERT_EQ (played.size(), 1u);
    EXPECT_TRUE (pane->isSounding());
    EXPECT_EQ (pane->piano().getPlayingTileKey(), 60);

    // The same key again stops the chord: released rises to 1, nothing new is played and no tile
    // is marked as playing.
    ASSERT_TRUE (press ('a'));
    EXPECT_EQ (played.size(), 1u);
    EXPECT_EQ (released, 1);
    EXPECT_FALSE (pane->isSounding());
    EXPECT_EQ (pane->piano().getPlayingTileKey(), -1);

    // 'a' sounds C M again (played 2) and 's', key 2, sounds E m (played 3). The switch calls no
    // release, so released stays at 1.
    press ('a');
    press ('s'); // another chord replaces the sounding one
    ASSERT_EQ (played.size(), 3u);
    EXPECT_EQ (pane->selectedKey(), 2);
    EXPECT_EQ (released, 1);

    // The same chord on another key, in another voicing: the same pitch classes stop it.
    pane->copyKey (2);
    pane->pasteKey (14);
    pane->selectKey (14, false);
    pane->strip().cycleInversion (1, false);
    ASSERT_NE (pane->playbackMidis(), played.back().notes);
    pane->playSelectedKey();
    EXPECT_EQ (released, 2);
    EXPECT_EQ (played.size(), 3u);
}

TEST_F (PaletteTab, AVoicingEditReSoundsOnlyWhatIsSounding)
{
    // An inversion step on a silent key sounds nothing. It only stores the strip's new voicing
    // index as key 0's memo.
    useKey (0, "Major");
    pane->selectKey (0, false);
    pane->strip().cycleInversion (1, true); // silent: stays silent
    EXPECT_TRUE (played.empty());
    EXPECT_EQ (pane->model().voicingIndexMemo[0], pane->strip().voicingIndex());

    pane->playSelectedKey();
    ASSERT_EQ (played.size(), 1u);
    // With key 0 sounding, the same step sounds again at once. The second entry is marked revoice,
    // has notes different from the first, and becomes what soundingNotes() reports.
    pane->strip().cycleInversion (1, true);
    ASSERT_EQ (played.size(), 2u);
    EXPECT_TRUE (played[1].revoice);
    EXPECT_NE (played[1].notes, played[0].notes);
    EXPECT_EQ (pane->soundingNotes(), played[1].notes);

    // The strip's notes reach the key bar's notes field and the owner.
    juce::StringArray shown;
    // Selecting key 4 hands the strip's note names to onChordNotes and also to the key bar's
    // scale-notes field, so both show the same list.
    pane->onChordNotes = [&shown] (const juce::StringArray& notes, juce::Colour) { shown = notes; };
    pane->selectKey (4, false);
    EXPECT_EQ (shown, pane->strip().notes());
    EXPECT_EQ (pane->keyBar().scaleNotesField.getHighlightNotes(), shown);
}

TEST_F (PaletteTab, RootBassAddsTheRootInOctaveTwo)
{
    useKey (0, "Major");
    // Octave 4 puts the C major triad at 60, 64 and 67, which the ASSERT checks before bass is
    // added.
    pane->setPreferredOctave (4);
    pane->selectKey (0, false);
    ASSERT_EQ (pane->strip().voicingMidiNotes(), (std::vector<int> { 60, 64, 67 }));

    // With MIDI bass on, the root is added two octaves below: 60 - 24 = 36, C in octave 2. Turning
    // it off drops the 36 again.
    pane->setMidiBass (true);
    EXPECT_EQ (pane->playbackMidis(), (std::vector<int> { 36, 60, 64, 67 }));
    pane->setMidiBass (false);
    EXPECT_EQ (pane->playbackMidis(), (std::vector<int> { 60, 64, 67 }));
}

TEST_F (PaletteTab, SpaceAndStopAlwaysRelease)
{
    useKey (0, "Major");
    // Space releases even when nothing sounds; released counts every press. Shift with space
    // releases as well.
    EXPECT_TRUE (pane->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_EQ (released, 1); // even with nothing sounding
    EXPECT_TRUE (pane->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (released, 2);

    pane->selectKey (0, true);
    // The stop button's click is handled asynchronously, so settle() runs the message loop before
    // released is read.
    pane->stopButton().triggerClick();
    settle();
    EXPECT_EQ (released, 3);
    EXPECT_FALSE (pane->isSounding());
}

TEST_F (PaletteTab, AKeyHandsItsChordOverBeforeTheStripIsRedrawn)
{
    synth->playbackMode = SynthCore::PlaybackMode::Toggle;
    useKey (0, "Major");
    juce::String nameAtSound;
    // This replaces the fixture's hook so it can read the strip's name label at the very moment a
    // chord is handed to the owner.
    pane->onChordPlayed = [&] (const std::vector<int>& notes, bool revoice) {
        played.push_back ({ notes, revoice });
        nameAtSound = pane->strip().nameLabel().getText();
    };
    const auto name = [&] { return pane->strip().nameLabel().getText(); };

    press ('a');
    const auto first = name();
    // 'd' is key 4. When its chord is played, the label still shows key 0's name, and only
    // afterwards does it change. The owner therefore hears a chord before the strip is redrawn.
    press ('d');
    ASSERT_EQ (played.size(), 2u);
    EXPECT_EQ (nameAtSound, first);
    EXPECT_NE (name(), first);

    const auto octave = pane->strip().octaveStepper().value.getText();
    // The up arrow moves the sounding chord an octave. It re-sounds it as a revoice, and the
    // strip's octave stepper shows the new value.
    pane->keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    ASSERT_EQ (played.size(), 3u);
    EXPECT_TRUE (played.back().revoice);
    EXPECT_NE (pane->strip().octaveStepper().value.getText(), octave);
}

TEST_F (PaletteTab, TheOctaveArrowsAndKeysMoveTheStripsChordAnOctaveWhereverItFits)
{
    useKey (0, "Major");
    pane->selectKey (0, false);
    // The window must be shown for the sweep. It is 1125 wide, inside the widths the comment
    // allows.
    TestWindow window (*pane, 1125, 1100); // the page is never narrower than 1060 in the application
    // The shared sweep drives the strip's octave arrows. This lambda supplies the tab's own way of
    // stepping: the down key for a negative delta and the up key for a positive one.
    sweepOctaveArrows (pane->strip(), [this] (int delta) {
        pane->keyPressed (juce::KeyPress (delta < 0 ? juce::KeyPress::downKey : juce::KeyPress::upKey));
    });
}

TEST_F (PaletteTab, ToggleModeIgnoresTheRepeatsOfAHeldKeyAndTogglesOnlyOnANewPress)
{
    synth->playbackMode = SynthCore::PlaybackMode::Toggle;
    useKey (0, "Major");

    // With 'a' already marked as down, each press() after the first is taken as an auto-repeat.
    // Only the first of the five presses sounds the chord; all five are still reported as handled.
    down = { 'a' };
    for (int repeat = 0; repeat < 5; ++repeat)
        EXPECT_TRUE (press ('a')) << "a repeat is still the tab's key";
    EXPECT_EQ (played.size(), 1u);
    EXPECT_EQ (released, 0);
    EXPECT_TRUE (pane->isSounding());

    // Emptying `down` and polling lets the pane see the key go up. Toggle mode keeps the chord,
    // sends no held-empty report, and stops the hold poll.
    down.clear();
    pane->pollHeldKeys();
    EXPECT_TRUE (pane->isSounding()) << "letting go releases nothing in Toggle mode";
    EXPECT_EQ (heldEmpty, 0);
    EXPECT_EQ (released, 0);
    EXPECT_FALSE (pane->isHoldPollRunning());

    // The first press after the key went up is a new press and stops the chord. The second is a
    // repeat of a key that is down, so nothing more happens.
    down = { 'a' }; // a new press turns the chord off
    press ('a');
    press ('a');
    EXPECT_EQ (released, 1);
    EXPECT_FALSE (pane->isSounding());
    EXPECT_EQ (played.size(), 1u);
}

TEST_F (PaletteTab, HoldModeFallsBackToTheNewestKeyStillDown)
{
    // In Hold mode a chord lasts only while its key is down, and the pane polls the held keys
    // while any are down.
    synth->playbackMode = SynthCore::PlaybackMode::Hold;
    useKey (0, "Major");

    down = { 'a' };
    press ('a');
    // With 'a' still down, 's' sounds key 2's chord, so the poll is running with two keys held.
    down = { 'a', 's' };
    press ('s');
    ASSERT_EQ (played.size(), 2u);
    EXPECT_TRUE (pane->isHoldPollRunning());

    press ('s'); // auto-repeat
    EXPECT_EQ (played.size(), 2u);

    // When 's' goes up, the newest key still down is 'a'. The poll sounds key 0's chord again,
    // with the same notes as the first press, and selects key 0.
    down = { 'a' };
    pane->pollHeldKeys();
    ASSERT_EQ (played.size(), 3u);
    EXPECT_EQ (pane->selectedKey(), 0);
    EXPECT_EQ (played[2].notes, played[0].notes);

    // With no key left down, the poll reports held-empty once, stops the chord and stops itself.
    down.clear();
    pane->pollHeldKeys();
    EXPECT_EQ (heldEmpty, 1);
    EXPECT_FALSE (pane->isSounding());
    EXPECT_FALSE (pane->isHoldPollRunning());
}

TEST_F (PaletteTab, HoldModeForgetsTheOldestOfNineKeys)
{
    synth->playbackMode = SynthCore::PlaybackMode::Hold;
    useKey (0, "Major");
    // Nine distinct keys are pressed and held. The held list keeps eight, so 'a', the first one
    // pressed (key 0), is dropped.
    const std::string keys = "awsedftgy";
    for (char c : keys)
    {
        down.insert (c);
        press (c);
    }
    ASSERT_EQ (pane->heldKeys().computerKeys().size(), 8u);
    EXPECT_FALSE (pane->heldKeys().isComputerKeyHeld (0));

    // Still physically down, the dropped key plays again as a new press.
    const auto before = played.size();
    // 'a' is still in `down`, yet the pane no longer holds it, so the press counts as new and
    // plays again.
    press ('a');
    EXPECT_EQ (played.size(), before + 1);
}

TEST_F (PaletteTab, MidiKeysHoldTheChordUntilTheLastGoesUp)
{
    useKey (0, "Major");
    // MIDI notes are folded into the keys' range by octaves: 48 lands on 60 (key 0) and 84 lands
    // on 72 (key 12).
    pane->midiNoteOn (48, 90); // C3 reaches C4
    EXPECT_EQ (pane->selectedKey(), 0);
    // Key 12 holds no chord in this layout. It is selected but sounds nothing, which is why only
    // two chords are played in all.
    pane->midiNoteOn (84, 90); // C6 reaches C5, empty here
    EXPECT_EQ (pane->selectedKey(), 12);
    // A second note-on for a note already held is ignored.
    pane->midiNoteOn (84, 90); // already held
    pane->midiNoteOn (62, 90);
    EXPECT_EQ (pane->selectedKey(), 2);
    ASSERT_EQ (played.size(), 2u);

    // The chord lasts while any held note remains. Held-empty is reported only when 84, the last
    // of the three, goes up, and then the pad has stopped.
    pane->midiNoteOff (62);
    pane->midiNoteOff (48);
    EXPECT_EQ (heldEmpty, 0);
    pane->midiNoteOff (84);
    EXPECT_EQ (heldEmpty, 1);
    EXPECT_FALSE (pane->isPadSounding());
}

TEST_F (PaletteTab, AnOutsideChordIsMirroredAndTheKeyComesBack)
{
    useKey (0, "Major");
    pane->selectKey (4, false);
    // Shows a chord from elsewhere (A m in C major) in the strip. No tile is selected, and the
    // captured palette state reports selectedKey -1 while it is shown.
    pane->showPerformanceChord ("A", "m", {}, "C", "Major", { 0, 4, 0 });
    EXPECT_TRUE (pane->isShowingOutsideChord());
    EXPECT_EQ (pane->strip().root(), "A");
    EXPECT_EQ (pane->piano().getSelectedTileKey(), -1);
    EXPECT_EQ (pane->capturePaletteState().selectedKey, -1);

    int step = 0;
    // While an outside chord is shown, the right arrow is passed to onInversionStep as +1 rather
    // than acting on a key.
    pane->onInversionStep = [&step] (int s) { step += s; };
    pane->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    EXPECT_EQ (step, 1);

    // Restoring brings back key 4, E m on note 64, both in the strip and as the selected tile.
    pane->restorePerformanceChord();
    EXPECT_FALSE (pane->isShowingOutsideChord());
    EXPECT_EQ (pane->strip().root(), "E");
    EXPECT_EQ (pane->piano().getSelectedTileKey(), 64);
}

TEST_F (PaletteTab, WhileMirroringTheStripsEditsAndMarksChangeNoKey)
{
    useKey (0, "Major");
    pane->selectKey (4, false);
    ASSERT_EQ (chordOn (4), "E m");
    // The reference is taken before mirroring begins. The last check compares against it to show
    // that none of the edits moved it.
    const auto reference = pane->strip().autoInversionState();
    pane->showPerformanceChord ("A", "m", {}, "C", "Major", { 1, 4, 0 });
    const auto mirrored = pane->strip().voicingMidiNotes();

    // Selects the item whose text matches, with a synchronous notification so the strip reacts at
    // once. If no item matches, the test fails.
    const auto pick = [] (mup::ui::SelectBox& box, const juce::String& text) {
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == text)
                return box.setSelectedId (box.getItemId (i), juce::sendNotificationSync);
        FAIL() << "no item " << text;
    };
    pick (pane->strip().rootSelect(), "D");
    pick (pane->strip().qualitySelect(), "7");
    // Clicks go through the message loop, so each one is followed by settle() before the next
    // action.
    pane->strip().saveButton().triggerClick();
    settle();
    pane->strip().lockButton().triggerClick();
    settle();
    // Lock-all, the lock toggle, save and lock are all tried while the outside chord is shown.
    pane->strip().onLockAll (true);
    pane->toggleSelectedLock();

    EXPECT_EQ (chordOn (4), "E m");
    std::vector<int> marked;
    // Collects every key that is saved, locked or holds a saved voicing. It must stay empty, since
    // no edit may reach a key while mirroring.
    for (int i = 0; i < pane->keyCount(); ++i)
        if (pane->model().isSaved (i) || pane->model().isLocked (i) || pane->model().savedVoicings[(size_t) i])
            marked.push_back (i);
    EXPECT_TRUE (marked.empty()) << "saved, locked or with a saved voicing: " << ::testing::PrintToString (marked);
    EXPECT_TRUE (pane->isShowingOutsideChord());
    EXPECT_EQ (pane->strip().root(), "A") << "the strip keeps showing the other tab's chord";
    EXPECT_EQ (pane->strip().quality(), "m");
    EXPECT_EQ (pane->strip().voicingMidiNotes(), mirrored);
    EXPECT_FALSE (pane->strip().isSaved() || pane->strip().isLocked());
    EXPECT_EQ (pane->strip().autoInversionState(), reference) << "nor do they move the voice-leading reference";

    pane->restorePerformanceChord();
    EXPECT_EQ (pane->strip().root(), "E");
    EXPECT_FALSE (pane->strip().isSaved());
}

TEST_F (PaletteTab, TheKeysBecomeAChordifyMapThatPlaysWhatTheKeysPlay)
{
    // Scale layout in C major, so key 4 is E m on note 64 and key 7 is G M on note 67.
    useKey (0, "Major", false);
    pane->selectKey (4, false);
    // Key 4 is given a fixed voicing and saved. savedPlay records what the palette itself would
    // sound for it, so the map can be compared with that.
    pane->strip().restoreVoicing (1, 3, true);
    pane->strip().saveButton().triggerClick();
    settle();
    ASSERT_TRUE (pane->model().isSaved (4));
    const auto savedPlay = pane->playbackMidis();
    pane->setPreferredOctave (5);
    pane->setOctaveCorrectionSpeed (0.25f);

    mup_chordify_map_t map;
    mup_chordify_map_clear (&map);
    // Fills the map from the palette. The preferred octave and correction speed set above come
    // through as preferred_octave and octave_weight; the map also reports root bass on, with
    // bass_octave 2.
    pane->fillChordifyKeys (map);
    EXPECT_EQ (map.preferred_octave, 5);
    EXPECT_FLOAT_EQ (map.octave_weight, 0.25f);
    EXPECT_EQ (map.add_root_bass, 1);
    EXPECT_EQ (map.bass_octave, 2);

    struct Expected
    {
        int note, key, root, count, fixed;
    };
    // Note 40 is E two octaves below 64, and it maps to key 4 like 64 does. Only the saved key is
    // fixed to its own voicing. Keys 1 and 16 hold no chord: they are enabled but play zero notes.
    const Expected expected[] = {
        { 64, 4, 4, 3, 1 }, // E m, saved: its own voicing
        { 40, 4, 4, 3, 1 }, // the nearest key of the note's pitch class
        { 67, 7, 7, 3, 0 }, // G, voiced from the chord before
        { 61, 1, 0, 0, 0 }, // a key without a chord takes its note and plays none
        { 76, 16, 0, 0, 0 },
    };
    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.note);
        const auto& entry = map.entries[e.note];
        EXPECT_EQ (entry.enabled, 1);
        EXPECT_EQ (entry.key_index, e.key);
        EXPECT_EQ (entry.root, e.root);
        EXPECT_EQ (entry.count, e.count);
        EXPECT_EQ (entry.fixed, e.fixed);
    }
    // An unsaved key's entry starts from the preferred octave, 5, set just above.
    EXPECT_EQ (map.entries[67].octave, 5) << "unsaved keys start from the preferred octave";

    mup_chordify_state_t state;
    // Runs the map through a fresh chordify state. Note 64 must give a chord-on event.
    mup_chordify_init (&state, 1);
    mup_chordify_result_t result;
    mup_chordify_note_on (&state, &map, 64, &result);
    ASSERT_EQ (result.kind, (std::uint32_t) MUP_CHORDIFY_CHORD_ON);
    std::vector<int> notes;
    for (int i = 0; i < result.event_count; ++i)
        notes.push_back (result.events[i].note);
    // The events are sorted before the comparison, because only the set of notes is checked and
    // not their order.
    std::sort (notes.begin(), notes.end());
    EXPECT_EQ (notes, savedPlay) << "a saved key sounds as the palette plays it, root bass included";

    pane->keyBar().setDiatonicToggleVisible (true);
    pane->keyBar().setUseDiatonics (false, false);
    useKey (0, "Pentatonic Major");
    ASSERT_TRUE (pane->isNonHeptatonic());
    // The map is filled again after switching to a five-note scale. No entry may remain enabled,
    // so the earlier filling does not survive.
    pane->fillChordifyKeys (map);
    for (const auto& entry : map.entries)
        ASSERT_EQ (entry.enabled, 0) << "no keys, no chords";
}

TEST_F (PaletteTab, ARealtimeChordIsShownOnItsKeyWithoutCallingTheOwner)
{
    useKey (0, "Major");
    // Starts from a mirrored outside chord, so the test also shows that a realtime chord ends the
    // mirroring.
    pane->showPerformanceChord ("A", "m", {}, "C", "Major", { 0, 4, 0 });

    // The arguments are key, inversion step, base octave, sounding notes and whether it sounds.
    // Key 4 is selected with step 2 and octave 3, its tile 64 plays, and the pane sounds exactly
    // 40, 59, 64 and 67.
    pane->mirrorRealtimeChord (4, 2, 3, { 40, 59, 64, 67 }, true);
    EXPECT_FALSE (pane->isShowingOutsideChord());
    EXPECT_EQ (pane->selectedKey(), 4);
    EXPECT_EQ (pane->strip().root(), "E");
    EXPECT_EQ (pane->strip().voicingState().inversionStep, 2);
    EXPECT_EQ (pane->strip().baseOctave(), 3);
    EXPECT_TRUE (pane->isSounding());
    EXPECT_EQ (pane->soundingNotes(), (std::vector<int> { 40, 59, 64, 67 }));
    EXPECT_EQ (pane->piano().getPlayingTileKey(), 64);

    // Key -1 with nothing sounding stops the sound but leaves key 4 selected.
    pane->mirrorRealtimeChord (-1, 0, 0, {}, false);
    EXPECT_EQ (pane->selectedKey(), 4);
    EXPECT_FALSE (pane->isSounding());
    EXPECT_EQ (pane->piano().getPlayingTileKey(), -1);

    // Key 2, not sounding, is selected silently. played and released stay empty throughout, so
    // none of these calls reaches the owner's hooks.
    pane->mirrorRealtimeChord (2, 0, 4, {}, false);
    EXPECT_EQ (pane->selectedKey(), 2);
    EXPECT_FALSE (pane->isSounding());
    EXPECT_TRUE (played.empty());
    EXPECT_EQ (released, 0);
}

//==============================================================================
// Marks.

TEST_F (PaletteTab, LockingSavesAndUnsavingForgetsTheVoicing)
{
    useKey (0, "Major");
    pane->selectKey (2, false);
    // Locking also saves the key and stores its current voicing, and the piano marks note 62 (key
    // 2) as locked.
    pane->strip().lockButton().triggerClick();
    settle();
    EXPECT_TRUE (pane->model().isLocked (2));
    EXPECT_TRUE (pane->model().isSaved (2));
    EXPECT_TRUE (pane->model().savedVoicings[2].has_value());
    EXPECT_TRUE (pane->piano().isKeyLocked (62));

    // Unlocking keeps the key saved. Only pressing save again unsaves it, and that also forgets
    // the stored voicing.
    pane->toggleSelectedLock();
    EXPECT_FALSE (pane->model().isLocked (2));
    EXPECT_TRUE (pane->model().isSaved (2));

    pane->strip().saveButton().triggerClick();
    settle();
    EXPECT_FALSE (pane->model().isSaved (2));
    EXPECT_FALSE (pane->model().savedVoicings[2].has_value());
}

TEST_F (PaletteTab, SettersKeepTheirRanges)
{
    // Out-of-range values are clamped: octave 12 becomes 8 and a negative correction speed becomes
    // 0.
    pane->setPreferredOctave (12);
    EXPECT_EQ (pane->preferredOctave(), 8);
    pane->setOctaveCorrectionSpeed (-1.0f);
    EXPECT_EQ (pane->octaveCorrectionSpeed(), 0.0f);
}

//==============================================================================
// Editing.

TEST_F (PaletteTab, CopyAndPasteCarryTheMarksAndKeepTheClipboard)
{
    useKey (0, "Major");
    pane->selectKey (0, false);
    pane->toggleSelectedLock();
    // Key 0 holds C M and is now locked, so the copy carries the lock mark along with the chord.
    const auto original = pane->keyContents (0);

    // The second argument is the clear-menu item: 2 copies, 3 pastes and 1 clears. Pasting onto
    // key 9 leaves the source as it was and leaves key 0 selected.
    pane->handleClearMenuResult (0, 2); // Copy
    pane->handleClearMenuResult (9, 3); // Paste
    EXPECT_EQ (pane->keyContents (9), original);
    EXPECT_EQ (pane->keyContents (0), original);
    EXPECT_EQ (pane->selectedKey(), 0);
    pane->pasteKey (10);
    EXPECT_EQ (pane->keyContents (10), original);

    // Copying an empty key leaves the clipboard as it was, so it still holds key 0's contents.
    pane->copyKey (1); // empty: the clipboard keeps what it holds
    EXPECT_EQ (*pane->clipboard(), original);

    // Clearing returns the key to default contents and drops the selection, and the strip shows
    // nothing.
    pane->handleClearMenuResult (0, 1); // Clear
    EXPECT_EQ (pane->keyContents (0), mup::ui::PaletteKeyContents {});
    EXPECT_EQ (pane->selectedKey(), -1);
    EXPECT_TRUE (pane->strip().isEmpty());
}

TEST_F (PaletteTab, DraggingATileMovesOrSwapsAndTheSelectionFollows)
{
    useKey (0, "Major");
    pane->selectKey (2, false);
    const auto em = pane->keyContents (2);

    // Key 5 holds F M, so moving key 2's E m onto it swaps the two, and F M lands on key 2. The
    // selection follows the moved chord to key 5.
    pane->moveKey (2, 5 - 0 + 0); // onto F (a chord): a swap
    EXPECT_EQ (pane->keyContents (5), em);
    EXPECT_EQ (chordOn (2), "F M");
    EXPECT_EQ (pane->selectedKey(), 5);

    // Key 6 is empty, so the chord moves there, key 5 is left empty, and the selection follows to
    // 6.
    pane->moveKey (5, 6); // onto an empty key: a move
    EXPECT_EQ (pane->keyContents (6), em);
    EXPECT_TRUE (key (5).root.empty());
    EXPECT_EQ (pane->selectedKey(), 6);

    const auto before = chords();
    // Dragging from an empty key changes no chord.
    pane->moveKey (5, 7); // from an empty key: nothing
    EXPECT_EQ (chords(), before);
}

TEST_F (PaletteTab, DiceFillsEveryFreeKeyWithNewChordsAndOneUndoStep)
{
    useKey (0, "Major");
    pane->selectKey (1, false);
    // Key 1 is empty and locked, so the roll must leave it empty.
    pane->toggleSelectedLock(); // an empty locked key stays empty
    // Settles the lock as its own step and then clears the history, so the roll can be checked as
    // the only step later.
    pane->recordPaletteEdit();
    auto& undo = pane->activeUndoManager();
    undo.clear();

    const auto before = chords();
    pane->diceRoll();
    const auto after = chords();
    EXPECT_TRUE (key (1).root.empty());
    std::set<std::string> distinct;
    int filled = 0;
    // C major has 7 chords on keys 0, 2, 4, 5, 7, 9 and 11. With key 1 locked, 17 - 7 - 1 = 9
    // empty keys can be filled; at least 5 of them must be. Existing chords stay as they were, and
    // no chord appears twice.
    for (size_t i = 0; i < after.size(); ++i)
    {
        if (! before[i].empty())
        {
            EXPECT_EQ (after[i], before[i]) << "key " << i;
        }
        else if (! after[i].empty())
        {
            ++filled;
        }
        if (! after[i].empty())
        {
            EXPECT_TRUE (distinct.insert (after[i]).second) << after[i] << " twice";
        }
    }
    EXPECT_GE (filled, 5);

    // The same seed rolls the same chords.
    pane->seedRandom (12345);
    pane->createNewPreset();
    useKey (0, "Major");
    pane->selectKey (1, false);
    pane->toggleSelectedLock();
    pane->diceRoll();
    EXPECT_EQ (chords(), after);

    // One settled step; undo empties the rolled keys again and redo brings the same chords back.
    pane->recordPaletteEdit();
    undo.clear();
    useKey (0, "Major");
    pane->selectKey (1, false);
    pane->toggleSelectedLock();
    pane->recordPaletteEdit();
    undo.clear();
    pane->seedRandom (12345);
    pane->diceRoll();
    EXPECT_TRUE (pane->hasPendingEdit());
    pane->recordPaletteEdit();
    // The roll settles into a single step labelled "Palette edit". One undo brings back the chords
    // from before the roll and leaves nothing to undo.
    EXPECT_EQ (undo.undoLabel(), "Palette edit");
    pane->undo();
    EXPECT_EQ (chords(), before);
    EXPECT_FALSE (undo.canUndo());
    pane->redo();
    EXPECT_EQ (chords(), after);
}

TEST_F (PaletteTab, MutateStepsThroughTheSuggestionsAndWraps)
{
    useKey (0, "Major");
    pane->selectKey (2, false);
    // Suggestions for key 2 (E m). The loop checks that no root and quality pair is offered twice.
    const auto list = pane->suggestionsForSelectedSlot();
    ASSERT_GE (list.size(), 2u);
    std::set<std::string> texts;
    for (const auto& s : list)
        EXPECT_TRUE (texts.insert (s.root + "|" + s.quality).second);

    // With the last suggestion stored on the key, mutate wraps around to the first one and sounds
    // it.
    pane->storeSuggestionOnKey (2, list.back());
    pane->mutateSelected();
    EXPECT_EQ (key (2).root, list.front().root);
    EXPECT_EQ (key (2).quality, list.front().quality);
    EXPECT_FALSE (played.empty());

    // A locked key is not mutated, and fill leaves a key that holds a chord as it is.
    pane->toggleSelectedLock();
    pane->mutateSelected(); // locked: nothing
    EXPECT_EQ (key (2).root, list.front().root);

    pane->fillSelected(); // holds a chord: nothing
    EXPECT_EQ (key (2).root, list.front().root);
}

TEST_F (PaletteTab, SuggestionsAreDroppedOnAKeyWithoutDisturbingPlay)
{
    useKey (0, "Major");
    Suggestion s;
    s.root = "Bb";
    s.quality = "M";
    s.degree = "bVII";

    // Dropping takes a MIDI note: 61 is key 1. The suggestion's degree becomes the key's function
    // label and key 1 becomes selected, but nothing sounds.
    pane->dropSuggestionOnKey (61, s);
    EXPECT_EQ (chordOn (1), "Bb M");
    EXPECT_EQ (key (1).functionLabel, "bVII");
    EXPECT_EQ (pane->selectedKey(), 1);
    EXPECT_TRUE (played.empty());

    // With key 0 selected through selectKey(0, true), dropping on 63 (key 3) fills that key and
    // leaves the selection on key 0.
    pane->selectKey (0, true);
    s.root = "Ab";
    pane->dropSuggestionOnKey (63, s);
    EXPECT_EQ (chordOn (3), "Ab M");
    EXPECT_EQ (pane->selectedKey(), 0);
}

//==============================================================================
// Undo.

TEST_F (PaletteTab, EditsSettleIntoOneStepAndSelectionIsNone)
{
    useKey (0, "Major");
    auto& undo = pane->activeUndoManager();

    // Selecting a key and settling makes no step.
    pane->selectKey (4, false);
    pane->recordPaletteEdit();
    EXPECT_FALSE (undo.canUndo());

    const auto before = chords();
    // Two clears, a copy and a paste made before settling become one pending edit and then a
    // single undo step.
    pane->clearKey (0);
    pane->clearKey (2);
    pane->copyKey (4);
    pane->pasteKey (8);
    EXPECT_TRUE (pane->hasPendingEdit());
    pane->recordPaletteEdit();
    EXPECT_TRUE (undo.canUndo());
    const auto edited = chords();

    // One undo goes all the way back to `before` and leaves nothing more to undo; redo restores
    // all four edits.
    pane->undo();
    EXPECT_EQ (chords(), before);
    EXPECT_FALSE (undo.canUndo());
    pane->redo();
    EXPECT_EQ (chords(), edited);
}

TEST_F (PaletteTab, UndoWhileAnEditIsPendingRecordsItFirst)
{
    useKey (0, "Major");
    const auto before = chords();
    pane->clearKey (4);
    ASSERT_TRUE (pane->hasPendingEdit());
    // Undo while an edit is pending first settles it as a step and then undoes that step. The edit
    // is neither lost nor left pending.
    pane->undo();
    EXPECT_EQ (chords(), before);
    EXPECT_FALSE (pane->hasPendingEdit());
}

TEST_F (PaletteTab, TheEditTimerRecordsOnItsOwn)
{
    useKey (0, "Major");
    pane->clearKey (4);
    ASSERT_TRUE (pane->hasPendingEdit());
    // settleUntil runs the message loop until the pending edit is gone. The timer alone then
    // leaves a step that can be undone.
    EXPECT_TRUE (settleUntil ([this] { return ! pane->hasPendingEdit(); })) << "the edit timer fired";
    EXPECT_TRUE (pane->activeUndoManager().canUndo());
}

TEST_F (PaletteTab, TheEditTimerFiresOnceAfterItsLastStartAndStopsItself)
{
    // JUCE's timer thread counts a countdown from its own last pass, which may come up to its step
    // (100 ms, longer when the thread is kept waiting) before the start, so a timer can fire that
    // much early. The second start comes more than a step after the first, and only once a short
    // probe timer has fired: the thread has passed since then, so a timer that starts over fires a
    // whole countdown after the probe started, some 100 ms after the first countdown would have
    // ended. One whose second start does nothing fires as the first countdown ends; lateness can
    // only hide that.
    // A loaded machine may let the first countdown run out before the second start; such a trial
    // proves nothing and is made again with a longer countdown.
    constexpr double kClockStepMs = 1.0; // the timer thread reads a whole-millisecond clock
    // A fractional millisecond clock, so the bounds below can be compared to within kClockStepMs.
    const auto now = [] { return juce::Time::getMillisecondCounterHiRes(); };
    bool restartedInTime = false;
    // Each trial doubles the countdown, from kEditSettleMs up to 64 times it: at 300 ms that means
    // 300, 600 and so on up to 19200, seven trials at most. The loop stops after the first trial
    // that reaches its second start in time.
    for (int interval = mup::ui::ProgressionPane::kEditSettleMs; ! restartedInTime && interval <= mup::ui::ProgressionPane::kEditSettleMs * 64; interval *= 2)
    {
        int fired = 0;
        double firedAt = 0.0;
        mup::ui::ProgressionPane::EditTimer timer ([&] {
            firedAt = now();
            ++fired;
        });
        timer.startTimer (interval);
        const auto startedAt = now();
        // Waits until more than 100 ms have passed, a full step of the timer thread, so the second
        // start lands after the thread's next pass.
        settleUntil ([&] { return now() - startedAt > 100.0; });

        bool probed = false;
        mup::ui::ProgressionPane::EditTimer probe ([&probed] { probed = true; });
        const auto probedFrom = now();
        probe.startTimer (1);
        ASSERT_TRUE (settleUntil ([&probed] { return probed; }));
        // If the first countdown has already run out, this trial cannot show whether restarting
        // works, so the next trial doubles the interval.
        if (fired > 0)
            continue;

        restartedInTime = true;
        timer.startTimer (interval); // starting again starts the time over
        EXPECT_TRUE (timer.isTimerRunning());
        ASSERT_TRUE (settleUntil ([&fired] { return fired > 0; }));
        // Measured from the probe's start: with a 300 ms interval and a probe started at about 110
        // ms, the firing must come after about 409 ms, while a timer that ignored the restart
        // would fire near 300.
        EXPECT_GT (firedAt - probedFrom, interval - kClockStepMs)
            << "fired " << firedAt - startedAt << " ms after the first start, as if the second did nothing";
        EXPECT_GT (firedAt - startedAt, interval) << "fired before the first countdown would have ended";
        EXPECT_FALSE (timer.isTimerRunning()) << "one shot";
        // Waits another 100 ms after the firing, so a second, unexpected firing would still be
        // counted.
        settle (100);
        EXPECT_EQ (fired, 1);
    }
    EXPECT_TRUE (restartedInTime) << "no trial reached the second start before the first countdown ran out";
    // Pins the settle delay at 300 ms.
    EXPECT_EQ (mup::ui::ProgressionPane::kEditSettleMs, 300);
}

TEST_F (PaletteTab, UndoOfAKeyChangeMovesTheKeyBarBackThroughTheOwner)
{
    useKey (0, "Major");
    int ownerCalls = 0;
    // Wraps the key bar's existing callback so that calls to it can be counted and the rebuild
    // still happens.
    auto rebuild = pane->keyBar().onSelectionChanged;
    pane->keyBar().onSelectionChanged = [&ownerCalls, rebuild] {
        ++ownerCalls;
        rebuild();
    };

    // Transposing to pitch class 7 and settling makes one step.
    pane->transposeTo (7, 0, "sharp");
    pane->recordPaletteEdit();
    EXPECT_EQ (pane->keyBar().keyPc(), 7);
    // Undo moves the key bar back to 0 by way of its onSelectionChanged callback, called exactly
    // once, and key 0 holds C M again.
    pane->undo();
    EXPECT_EQ (pane->keyBar().keyPc(), 0);
    EXPECT_EQ (ownerCalls, 1);
    EXPECT_EQ (chordOn (0), "C M");

    // A spelling change goes to the owner, which applies it everywhere.
    std::optional<bool> flats;
    pane->requestUseFlats = [&flats] (bool f) { flats = f; };
    // Restoring a state whose accidental style is 1 does not change the spelling directly; it asks
    // requestUseFlats with true.
    mup::ui::PaletteState state = pane->capturePaletteState();
    state.accidentalStyle = 1;
    pane->restorePaletteState (state);
    EXPECT_EQ (flats, true);
}

TEST_F (PaletteTab, RememberedVoicingsCountOnlyWhereTheyAreHeard)
{
    useKey (0, "Major");
    auto a = pane->capturePaletteState();
    auto b = a;
    // A saved voicing on a key that is neither saved nor locked is not heard, and the selected key
    // is not content either. Neither difference makes the states differ.
    b.savedVoicings[3] = mup::ui::ProgressionPane::VoicingState { 1, 4, 2 }; // key 3 neither saved nor locked
    b.selectedKey = 5;
    EXPECT_TRUE (mup::ui::ProgressionPane::samePaletteContent (a, b));
    // The voicing memo is compared, so index 2 against none differs.
    b.voicingIndexMemo[3] = 2;
    EXPECT_FALSE (mup::ui::ProgressionPane::samePaletteContent (a, b));
    // An absent memo equals a memo of 0, so the two states match again.
    a.voicingIndexMemo[3].reset();
    b.voicingIndexMemo[3] = 0; // an empty memo counts as 0
    EXPECT_TRUE (mup::ui::ProgressionPane::samePaletteContent (a, b));
}

//==============================================================================
// Presets.

TEST_F (PaletteTab, TheSelectBoxListsFactoryPresetsThenTheUsersAndSavingSelectsNothing)
{
    // Two user presets are written to the library on disk, and the combo is rebuilt from it.
    ProgressionPreset a, b;
    a.name = "A";
    b.name = "B";
    ASSERT_TRUE (saveUserPresets ({ a, b }));
    pane->rebuildPresetCombo();

    const int factory = (int) factoryPresets().size();
    auto& box = pane->presetSelect();
    // The factory presets come first, each suffixed with two spaces and "(factory)", then the user
    // presets in stored order: A is at index `factory` and B at factory + 1.
    ASSERT_EQ (box.getNumItems(), factory + 2);
    for (int i = 0; i < factory; ++i)
        EXPECT_EQ (box.getItemText (i), juce::String (factoryPresets()[(size_t) i].name) + "  (factory)");
    EXPECT_EQ (box.getItemText (factory), "A");
    EXPECT_EQ (box.getItemText (factory + 1), "B");

    pane->selectPreset (factory + 1);
    // Saving over a user preset with false writes it without a name dialog. Afterwards no preset
    // is selected (index -1, combo id 0), and B keeps its name.
    pane->saveSelectedPreset (false); // overwrites B without asking
    EXPECT_EQ (pane->selectedPresetIndex(), -1);
    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_EQ (pane->presetList()[(size_t) factory + 1].name, "B");

    // Deleting user preset A leaves only B on disk. Deleting factory preset 0 removes nothing, so
    // the list has factory + 1 entries.
    pane->selectPreset (factory);
    pane->deleteSelectedPreset();
    ASSERT_EQ ((int) loadUserPresets().size(), 1);
    EXPECT_EQ (loadUserPresets()[0].name, "B");
    pane->selectPreset (0);
    pane->deleteSelectedPreset(); // a factory preset stays
    EXPECT_EQ ((int) pane->presetList().size(), factory + 1);
}

TEST_F (PaletteTab, SaveAsAsksForANameAndReplacesAUserPresetOfThatName)
{
    useKey (0, "Major");
    // The scripted dialogs take the place of real ones while `scoped` lives. Each answer is queued
    // before the call and handed over by deliver().
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scoped (dialogs);

    // Saving while a factory preset is selected opens the name dialog, which starts from the
    // factory name.
    pane->selectPreset (0); // a factory preset: Save behaves as Save As
    dialogs.answerText (juce::String ("  Mine  "));
    pane->saveSelectedPreset (false);
    dialogs.deliver();
    ASSERT_EQ (dialogs.shown.size(), 1u);
    EXPECT_EQ (dialogs.shown[0].title, "Save Progression");
    EXPECT_EQ (dialogs.shown[0].message, "Enter a preset name:");
    EXPECT_EQ (dialogs.shown[0].initial, juce::String (factoryPresets()[0].name));
    ASSERT_EQ (loadUserPresets().size(), 1u);
    // The surrounding spaces are trimmed from "  Mine  ". The new user preset is stored, and the
    // factory preset keeps its factory flag.
    EXPECT_EQ (loadUserPresets()[0].name, "Mine");
    EXPECT_TRUE (factoryPresets()[0].factory);

    ProgressionPreset other;
    other.name = "Other";
    saveUserPresets ({ loadUserPresets()[0], other });
    pane->rebuildPresetCombo();
    pane->clearKey (0);
    dialogs.answerText (juce::String ("Mine"));
    // Save As with an existing user name replaces that preset at its own place, index 0, with the
    // now-cleared key 0.
    pane->saveSelectedPreset (true);
    dialogs.deliver();
    const auto user = loadUserPresets();
    ASSERT_EQ (user.size(), 2u);
    EXPECT_EQ (user[0].name, "Mine"); // replaced in place
    EXPECT_TRUE (user[0].cells[0].root.empty());

    // A blank name saves nothing, so there are still two user presets. The dialog's starting text
    // at this point is "My Progression".
    dialogs.answerText (juce::String ("   "));
    pane->saveSelectedPreset (true);
    dialogs.deliver();
    EXPECT_EQ (loadUserPresets().size(), 2u);
    EXPECT_EQ (dialogs.shown.back().initial, "My Progression");
}

TEST_F (PaletteTab, APresetGoesThroughTheLibraryAndComesBackWhole)
{
    useKey (0, "Major");
    // Rolls chords and locks key 3, so the round trip has to carry chords, a lock and a saved
    // voicing.
    pane->diceRoll();
    pane->selectKey (3, false);
    pane->toggleSelectedLock();
    const auto palette = chords();
    const auto lockedKey = pane->keyContents (3);

    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scoped (dialogs);
    dialogs.answerText (juce::String ("Round Trip"));
    pane->saveSelectedPreset (true);
    dialogs.deliver();

    // A new preset empties all 17 keys, which shows that the load below really brings the chords
    // back.
    pane->createNewPreset();
    EXPECT_EQ (chords(), std::vector<std::string> (17));

    const auto& list = pane->presetList();
    // The preset is looked up by name, since its index depends on how many factory presets come
    // first.
    const auto found = std::find_if (list.begin(), list.end(), [] (const auto& p) { return p.name == "Round Trip"; });
    ASSERT_NE (found, list.end());
    pane->selectPreset ((int) (found - list.begin()));
    pane->loadSelectedPreset();
    EXPECT_EQ (chords(), palette);
    EXPECT_TRUE (pane->model().isLocked (3));
    EXPECT_EQ (pane->keyContents (3).savedVoicing, lockedKey.savedVoicing);
}

TEST_F (PaletteTab, AUserPresetInAnotherKeyOffersToTransposeOrKeepIt)
{
    ProgressionPreset inG;
    inG.name = "In G";
    inG.key = "G";
    inG.cells[0].root = "G";
    ASSERT_TRUE (saveUserPresets ({ inG }));
    pane->rebuildPresetCombo();
    // The current key is C, so the preset stored in G offers a choice when it is loaded.
    useKey (0, "Major");

    TestWindow window (*pane, 1000, 800);
    // The first user preset follows the factory ones, so its index is factoryPresets().size().
    pane->selectPreset ((int) factoryPresets().size());
    pane->loadSelectedPreset();
    settle();
    const auto entries = menuEntries();
    ASSERT_EQ (entries.size(), 3u);
    EXPECT_EQ (entries[0].text, "Transpose to current key (C)");
    EXPECT_EQ (entries[1].text, "Keep original (G)");
    EXPECT_EQ (entries[2].text, "Cancel");
    // Keeping the original moves the key bar to pitch class 7, and key 0 holds G M.
    ASSERT_TRUE (chooseMenuItem ("Keep original (G)"));
    EXPECT_EQ (pane->keyBar().keyPc(), 7);
    EXPECT_EQ (chordOn (0), "G M");
}

TEST_F (PaletteTab, TheClearMenuOffersWhatTheKeyAndClipboardAllow)
{
    useKey (0, "Major");
    TestWindow window (*pane, 1000, 800);

    // On an empty key with nothing copied, only Clear is enabled.
    pane->showClearMenu (1); // empty, nothing copied
    settle();
    auto entries = menuEntries();
    ASSERT_EQ (entries.size(), 3u);
    EXPECT_EQ (entries[0].text, "Copy");
    EXPECT_FALSE (entries[0].enabled);
    EXPECT_EQ (entries[1].text, "Paste");
    EXPECT_FALSE (entries[1].enabled);
    EXPECT_EQ (entries[2].text, "Clear");
    EXPECT_TRUE (entries[2].enabled);
    dismissMenus();

    // Choosing Copy on key 0 fills the clipboard. The same menu on key 1 then enables Paste, which
    // puts C M there.
    pane->showClearMenu (0);
    settle();
    ASSERT_TRUE (chooseMenuItem ("Copy"));
    pane->showClearMenu (1);
    settle();
    entries = menuEntries();
    ASSERT_EQ (entries.size(), 3u);
    EXPECT_TRUE (entries[1].enabled);
    ASSERT_TRUE (chooseMenuItem ("Paste"));
    EXPECT_EQ (chordOn (1), "C M");
}

TEST_F (PaletteTab, TheTransposeMenuNamesTheKeysInTheCurrentSpelling)
{
    // The flat accidental style is chosen. The menu is then checked for three of its entries by
    // their exact text.
    useKey (0, "Major", true, false, Accidentals::Flat);
    TestWindow window (*pane, 1000, 800);
    pane->promptTranspose();
    settle();
    const auto entries = menuEntries();
    std::vector<juce::String> texts;
    for (const auto& e : entries)
        texts.push_back (e.text);
    EXPECT_NE (std::find (texts.begin(), texts.end(), "New key"), texts.end());
    EXPECT_NE (std::find (texts.begin(), texts.end(), juce::String::fromUTF8 ("Export preset (.mupc)\xe2\x80\xa6")),
               texts.end());
    EXPECT_NE (std::find (texts.begin(), texts.end(), juce::String::fromUTF8 ("Import preset (.mupc)\xe2\x80\xa6")),
               texts.end());
    dismissMenus();
}

TEST_F (PaletteTab, APresetFileGoesOutAndComesBackWhole)
{
    useKey (0, "Major");
    pane->diceRoll();
    const auto palette = chords();
    // A plain name, and one in Latin-1 as an older system names files: the file written and read is
    // the one of those very bytes.
    for (const std::string name : { "palette-trip.mupc", "voil\xe0 la partition du concert.mupc" })
    {
        SCOPED_TRACE (testing::PrintToString (name));
        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
        // The juce::File is built from the name's bytes read as UTF-8.
        const auto file = folder.getChildFile (juce::String (juce::CharPointer_UTF8 (name.c_str())));
        ASSERT_TRUE (pane->exportPresetTo (file));
        // std::filesystem looks up the folder path joined with the name's exact bytes. The check
        // passes only if the export wrote a regular file under those bytes.
        EXPECT_TRUE (std::filesystem::is_regular_file (folder.getFullPathName().toStdString() + "/" + name));
        // Emptying the palette before the import shows that the chords come from the file.
        pane->createNewPreset();
        ASSERT_TRUE (pane->importPresetFrom (file));
        EXPECT_EQ (chords(), palette);
        file.deleteFile();
    }
}

TEST_F (PaletteTab, HostilePresetFilesAreRefusedWithAMessageAndChangeNothing)
{
    useKey (0, "Major");
    pane->diceRoll();
    // The state before the imports. Each refused import must leave the palette's content the same
    // as this.
    const auto state = pane->capturePaletteState();

    const auto huge = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("palette-huge.mupc");
    {
        juce::String text ("{\"name\":\"");
        // A name of 2 * 1024 * 1024 = 2,097,152 characters inside otherwise well-formed preset
        // JSON.
        text += juce::String::repeatedString ("x", 2 * 1024 * 1024);
        text += "\",\"cells\":[]}";
        ASSERT_TRUE (huge.replaceWithText (text));
    }

    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scoped (dialogs);
    for (const auto& file : { paletteFixture ("wrong-types.mupc"), paletteFixture ("truncated.mupc"), paletteFixture ("bad-utf8.mupc"),
                              paletteFixture ("a-list.mupc"), huge })
    {
        // Each refused file must show exactly one warning. The list is cleared before each file so
        // that the count is per file.
        dialogs.shown.clear();
        EXPECT_FALSE (pane->importPresetFrom (file)) << file.getFileName();
        ASSERT_EQ (dialogs.shown.size(), 1u) << file.getFileName();
        EXPECT_EQ (dialogs.shown[0].messageKind, platform::MessageKind::Warning);
        EXPECT_TRUE (mup::ui::ProgressionPane::samePaletteContent (pane->capturePaletteState(), state)) << file.getFileName();
    }
    huge.deleteFile();

    // A good file is still accepted after all the refusals and moves the key bar to 7.
    EXPECT_TRUE (pane->importPresetFrom (paletteFixture ("good.mupc")));
    EXPECT_EQ (pane->keyBar().keyPc(), 7);
}

TEST_F (PaletteTab, APresetFileFromAnotherWriterKeepsItsCharacters)
{
    // Other JSON writers spell characters outside ASCII as \u escapes.
    useKey (0, "Major");
    ASSERT_TRUE (pane->importPresetFrom (paletteFixture ("escaped.mupc")));
    EXPECT_EQ (key (0).root, "G");
    EXPECT_EQ (key (0).functionLabel, "\xe2\x99\xadVII");
}

TEST_F (PaletteTab, APresetFileThatCannotBeWrittenOrReadSaysWhy)
{
    useKey (0, "Major");
    pane->diceRoll();
    const auto state = pane->capturePaletteState();
    // createTempFile is used only to get a fresh name, which is then made into a folder. A folder
    // named Taken.mupc takes the place of a file.
    const auto folder = juce::File::createTempFile ("preset-files");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (folder.getChildFile ("Taken.mupc").createDirectory().wasOk());
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scoped (dialogs);

    const struct
    {
        const char* what;
        juce::File file;
        const char* reason;
    } exports[] = {
        { "a folder that is gone", folder.getChildFile ("gone").getChildFile ("Mine.mupc"), "its folder does not exist" },
        { "a folder in the file's place", folder.getChildFile ("Taken.mupc"), "a folder is in the file's place" },
    };
    for (const auto& c : exports)
    {
        SCOPED_TRACE (c.what);
        dialogs.shown.clear();
        // Each failed export shows one warning titled "Export Failed", naming the full path and
        // the reason.
        EXPECT_FALSE (pane->exportPresetTo (c.file));
        ASSERT_EQ (dialogs.shown.size(), 1u);
        EXPECT_EQ (dialogs.shown[0].messageKind, platform::MessageKind::Warning);
        EXPECT_EQ (dialogs.shown[0].title, "Export Failed");
        EXPECT_EQ (dialogs.shown[0].message, "Could not save " + c.file.getFullPathName() + ": " + c.reason + ".");
    }

    const auto loop = folder.getChildFile ("Loop.mupc");
    // The link points to itself, so opening it loops until the system gives up.
    ASSERT_EQ (::symlink (loop.getFullPathName().toRawUTF8(), loop.getFullPathName().toRawUTF8()), 0);
    const auto huge = folder.getChildFile ("Huge.mupc");
    // 300 * 1024 = 307,200 characters in the name are already enough to be refused as too large.
    ASSERT_TRUE (huge.replaceWithText ("{\"name\":\"" + juce::String::repeatedString ("x", 300 * 1024) + "\",\"cells\":[]}"));
    const auto locked = folder.getChildFile ("Locked.mupc");
    ASSERT_TRUE (paletteFixture ("good.mupc").copyFileTo (locked));
    // Mode 0 removes every permission on the copied good file.
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0), 0);
    // Permissions stop every user but the administrator, who reads it anyway.
    const bool lockedCanBeRead = juce::FileInputStream (locked).openedOk();
    // A named pipe chosen by mistake: a reader that waited on it would never end.
    const auto pipe = folder.getChildFile ("Pipe.mupc");
    // The pipe has no writer. The import must give up on it rather than wait.
    ASSERT_TRUE (mup::test::makeNamedPipe (pipe.getFullPathName().toStdString()));

    const struct
    {
        const char* what;
        juce::File file;
        juce::String message;
    } imports[] = {
        { "unreadable", loop, "Loop.mupc could not be read: too many levels of symbolic links." },
        { "no permission", locked, "Locked.mupc could not be read: permission denied." },
        { "a named pipe", pipe, "Pipe.mupc could not be read: it is not a file." },
        { "too large", huge, "Huge.mupc is too large to be a progression preset." },
        { "something else", paletteFixture ("a-list.mupc"), "a-list.mupc is not a progression preset." },
        { "a broken character code", paletteFixture ("broken-escape.mupc"),
          "broken-escape.mupc is damaged: a character in one of its texts is written as a \\u code that is cut short "
          "or is only half of a character." },
        { "a NUL in a text", paletteFixture ("nul-in-name.mupc"),
          "nul-in-name.mupc is damaged: one of its texts holds a NUL character (\\u0000), which no name or label can hold." },
    };
    for (const auto& c : imports)
    {
        SCOPED_TRACE (c.what);
        // When even mode 0 does not stop the read, as for an administrator, the permission case is
        // skipped.
        if (c.file == locked && lockedCanBeRead)
            continue;
        dialogs.shown.clear();
        bool imported = true;
        // endsDespiteNamedPipe runs the import and reports whether it returned, so a read stuck on
        // the pipe fails the test instead of hanging it.
        ASSERT_TRUE (mup::test::endsDespiteNamedPipe (pipe.getFullPathName().toStdString(),
                                                      [&] { imported = pane->importPresetFrom (c.file); }))
            << "the import waited on the pipe";
        EXPECT_FALSE (imported);
        ASSERT_EQ (dialogs.shown.size(), 1u);
        EXPECT_EQ (dialogs.shown[0].messageKind, platform::MessageKind::Warning);
        EXPECT_EQ (dialogs.shown[0].title, "Import Failed");
        EXPECT_EQ (dialogs.shown[0].message, c.message);
        // After every refusal the palette's content still matches what it was before the imports.
        EXPECT_TRUE (mup::ui::ProgressionPane::samePaletteContent (pane->capturePaletteState(), state));
    }

    (void) ::chmod (locked.getFullPathName().toRawUTF8(), 0644);
    // Permissions are restored first so that deleteRecursively can remove the copied file together
    // with the folder.
    folder.deleteRecursively();
}

TEST_F (PaletteTab, OddValuesInAWellFormedPresetAreHarmless)
{
    useKey (2, "Major");
    ProgressionPreset odd;
    odd.key = "H";
    odd.scale = "Nonsense";
    odd.cells[0].root = "C";
    odd.cells[0].quality = "zzz";
    odd.cells[0].saved = true;
    odd.cells[1].root = "E";
    odd.cells[1].function_label = std::string (500, 'V');
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("palette-odd.mupc");
    // The odd preset is written with the preset writer itself, so only the values inside it are
    // unusual.
    ASSERT_TRUE (exportPresetFile (odd, file.getFullPathName().toStdString()));

    ASSERT_TRUE (pane->importPresetFrom (file));
    file.deleteFile();
    // "H" names no note and the scale is unknown, so the key bar stays on D major; key 0 still
    // takes the chord C.
    EXPECT_EQ (pane->keyBar().keyPc(), 2); // no note: the key stays
    EXPECT_EQ (pane->keyBar().scaleName(), "Major");
    EXPECT_EQ (key (0).root, "C");

    // Selecting, rolling, building the chord sheet, settling and undoing all run on the odd
    // contents. Reaching SUCCEED is the check.
    pane->selectKey (0, true);
    pane->selectKey (1, true);
    pane->diceRoll();
    pane->chordSheet();
    pane->recordPaletteEdit();
    pane->undo();
    SUCCEED();
}

TEST_F (PaletteTab, AFailedSaveSaysSoAndTheListShowsWhatIsOnDisk)
{
    useKey (0, "Major");
    ProgressionPreset kept;
    kept.name = "Kept";
    ASSERT_TRUE (saveUserPresets ({ kept }));
    pane->rebuildPresetCombo();

    // The library's place is taken by a folder, so nothing can be written there.
    const juce::File library (progressionsPath());
    ASSERT_TRUE (library.deleteFile());
    ASSERT_TRUE (library.createDirectory());

    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scoped (dialogs);
    dialogs.answerText (juce::String ("Lost"));
    pane->saveSelectedPreset (true);
    dialogs.deliver();

    // The name dialog is the first entry and the warning the second. The warning gives the folder
    // reason, and the preset list, which shows what is on disk, holds no "Lost".
    ASSERT_EQ (dialogs.shown.size(), 2u);
    EXPECT_EQ (dialogs.shown[1].kind, platform::ScriptedDialogs::Kind::Message);
    EXPECT_EQ (dialogs.shown[1].messageKind, platform::MessageKind::Warning);
    EXPECT_TRUE (dialogs.shown[1].message.contains ("a folder is in the file's place")) << dialogs.shown[1].message;
    for (const auto& p : pane->presetList())
        EXPECT_NE (p.name, "Lost");

    // Exporting into a folder that does not exist fails with a single warning.
    const auto target = library.getSiblingFile ("no-such-folder").getChildFile ("x.mupc");
    dialogs.shown.clear();
    EXPECT_FALSE (pane->exportPresetTo (target));
    ASSERT_EQ (dialogs.shown.size(), 1u);
    EXPECT_EQ (dialogs.shown[0].messageKind, platform::MessageKind::Warning);
}

TEST_F (PaletteTab, TransposingMovesEveryChordButTheLockedOnes)
{
    useKey (0, "Major");
    Suggestion eb;
    eb.root = "Eb";
    eb.quality = "M";
    // Eb M on key 3, which the C major layout leaves empty, is locked so that the transpose has to
    // leave it alone.
    pane->storeSuggestionOnKey (3, eb);
    pane->selectKey (3, false);
    pane->toggleSelectedLock();
    const auto before = chords();

    // The result 10 lands on pitch class 9, A, as the key bar shows.
    pane->handleTransposeResult (10, 0, "sharp"); // A
    EXPECT_EQ (pane->keyBar().keyPc(), 9);
    EXPECT_EQ (chordOn (3), "Eb M");
    EXPECT_TRUE (pane->model().isLocked (3));
    // Each degree keeps its key: key 0 is now A M, key 2 holds the ii chord B m and key 11 the vii
    // chord G# dim, while the locked Eb M stays.
    EXPECT_EQ (chordOn (0), "A M");
    EXPECT_EQ (chordOn (2), "B m");
    EXPECT_EQ (chordOn (11), "G# dim");
    // Apart from key 3, a key that was empty before is empty after and a full key stays full.
    for (int i = 0; i < 17; ++i)
    {
        if (i != 3)
        {
            EXPECT_EQ (before[(size_t) i].empty(), key (i).root.empty()) << "key " << i;
        }
    }
}

TEST_F (PaletteTab, LoadingAPresetReplacesTheLayoutChords)
{
    useKey (0, "Major");
    ProgressionPreset preset;
    preset.name = "Two";
    preset.key = "C";
    preset.scale = "Major";
    // Only cells 0 and 1 are set. The quality that cell 0 leaves unset reads back as "M".
    preset.cells[0].root = "F";
    preset.cells[1].root = "G";
    preset.cells[1].quality = "7";
    ASSERT_TRUE (saveUserPresets ({ preset }));
    pane->rebuildPresetCombo();
    pane->selectPreset ((int) factoryPresets().size());
    pane->loadSelectedPreset();
    EXPECT_EQ (chordOn (0), "F M");
    EXPECT_EQ (chordOn (1), "G 7");
    // Keys 2 to 16 are empty after loading, so the preset's layout replaces the old chords
    // completely.
    for (int i = 2; i < 17; ++i)
        EXPECT_TRUE (key (i).root.empty()) << "key " << i;
}

TEST_F (PaletteTab, KeepingAPresetsKeyMovesTheKeyBar)
{
    useKey (0, "Major");
    ProgressionPreset inG;
    inG.name = "In G";
    inG.key = "G";
    inG.scale = "Major";
    inG.cells[0].root = "G";

    // handleLoadChoice with 3 changes nothing, 2 keeps the preset's own key (G, pitch class 7),
    // and 1 transposes it to the current key, so C M lands on key 0. This is the same order as the
    // three menu entries shown earlier.
    pane->handleLoadChoice (inG, 3);
    EXPECT_EQ (pane->keyBar().keyPc(), 0);
    pane->handleLoadChoice (inG, 2);
    EXPECT_EQ (pane->keyBar().keyPc(), 7);
    EXPECT_EQ (chordOn (0), "G M");

    useKey (0, "Major");
    pane->handleLoadChoice (inG, 1);
    EXPECT_EQ (pane->keyBar().keyPc(), 0);
    EXPECT_EQ (chordOn (0), "C M");
}

} // namespace

namespace
{
//==============================================================================
// Pictures.

TEST_F (PaletteTab, TheTabShowsItsCardsAndTheTilesInTheirFunctionColours)
{
    // For each theme, the palette is painted again and the same pixels are checked.
    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        useKey (0, "Major");
        pane->setBounds (0, 0, 1000, 1100);
        const auto image = paint (*pane);
        savePng (image, juce::String ("palette-tab-") + theme);

        // Three cards on the window colour, the top one from the top edge.
        EXPECT_LT (colourDistance (colourAt (image, 4, 500), MUPColors::COLOR_WINDOW), 8) << theme;
        EXPECT_LT (colourDistance (colourAt (image, 20, 10), MUPColors::COLOR_SURFACE), 8) << theme;
        EXPECT_LT (colourDistance (colourAt (image, 20, 500), MUPColors::COLOR_SURFACE), 8) << theme;
        EXPECT_LT (colourDistance (colourAt (image, 20, 1000), MUPColors::COLOR_SURFACE), 8) << theme;

        // The tonic's tile sits on the C key, the dominant's on G.
        const auto piano = pane->piano().getBounds();
        const auto tonic = mup::ui::ChordHeader::functionColour (mup::ui::ChordHeader::Function (0));
        const auto dominant = mup::ui::ChordHeader::functionColour (mup::ui::ChordHeader::Function (2));
        // Tile slots are in the piano's own coordinates, so the piano's position is added to find
        // them in the painted image.
        const auto c = pane->piano().tileSlot (60).toNearestInt() + piano.getPosition();
        const auto g = pane->piano().tileSlot (67).toNearestInt() + piano.getPosition();
        EXPECT_TRUE (containsColourNear (image, tonic, 12, c)) << theme;
        EXPECT_TRUE (containsColourNear (image, dominant, 12, g)) << theme;
    }
}
} // namespace

namespace
{
TEST_F (PaletteTab, TheCardsShareTheHeightAsThePianoNeeds)
{
    useKey (0, "Major");
    struct Case
    {
        int width, height;
        juce::Rectangle<int> strip, picker, piano;
    };
    // The strip stays 196 high and every card 940 wide, that is 1000 minus two 30 margins. At 1100
    // the piano runs from 54 to 370 and the picker ends at 654 + 416 = 1070 = 1100 - 30. At 700
    // the piano shrinks to 172 and the picker ends at 510 + 160 = 670 = 700 - 30; the
    // piano-to-strip gap is 44 in both.
    const Case cases[] = {
        { 1000, 1100, { 30, 414, 940, 196 }, { 30, 654, 940, 416 }, { 30, 54, 940, 316 } },
        { 1000, 700, { 30, 270, 940, 196 }, { 30, 510, 940, 160 }, { 30, 54, 940, 172 } },
    };
    for (const auto& c : cases)
    {
        pane->setSize (c.width, c.height);
        EXPECT_EQ (pane->strip().getBounds(), c.strip) << c.height;
        EXPECT_EQ (pane->picker().getBounds(), c.picker) << c.height;
        EXPECT_EQ (pane->piano().getBounds(), c.piano) << c.height;
        // The stop button and the preset box stay inside the 30-pixel margins at every size.
        EXPECT_LE (pane->stopButton().getRight(), c.width - 30);
        EXPECT_GE (pane->presetSelect().getX(), 30);
    }
}
} // namespace

} // namespace mup::test::ui
