// The chord details state without any component: how a chord is voiced when it arrives, how the
// steps move it, what auto inversion remembers, the octave pull, the guitar voicings, lock and
// saved, the shared reference, and that no note outside MIDI ever leaves it.
#include "core/GuitarVoicings.h"
#include "core/MusicTheory.h"
#include "core/mup_qualities.h"
#include "ui/browser/ChordDetailsModel.h"
#include "ui/browser/ChordVoicing.h"

#include <gtest/gtest.h>

namespace mup::ui
{
namespace
{

using Notes = std::vector<int>;
using State = ChordDetailsModel::VoicingState;

/** The notes as one readable text, so a failure prints them. */
std::string joined (const juce::StringArray& notes)
{
    // Joining with single spaces turns the StringArray into one std::string, so a failed EXPECT_EQ
    // prints the whole spelling, such as "D5 F5 A5", in one message.
    return notes.joinIntoString (" ").toStdString();
}

/** A model showing one chord in C major, the way a page sets it. */
ChordDetailsModel modelWith (const char* root, const char* quality = "M")
{
    ChordDetailsModel model;
    // The key is always C Major here, and the trailing 0 is the stored guitar voicing index; the
    // voicing test below shows 99 clamped to the last shape and a negative value starting at the
    // first.
    model.setChord (root, quality, "C", "Major", 0);
    return model;
}

TEST (ChordDetailsModel, AFirstChordStartsInRootPositionInThePreferredOctave)
{
    ChordDetailsModel model;
    // Set before the first chord so that chord lands in octave 5 rather than the 4 the other tests
    // start from.
    model.setPreferredOctave (5);
    model.setChord ("D", "m", "C", "Major", 0);
    EXPECT_EQ (model.voicingState().inversionStep, 0);
    EXPECT_EQ (model.baseOctave(), 5);
    // A MIDI number is 12 × (octave + 1) plus the pitch class: D5 is 12 × 6 + 2 = 74, then F5 77
    // and A5 81.
    EXPECT_EQ (model.voicingMidiNotes(), (Notes { 74, 77, 81 }));
    EXPECT_EQ (joined (model.notes()), "D5 F5 A5");
    // Even the first chord becomes the remembered reference, and rootPc 2 is D's pitch class.
    EXPECT_EQ (model.autoInversionState().referenceNotes, model.voicingMidiNotes());
    EXPECT_EQ (model.autoInversionState().rootPc, 2);

    // With auto inversion off every chord starts over, whatever was remembered.
    model.setAutoInversions (false);
    model.cycleInversion (1);
    model.setChord ("G", "M", "C", "Major", 0);
    // The triple is inversion step, base octave and guitar voicing index: the step 1 from the
    // cycle is forgotten and the preferred base 5 is kept.
    EXPECT_EQ (model.voicingState(), (State { 0, 5, 0 }));
}

TEST (ChordDetailsModel, AutoInversionLeadsEachChordFromTheLastOne)
{
    struct Case
    {
        const char* what;
        const char* from;
        const char* to;
        float speed;
        Notes voicing;
        int step;
    };
    // Each case leads from C E G at 60 64 67. With no pull, F becomes step -1, its last inversion
    // an octave down, C4 F4 A4, which keeps the common C at 60; with half pull it lands in root
    // position F4 A4 C5. Coming back from F4 A4 C5, step 1 gives the first inversion E4 G4 C5.
    const Case cases[] = {
        { "C to F, half pull", "C", "F", 0.5f, { 65, 69, 72 }, 0 },
        { "C to F, no pull", "C", "F", 0.0f, { 60, 65, 69 }, -1 },
        { "F to C", "F", "C", 0.5f, { 64, 67, 72 }, 1 },
    };
    for (const auto& c : cases)
    {
        ChordDetailsModel model;
        // Set before the first chord so the lead to the second one already uses this pull.
        model.setOctaveCorrectionSpeed (c.speed);
        model.setChord (c.from, "M", "C", "Major", 0); // the first chord: root position in octave 4
        model.setChord (c.to, "M", "C", "Major", 0);
        EXPECT_EQ (model.voicingMidiNotes(), c.voicing) << c.what;
        EXPECT_EQ (model.inversionStep(), c.step) << c.what;
        // A move below or above base 4 is stored as a negative or larger step, never as a changed
        // base, as the -1 in the no-pull case shows.
        EXPECT_EQ (model.baseOctave(), 4) << c.what << ": the octave lives in the step";
        EXPECT_EQ (model.autoInversionState().referenceNotes, c.voicing) << c.what;
    }
}

TEST (ChordDetailsModel, StepsMoveThroughInversionsAndOctaves)
{
    struct Case
    {
        const char* what;
        State start;
        std::function<bool (ChordDetailsModel&)> change;
        State expected;
        bool changed;
    };
    // For a three-note chord, inversion = step mod 3 and octave shift = floor(step / 3), so 3 is
    // root position an octave up and -1 is the last inversion an octave down. At base 7 or 2 the
    // inversion steps wrap inside that octave instead. An octave change the base cannot take, as
    // down from base 2 with step 4, is taken from the step: 4 becomes 1.
    const Case cases[] = {
        { "next inversion", { 0, 4, 0 }, [] (auto& m) { return m.cycleInversion (1); }, { 1, 4, 0 }, true },
        { "next after the last: root position an octave up", { 2, 4, 0 }, [] (auto& m) { return m.cycleInversion (1); }, { 3, 4, 0 }, true },
        { "previous before root position: last inversion an octave down", { 0, 4, 0 }, [] (auto& m) { return m.cycleInversion (-1); }, { -1, 4, 0 }, true },
        { "next at octave 7 in the last inversion wraps to root position in 7", { 2, 7, 0 }, [] (auto& m) { return m.cycleInversion (1); }, { 0, 7, 0 }, true },
        { "previous at octave 2 in root position gives the last inversion in 2", { 0, 2, 0 }, [] (auto& m) { return m.cycleInversion (-1); }, { 2, 2, 0 }, true },
        { "octave up", { 1, 4, 0 }, [] (auto& m) { return m.cycleBaseOctave (1); }, { 1, 5, 0 }, true },
        { "octave down at 2 stays", { 1, 2, 0 }, [] (auto& m) { return m.cycleBaseOctave (-1); }, { 1, 2, 0 }, false },
        { "octave up from the top octave stays", { 3, 6, 0 }, [] (auto& m) { return m.cycleBaseOctave (1); }, { 3, 6, 0 }, false },
        { "octave down at base 2 lowers the carried octave", { 4, 2, 0 }, [] (auto& m) { return m.cycleBaseOctave (-1); }, { 1, 2, 0 }, true },
        { "octave up at base 7 raises the carried octave", { -5, 7, 0 }, [] (auto& m) { return m.cycleBaseOctave (1); }, { -2, 7, 0 }, true },
        { "octave down moves the base first", { 4, 5, 0 }, [] (auto& m) { return m.cycleBaseOctave (-1); }, { 4, 4, 0 }, true },
        { "set inversion drops the octave shift", { 4, 4, 0 }, [] (auto& m) { return m.setInversion (2); }, { 2, 4, 0 }, true },
        { "set inversion past the last", { 0, 4, 0 }, [] (auto& m) { return m.setInversion (9); }, { 2, 4, 0 }, true },
        { "set a negative inversion", { 2, 4, 0 }, [] (auto& m) { return m.setInversion (-1); }, { 0, 4, 0 }, true },
        { "the same inversion again", { 1, 4, 0 }, [] (auto& m) { return m.setInversion (1); }, { 1, 4, 0 }, false },
        { "voicing position 0", { 1, 5, 0 }, [] (auto& m) { return m.setVoicingPosition (0.0f); }, { 0, 2, 0 }, true },
        { "voicing position 1", { 1, 5, 0 }, [] (auto& m) { return m.setVoicingPosition (1.0f); }, { 2, 7, 0 }, true },
    };
    for (const auto& c : cases)
    {
        auto model = modelWith ("C");
        model.restoreVoicing (c.start.inversionStep, c.start.baseOctave);
        // Each change reports whether the state moved; false marks the clamped cases where nothing
        // changed.
        EXPECT_EQ (c.change (model), c.changed) << c.what;
        EXPECT_EQ (model.voicingState(), c.expected) << c.what;
        // Every case, including a refused step, leaves the reference equal to the notes now
        // sounding.
        EXPECT_EQ (model.autoInversionState().referenceNotes, model.voicingMidiNotes()) << c.what << ": remembered";
    }
}

TEST (ChordDetailsModel, TheInversionShownAndTheOctavePlayedComeFromTheStep)
{
    auto model = modelWith ("C", "9");
    model.restoreVoicing (-1, 4);
    // Step -1 on this five-note chord is inversion 4 carried one octave down, so the effective
    // octave is 3 under base 4 and the voicing starts on the ninth, D, at 62.
    EXPECT_EQ (model.inversion(), 4);
    EXPECT_EQ (model.effectiveMidiOctave(), 3);
    EXPECT_EQ (model.voicingMidiNotes(), (Notes { 62, 64, 67, 70, 72 }));
    EXPECT_EQ (model.maxInversion(), 5);
}

TEST (ChordDetailsModel, AChordThatWouldPassTheTopNoteMovesDownWholeAndTheOctaveSaysWhere)
{
    struct Case
    {
        const char* what;
        const char* quality;
        int step;
        State state; // the step carries the octave it sounds in
        int octave;
        Notes voicing;
        const char* names;
    };
    // B ninth at step 4 in base 7 would pass the top note, so the whole chord drops an octave: the
    // stored step becomes 4 - 5 = -1 and it sounds in octave 6, up to B8 at 119. The thirteenth
    // drops two octaves, 6 - 2 × 7 = -8, into octave 5.
    const Case cases[] = {
        { "B ninth, fourth inversion", "9", 4, { -1, 7, 0 }, 6, { 109, 111, 114, 117, 119 }, "D\u266D"
                                                                                             "8 E\u266D"
                                                                                             "8 G\u266D"
                                                                                             "8 A8 B8" },
        { "B thirteenth, last inversion", "13", 6, { -8, 7, 0 }, 5, { 104, 105, 107, 109, 111, 112, 114 }, "A\u266D"
                                                                                                           "7 A7 B7 D\u266D"
                                                                                                           "8 E\u266D"
                                                                                                           "8 E8 G\u266D"
                                                                                                           "8" },
    };
    for (const auto& c : cases)
    {
        auto model = modelWith ("B", c.quality);
        model.restoreVoicing (c.step, 7);
        // Only step and base are compared; the guitar voicing index is taken from the model
        // itself.
        EXPECT_EQ (model.voicingState(), (State { c.state.inversionStep, c.state.baseOctave, model.voicingIndex() })) << c.what;
        EXPECT_EQ (model.effectiveMidiOctave(), c.octave) << c.what;
        EXPECT_EQ (model.highestOctave(), c.octave) << c.what;
        EXPECT_EQ (model.voicingMidiNotes(), c.voicing) << c.what;
        EXPECT_EQ (joined (model.notes()), c.names) << c.what;
        EXPECT_EQ (model.autoInversionState().referenceNotes, c.voicing) << c.what;
    }

    // Every tone of every chord sounds, at every step of every octave, and never above B8.
    for (std::uint32_t q = 0; q < MUP_QUALITY_COUNT; ++q)
    {
        const char* quality = mup_quality_get_short_code (static_cast<mup_chord_quality_t> (q));
        for (const char* root : { "C", "F#", "A", "B" })
            for (int octave = kLowestChordOctave; octave <= kHighestChordOctave; ++octave)
                for (int step = -10; step <= 20; ++step)
                {
                    auto chord = modelWith (root, quality);
                    // Steps from -10 to 20 run far past any inversion count, so this exercises the
                    // clamping rather than ordinary use.
                    chord.restoreVoicing (step, octave);
                    const auto& voicing = chord.voicingMidiNotes();
                    // No tone may be dropped to fit under the top: the voicing keeps one note per
                    // interval.
                    ASSERT_EQ (voicing.size(), chord.intervals().size()) << root << quality << " step " << step;
                    // The last note is taken as the highest, as the voicings in this file are
                    // listed low to high.
                    EXPECT_LE (voicing.back(), kHighestChordNote) << root << quality << " step " << step;
                    EXPECT_LE (chord.effectiveMidiOctave(), chord.highestOctave());
                    EXPECT_EQ (chord.notes().size(), (int) voicing.size());
                }
    }
}

TEST (ChordDetailsModel, ThePreferredOctavePullsTheChordButNotTheRememberedVoicing)
{
    struct Case
    {
        float speed;
        int preferred;
        int expectedBase;
    };
    // From base 3 toward 6, speed 0.5 lands on 5, full speed reaches 6 and speed 0 stays at 3;
    // full speed toward 1 stops at 2, the lowest base.
    const Case cases[] = { { 0.5f, 6, 5 }, { 1.0f, 6, 6 }, { 0.0f, 6, 3 }, { 1.0f, 1, 2 } };
    for (const auto& c : cases)
    {
        auto model = modelWith ("C");
        model.setOctaveCorrectionSpeed (c.speed); // re-runs auto inversion: before the voicing is set
        model.restoreVoicing (0, 3);
        const auto remembered = model.autoInversionState();
        EXPECT_TRUE (model.setPreferredOctave (c.preferred));
        EXPECT_EQ (model.baseOctave(), c.expectedBase) << "speed " << c.speed << " toward " << c.preferred;
        EXPECT_EQ (model.voicingMidiNotes().front(), 12 * (c.expectedBase + 1));
        // The pull re-voices the chord, but the reference for the next lead keeps the voicing from
        // before it.
        EXPECT_EQ (model.autoInversionState(), remembered);
        EXPECT_FALSE (model.setPreferredOctave (c.preferred)) << "the same octave again";
    }

    ChordDetailsModel model;
    // 2.0 is clamped to 1.0, a change from the default, so true; 1.5 clamps to that same 1.0 and
    // reports no change.
    EXPECT_TRUE (model.setOctaveCorrectionSpeed (2.0f));
    EXPECT_EQ (model.octaveCorrectionSpeed(), 1.0f);
    EXPECT_FALSE (model.setOctaveCorrectionSpeed (1.5f));
    // Preferred 12 clamps to 8, while the default base derived from it stops at 7.
    EXPECT_TRUE (model.setPreferredOctave (12));
    EXPECT_EQ (model.preferredOctave(), 8);
    EXPECT_EQ (model.defaultBaseOctave(), 7);
}

TEST (ChordDetailsModel, GuitarVoicingsComeRankedBestFirstAndCycle)
{
    auto model = modelWith ("C");
    // The expected list comes straight from the core ranking with a limit of 10, so the model must
    // keep both its order and its length.
    const auto expected = getRankedVoicings ("C", "M", qualityIntervals ("M"), 10);
    ASSERT_GE (model.voicingCount(), 2);
    ASSERT_EQ (model.voicingCount(), (int) expected.size());
    for (int i = 0; i < model.voicingCount(); ++i)
        EXPECT_EQ (model.rankedVoicings()[(size_t) i].fretString(), expected[(size_t) i].fretString()) << i;
    EXPECT_EQ (model.voicingIndex(), 0);
    EXPECT_EQ (model.selectedShape()->fretString(), expected.front().fretString());

    EXPECT_TRUE (model.cycleVoicing (-1));
    EXPECT_EQ (model.voicingIndex(), model.voicingCount() - 1);
    EXPECT_TRUE (model.cycleVoicing (1));
    EXPECT_EQ (model.voicingIndex(), 0);
    EXPECT_TRUE (model.setVoicingIndex (99));
    EXPECT_EQ (model.voicingIndex(), model.voicingCount() - 1);

    // A stored index beyond the list is clamped; a negative one starts at the best shape.
    model.setChord ("C", "M", "C", "Major", 99);
    EXPECT_EQ (model.voicingIndex(), model.voicingCount() - 1);
    model.setChord ("C", "M", "C", "Major", -4);
    EXPECT_EQ (model.voicingIndex(), 0);
}

TEST (ChordDetailsModel, AChordWithoutGuitarShapesHasNoVoicingIndex)
{
    auto model = modelWith ("H"); // not a note: voiced on C, no shapes
    EXPECT_EQ (model.voicingCount(), 0);
    EXPECT_EQ (model.voicingIndex(), -1);
    EXPECT_EQ (model.selectedShape(), nullptr);
    EXPECT_FALSE (model.cycleVoicing (1));
    EXPECT_FALSE (model.setVoicingIndex (0));
    EXPECT_EQ (model.voicingIndex(), -1);
    // The tones still sound, as a C triad in octave 4, while the root text stays as given.
    EXPECT_EQ (model.voicingMidiNotes(), (Notes { 60, 64, 67 }));
    EXPECT_EQ (model.root(), "H");
}

TEST (ChordDetailsModel, AnEmptyRootKeepsTheTextsButVoicesNothing)
{
    auto model = modelWith ("");
    EXPECT_TRUE (model.isEmpty());
    // Only the root is empty: the quality text survives, yet there are no notes, shapes or
    // inversions, and each step refuses.
    EXPECT_EQ (model.quality(), "M");
    EXPECT_TRUE (model.voicingMidiNotes().empty());
    EXPECT_TRUE (model.notes().isEmpty());
    EXPECT_EQ (model.voicingCount(), 0);
    EXPECT_EQ (model.maxInversion(), 0);
    EXPECT_FALSE (model.cycleInversion (1));
    EXPECT_FALSE (model.restoreVoicing (1, 5));
    EXPECT_FALSE (model.setVoicingPosition (0.5f));
}

TEST (ChordDetailsModel, LockFreezesTheVoicingAndImpliesSaved)
{
    auto model = modelWith ("C");
    model.cycleInversion (1);
    const auto before = model.voicingState();

    // Locking turns saved on and auto inversion off, but leaves the current notes where they are.
    EXPECT_TRUE (model.setLocked (true));
    EXPECT_TRUE (model.isSaved());
    EXPECT_FALSE (model.useAutoInversions());
    EXPECT_EQ (model.voicingState(), before) << "locking never re-voices";

    EXPECT_FALSE (model.cycleInversion (1));
    EXPECT_FALSE (model.cycleBaseOctave (1));
    EXPECT_FALSE (model.setInversion (0));
    EXPECT_FALSE (model.setVoicingPosition (1.0f));
    EXPECT_FALSE (model.cycleVoicing (1));
    EXPECT_FALSE (model.setVoicingIndex (2));
    EXPECT_EQ (model.voicingState(), before);

    // Only restoreVoicing gets through a lock; every interactive step above is refused.
    EXPECT_TRUE (model.restoreVoicing (2, 5)) << "a stored voicing still applies";
    EXPECT_EQ (model.voicingState(), (State { 2, 5, 0 }));

    // A saved voicing is never re-voiced: unlocking keeps auto inversion off until unsaved.
    EXPECT_TRUE (model.setLocked (false));
    EXPECT_TRUE (model.isSaved());
    EXPECT_FALSE (model.useAutoInversions());
    // Auto inversion comes back only when both lock and saved are off.
    EXPECT_TRUE (model.setSaved (false));
    EXPECT_TRUE (model.useAutoInversions());

    // Saving while unlocked turns auto inversion off; unsaving while locked keeps it off.
    EXPECT_TRUE (model.setSaved (true));
    EXPECT_FALSE (model.useAutoInversions());
    model.setLocked (true);
    model.setSaved (false);
    EXPECT_FALSE (model.useAutoInversions());
}

TEST (ChordDetailsModel, TurningAutoInversionOnLeadsFromTheRememberedVoicing)
{
    auto model = modelWith ("C");
    model.setAutoInversions (false);
    // With auto inversion off each chord still updates the reference, so this F is replaced by the
    // C that follows.
    model.setChord ("F", "M", "C", "Major", 0); // root position, F4 A4 C5, remembered
    model.setChord ("C", "M", "C", "Major", 0);
    EXPECT_EQ (model.voicingMidiNotes(), (Notes { 60, 64, 67 }));
    // Turning it on re-leads the current chord from the reference, which is now C itself, so
    // nothing moves; the true reports the setting change.
    EXPECT_TRUE (model.setAutoInversions (true)); // leads from C itself: stays
    EXPECT_EQ (model.voicingMidiNotes(), (Notes { 60, 64, 67 }));
    EXPECT_FALSE (model.setAutoInversions (true));
}

TEST (ChordDetailsModel, ASharedReferenceCarriesVoiceLeadingAcrossPanels)
{
    ChordDetailsModel scaleTab, paletteTab;
    ChordDetailsModel::AutoInversionState shared;

    scaleTab.setChord ("C", "M", "C", "Major", 0);
    // Attaching to an empty shared state copies this model's own reference and root into it.
    scaleTab.setSharedAutoInversionState (&shared);
    EXPECT_EQ (shared.referenceNotes, (Notes { 60, 64, 67 })) << "an empty shared state takes the own reference";
    EXPECT_EQ (shared.rootPc, 0);

    paletteTab.setSharedAutoInversionState (&shared);
    // The palette leads from the shared C E G, settles on root position F A C, and writes that
    // back as the shared reference.
    paletteTab.setChord ("F", "M", "C", "Major", 0);
    EXPECT_EQ (paletteTab.voicingMidiNotes(), (Notes { 65, 69, 72 }));
    EXPECT_EQ (shared.referenceNotes, (Notes { 65, 69, 72 }));

    scaleTab.setChord ("C", "M", "C", "Major", 0); // leads from the Palette tab's F
    // Leading from the palette's F A C, the C chord takes its first inversion E G C.
    EXPECT_EQ (scaleTab.voicingMidiNotes(), (Notes { 64, 67, 72 }));

    scaleTab.clear();
    EXPECT_EQ (shared.referenceNotes, (Notes { 64, 67, 72 })) << "clear leaves a shared reference intact";

    // A shared state that already holds a voicing is not overwritten by a newcomer.
    ChordDetailsModel third;
    // This model's own reference is its A minor; attaching leaves the shared E G C in place.
    third.setChord ("A", "m", "C", "Major", 0);
    third.setSharedAutoInversionState (&shared);
    EXPECT_EQ (shared.referenceNotes, (Notes { 64, 67, 72 }));

    third.setSharedAutoInversionState (nullptr);
    EXPECT_EQ (third.autoInversionState().rootPc, 9);
    third.clear();
    EXPECT_TRUE (third.autoInversionState().referenceNotes.empty());
    EXPECT_EQ (third.autoInversionState().rootPc, -1);
}

TEST (ChordDetailsModel, WhileSuspendedNothingMovesTheReferenceButItIsStillFollowed)
{
    auto model = modelWith ("C");
    const auto reference = model.autoInversionState();
    model.suspendReferenceUpdates (true);

    model.setChord ("F", "M", "C", "Major", 0);
    EXPECT_EQ (model.voicingMidiNotes(), (Notes { 65, 69, 72 })) << "auto inversion still leads from C";
    model.cycleInversion (1);
    model.restoreVoicing (2, 3);
    model.setLocked (true);
    model.setLocked (false);
    model.setSaved (true);
    model.clear();
    // setChord, steps, restore, lock, saved and clear all left the reference as it was.
    EXPECT_EQ (model.autoInversionState(), reference);

    model.suspendReferenceUpdates (false);
    model.setChord ("G", "M", "C", "Major", 0);
    EXPECT_EQ (model.autoInversionState().rootPc, 7);
}

TEST (ChordDetailsModel, SpellingFollowsTheAccidentalStyle)
{
    auto model = modelWith ("Eb");
    // An E♭ root gives accidental style 1, and the chord is spelled with flats.
    EXPECT_EQ (model.accidentalStyleEnum(), 1);
    EXPECT_EQ (joined (model.notes()), "E\u266D"
                                       "4 G4 B\u266D"
                                       "4");
    // Style names are matched regardless of case and stored in lower case; the same pitches then
    // spell as sharps.
    EXPECT_TRUE (model.setAccidentalStyle ("SHARP"));
    EXPECT_EQ (model.accidentalStyle(), "sharp");
    EXPECT_EQ (joined (model.notes()), "D\u266F"
                                       "4 G4 A\u266F"
                                       "4");
    EXPECT_FALSE (model.setAccidentalStyle ("anything else"));
    EXPECT_TRUE (model.setAccidentalStyle ("Flat"));
    EXPECT_EQ (model.accidentalStyle(), "flat");
}

} // namespace
} // namespace mup::ui
