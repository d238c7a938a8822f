// The chord details panel as its owners use it: what the labels, band, selects, piano and fret
// figures show for a state, the notification rules, key hints and tooltips, and the root and
// quality selects as a user edits them (and as a respelling must not).
#include "ChordDetailsTestSupport.h"

#include "core/GuitarVoicings.h"
#include "core/MusicTheory.h"
#include "core/mup_qualities.h"
#include "persistence/ChordText.h"
#include "persistence/KeybindMap.h"
#include "ui/browser/ChordDetailsKeys.h"
#include "ui/browser/ChordDetailsModel.h"

namespace mup::test
{
namespace
{

using mup::ui::ChordDetails;
using mup::ui::ChordHeader;

// The fixture adds nothing to the themed base. Each test builds its own ChordDetails, so lock, key
// and voicing state never carry from one test to the next.
class ChordDetailsTest : public ChordDetailsTestBase
{
};

// Pins every default a fresh panel starts from, so a changed default fails here first: a C major
// triad voiced C4 E4 G4, key C Major, flat spelling, unlocked, and both switches on with the neck
// and the box in note mode.
TEST_F (ChordDetailsTest, ANewPanelShowsCMajorInCMajor)
{
    ChordDetails details;
    EXPECT_EQ (details.root(), "C");
    EXPECT_EQ (details.quality(), "M");
    EXPECT_EQ (joined (details.notes()), "C4 E4 G4");
    EXPECT_EQ (details.key(), "C");
    EXPECT_EQ (details.scale(), "Major");
    EXPECT_EQ (details.accidentalStyle(), "flat");
    EXPECT_EQ (details.voicingState(), (ChordDetails::VoicingState { 0, 4, 0 }));
    EXPECT_TRUE (details.showNoteNames());
    EXPECT_EQ (details.fretMode(), "note");
    EXPECT_TRUE (details.showScaleOnFret12());
    EXPECT_TRUE (details.usesFret12Diagram());
    EXPECT_TRUE (details.useAutoInversions());
    EXPECT_FALSE (details.isLocked());
    EXPECT_TRUE (details.showNotesSwitch().getToggleState());
    EXPECT_TRUE (details.showScaleSwitch().getToggleState());
    EXPECT_EQ (details.neck().getMode(), "note");
    EXPECT_EQ (details.chordBox().getMode(), "note");

    EXPECT_EQ (text (details.degreeLabel()), "I");
    EXPECT_EQ (text (details.nameLabel()), "C Major");
    EXPECT_EQ (text (details.notesLabel()), "C4 E4 G4");
    EXPECT_EQ (text (details.inversionStepper().value), "Root");
    EXPECT_EQ (text (details.octaveStepper().value), "4");
    // The voicing stepper counts shapes from one, so index 0 shows as 1 over however many shapes
    // the panel found for the chord.
    EXPECT_EQ (text (details.voicingStepper().value), "1/" + std::to_string (details.voicingCount()));

    const auto& band = details.band().getState();
    EXPECT_EQ (str (band.degree), "I");
    EXPECT_EQ (str (band.name), "C");
    EXPECT_EQ (str (band.role), "Home");
    EXPECT_EQ (str (band.detail), "C Major");
    EXPECT_EQ (band.chips, (std::vector<juce::String> { "C4", "E4", "G4" }));
    EXPECT_EQ (band.activeChip, 0);
    EXPECT_EQ (band.function, ChordHeader::tonic);
    // Intervals are semitones above the root: E lies 4 above C and G lies 7 above it, which gives
    // {4, 7} for the major triad.
    EXPECT_EQ (band.intervals, (std::vector<int> { 4, 7 }));
    EXPECT_FALSE (band.showLock);
}

// The band classes a numeral by its leading letters alone. ii and IV lift, vi and iii are home,
// and V and vii are tension. A secondary numeral such as V/V counts as outside even though it
// starts with V. A leading flat sign leaves no letters to read, so bVII is outside too.
TEST_F (ChordDetailsTest, TheBandTakesItsFunctionFromTheLeadingNumeral)
{
    struct Case
    {
        const char* degree;
        int function;
        const char* role;
    };
    const Case cases[] = {
        { "ii", ChordHeader::predominant, "Lift" },
        { "IV", ChordHeader::predominant, "Lift" },
        { "vi7", ChordHeader::tonic, "Home" },
        { "iii", ChordHeader::tonic, "Home" },
        { "V7", ChordHeader::dominant, "Tension" },
        { "vii\xC2\xB0", ChordHeader::dominant, "Tension" },
        { "V/V", ChordHeader::outside, "Outside" },
        { "bVII", ChordHeader::outside, "Outside" }, // the leading run is empty
        { "Chord", ChordHeader::outside, "Outside" },
    };
    ChordDetails details;
    juce::Colour reported;
    int reports = 0;
    // Every setDegreeLabel call reports the notes and a colour once, even when the function
    // repeats from the previous case. The count below checks one report per case.
    details.onChordNotesChanged = [&] (const juce::StringArray&, juce::Colour colour) {
        reported = colour;
        ++reports;
    };
    for (const auto& c : cases)
    {
        const auto degree = juce::String::fromUTF8 (c.degree);
        details.setDegreeLabel (degree);
        const auto& band = details.band().getState();
        EXPECT_EQ (band.degree, degree) << c.degree << ": the whole degree text";
        EXPECT_EQ (band.function, c.function) << c.degree;
        EXPECT_EQ (str (band.role), c.role) << c.degree;
        // The reported colour is the band function's colour, and the neck takes the same colour,
        // so the band, the owner and the neck always agree.
        EXPECT_EQ (reported, ChordHeader::functionColour ((ChordHeader::Function) c.function)) << c.degree;
        EXPECT_EQ (details.neck().getChordColour(), reported) << c.degree;
    }
    EXPECT_EQ (reports, (int) std::size (cases));

    // An empty override hands the label back to the numeral worked out from the chord and the key;
    // C in C Major gives I.
    details.setDegreeLabel ({}); // back to the computed numeral
    EXPECT_EQ (text (details.degreeLabel()), "I");
}

// B flat is the fourth degree of F major (F G A B flat), which is why the numeral reads IV.
TEST_F (ChordDetailsTest, LabelsShowNameNotesAndValues)
{
    ChordDetails details;
    // Expected quality text goes through the same display formatting the panel applies, so these
    // checks follow the formatter rather than the raw symbols.
    const auto quality = [] (const std::string& s) { return str (formatMusicalTextForDisplay (juce::String::fromUTF8 (s.c_str()))); };
    // The name label puts a space between the root and the quality; the band name joins them with
    // no space.
    details.setChord ("Bb", "maj7", {}, "F", "Major", 0, false);
    EXPECT_EQ (text (details.degreeLabel()), "IV");
    EXPECT_EQ (text (details.nameLabel()), "B\u266D Major 7");
    EXPECT_EQ (str (details.band().getState().name), "B\u266D" + quality (mup::qualitySymbol ("maj7")));

    // Jazz symbols reach the name label; the band always uses the standard symbol.
    details.setUseJazzSymbols (true, false);
    // Only the name label switches to the jazz symbol, which leaves the band comparable across the
    // two symbol sets.
    EXPECT_EQ (text (details.nameLabel()), "B\u266D " + quality (mup::qualitySymbolJazz ("maj7")));
    EXPECT_EQ (str (details.band().getState().name), "B\u266D" + quality (mup::qualitySymbol ("maj7")));

    // A ninth chord has five notes, so inversions 0 to 4 are all valid and each one gets its own
    // ordinal on the stepper.
    details.setChord ("C", "9", {}, "C", "Major", 0, false);
    struct Case
    {
        int inversion;
        const char* shown;
    };
    for (const auto& c : { Case { 0, "Root" }, Case { 1, "1st" }, Case { 2, "2nd" }, Case { 3, "3rd" }, Case { 4, "4th" } })
    {
        details.setInversion (c.inversion, false);
        EXPECT_EQ (text (details.inversionStepper().value), c.shown);
    }
    // First inversion of C9 at octave 6 moves C above the others: E6 G6 B flat 6, then C7 and D7.
    // D has to sit above the raised C, so it lands in octave 7 too.
    details.restoreVoicing (1, 6, false);
    EXPECT_EQ (text (details.octaveStepper().value), "6");
    EXPECT_EQ (joined (details.notes()), "E6 G6 B\u266D"
                                         "6 C7 D7");
    EXPECT_EQ (text (details.notesLabel()), "E6 G6 B\u266D"
                                            "6 C7 D7");
}

// Holds are counted. Every change of state applies at once, so the notes are ready to sound, but
// the labels and the band redraw only when the count returns to zero.
TEST_F (ChordDetailsTest, AHeldDisplayWaitsForTheLastReleaseWhileTheStateMovesAtOnce)
{
    ChordDetails details;
    details.setSize (900, 400);
    details.setChord ("C", "M", {}, "C", "Major", 0, false);
    const auto shownC = text (details.nameLabel());
    const auto bandC = details.band().getState();

    details.holdDisplay();
    details.holdDisplay();
    details.setChord ("G", "7", {}, "C", "Major", 0, false);
    details.cycleInversion (1, false);
    EXPECT_EQ (details.root(), "G");
    EXPECT_EQ (details.inversion(), 1);
    // G7 in first inversion puts B at the bottom, and B is pitch class 11, so the new voicing is
    // already in place while the display is held.
    EXPECT_EQ (details.voicingMidiNotes().front() % 12, 11) << "the voicing is ready to sound";
    EXPECT_EQ (text (details.nameLabel()), shownC);
    EXPECT_EQ (details.band().getState(), bandC);

    details.releaseDisplay();
    EXPECT_EQ (text (details.nameLabel()), shownC) << "an inner release shows nothing yet";
    // The second release matches the second hold, and only now do the name, the inversion stepper
    // and the band degree show G7.
    details.releaseDisplay();
    EXPECT_EQ (text (details.nameLabel()), "G 7");
    EXPECT_EQ (text (details.inversionStepper().value), "1st");
    EXPECT_EQ (details.band().getState().degree, "V");
    EXPECT_FALSE (details.isDisplayHeld());

    // A release with no hold outstanding leaves the panel not held rather than starting a new
    // hold.
    details.releaseDisplay(); // one too many changes nothing
    EXPECT_FALSE (details.isDisplayHeld());
}

TEST_F (ChordDetailsTest, StepButtonsAreEnabledOnlyWhereTheyCanStep)
{
    ChordDetails details;
    // Encodes both arrows as two characters, such as "<>" for both on and "--" for both off, so
    // each check compares one short string.
    const auto enabled = [&] (ChordDetails::Stepper& s) {
        return std::string (s.previous.isEnabled() ? "<" : "-") + (s.next.isEnabled() ? ">" : "-");
    };
    EXPECT_EQ (enabled (details.inversionStepper()), "<>");
    EXPECT_EQ (enabled (details.octaveStepper()), "<>");
    EXPECT_EQ (enabled (details.voicingStepper()), "<>");

    // The arrows go by the octave the chord sounds in, whatever part of it an inversion step carried:
    // at either end of the range they are off.
    details.restoreVoicing (3, 2, false);
    // Step 3 on a triad lies one past the last inversion, so it carries the chord up from base 2
    // and it sounds in octave 3. Both arrows stay on.
    EXPECT_EQ (details.effectiveMidiOctave(), 3);
    EXPECT_EQ (enabled (details.octaveStepper()), "<>");
    // Octave 2 is the lowest the chord can sound in, so only the up arrow is on.
    details.restoreVoicing (0, 2, false);
    EXPECT_EQ (enabled (details.octaveStepper()), "->");
    // A negative step carries the chord down one octave from base 7, so it sounds in octave 6 and
    // both arrows are on.
    details.restoreVoicing (-3, 7, false);
    EXPECT_EQ (enabled (details.octaveStepper()), "<>");
    // Octave 7 is the top of the range, so only the down arrow is on.
    details.restoreVoicing (0, 7, false);
    EXPECT_EQ (enabled (details.octaveStepper()), "<-");

    // A wide chord at the top sounds lower, whole, and says so; it cannot go higher from there.
    details.setChord ("B", "13", {}, "C", "Major", 0, false);
    // Seven notes give inversions 0 to 6, so step 13 is the last inversion one full cycle up. That
    // would carry the chord into octave 6, but it is too wide to fit there, so it sounds from
    // octave 5 and the label says 5.
    details.restoreVoicing (6 + 7, 5, false); // last inversion, carried from octave 5 to 6
    EXPECT_EQ (details.voicingMidiNotes().size(), 7u);
    EXPECT_EQ (text (details.octaveStepper().value), "5");
    EXPECT_EQ (enabled (details.inversionStepper()), "<>");
    EXPECT_EQ (enabled (details.octaveStepper()), "<-");

    // H is not a note, so there are no ranked shapes. The voicing stepper turns both arrows off
    // and shows the placeholder, and the shape label is blank.
    details.setChord ("H", "M", {}, "C", "Major", 0, false); // no guitar shapes
    EXPECT_EQ (enabled (details.voicingStepper()), "--");
    EXPECT_EQ (text (details.voicingStepper().value), "\u2014");
    EXPECT_EQ (text (details.shapeLabel()), "");
    EXPECT_TRUE (details.neck().getShape().empty() || ! details.neck().hasDot (0, 0));

    details.setChord ("C", "M", {}, "C", "Major", 0, false);
    // A lock turns off every stepper arrow and both selects, so nothing in the panel can change
    // the chord.
    details.setLocked (true, false);
    for (auto* s : { &details.inversionStepper(), &details.octaveStepper(), &details.voicingStepper() })
        EXPECT_EQ (enabled (*s), "--");
    EXPECT_FALSE (details.rootSelect().isEnabled());
    EXPECT_FALSE (details.qualitySelect().isEnabled());

    details.setLocked (false, false);
    // An empty panel has nothing to step. Each stepper turns off both arrows and shows the
    // placeholder in place of a value.
    details.clear (false);
    for (auto* s : { &details.inversionStepper(), &details.octaveStepper(), &details.voicingStepper() })
    {
        EXPECT_EQ (enabled (*s), "--");
        EXPECT_EQ (text (s->value), "\u2014");
    }
    // Without a chord the selects stay usable: they are how a user picks a chord again.
    EXPECT_TRUE (details.rootSelect().isEnabled());
    EXPECT_TRUE (details.qualitySelect().isEnabled());
}

// For every root, quality, base octave and step, including steps carried past either end of the
// inversion range, each arrow must change the sound by exactly one octave, and it must be on
// exactly when it does.
TEST_F (ChordDetailsTest, EveryOctaveArrowThatIsOnChangesWhatSoundsByOneOctave)
{
    ChordDetails details;
    const auto& octave = details.octaveStepper();
    for (const char* quality : { "13", "9", "maj9", "11", "M", "7" })
        for (const char* root : { "B", "A", "C" })
        {
            details.setChord (root, quality, {}, "C", "Major", 0, false);
            // The step range below runs from one below zero to one past two full cycles, so
            // carries in both directions are covered.
            const int n = details.maxInversion();
            for (int base = 2; base <= 7; ++base)
                for (int step = -n - 1; step <= 2 * n + 1; ++step)
                    for (const int delta : { -1, 1 })
                    {
                        // Each trial restores the same voicing first, so a click on one arrow
                        // never affects the trial for the other arrow.
                        details.restoreVoicing (step, base, false);
                        const auto sounding = details.voicingMidiNotes();
                        const auto shown = text (octave.value);
                        // This stops the test on a mismatch, because the checks below compute the
                        // expected octave from this label.
                        ASSERT_EQ (shown, std::to_string (details.effectiveMidiOctave()));
                        auto& arrow = delta < 0 ? octave.previous : octave.next;
                        const bool on = arrow.isEnabled();
                        // Calling the click handler directly runs it even when the button is
                        // disabled, whereas triggerClick is asynchronous in JUCE. This lets a
                        // disabled arrow be tested too: it must leave the sound unchanged.
                        arrow.onClick();

                        SCOPED_TRACE (std::string (root) + quality + " step " + std::to_string (step) + " at "
                                      + std::to_string (base) + (delta < 0 ? ", down" : ", up"));
                        EXPECT_EQ (on, details.voicingMidiNotes() != sounding) << "an arrow is on exactly when it changes the sound";
                        if (on)
                        {
                            EXPECT_EQ (text (octave.value), std::to_string (std::stoi (shown) + delta))
                                << "the octave moves by one from the octave shown";
                            // The whole voicing moves, so the lowest note shifts by 12 semitones
                            // per octave step in the arrow's direction.
                            EXPECT_EQ (details.voicingMidiNotes().front(), sounding.front() + 12 * delta);
                        }
                    }
        }
}

// Tries every quality the library counts with five roots, and piano widths from 2 to 8 octaves.
TEST_F (ChordDetailsTest, ThePianoShowsEveryNoteOfEveryVoicing)
{
    // Both owners' pianos, from the narrowest to the widest, laid out around the chord or around the
    // preferred octave and then following the chord: a high chord is never cut off.
    for (int octaves = 2; octaves <= 8; ++octaves)
        for (std::uint32_t q = 0; q < MUP_QUALITY_COUNT; ++q)
        {
            const char* quality = mup_quality_get_short_code (static_cast<mup_chord_quality_t> (q));
            for (const char* root : { "C", "E", "G", "A", "B" })
            {
                mup::ui::ChordDetailsModel model;
                model.setChord (root, quality, "C", "Major", 0);
                mup::ui::ChordDetailsKeys following;
                // This piano starts at the position chosen for octave 4 and then follows the chord
                // through show(). The other piano is laid out once from the voicing itself.
                following.showOctaves (octaves, mup::ui::ChordDetailsKeys::firstKeyForOctaves (4, octaves));
                const int n = model.maxInversion();
                for (int base = 5; base <= 7; ++base)
                    for (int step = 0; step < 2 * n; ++step)
                    {
                        // Bases 5 to 7 with every step up to two cycles produce the highest and
                        // widest voicings, the ones most likely to run off the top key.
                        model.restoreVoicing (step, base);
                        const auto& voicing = model.voicingMidiNotes();
                        following.show (model, {}, false);
                        mup::ui::ChordDetailsKeys laidOut;
                        laidOut.showOctaves (octaves, mup::ui::ChordDetailsKeys::firstKeyForVoicing (voicing, 4, octaves));
                        // A piano starts on a C: a voicing wider than fits from the C below it
                        // keeps its top notes in view.
                        const bool fits = voicing.back() < voicing.front() / 12 * 12 + 12 * octaves;
                        for (const auto* keys : { &following, &laidOut })
                            for (const int note : voicing)
                            {
                                // When the voicing does not fit, only the top span must show: with
                                // a top note of 100 and 2 octaves, 100/12*12 is 96 and 96 minus 12
                                // is 84, so every note from 84 up must be on a key.
                                if (fits || note >= voicing.back() / 12 * 12 - 12 * (octaves - 1))
                                {
                                    ASSERT_TRUE (keys->piano().isMidiOnKeyboard (note))
                                        << root << quality << " step " << step << " at " << base << ": note " << note
                                        << " on a piano of " << octaves << " octaves from " << keys->piano().startMidi;
                                }
                            }
                    }
            }
        }
}

TEST_F (ChordDetailsTest, ClearShowsNoChordAnywhere)
{
    ChordDetails details;
    // Non-empty starting values prove that clear really called back with no notes and a
    // transparent colour, rather than never calling at all.
    juce::StringArray reportedNotes { "x" };
    juce::Colour reportedColour = juce::Colours::red;
    details.onChordNotesChanged = [&] (const juce::StringArray& notes, juce::Colour colour) {
        reportedNotes = notes;
        reportedColour = colour;
    };
    // An override is set first to show that clear also drops it: the numeral becomes the fixed
    // empty-panel text instead of V/V.
    details.setDegreeLabel ("V/V");
    details.clear (false);

    EXPECT_TRUE (details.isEmpty());
    EXPECT_EQ (text (details.degreeLabel()), "Chord");
    EXPECT_EQ (text (details.nameLabel()), "\u2014");
    EXPECT_EQ (text (details.notesLabel()), "");
    EXPECT_EQ (text (details.shapeLabel()), "");
    EXPECT_TRUE (details.voicingMidiNotes().empty());
    // Id 1 is the first item of each select, the one before C in the root list, which is the entry
    // an empty panel shows.
    EXPECT_EQ (details.rootSelect().getSelectedId(), 1);
    EXPECT_EQ (details.qualitySelect().getSelectedId(), 1);
    EXPECT_TRUE (details.neck().getShape().empty());
    EXPECT_TRUE (details.chordBox().getShape().empty());
    // Middle C, MIDI 60, carries no highlight once the panel is empty.
    EXPECT_EQ (details.piano().highlightFor (60), nullptr);

    const auto& band = details.band().getState();
    EXPECT_EQ (str (band.degree), "-");
    EXPECT_EQ (str (band.name), "\u2014");
    EXPECT_EQ (band.function, ChordHeader::outside);
    EXPECT_TRUE (band.chips.empty());
    EXPECT_EQ (band.activeChip, -1);
    EXPECT_TRUE (band.intervals.empty());
    EXPECT_TRUE (reportedNotes.isEmpty());
    EXPECT_EQ (reportedColour, juce::Colours::transparentBlack);
}

// Most setters report only when a value changes. The table fixes the exceptions: setChord and
// setFretMode report even for the same value, while the degree label, the correction speed and the
// keybind switch never report. A locked panel ignores steps and reports nothing.
TEST_F (ChordDetailsTest, NotificationFiresWhenAskedAndOnlyForAChange)
{
    struct Case
    {
        const char* what;
        std::function<void (ChordDetails&)> call;
        int fires;
    };
    // "FLAT" counts as the current flat style, so the comparison of styles ignores case.
    const Case cases[] = {
        { "setChord, even the same chord", [] (ChordDetails& d) { d.setChord ("C", "M", {}, "C", "Major", 0, true); }, 1 },
        { "setChord without notify", [] (ChordDetails& d) { d.setChord ("D", "m", {}, "C", "Major", 0, false); }, 0 },
        { "clear", [] (ChordDetails& d) { d.clear (true); }, 1 },
        { "setKey, a new key", [] (ChordDetails& d) { d.setKey ("G", true); }, 1 },
        { "setKey, the same key", [] (ChordDetails& d) { d.setKey ("C", true); }, 0 },
        { "setScale, a new scale", [] (ChordDetails& d) { d.setScale ("Dorian", true); }, 1 },
        { "setAccidentalStyle, the same", [] (ChordDetails& d) { d.setAccidentalStyle ("FLAT", true); }, 0 },
        { "setAccidentalStyle, new", [] (ChordDetails& d) { d.setAccidentalStyle ("sharp", true); }, 1 },
        { "setDegreeLabel never", [] (ChordDetails& d) { d.setDegreeLabel ("V/V"); }, 0 },
        { "setUseJazzSymbols", [] (ChordDetails& d) { d.setUseJazzSymbols (true, true); }, 1 },
        { "setAutoInversions, the same", [] (ChordDetails& d) { d.setAutoInversions (true, true); }, 0 },
        { "setOctaveCorrectionSpeed never", [] (ChordDetails& d) { d.setOctaveCorrectionSpeed (2.0f, true); }, 0 },
        { "setPreferredOctave", [] (ChordDetails& d) { d.setPreferredOctave (6, true); }, 1 },
        { "setInversion, new", [] (ChordDetails& d) { d.setInversion (1, true); }, 1 },
        { "setInversion, the same", [] (ChordDetails& d) { d.setInversion (0, true); }, 0 },
        { "cycleInversion", [] (ChordDetails& d) { d.cycleInversion (-1, true); }, 1 },
        { "cycleBaseOctave at the top", [] (ChordDetails& d) { d.restoreVoicing (0, 7, false); d.cycleBaseOctave (1, true); }, 0 },
        { "restoreVoicing", [] (ChordDetails& d) { d.restoreVoicing (2, 3, true); }, 1 },
        { "setVoicingPosition", [] (ChordDetails& d) { d.setVoicingPosition (1.0f, true); }, 1 },
        { "setVoicingIndex", [] (ChordDetails& d) { d.setVoicingIndex (1, true); }, 1 },
        { "cycleVoicing", [] (ChordDetails& d) { d.cycleVoicing (1, true); }, 1 },
        { "setShowNoteNames, the same", [] (ChordDetails& d) { d.setShowNoteNames (true, true); }, 0 },
        { "setShowNoteNames, new", [] (ChordDetails& d) { d.setShowNoteNames (false, true); }, 1 },
        { "setFretMode, even the same", [] (ChordDetails& d) { d.setFretMode ("note", true); }, 1 },
        { "setShowScaleOnFret12", [] (ChordDetails& d) { d.setShowScaleOnFret12 (false, true); }, 1 },
        { "setShowKeybinds never", [] (ChordDetails& d) { d.setShowKeybinds (false, true); }, 0 },
        { "setSaved", [] (ChordDetails& d) { d.setSaved (true, true); }, 1 },
        { "setLocked", [] (ChordDetails& d) { d.setLocked (true, true); }, 1 },
        { "setLocked, already locked", [] (ChordDetails& d) { d.setLocked (true, false); d.setLocked (true, true); }, 0 },
        { "cycleInversion while locked", [] (ChordDetails& d) { d.setLocked (true, false); d.cycleInversion (1, true); }, 0 },
        { "setFretViewOptions", [] (ChordDetails& d) { d.setFretViewOptions ({ 0, 1 }, true); }, 1 },
        { "toggleFretDiagram", [] (ChordDetails& d) { d.toggleFretDiagram (true); }, 1 },
    };
    for (const auto& c : cases)
    {
        // A fresh panel per case keeps one case's lock or key from changing whether the next one
        // reports.
        ChordDetails details;
        int fired = 0;
        details.onDetailsChanged = [&] { ++fired; };
        c.call (details);
        EXPECT_EQ (fired, c.fires) << c.what;
    }
}

// The root select holds one leading item plus the 12 roots, which makes 13. The quality select
// holds one leading item plus 14 qualities, from M through sus4.
TEST_F (ChordDetailsTest, TheSelectsListRootsInTheSpellingAndTheCommonQualities)
{
    ChordDetails details;
    auto& roots = details.rootSelect();
    auto& qualities = details.qualitySelect();
    EXPECT_EQ (roots.getComponentID(), "rootCombo");
    EXPECT_EQ (qualities.getComponentID(), "qualityCombo");
    EXPECT_FALSE (roots.getWantsKeyboardFocus());
    // The item id is the item index plus one, so root C is item 1 with id 2.
    ASSERT_EQ (roots.getNumItems(), 13);
    EXPECT_EQ (roots.getItemId (0), 1);
    EXPECT_EQ (str (roots.getItemText (1)), "C");
    EXPECT_EQ (str (roots.getItemText (2)), "Db");
    EXPECT_EQ (roots.getItemId (12), 13);
    ASSERT_EQ (qualities.getNumItems(), 15);
    EXPECT_EQ (str (qualities.getItemText (1)), "M");
    EXPECT_EQ (str (qualities.getItemText (14)), "sus4");

    details.setChord ("C#", "m7", {}, "C", "Major", 0, false);
    // C sharp is spelled Db under the default flat style and selects item 2, id 3, even though it
    // was asked for by its sharp name.
    EXPECT_EQ (roots.getSelectedId(), 1 + 2);
    EXPECT_EQ (str (roots.getText()), "Db");
    EXPECT_EQ (str (qualities.getText()), "m7");
}

// An unlisted quality must leave the quality select with no item chosen, and empty, whatever
// listed quality it showed before. Setting it that way must report neither an edit nor a change.
TEST_F (ChordDetailsTest, AQualityTheSelectDoesNotListSelectsNothingThereAndCanStillBeChanged)
{
    ChordDetails details;
    auto& qualities = details.qualitySelect();
    int edits = 0, changes = 0;
    details.onChordEdited = [&] (const juce::String&, const juce::String&) { ++edits; };
    details.onDetailsChanged = [&] { ++changes; };

    // B9 and A13 as the Palette strip shows them, after chords whose quality the select lists.
    const std::pair<const char*, const char*> chords[] = { { "B", "9" }, { "A", "13" }, { "D", "7alt" }, { "E", "m11" } };
    // Each listed quality comes before each unlisted one, so a selection left over from the
    // earlier chord would show up here.
    for (const auto& [root, quality] : chords)
        for (const char* before : { "M", "m7", "sus4" })
        {
            details.setChord (root, before, {}, "C", "Major", 0, false);
            ASSERT_EQ (str (qualities.getText()), before);
            details.setChord (root, quality, {}, "C", "Major", 0, false);
            EXPECT_EQ (str (details.quality()), quality);
            EXPECT_EQ (qualities.getSelectedId(), 0) << root << quality << " after " << before;
            EXPECT_EQ (str (qualities.getText()), "") << root << quality << " after " << before;
            EXPECT_EQ (str (details.rootSelect().getText()), root);
        }
    settle (20); // a late change report of the selection would arrive now
    EXPECT_EQ (edits, 0);
    EXPECT_EQ (changes, 0);

    // Still a select to pick from: any quality, the one it showed last included.
    userPicks (qualities, "m");
    EXPECT_EQ (str (details.quality()), "m");
    EXPECT_EQ (str (qualities.getText()), "m");
    // After m11 the select is empty again, and a pick of m, the quality it showed just before,
    // must still count as an edit. That makes the two edits counted below.
    details.setChord ("E", "m11", {}, "C", "Major", 0, false);
    userPicks (qualities, "m");
    EXPECT_EQ (str (details.quality()), "m");
    EXPECT_EQ (edits, 2);
}

// A change of spelling rebuilds the root items but must not count as a pick, even though the
// select's shown text changes.
TEST_F (ChordDetailsTest, RespellingRefillsTheRootSelectWithoutCountingAsAnEdit)
{
    ChordDetails details;
    // The chord is put into first inversion before the callbacks are set, so a refill that reset
    // the voicing would show in the voicing-state check.
    details.setChord ("Db", "M", {}, "C", "Major", 2, false);
    details.cycleInversion (1, false);
    const auto before = details.voicingState();
    int edits = 0, changes = 0;
    details.onChordEdited = [&] (const juce::String&, const juce::String&) { ++edits; };
    details.onDetailsChanged = [&] { ++changes; };

    details.setAccidentalStyle ("sharp", false);
    settle (20); // any late change report of the refill would arrive now
    // Under the sharp style, item 2 is respelled C# and the select shows it, while the stored root
    // keeps its flat name.
    EXPECT_EQ (str (details.rootSelect().getItemText (2)), "C#");
    EXPECT_EQ (str (details.rootSelect().getText()), "C#");
    EXPECT_EQ (str (details.root()), "Db") << "the stored root keeps its name";
    EXPECT_EQ (details.voicingState(), before);
    EXPECT_EQ (edits, 0);
    EXPECT_EQ (changes, 0);

    // An empty panel keeps id 1 through a refill, and the refill still counts as no edit.
    details.clear (false);
    details.setAccidentalStyle ("flat", false);
    settle (20);
    EXPECT_EQ (edits, 0);
    EXPECT_EQ (details.rootSelect().getSelectedId(), 1);
}

// Edits come from user picks alone. A root pick keeps the current quality, the same quality picked
// again does nothing, and picking the leading root item empties the panel and reports two empty
// strings.
TEST_F (ChordDetailsTest, AUserPickInTheSelectsEditsTheChord)
{
    ChordDetails details;
    details.setKey ("G", false);
    juce::StringArray edits;
    int changes = 0;
    details.onChordEdited = [&] (const juce::String& root, const juce::String& quality) { edits.add (root + "|" + quality); };
    details.onDetailsChanged = [&] { ++changes; };

    // triggerClick is asynchronous in JUCE, so settle runs the message loop before the index is
    // read.
    details.voicingStepper().next.triggerClick();
    settle();
    ASSERT_EQ (details.voicingIndex(), 1);

    userPicks (details.rootSelect(), "F");
    EXPECT_EQ (details.root(), "F");
    // Any new chord restarts at shape index 0, even though the old chord had moved on to index 1.
    EXPECT_EQ (details.voicingIndex(), 0) << "a new chord starts at its best shape";
    userPicks (details.qualitySelect(), "m7");
    EXPECT_EQ (details.quality(), "m7");
    EXPECT_EQ (details.key(), "G");
    userPicks (details.qualitySelect(), "m7"); // the same text: nothing
    userPicks (details.rootSelect(), "\u2014");
    EXPECT_TRUE (details.isEmpty());
    EXPECT_EQ (edits, juce::StringArray ({ "F|M", "F|m7", "|" }));
    // Four changes: one for the voicing step and one for each of the three edits. The repeated m7
    // pick adds nothing.
    EXPECT_EQ (changes, 3 + 1); // the voicing step, then one per edit

    // Locked, a pick is ignored and the select shows the chord again.
    details.setChord ("A", "m", {}, "G", "Major", 0, false);
    // While locked, a pick is undone and the select shows A again. No edit is reported, so the
    // count stays at 3.
    details.setLocked (true, false);
    userPicks (details.rootSelect(), "E");
    EXPECT_EQ (details.root(), "A");
    EXPECT_EQ (str (details.rootSelect().getText()), "A");
    EXPECT_EQ (edits.size(), 3);
}

// Cards mode at this size gives a 3-octave piano, which the scroll checks below depend on.
TEST_F (ChordDetailsTest, ThePianoShowsTheVoicingAndTheScaleAndFollowsTheVoicing)
{
    ChordDetails details;
    details.setCardsMode (true, 96);
    details.setSize (1098, 775);
    details.setChord ("D", "M", {}, "D", "Major", 0, false); // D4 F#4 A4
    auto& piano = details.piano();

    ASSERT_NE (piano.highlightFor (62), nullptr);
    // D4 (62) is marked as the root and F#4 (66) as a chord tone. E4 (64) is in the scale but not
    // in the chord, so it gets no highlight: the scale is kept only as a set of pitch classes.
    EXPECT_EQ (piano.highlightFor (62)->role, mup::PianoWidget::HighlightRole::Root);
    EXPECT_EQ (piano.highlightFor (66)->role, mup::PianoWidget::HighlightRole::Chord);
    EXPECT_EQ (piano.highlightFor (64), nullptr);
    // The D major pitch classes start at the tonic, 2, and wrap past 11 to 1 for C sharp; the
    // collected list keeps that scale order.
    EXPECT_EQ (piano.getScalePcs(), (std::unordered_set<int> { 2, 4, 6, 7, 9, 11, 1 }));
    EXPECT_EQ (details.collectScalePitchClasses(), (std::vector<int> { 2, 4, 6, 7, 9, 11, 1 }));

    // A voicing above the last key scrolls up by whole octaves plus one; below the first, down.
    ASSERT_EQ (piano.numOctaves, 3);
    const int start = piano.startMidi;
    // D7 to A7 is MIDI 98 to 105, above the last key, so the piano moves up by whole octaves until
    // both ends show.
    details.restoreVoicing (0, 7, false); // D7..A7: 98..105
    EXPECT_GT (piano.startMidi, start);
    EXPECT_EQ ((piano.startMidi - start) % 12, 0);
    EXPECT_TRUE (piano.isMidiOnKeyboard (98) && piano.isMidiOnKeyboard (105));
    details.restoreVoicing (0, 2, false); // D2..A2
    EXPECT_TRUE (piano.isMidiOnKeyboard (38) && piano.isMidiOnKeyboard (45));
    EXPECT_EQ ((piano.startMidi - start) % 12, 0);
    details.restoreVoicing (0, 7, false);
    details.setChord ("C", "M", {}, "D", "Major", 0, false);
    // C2 is MIDI 36, and the piano stops at a start of 24 rather than scrolling lower.
    details.restoreVoicing (0, 2, false); // C2: a whole octave plus one below would pass 24
    EXPECT_EQ (piano.startMidi, 24) << "never below MIDI 24";

    // One switch clears the scale from the piano and from both fret figures together.
    details.setShowScaleOnFret12 (false, false);
    EXPECT_TRUE (piano.getScalePcs().empty());
    EXPECT_TRUE (details.neck().getHighlights().empty());
    EXPECT_TRUE (details.chordBox().getHighlights().empty());
    details.setShowScaleOnFret12 (true, false);
    EXPECT_FALSE (details.neck().getHighlights().empty());

    // A key that is not a note shows no scale, and nothing else changes.
    details.setKey ("X", false);
    EXPECT_TRUE (details.collectScalePitchClasses().empty());
    EXPECT_TRUE (piano.getScalePcs().empty());
    EXPECT_NE (piano.highlightFor (36), nullptr);
}

TEST_F (ChordDetailsTest, TheSelectedGuitarVoicingGoesOnBothFigures)
{
    ChordDetails details;
    // Ranked with a limit of 10, the same way the panel is expected to rank them, so index i on
    // the panel must be ranked[i] here.
    const auto ranked = mup::getRankedVoicings ("C", "M", mup::qualityIntervals ("M"), 10);
    ASSERT_GE (ranked.size(), 2u);
    for (int index : { 0, 1 })
    {
        details.setVoicingIndex (index, false);
        const auto& shape = ranked[(size_t) index];
        EXPECT_EQ (text (details.shapeLabel()), shape.fretString());
        for (int string = 0; string < 6; ++string)
        {
            // A string that is absent from the diagram pairs stays empty, which is how a string
            // with no fret to play is expected on both figures.
            std::optional<int> fret;
            for (const auto& [s, f] : mup::shapeToDiagram (shape))
                if (s == string)
                    fret = f;
            EXPECT_EQ (details.neck().getShape().at (string), fret) << "string " << string;
            EXPECT_EQ (details.chordBox().getShape().at (string), fret) << "string " << string;
        }
        EXPECT_EQ (details.neck().getRootPc(), 0);
    }
    // After index 1 the stepper shows 2 over the ranked count, which assumes the panel found as
    // many shapes as this ranking did.
    EXPECT_EQ (text (details.voicingStepper().value), "2/" + std::to_string (ranked.size()));

    // A change of spelling reaches the neck and the box alike.
    details.setAccidentalStyle ("sharp", false);
    EXPECT_EQ (details.neck().getAccidentalStyle(), "sharp");
    EXPECT_EQ (details.chordBox().getAccidentalStyle(), "sharp");
}

// Each figure stores its own options. The first field tracks which way the figure lies and the
// second tracks left-handed mirroring, which the switch follows. Whatever fretViewOptions reports
// comes from the active figure.
TEST_F (ChordDetailsTest, EachFigureKeepsItsOwnViewOptions)
{
    ChordDetails details;
    details.setFretViewOptions ({ 0, 1 }, false);
    EXPECT_EQ (details.neck().getViewOptions(), (mup::ui::FretViewOptions { 0, 1 }));
    // While the neck is active, the box takes only the mirroring and keeps its first field.
    EXPECT_EQ (details.chordBox().getViewOptions(), (mup::FretViewOptions { 1, 1 })) << "the box keeps its orientation while the neck is active";
    EXPECT_TRUE (details.leftHandedSwitch().getToggleState());
    EXPECT_EQ (details.fretViewOptions(), (mup::FretViewOptions { 0, 1 }));

    details.toggleFretDiagram (false);
    EXPECT_FALSE (details.usesFret12Diagram());
    EXPECT_TRUE (details.chordBox().isVisible());
    EXPECT_EQ (details.fretViewOptions(), (mup::FretViewOptions { 1, 1 }));
    // With the box active, new options go to the box in full and to the neck as well.
    details.setFretViewOptions ({ 0, 0 }, false); // with the box active the orientation applies
    EXPECT_EQ (details.chordBox().getViewOptions(), (mup::FretViewOptions { 0, 0 }));
    EXPECT_EQ (details.neck().getViewOptions(), (mup::ui::FretViewOptions { 0, 0 }));

    // Set directly on the box, bypassing the panel, so the toggles below show what each figure
    // restores from its own state.
    details.chordBox().setViewOptions ({ 0, 1 });
    details.toggleFretDiagram (false);
    details.toggleFretDiagram (false);
    EXPECT_EQ (details.chordBox().getViewOptions(), (mup::FretViewOptions { 1, 1 })) << "vertical again, own mirroring";
    details.toggleFretDiagram (false);
    EXPECT_EQ (details.neck().getViewOptions(), (mup::ui::FretViewOptions { 0, 0 })) << "horizontal, own mirroring";
}

TEST_F (ChordDetailsTest, KeyHintsFollowTheBindingsAndTheSwitch)
{
    // The bindings are shared through this single instance, so resetAll at the end restores them
    // for tests that run later.
    auto& keys = mup::KeybindMap::instance();
    ChordDetails details;
    EXPECT_EQ (text (details.inversionStepper().tag), "Inversion  \u2190 \u2192  ");
    EXPECT_EQ (text (details.octaveStepper().tag), "Octave  \u2193 \u2191  ");
    EXPECT_EQ (text (details.voicingStepper().tag), "Guitar Voicing  V  ");
    EXPECT_EQ (str (details.showNotesSwitch().getKeyHint()), "N");
    EXPECT_EQ (str (details.showScaleSwitch().getKeyHint()), "I");
    EXPECT_EQ (str (details.fretViewButton().getButtonText()), "Fret View [/]");
    EXPECT_EQ (str (details.fretViewButton().getTooltip()), "Switch to 5-fret chord diagram (/)");

    const std::pair<juce::Button*, const char*> tooltips[] = {
        { &details.voicingStepper().previous, "Previous guitar voicing (Shift+V)" },
        { &details.voicingStepper().next, "Next guitar voicing [V]" },
        { &details.inversionStepper().previous, "Previous inversion [\u2190]" },
        { &details.inversionStepper().next, "Next inversion [\u2192]" },
        { &details.octaveStepper().previous, "Lower chord octave [\u2193]" },
        { &details.octaveStepper().next, "Raise chord octave [\u2191]" },
        { &details.showNotesSwitch(), "Toggle note name display on fretboard [N]" },
        { &details.showScaleSwitch(), "Toggle scale display on fretboard [I]" },
        { &details.leftHandedSwitch(), "Mirror the fretboards for left-handed players [M]" },
    };
    for (const auto& [button, tooltip] : tooltips)
        EXPECT_EQ (str (button->getTooltip()), tooltip);

    // Rebinding reaches the tags at once (a change message), not the tooltips.
    keys.set ("inversion_up", juce::KeyPress ('k'));
    // An empty key press leaves the action with no key at all.
    keys.set ("scale_fret12", juce::KeyPress());
    settle (20);
    // Tags are rebuilt from a change message, so settle must run first. Tooltips keep the text
    // they were built with.
    EXPECT_EQ (text (details.inversionStepper().tag), "Inversion  \u2190 K  ");
    EXPECT_EQ (str (details.inversionStepper().next.getTooltip()), "Next inversion [\u2192]");
    EXPECT_EQ (str (details.showScaleSwitch().getKeyHint()), "") << "an unbound key gives no badge";

    // With hints off, the tags, the button text and the switch badges drop their keys, but the
    // fret view tooltip still names its key.
    details.setShowKeybinds (false, true);
    EXPECT_EQ (text (details.inversionStepper().tag), "Inversion");
    EXPECT_EQ (text (details.octaveStepper().tag), "Octave");
    EXPECT_EQ (text (details.voicingStepper().tag), "Guitar Voicing");
    EXPECT_EQ (str (details.showNotesSwitch().getKeyHint()), "");
    EXPECT_EQ (str (details.fretViewButton().getButtonText()), "Fret View");
    // The fret view tooltip always names the other figure, so it changes after a toggle.
    EXPECT_EQ (str (details.fretViewButton().getTooltip()), "Switch to 5-fret chord diagram (/)") << "the tooltip still names the key";
    details.toggleFretDiagram (false);
    EXPECT_EQ (str (details.fretViewButton().getTooltip()), "Switch to 12-fret neck view (/)");
    keys.resetAll();
}

TEST_F (ChordDetailsTest, TheHoverLabelShowsTheNoteUnderTheMouse)
{
    ChordDetails details;
    // The natural size is where the right edge is measured, and that edge must stay put as the
    // text grows.
    details.setSize (details.naturalWidth(), details.naturalHeight());
    auto& hover = details.hoverLabel();
    const int right = hover.getRight();
    details.updateFretHoverLabel (juce::String::fromUTF8 ("G\u266F"
                                                          "3"));
    EXPECT_EQ (text (hover), "G\u266F"
                             "3");
    EXPECT_EQ (hover.height, 16.0f);
    EXPECT_FALSE (hover.bold);
    // The label keeps its right edge and grows to the left, so longer note names never shift the
    // figures beside it.
    EXPECT_EQ (hover.getRight(), right) << "right-justified: it grows to the left";
    EXPECT_GT (hover.getWidth(), 6);
    details.updateFretHoverLabel ({});
    EXPECT_EQ (text (hover), "");

    // Cards mode at this size switches the label to larger bold text that is left-aligned and
    // vertically centred.
    details.setCardsMode (true, 96);
    details.setSize (1098, 775);
    details.updateFretHoverLabel ("E2");
    EXPECT_EQ (hover.height, 22.0f);
    EXPECT_TRUE (hover.bold);
    EXPECT_EQ (hover.getJustificationType(), juce::Justification::centredLeft);
}

} // namespace
} // namespace mup::test
