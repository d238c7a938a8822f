// The chord road: velocities, strumming decisions, the MIDI range, and the synthesizer and MIDI
// agreeing when a chord is toggled off.
#include "ShellTestSupport.h"

#include "JuceTestSupport.h"

using mup::SynthCore;

namespace mup::app::test
{

namespace
{
// Each test starts with the shell already built, so content and the fake ports and synthesizer can
// be used at once.
class DispatchTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // shell() must come after the base SetUp; every helper below dereferences content.
        shell();
    }

    // Returns the velocity card on the Humanize page by reference, so setting it changes the card
    // that buildStrumNotes reads.
    mup::MidiVelocity& velocity() { return content->humanizePage().velocityCard; }

    // Writes the same settings to the strum card and to the strummer. Jitter and direction are
    // zeroed, so only enabled, spread and scope differ between cases.
    void setStrum (bool enabled, int spread, int scope)
    {
        auto s = content->strummer().settings;
        s.enabled = enabled;
        s.spreadMs = spread;
        s.scope = scope;
        s.jitterMs = 0;
        s.direction = 0;
        content->humanizePage().strumCard.setSettings (s);
        content->strummer().settings = s;
    }
};
} // namespace

TEST_F (DispatchTest, VelocitiesFollowTheCardAndStayWithinOneTo127)
{
    // The fields centre and range set the card. bassVelocity is the optional fixed velocity for a
    // bass note. random turns on random velocity in the toolbar. rootBass turns on MIDI bass on
    // the Scale page.
    struct Case
    {
        const char* what;
        int centre, range;
        std::optional<int> bassVelocity;
        bool random, rootBass;
        std::vector<int> notes;
    };
    // Traced rows: a card of centre 0 and range 0 gives a maximum of 0, yet each note must still
    // reach 1 through std::max(1, hi). A single note with root bass on is not marked as bass,
    // because a bass needs at least two notes.
    const Case cases[] {
        { "defaults give the card's maximum", 80, 15, std::nullopt, false, false, { 60, 64, 67 } },
        { "a silent card still sounds", 0, 0, std::nullopt, false, false, { 60, 64, 67 } },
        { "fixed bass velocity on the first note", 80, 15, 110, true, true, { 48, 64, 67 } },
        { "a single note is never the bass", 80, 15, 110, true, true, { 60 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        velocity().setVelocityCenter (c.centre);
        velocity().setVelocityRange (c.range);
        velocity().setBassVelocityConstant (c.bassVelocity);
        content->toolbar().setRandomVelocity (c.random, false);
        content->scalePage().setMidiBass (c.rootBass);
        // The bounds are read back from the card rather than computed from centre and range, so
        // the expectations follow whatever limits the card itself applies.
        const int lo = velocity().velocityMin(), hi = velocity().velocityMax();

        // Twenty rounds give random velocities several draws, each of which must stay within the
        // bounds.
        for (int round = 0; round < 20; ++round)
        {
            const auto built = content->buildStrumNotes (c.notes);
            ASSERT_EQ (built.size(), c.notes.size());
            for (size_t i = 0; i < built.size(); ++i)
            {
                EXPECT_EQ (built[i].note, c.notes[i]);
                EXPECT_GE (built[i].velocity, 1);
                EXPECT_LE (built[i].velocity, 127);
                // Only the first note can be the bass, and only when root bass is on and the chord
                // has at least two notes.
                const bool bass = i == 0 && c.rootBass && c.notes.size() >= 2;
                EXPECT_EQ (built[i].isBass, bass);
                if (bass && c.bassVelocity)
                {
                    EXPECT_EQ (built[i].velocity, *c.bassVelocity);
                }
                else if (c.random && lo < hi)
                {
                    EXPECT_GE (built[i].velocity, std::max (1, lo));
                    EXPECT_LE (built[i].velocity, hi);
                }
                else
                {
                    // Without random velocity, or when lo equals hi, every note plays at the
                    // card's maximum, raised to 1 if that maximum is 0.
                    EXPECT_EQ (built[i].velocity, std::max (1, hi));
                }
            }
        }
    }
}

TEST_F (DispatchTest, OneChordReachesTheSynthesizerAndMidiAtTheCardsMaximum)
{
    // Random velocity is off, so each note goes out at the card's maximum, which is 95 here.
    content->toolbar().setRandomVelocity (false, true);
    content->scalePage().onChordPlayed ({ 60, 64, 67 }, false);

    EXPECT_EQ (content->activeSurface(), MainContent::ScaleSurface);
    EXPECT_EQ (synthHistory(), (std::vector<int> { 60, 64, 67 }));
    // Status 0x90 is a MIDI note-on on the first channel. The note-ons follow the chord's order,
    // each with the same velocity.
    EXPECT_EQ (sentNotes(), (std::vector<std::vector<int>> { { 0x90, 60, 95 }, { 0x90, 64, 95 }, { 0x90, 67, 95 } }));
    EXPECT_EQ (content->lastChordNotes(), (std::vector<int> { 60, 64, 67 }));

    content->scalePage().onChordReleased();
    EXPECT_EQ (content->activeSurface(), MainContent::None);
    EXPECT_TRUE (synth->noteHistory.empty());
    EXPECT_TRUE (soundingMidiNotes().empty());
}

TEST_F (DispatchTest, NotesOutsideTheMidiRangeNeverLeave)
{
    // Of -5, 60, 128 and 300, only 60 is inside the MIDI range 0 to 127, so only 60 reaches the
    // synthesizer and MIDI.
    content->dispatchChord ({ -5, 60, 128, 300 }, false);
    EXPECT_EQ (synthHistory(), (std::vector<int> { 60 }));
    EXPECT_EQ (soundingMidiNotes(), (std::vector<int> { 60 }));

    // The sent messages are cleared, so the next check sees only what the second chord sends.
    ports->clearSent();
    content->dispatchChord ({ -1, 128 }, false);
    EXPECT_TRUE (ports->sentTo (kOutputPort).empty()) << "a chord with no playable note does nothing at all";
    // A chord with nothing playable also leaves the last chord unchanged: it stays {60}.
    EXPECT_EQ (content->lastChordNotes(), (std::vector<int> { 60 }));
}

TEST_F (DispatchTest, StrummingAppliesOnlyWithASpreadAndToReVoicingsOnlyWithItsScope)
{
    struct Case
    {
        const char* what;
        bool enabled;
        int spread, scope;
        bool revoice, strummed;
    };
    const Case cases[] {
        { "spread 0 plays at once", true, 0, 1, false, false },
        { "off plays at once", false, 80, 1, false, false },
        { "a new chord is strummed", true, 80, 0, false, true },
        { "a re-voicing without the scope is not", true, 80, 0, true, false },
        { "a re-voicing with the scope is", true, 80, 1, true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case first plays {48, 52, 55} at once with strumming off, so the second dispatch
        // replaces a sounding chord. mark counts the messages sent up to that point.
        setStrum (false, 0, 1);
        content->dispatchChord ({ 48, 52, 55 }, false);
        const auto mark = sentNotes().size();
        setStrum (c.enabled, c.spread, c.scope);

        content->dispatchChord ({ 52, 55, 60 }, c.revoice);
        const auto& strummer = content->strummer();
        // A strum is pending while the schedule still holds notes past nextIndex, that is, notes
        // that have not been sent yet.
        const bool pending = strummer.nextIndex < static_cast<int> (strummer.schedule.size());
        EXPECT_EQ (pending, c.strummed);
        if (c.strummed && c.revoice)
        {
            const auto after = sentNotes();
            // The search starts after mark and looks for a note-off (0x80) of 52, which sounds in
            // both chords. Finding it shows the old chord was released before the strum plays 52
            // again.
            EXPECT_NE (std::find_if (after.begin() + static_cast<long> (mark), after.end(),
                                     [] (const std::vector<int>& m) { return m[0] == 0x80 && m[1] == 52; }),
                       after.end())
                << "the old chord is silenced before the strum";
        }
        // Whether strummed or played at once, the new chord must end up sounding alone.
        // cancelPending then drops any leftover schedule, so the next case starts clean.
        ASSERT_TRUE (mup::test::pumpMessagesUntil ([&] { return soundingMidiNotes() == std::vector<int> { 52, 55, 60 }; }));
        content->strummer().cancelPending();
    }
}

TEST_F (DispatchTest, ToggleOffOnTheOtherTabSilencesSynthesizerAndMidiAlike)
{
    // Toggle mode with legato off is the case in which pressing a matching chord releases it.
    synth->setPlaybackMode (SynthCore::PlaybackMode::Toggle);
    content->toolbar().setLegato (false, true);

    content->scalePage().onChordPlayed ({ 60, 64, 67 }, false);
    ASSERT_EQ (soundingMidiNotes(), (std::vector<int> { 60, 64, 67 }));

    // The same pitch classes in another voicing from the Palette tab: the synthesizer's Toggle
    // rule releases the chord, so MIDI must release it too and no tab may show it as playing.
    content->palettePage().onChordPlayed ({ 55, 60, 64 }, false);
    EXPECT_TRUE (synth->noteHistory.empty());
    EXPECT_TRUE (soundingMidiNotes().empty());
    EXPECT_EQ (content->activeSurface(), MainContent::None);

    // Next press plays again on both.
    content->palettePage().onChordPlayed ({ 55, 60, 64 }, false);
    EXPECT_EQ (synthHistory(), (std::vector<int> { 55, 60, 64 }));
    EXPECT_EQ (soundingMidiNotes(), (std::vector<int> { 55, 60, 64 }));
    EXPECT_EQ (content->activeSurface(), MainContent::PaletteSurface);
}

TEST_F (DispatchTest, LegatoOrHoldModeNeverTogglesOff)
{
    // Legato is paired with Toggle mode and the other pass uses Hold. In both, a second press of
    // the same chord must leave it sounding once.
    for (const bool legato : { true, false })
    {
        SCOPED_TRACE (legato ? "legato" : "hold");
        synth->setPlaybackMode (legato ? SynthCore::PlaybackMode::Toggle : SynthCore::PlaybackMode::Hold);
        content->toolbar().setLegato (legato, true);
        content->scalePage().onChordPlayed ({ 60, 64, 67 }, false);
        content->scalePage().onChordPlayed ({ 60, 64, 67 }, false);
        EXPECT_EQ (soundingMidiNotes(), (std::vector<int> { 60, 64, 67 }));
        EXPECT_EQ (synthHistory(), (std::vector<int> { 60, 64, 67 }));
        // Releasing at the end of each pass means the next pass starts with nothing sounding.
        content->scalePage().onChordReleased();
    }
}

TEST_F (DispatchTest, ReleasingTheLastHeldKeyHandsTheSoundToTheOtherTabOnlyWhenItHoldsKeys)
{
    // The Palette tab plays. The Scale tab then reports that it holds no keys, which must not
    // release the Palette tab's chord.
    content->palettePage().onChordPlayed ({ 62, 65, 69 }, false);
    // The Scale tab letting go while the Palette tab sounds changes nothing.
    content->handleHeldKeysEmpty (MainContent::ScaleSurface);
    EXPECT_EQ (content->activeSurface(), MainContent::PaletteSurface);
    EXPECT_EQ (soundingMidiNotes(), (std::vector<int> { 62, 65, 69 }));

    // Only the surface that is actually sounding can end the sound by reporting no held keys. That
    // silences both the synthesizer and MIDI.
    content->handleHeldKeysEmpty (MainContent::PaletteSurface);
    EXPECT_EQ (content->activeSurface(), MainContent::None);
    EXPECT_TRUE (soundingMidiNotes().empty());
    EXPECT_TRUE (synth->noteHistory.empty());
}

} // namespace mup::app::test
