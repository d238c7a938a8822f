// The shell's side of a realtime chord path: the chordify map it fills from the Palette tab and the
// Humanize tab's rules, what it shows for each kind of result, and the one router for notes.
#include "ShellTestSupport.h"

#include "app/PalettePage.h"
#include "app/ScalePage.h"

#include <cstring>

using mup::SynthCore;

namespace mup::app::test
{

namespace
{
// One note event of a chordify result: MIDI note, velocity and its time offset in milliseconds.
struct Event
{
    int note, velocity, timeMs;
};

class RealtimeChordTest : public ShellTest
{
protected:
    // Each test starts with a built shell and the toolbar in Toggle play mode.
    void SetUp() override
    {
        ShellTest::SetUp();
        shell();
        content->toolbar().setPlayMode (SynthCore::PlaybackMode::Toggle, true);
    }

    mup::MidiVelocity& velocity() { return content->humanizePage().velocityCard; }
    // A dynamic_cast on a reference throws std::bad_cast if the page is not of the concrete type,
    // so a page of another type fails the test at once.
    mup::ui::ProgressionPane& palette() { return dynamic_cast<PalettePage&> (content->palettePage()).pane(); }
    mup::ChordsPane& scale() { return dynamic_cast<ScalePage&> (content->scalePage()).pane(); }

    // Returns the map exactly as fillChordifyMap leaves it, so every field the tests check must
    // have been written by that call.
    mup_chordify_map_t filledMap()
    {
        mup_chordify_map_t map;
        std::memset (&map, 0xFF, sizeof (map)); // whatever was there before must not survive
        content->fillChordifyMap (map);
        return map;
    }

    // Builds a result of the given kind; events are copied in order and event_count ends equal to
    // their number. The tests pass a key of 255 for a result that names no key.
    static mup_chordify_result_t result (std::uint32_t kind, int key, std::vector<Event> events = {}, int step = 0,
                                         int octave = 4)
    {
        mup_chordify_result_t r {};
        r.kind = kind;
        r.key_index = (std::uint8_t) key;
        r.step = (std::int16_t) step;
        r.octave = (std::uint8_t) octave;
        for (const auto& e : events)
            r.events[r.event_count++] = { (std::uint16_t) e.note, (std::uint8_t) e.velocity, (std::int16_t) e.timeMs };
        return r;
    }

    /** A strum of a palette chord still under way. */
    void startSlowStrum()
    {
        // A 250 ms spread with no jitter keeps the strum running long enough for the next step to
        // find its timer active; the card and the strummer both get the settings so they agree.
        auto s = content->strummer().settings;
        s.enabled = true;
        s.spreadMs = 250;
        s.jitterMs = 0;
        s.direction = 0;
        content->humanizePage().strumCard.setSettings (s);
        content->strummer().settings = s;
        content->dispatchChord ({ 60, 64, 67 }, false);
        ASSERT_TRUE (content->strummer().isTimerRunning());
    }
};
} // namespace

TEST_F (RealtimeChordTest, TheMapTakesTheVelocityRulesWithinOneTo127)
{
    struct Case
    {
        const char* what;
        int centre, range;
        std::optional<int> bassVelocity;
        bool rootBass, random;
        int fixed, bass, patternLength;
    };
    // The fixed velocity is the card's centre plus its range, kept within 1 to 127: 80 + 15 = 95,
    // 0 + 0 rises to 1, and 127 + 20 stops at 127. With no range, random velocity draws nothing
    // and keeps the centre, 60, as the fixed value.
    const Case cases[] {
        { "the card's maximum, no bass, no pattern", 80, 15, std::nullopt, true, false, 95, -1, 0 },
        { "a silent card still sounds", 0, 0, std::nullopt, true, false, 1, -1, 0 },
        { "the maximum stops at 127", 127, 20, std::nullopt, true, false, 127, -1, 0 },
        { "a fixed bass velocity with root bass on", 80, 15, 110, true, false, 95, 110, 0 },
        { "no bass velocity without root bass", 80, 15, 110, false, false, 95, -1, 0 },
        { "a bass velocity of 0 becomes 1", 80, 15, 0, true, false, 95, 1, 0 },
        { "a bass velocity above 127 becomes 127", 80, 15, 300, true, false, 95, 127, 0 },
        { "random velocity pre-draws 32 values", 80, 15, std::nullopt, true, true, 95, -1, 32 },
        { "random velocity without a range draws nothing", 60, 0, std::nullopt, true, true, 60, -1, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        velocity().setVelocityCenter (c.centre);
        velocity().setVelocityRange (c.range);
        velocity().bassVelocity = c.bassVelocity;
        content->toolbar().setRandomVelocity (c.random, false);
        // Root bass is set on both pages so the map's value cannot come from one page alone.
        content->scalePage().setMidiBass (c.rootBass);
        content->palettePage().setMidiBass (c.rootBass);

        const auto map = filledMap();
        EXPECT_EQ (map.velocity, c.fixed);
        EXPECT_EQ (map.bass_velocity, c.bass);
        ASSERT_EQ (map.velocity_pattern_length, c.patternLength);
        // Pre-drawn random velocities must lie within the card's range, with 1 as the floor even
        // when the card's minimum is lower.
        const int lo = std::max (1, velocity().velocityMin()), hi = velocity().velocityMax();
        for (int i = 0; i < c.patternLength; ++i)
        {
            EXPECT_GE (map.velocity_pattern[i], lo);
            EXPECT_LE (map.velocity_pattern[i], hi);
        }
        EXPECT_EQ (map.add_root_bass, c.rootBass ? 1 : 0) << "the palette's own root bass";
    }
}

TEST_F (RealtimeChordTest, TheMapTakesTheStrumCardClamped)
{
    struct Case
    {
        mup::StrumSettings card;
        int enabled, spread, jitter, direction, bassMode;
    };
    // The second card is out of range on purpose: a spread of -5 becomes 0 and a jitter of 300
    // becomes 255, and a disabled card gives strum_enabled 0.
    const Case cases[] {
        { { true, 120, 20, 3, 2, 1 }, 1, 120, 20, 3, 2 },
        { { false, -5, 300, 0, 0, 0 }, 0, 0, 255, 0, 0 },
    };
    for (const auto& c : cases)
    {
        content->humanizePage().strumCard.settings = c.card;
        const auto map = filledMap();
        EXPECT_EQ (map.strum_enabled, c.enabled);
        EXPECT_EQ (map.strum.spread_ms, c.spread);
        EXPECT_EQ (map.strum.jitter_ms, c.jitter);
        EXPECT_EQ (map.strum.direction, c.direction);
        EXPECT_EQ (map.strum.bass_mode, c.bassMode);
    }
}

TEST_F (RealtimeChordTest, TheMapIsClearedAndHoldsThePaletteKeys)
{
    // Key 0 with the Major scale is selected on the palette's key bar before the map is read.
    palette().keyBar().setSelection (0, "Major", false, false, mup::ui::KeyScaleToolbar::AccidentalStyle::Flat, true,
                                     false, true);
    const auto map = filledMap();
    EXPECT_EQ (map.auto_voice, 1) << "cleared to the defaults first";
    // Entries are indexed by MIDI note: note 64 carries key 4 with root 4 and three notes whose
    // second interval is 3 semitones.
    const auto& e = map.entries[64];
    EXPECT_EQ (e.enabled, 1);
    EXPECT_EQ (e.key_index, 4);
    EXPECT_EQ (e.root, 4);
    ASSERT_EQ (e.count, 3);
    EXPECT_EQ (e.intervals[1], 3) << "E m";
    EXPECT_EQ (map.entries[61].enabled, 1) << "an empty key takes its note and plays no chord";
    EXPECT_EQ (map.entries[61].count, 0);
}

TEST_F (RealtimeChordTest, APlayedChordMakesThePaletteSoundAndShowsEverywhere)
{
    // The Scale tab sounds first so the test can see the palette chord take over and the scale's
    // notes end.
    scale().playDegree (0);
    ASSERT_EQ (content->activeSurface(), MainContent::ScaleSurface);
    ASSERT_FALSE (synth->noteHistory.empty());
    startSlowStrum();

    // The events arrive out of pitch order; the palette shows them sorted (40, 64, 67, 71) while
    // the velocity bar keeps event order (90, 100, 80, 70). Every event has time 0, which is why
    // the strum timeline stays empty.
    content->mirrorRealtimeChord (result (MUP_CHORDIFY_CHORD_ON, 4, { { 64, 90, 0 }, { 40, 100, 0 }, { 67, 80, 0 }, { 71, 70, 0 } }, 0, 4));
    EXPECT_FALSE (content->strummer().isTimerRunning()) << "the pending strum is dropped";
    EXPECT_EQ (content->activeSurface(), MainContent::PaletteSurface);
    EXPECT_FALSE (scale().isPlaying());
    EXPECT_TRUE (synth->noteHistory.empty()) << "the display cutoff followed the lowest note";
    EXPECT_EQ (palette().selectedKey(), 4);
    EXPECT_TRUE (palette().isSounding());
    EXPECT_EQ (palette().soundingNotes(), (std::vector<int> { 40, 64, 67, 71 }));
    EXPECT_EQ (palette().piano().getPlayingTileKey(), 64);
    EXPECT_EQ (palette().strip().root(), "E");
    EXPECT_EQ (velocity().bar.velocities, (juce::Array<int> { 90, 100, 80, 70 }));
    EXPECT_TRUE (content->humanizePage().strumCard.timeline.lastPlayed.empty()) << "nothing was timed";

    // The offsets 0, 12 and 24 ms make this chord show as strummed, and step 1 selects the first
    // inversion on the strip.
    content->mirrorRealtimeChord (result (MUP_CHORDIFY_CHORD_ON, 2, { { 62, 90, 0 }, { 65, 90, 12 }, { 69, 90, 24 } }, 1, 4));
    EXPECT_EQ (content->humanizePage().strumCard.timeline.lastPlayed.size(), 3u) << "a strummed chord shows its events";
    EXPECT_EQ (palette().selectedKey(), 2);
    EXPECT_EQ (palette().strip().inversion(), 1) << "the strip shows the voicing the path chose";
}

TEST_F (RealtimeChordTest, AChordOffSilencesThePaletteOnlyWhereItSounds)
{
    content->mirrorRealtimeChord (result (MUP_CHORDIFY_CHORD_ON, 4, { { 64, 90, 0 }, { 67, 90, 0 }, { 71, 90, 0 } }));
    ASSERT_EQ (content->activeSurface(), MainContent::PaletteSurface);
    // A chord off that names no key clears the palette's sound and surface but keeps the selected
    // key.
    content->mirrorRealtimeChord (result (MUP_CHORDIFY_CHORD_OFF, 255));
    EXPECT_EQ (content->activeSurface(), MainContent::None);
    EXPECT_FALSE (palette().isSounding());
    EXPECT_EQ (palette().piano().getPlayingTileKey(), -1);
    EXPECT_EQ (palette().selectedKey(), 4) << "no key named: the selection stays";

    scale().playDegree (1);
    ASSERT_EQ (content->activeSurface(), MainContent::ScaleSurface);
    ASSERT_FALSE (synth->noteHistory.empty());
    // While the Scale tab is the sounding surface, a chord off must leave it active; the test
    // still expects the synth's note history cleared and the named key, 5, selected.
    content->mirrorRealtimeChord (result (MUP_CHORDIFY_CHORD_OFF, 5));
    EXPECT_EQ (content->activeSurface(), MainContent::ScaleSurface) << "the Scale tab still sounds";
    EXPECT_TRUE (synth->noteHistory.empty());
    EXPECT_EQ (palette().selectedKey(), 5);
}

TEST_F (RealtimeChordTest, AKeyWithoutAChordReleasesTheSoundAndANoteWithoutAKeyDoesNothing)
{
    palette().selectKey (4, true);
    ASSERT_EQ (content->activeSurface(), MainContent::PaletteSurface);
    startSlowStrum();
    ports->clearSent();

    // A result with no key leaves the palette surface and sends no notes, but still drops the
    // pending strum.
    content->mirrorRealtimeChord (result (MUP_CHORDIFY_NOTHING, 255));
    EXPECT_EQ (content->activeSurface(), MainContent::PaletteSurface);
    EXPECT_FALSE (content->strummer().isTimerRunning()) << "every kind drops the pending strum";
    EXPECT_TRUE (sentNotes().empty());

    // Naming key 6 without a chord selects it and releases the palette, both in the synth and on
    // the MIDI output.
    content->mirrorRealtimeChord (result (MUP_CHORDIFY_NOTHING, 6));
    EXPECT_EQ (content->activeSurface(), MainContent::None);
    EXPECT_FALSE (palette().isSounding());
    EXPECT_EQ (palette().selectedKey(), 6);
    EXPECT_TRUE (synth->noteHistory.empty());
    EXPECT_TRUE (soundingMidiNotes().empty()) << "the strummer's release reached MIDI";
}

TEST_F (RealtimeChordTest, OneRouterTakesNoteOnNoteOffAndAllNotesOff)
{
    // Note 64 selects palette key 4 and is held as a MIDI key until its note off.
    content->handleMidiNote (64, 100, true);
    EXPECT_EQ (palette().selectedKey(), 4);
    EXPECT_TRUE (palette().heldKeys().hasMidiKeys());
    content->handleMidiNote (64, 0, false);
    EXPECT_FALSE (palette().heldKeys().hasMidiKeys());

    content->handleMidiNote (60, 100, true);
    content->handleMidiNote (67, 100, true);
    // A negative note releases everything at once; 60 and 67 were never released one by one.
    content->handleMidiNote (-1, 0, true);
    EXPECT_FALSE (palette().heldKeys().hasMidiKeys()) << "a negative note lets every key go";
}

} // namespace mup::app::test
