// Voice bank: allocation and stealing, chord voice leading with and without legato and glide,
// one-shot mode, the sub voice, soft clip and the 5 ms gain ramp, stereo decision and fan-out, and
// the facade's reset-then-prepare order.
#include "BankTestSupport.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace mup::test
{

namespace
{
// Note numbers as passed to noteHz; D4 + 12 and F4 + 12 in the tests below are the D and F an
// octave higher.
constexpr int C4 = 60, D4 = 62, E4 = 64, F4 = 65, Fs4 = 66, G4 = 67, A4 = 69, B4 = 71, C5 = 72;

/** A bank with plain sine voices (no filter or distortion), so levels and pitches are easy to read. */
std::unique_ptr<dsp::VoiceBank> makePlainBank()
{
    auto bank = makeBank();
    bank->setOscWaveform (dsp::OscId::Osc1, dsp::WaveformType::Sine);
    bank->setFilterEnabled (false);
    bank->setDistortionEnabled (false);
    // Rendering one block here spends the bank's first block, so the gain test builds a fresh bank
    // for the first-block rule.
    renderBank (*bank, kBankBlock);
    return bank;
}

dsp::EnvelopeStage ampStage (const dsp::VoiceBank& bank, int voice) { return VoiceBankProbe::getVoice (bank, voice).getEnvelopeStage (dsp::ModTarget::Amplitude); }

// Part -1 releases a voice whatever its part; the noteOffNow test shows -1 releasing a part-3
// voice.
void releaseVoice (dsp::VoiceBank& bank, int voice) { bank.noteOffNow (VoiceBankProbe::getVoice (bank, voice).getEffectiveFrequency(), -1, 0.0f); }
} // namespace

//==============================================================================
TEST (VoiceBankStealing, AFifthNoteStealsTheOldestVoiceOrAReleasingOne)
{
    auto bank = makeBank();
    bank->setMaxVoices (4);
    // C, E, G, B land on voices 0 to 3, so voice 0 holds the oldest note when D arrives.
    playChord (*bank, { C4, E4, G4, B4 }, false, true);
    renderBank (*bank, seconds (0.05));

    bank->noteOnNow (noteHz (D4), 0.8f, 0.0f);
    EXPECT_EQ (voiceAt (*bank, noteHz (D4)), 0) << "voice 0 held the oldest note";
    EXPECT_EQ (voiceAt (*bank, noteHz (C4)), -1);
    EXPECT_EQ (bank->activeVoiceCount(), 4);

    // Releasing voice 2 (G) makes it the first choice for the next note, ahead of voice 1, which
    // now holds the oldest held note E.
    releaseVoice (*bank, 2);
    ASSERT_TRUE (VoiceBankProbe::getVoice (*bank, 2).isReleasing());
    bank->noteOnNow (noteHz (A4), 0.8f, 0.0f);
    EXPECT_EQ (voiceAt (*bank, noteHz (A4)), 2) << "a releasing voice goes before the oldest held one";
    EXPECT_EQ (voiceAt (*bank, noteHz (E4)), 1);
    EXPECT_EQ (bank->activeVoiceCount(), 4);
}

TEST (VoiceBankStealing, TheQuietestReleasingVoiceIsStolen)
{
    auto bank = makeBank();
    bank->setMaxVoices (3);
    playChord (*bank, { C4, E4, G4 }, false, true);
    // Released 40 ms apart, voice 2 has been releasing about 120 ms, voice 0 about 80 ms and voice
    // 1 about 40 ms, giving the level order checked below.
    renderBank (*bank, seconds (0.05));
    // Released in the order 2, 0, 1: voice 2 has decayed furthest.
    for (int v : { 2, 0, 1 })
    {
        releaseVoice (*bank, v);
        renderBank (*bank, seconds (0.04));
    }
    const float quietest = VoiceBankProbe::getVoice (*bank, 2).getEnvelopeLevel (dsp::ModTarget::Amplitude);
    EXPECT_LT (quietest, VoiceBankProbe::getVoice (*bank, 0).getEnvelopeLevel (dsp::ModTarget::Amplitude));
    EXPECT_LT (VoiceBankProbe::getVoice (*bank, 0).getEnvelopeLevel (dsp::ModTarget::Amplitude), VoiceBankProbe::getVoice (*bank, 1).getEnvelopeLevel (dsp::ModTarget::Amplitude));

    bank->noteOnNow (noteHz (C5), 0.8f, 0.0f);
    EXPECT_EQ (voiceAt (*bank, noteHz (C5)), 2);
}

namespace
{
/** A limit of 4 with three voices still releasing, quietest voice 1, then 2, then 0. */
std::unique_ptr<dsp::VoiceBank> bankWithThreeReleasing()
{
    auto bank = makeBank();
    bank->setMaxVoices (4);
    playChord (*bank, { C4, E4, G4 }, false, true);
    renderBank (*bank, seconds (0.05));
    // Released 30 ms apart, voice 1 has released about 90 ms, voice 2 about 60 ms and voice 0
    // about 30 ms; voice 3 was never used and stays free.
    for (int v : { 1, 2, 0 })
    {
        releaseVoice (*bank, v);
        renderBank (*bank, seconds (0.03));
    }
    return bank;
}
} // namespace

TEST (VoiceBankStealing, TheVoiceLimitCountsReleasingVoicesWhenRetriggered)
{
    auto bank = bankWithThreeReleasing();
    playChord (*bank, { D4, F4, A4, C5 }, false, true);

    EXPECT_EQ (voiceAt (*bank, noteHz (D4)), 3) << "the first note takes the one free voice";
    EXPECT_EQ (voiceAt (*bank, noteHz (F4)), 1) << "then the releasing voices, quietest first";
    EXPECT_EQ (voiceAt (*bank, noteHz (A4)), 2);
    EXPECT_EQ (voiceAt (*bank, noteHz (C5)), 0);
    EXPECT_EQ (bank->activeVoiceCount(), 4);
    for (int v = 0; v < 4; ++v)
        EXPECT_FALSE (VoiceBankProbe::getVoice (*bank, v).isReleasing()) << "voice " << v;
}

TEST (VoiceBankStealing, WithoutRetriggerReleasingVoicesAreMovedInIndexOrder)
{
    auto bank = bankWithThreeReleasing();
    // The last false is no retrigger, the case that keeps releasing voices releasing.
    playChord (*bank, { D4, F4, A4, C5 }, false, false);

    // Releasing voices are reused first, in index order, and keep releasing at their new pitch;
    // the last note takes the free voice and attacks.
    for (int v = 0; v < 3; ++v)
    {
        EXPECT_TRUE (VoiceBankProbe::getVoice (*bank, v).isReleasing()) << "voice " << v;
        // The array maps voice index 0, 1, 2 to the note it should now hold: D4, F4, A4.
        EXPECT_NEAR (VoiceBankProbe::getVoice (*bank, v).getEffectiveFrequency(), noteHz (std::array { D4, F4, A4 }[static_cast<size_t> (v)]), 0.01f);
    }
    EXPECT_EQ (voiceAt (*bank, noteHz (C5)), 3);
    EXPECT_FALSE (VoiceBankProbe::getVoice (*bank, 3).isReleasing());
}

TEST (VoiceBankStealing, ASixNoteChordOverALimitOfFourStealsItsOwnOldestNotes)
{
    auto bank = makeBank();
    bank->setMaxVoices (4);
    // The first four notes fill voices 0 to 3; D5 then steals voice 0 (C, the oldest) and F5
    // steals voice 1 (E), leaving G and B where they were.
    playChord (*bank, { C4, E4, G4, B4, D4 + 12, F4 + 12 }, false, true);
    EXPECT_EQ (bank->activeVoiceCount(), 4);
    EXPECT_EQ (voiceAt (*bank, noteHz (D4 + 12)), 0);
    EXPECT_EQ (voiceAt (*bank, noteHz (F4 + 12)), 1);
    EXPECT_EQ (voiceAt (*bank, noteHz (G4)), 2);
    EXPECT_EQ (voiceAt (*bank, noteHz (B4)), 3);
}

//==============================================================================
TEST (VoiceBankChords, LegatoRevoicingKeepsCommonNotesAndMovesTheOthersWithoutAttack)
{
    auto bank = makePlainBank();
    playChord (*bank, { C4, E4, G4 }, false, true);
    renderBank (*bank, seconds (0.1));
    const auto ageC = VoiceBankProbe::getVoice (*bank, 0).getAge();

    // The third argument turns legato on and the fourth leaves retrigger off; C is common to both
    // chords, so its voice keeps its age.
    playChord (*bank, { C4, F4, A4 }, true, false);
    EXPECT_EQ (VoiceBankProbe::getVoice (*bank, 0).getAge(), ageC) << "the C voice is untouched";
    EXPECT_EQ (voiceAt (*bank, noteHz (C4)), 0);
    EXPECT_EQ (voiceAt (*bank, noteHz (F4)), 1) << "E moves to the nearest new note, F";
    EXPECT_EQ (voiceAt (*bank, noteHz (A4)), 2) << "G moves to A";
    for (int v = 0; v < 3; ++v)
        EXPECT_EQ (ampStage (*bank, v), dsp::EnvelopeStage::Sustain) << "no re-attack on voice " << v;
    EXPECT_FALSE (VoiceBankProbe::getVoice (*bank, 3).isActive());

    // What sounds: F and A at full level, E and G gone.
    const auto out = renderBank (*bank, seconds (0.2)).left();
    // The DFT window runs 0.1 s to 0.2 s of the render, a whole number of cycles for none of these
    // notes in general, so levels are compared loosely.
    const auto level = [&] (int note) { return amplitudeAt (out, noteHz (note), kBankRate, seconds (0.1), seconds (0.2)); };
    EXPECT_GT (level (F4), 0.05);
    EXPECT_NEAR (level (F4), level (C4), 0.01);
    EXPECT_LT (level (E4), level (F4) * 0.05);
}

TEST (VoiceBankChords, WithGlideButNoLegatoMovedVoicesReattackWhileSliding)
{
    auto bank = makePlainBank();
    bank->setPortamento (true);
    bank->setGlideTimeMs (100.0f);
    renderBank (*bank, kBankBlock);
    playChord (*bank, { C4, E4, G4 }, false, true);
    renderBank (*bank, seconds (0.1));
    const auto ageC = VoiceBankProbe::getVoice (*bank, 0).getAge();

    // With glide on and retrigger, every voice restarts its envelope, but voices 1 and 2 start
    // their pitch from the old note.
    playChord (*bank, { C4, F4, A4 }, false, true);
    for (int v = 0; v < 3; ++v)
        EXPECT_EQ (ampStage (*bank, v), dsp::EnvelopeStage::Fade) << "voice " << v << " re-attacks";
    EXPECT_NE (VoiceBankProbe::getVoice (*bank, 0).getAge(), ageC) << "C is retriggered as the nearest note to C";
    EXPECT_NEAR (VoiceBankProbe::getVoice (*bank, 0).getEffectiveFrequency(), noteHz (C4), 0.01f);
    EXPECT_NEAR (VoiceBankProbe::getVoice (*bank, 1).getEffectiveFrequency(), noteHz (F4), 0.01f);
    EXPECT_NEAR (VoiceBankProbe::getVoice (*bank, 2).getEffectiveFrequency(), noteHz (A4), 0.01f);
    EXPECT_TRUE (VoiceBankProbe::getVoice (*bank, 1).getPortamento().isGliding());
    // getFrequency reads the pitch where the slide is now, while getEffectiveFrequency above
    // already reads the target note.
    EXPECT_NEAR (VoiceBankProbe::getVoice (*bank, 1).getFrequency(), noteHz (E4), 0.5f) << "sliding from E";
    EXPECT_NEAR (VoiceBankProbe::getVoice (*bank, 2).getFrequency(), noteHz (G4), 0.5f) << "sliding from G";
    EXPECT_FALSE (VoiceBankProbe::getVoice (*bank, 3).isActive());
}

TEST (VoiceBankChords, WithNeitherLegatoNorGlideHeldVoicesReleaseAndTheChordTakesNewOnes)
{
    auto bank = makeBank();
    // No glide, no legato, no retrigger: the first chord takes voices 0 to 2, so the second must
    // release those and take 3 to 5.
    playChord (*bank, { C4, E4, G4 }, false, false);
    renderBank (*bank, seconds (0.05));
    playChord (*bank, { C4, F4, A4 }, false, false);
    for (int v = 0; v < 3; ++v)
        EXPECT_TRUE (VoiceBankProbe::getVoice (*bank, v).isReleasing()) << "voice " << v;
    // voiceAt finds the releasing C on voice 0 before the new C on voice 3.
    EXPECT_EQ (voiceAt (*bank, noteHz (C4)), 0) << "the old C is still releasing";
    for (int v = 3; v < 6; ++v)
    {
        EXPECT_TRUE (VoiceBankProbe::getVoice (*bank, v).isActive());
        EXPECT_FALSE (VoiceBankProbe::getVoice (*bank, v).isReleasing());
    }
    EXPECT_NEAR (VoiceBankProbe::getVoice (*bank, 3).getEffectiveFrequency(), noteHz (C4), 0.01f);
    EXPECT_NEAR (VoiceBankProbe::getVoice (*bank, 4).getEffectiveFrequency(), noteHz (F4), 0.01f);
}

TEST (VoiceBankChords, AnEmptyChordReleasesEverythingAndForgetsThePreviousChord)
{
    auto bank = makeBank();
    playChord (*bank, { C4, E4, G4 }, false, true);
    EXPECT_EQ (VoiceBankProbe::getPreviousChordCount (*bank), 3);
    // A count of 0 with null pointers is ignored, while the same count with real pointers below
    // releases every voice and clears the remembered chord.
    bank->playNotesNow (nullptr, nullptr, 0, dsp::PlaybackMode::Hold, false, true);
    EXPECT_EQ (VoiceBankProbe::getPreviousChordCount (*bank), 3) << "null pointers: nothing happens";
    const float none = 0.0f;
    bank->playNotesNow (&none, &none, 0, dsp::PlaybackMode::Hold, false, true);
    for (int v = 0; v < 3; ++v)
        EXPECT_TRUE (VoiceBankProbe::getVoice (*bank, v).isReleasing());
    EXPECT_EQ (VoiceBankProbe::getPreviousChordCount (*bank), 0);
}

TEST (VoiceBankChords, RetriggeredChordWithGlideStartsFromTheNearestNoteOfThePreviousChord)
{
    auto bank = makeBank();
    bank->setPortamento (true);
    bank->setGlideTimeMs (200.0f);
    renderBank (*bank, kBankBlock);
    playChord (*bank, { C4, E4, G4 }, false, true);
    renderBank (*bank, seconds (0.05));
    bank->releaseAllNow();
    // Half a second after releaseAllNow the voices are done, so only the remembered previous chord
    // can supply the starting pitches.
    renderBank (*bank, seconds (0.5));
    ASSERT_FALSE (bank->hasActiveVoices());

    playChord (*bank, { D4, Fs4, A4 }, false, true);
    struct Expected
    {
        int note, from;
    };
    // Nearest is measured in hertz: D4 at about 293.7 Hz is 32.1 Hz above C4 and 35.9 Hz below E4,
    // so it starts from C; F#4 at 370 Hz is 22 Hz from G4.
    for (const auto& e : { Expected { D4, C4 }, Expected { Fs4, G4 }, Expected { A4, G4 } })
    {
        const int v = voiceAt (*bank, noteHz (e.note));
        ASSERT_GE (v, 0);
        EXPECT_NEAR (VoiceBankProbe::getVoice (*bank, v).getFrequency(), noteHz (e.from), 0.5f) << "note " << e.note;
        EXPECT_EQ (ampStage (*bank, v), dsp::EnvelopeStage::Attack);
    }

    // Switching glide off forgets the previous chord.
    bank->setPortamento (false);
    // The check follows a rendered block, after which the remembered chord is expected to be gone.
    renderBank (*bank, kBankBlock);
    EXPECT_EQ (VoiceBankProbe::getPreviousChordCount (*bank), 0);
}

TEST (VoiceBankChords, AChordAfterReleaseWithoutRetriggerGlidesTheReleasingVoices)
{
    auto bank = makeBank();
    bank->setPortamento (true);
    bank->setGlideTimeMs (100.0f);
    renderBank (*bank, kBankBlock);
    playChord (*bank, { C4, E4, G4 }, false, true);
    renderBank (*bank, seconds (0.05));
    bank->releaseAllNow();
    // Only 50 ms into the release, the voices still sound, so the new chord can be taken up by
    // them.
    renderBank (*bank, seconds (0.05));

    // Without retrigger, voice v glides from from[v] to to[v] and stays in its release rather than
    // attacking again.
    playChord (*bank, { D4, Fs4, A4 }, false, false);
    const int from[] = { C4, E4, G4 };
    const int to[] = { D4, Fs4, A4 };
    for (int v = 0; v < 3; ++v)
    {
        EXPECT_NEAR (VoiceBankProbe::getVoice (*bank, v).getEffectiveFrequency(), noteHz (to[v]), 0.01f);
        EXPECT_NEAR (VoiceBankProbe::getVoice (*bank, v).getFrequency(), noteHz (from[v]), 0.5f);
        EXPECT_TRUE (VoiceBankProbe::getVoice (*bank, v).isReleasing());
    }
    EXPECT_FALSE (VoiceBankProbe::getVoice (*bank, 3).isActive());
}

TEST (VoiceBankChords, GlideSlidesTheHeardPitch)
{
    auto bank = makePlainBank();
    bank->setPortamento (true);
    bank->setGlideTimeMs (200.0f);
    renderBank (*bank, kBankBlock);
    // A4 - 12 is A3 at 220 Hz; the second chord glides it to 440 Hz over 200 ms.
    playChord (*bank, { A4 - 12 }, false, true);
    renderBank (*bank, seconds (0.1));
    playChord (*bank, { A4 }, false, true);
    const auto out = renderBank (*bank, seconds (0.5)).left();

    // Slices are in seconds of the last render: the early one sits near the start of the slide,
    // the middle one near its midpoint, the settled one well after 200 ms.
    const double early = zeroCrossingFrequency (slice (out, 0.02, 0.06), kBankRate);
    const double middle = zeroCrossingFrequency (slice (out, 0.09, 0.11), kBankRate);
    const double settled = zeroCrossingFrequency (slice (out, 0.3, 0.5), kBankRate);
    EXPECT_LT (early, 300.0);
    EXPECT_GT (middle, early + 20.0);
    EXPECT_LT (middle, 430.0);
    EXPECT_NEAR (settled, 440.0, 1.0);
}

TEST (VoiceBankChords, OneShotReleasesEverythingFirstAndEachNoteReleasesItself)
{
    auto bank = makePlainBank();
    playChord (*bank, { C4, E4 }, false, true);
    renderBank (*bank, seconds (0.05));
    // The held C and E voices are released first; the remembered chord stays C and E because
    // one-shot chords do not replace it.
    playChord (*bank, { G4, B4 }, false, true, dsp::PlaybackMode::OneShot);
    EXPECT_TRUE (VoiceBankProbe::getVoice (*bank, 0).isReleasing());
    EXPECT_TRUE (VoiceBankProbe::getVoice (*bank, 1).isReleasing());
    EXPECT_EQ (VoiceBankProbe::getPreviousChordCount (*bank), 2) << "one-shot chords are not remembered";
    const int g = voiceAt (*bank, noteHz (G4));
    ASSERT_GE (g, 2);
    EXPECT_TRUE (VoiceBankProbe::getVoice (*bank, g).isOneShotMode());

    // At 0.6 s after the attack the voice is still held; by 0.75 s it has started its release
    // without any note-off.
    renderBank (*bank, seconds (0.6));
    EXPECT_FALSE (VoiceBankProbe::getVoice (*bank, g).isReleasing());
    renderBank (*bank, seconds (0.15));
    EXPECT_TRUE (VoiceBankProbe::getVoice (*bank, g).isReleasing()) << "released 0.7 s after the attack without a note-off";
    const auto tail = renderBank (*bank, seconds (0.5)).left();
    // The last 0.2 s of this 0.5 s render must be exact zeros, so the release has finished and the
    // voice has fallen silent.
    EXPECT_EQ (peak (tail, seconds (0.3), tail.size()), 0.0);
    EXPECT_FALSE (bank->hasActiveVoices());

    // A later voice-leading chord turns one-shot off again.
    playChord (*bank, { C4 }, false, true);
    // Voice 0, free again after the one-shot notes ended, takes the new C with one-shot mode off.
    EXPECT_FALSE (VoiceBankProbe::getVoice (*bank, 0).isOneShotMode());
}

//==============================================================================
TEST (VoiceBankNotes, NoteOnReusesMovesAndReleasesByFrequencyAndPart)
{
    auto bank = makeBank();
    bank->noteOnNow (0.0f, 1.0f, 0.0f);
    bank->noteOnNow (-5.0f, 1.0f, 0.0f);
    EXPECT_FALSE (bank->hasActiveVoices()) << "frequencies not above 0 are ignored";

    // The fourth argument sets the part; the note pan -0.5 is stored on the voice as given.
    bank->noteOnNow (440.0f, 0.8f, -0.5f, 3);
    EXPECT_EQ (VoiceBankProbe::getVoice (*bank, 0).getPart(), 3);
    EXPECT_EQ (VoiceBankProbe::getVoice (*bank, 0).getNotePan(), -0.5f);
    // 440.3 Hz is 0.3 Hz from the held 440 Hz of part 3, inside the 0.5 Hz match, so voice 0 is
    // reused and voice 1 stays idle.
    bank->noteOnNow (440.3f, 0.8f, 0.0f, 3);
    EXPECT_FALSE (VoiceBankProbe::getVoice (*bank, 1).isActive()) << "within 0.5 Hz of a held voice of the part: reused";
    bank->noteOnNow (440.3f, 0.8f, 0.0f, 4);
    EXPECT_TRUE (VoiceBankProbe::getVoice (*bank, 1).isActive()) << "another part takes its own voice";

    // Arguments are the old frequency, the new one, velocity, pan and part; voice 0 is found at
    // 440 Hz in part 3 and moved to 550 Hz.
    bank->moveNoteNow (440.0f, 550.0f, 0.8f, 0.25f, 3, 0.0f);
    EXPECT_NEAR (VoiceBankProbe::getVoice (*bank, 0).getEffectiveFrequency(), 550.0f, 0.01f);
    EXPECT_EQ (VoiceBankProbe::getVoice (*bank, 0).getNotePan(), 0.25f);
    bank->moveNoteNow (100.0f, 660.0f, 0.8f, 0.0f, 3, 0.0f);
    EXPECT_EQ (voiceAt (*bank, 660.0f), 2) << "nothing to move: a new note";

    bank->noteOffNow (550.0f, 4, 0.0f);
    EXPECT_FALSE (VoiceBankProbe::getVoice (*bank, 0).isReleasing()) << "wrong part";
    bank->noteOffNow (550.0f, 3, 0.0f);
    EXPECT_TRUE (VoiceBankProbe::getVoice (*bank, 0).isReleasing());
    // A nonzero last argument makes the release a swell-out instead of an ordinary release.
    bank->noteOffNow (660.0f, -1, 0.5f);
    EXPECT_TRUE (VoiceBankProbe::getVoice (*bank, 2).isSwellingOut());
}

TEST (VoiceBankNotes, TheSubVoicePlaysAnOctaveBelowAndFinishesItsRelease)
{
    auto bank = makePlainBank();
    // The sub voice is one voice at half the given frequency: 220 Hz in gives 110 Hz out, measured
    // after 50 ms of onset.
    bank->applySubOscillator (true, 220.0f);
    EXPECT_TRUE (bank->hasActiveVoices());
    EXPECT_EQ (bank->activeVoiceCount(), 1);
    const auto out = renderBank (*bank, seconds (0.3)).left();
    EXPECT_NEAR (zeroCrossingFrequency (slice (out, 0.05, 0.3), kBankRate), 110.0, 0.5);

    bank->applySubOscillator (true, 0.0f);
    EXPECT_NEAR (VoiceBankProbe::getSubVoice (*bank).getEffectiveFrequency(), 110.0f, 0.01f) << "no frequency: unchanged";

    // hasActiveVoices is false at once, yet the sub voice still plays its release, as the peak
    // over the next 50 ms shows.
    bank->applySubOscillator (false, 0.0f);
    EXPECT_FALSE (bank->hasActiveVoices());
    const auto tail = renderBank (*bank, seconds (0.4)).left();
    EXPECT_GT (peak (tail, 0, seconds (0.05)), 0.05) << "the release is heard, not cut";
    EXPECT_EQ (peak (tail, seconds (0.3), tail.size()), 0.0);
}

//==============================================================================
TEST (VoiceBankModulation, ClearingTheLastRouteReturnsTheVoicesToTheirPlainPitch)
{
    auto bank = makePlainBank();
    // A square LFO at 0.1 Hz has a 10 s period, so it holds one level over the 0.3 s measured
    // here.
    bank->setLfoParams (dsp::LfoId::A, dsp::LfoWaveform::Square, 0.1f, false, dsp::LfoSyncDivision::Quarter, 1.0f, 0.0f, true, 0.0f);
    bank->setLfoRouteAmount (dsp::LfoId::A, dsp::ModTarget::Pitch, 0.5f);
    renderBank (*bank, kBankBlock);
    bank->noteOnNow (440.0f, 0.8f, 0.0f);
    const auto bent = renderBank (*bank, seconds (0.3)).left();
    // Route amount 0.5 at full LFO level bends the pitch by one semitone: 440 x 2^(1/12) is about
    // 466.2 Hz.
    EXPECT_NEAR (zeroCrossingFrequency (slice (bent, 0.1, 0.3), kBankRate), 440.0 * std::exp2 (1.0 / 12.0), 1.0);
    EXPECT_NEAR (bank->getModLevel (dsp::ModTarget::Pitch), 0.5f, 1e-6f);

    // Nothing live any more: the voices are handed zeros once, not left at the last LFO value.
    bank->setLfoRouteAmount (dsp::LfoId::A, dsp::ModTarget::Pitch, 0.0f);
    const auto plain = renderBank (*bank, seconds (0.3)).left();
    EXPECT_FALSE (VoiceBankProbe::lfoModulating (*bank));
    EXPECT_NEAR (zeroCrossingFrequency (slice (plain, 0.1, 0.3), kBankRate), 440.0, 0.5);
    EXPECT_EQ (bank->getModLevel (dsp::ModTarget::Pitch), 0.0f);
}

TEST (VoiceBankModulation, NotesRestartTheLfosOnlyWhenNothingIsHeld)
{
    auto bank = makeBank();
    // A 90 degree offset is a quarter cycle, so a restart puts A at phase 0.25; B has no
    // retrigger.
    bank->setLfoParams (dsp::LfoId::A, dsp::LfoWaveform::Sine, 2.0f, false, dsp::LfoSyncDivision::Quarter, 1.0f, 90.0f, true, 0.0f);
    bank->setLfoParams (dsp::LfoId::B, dsp::LfoWaveform::Sine, 2.0f, false, dsp::LfoSyncDivision::Quarter, 1.0f, 0.0f, false, 0.0f);
    renderBank (*bank, seconds (0.1));
    const auto& lfoA = VoiceBankProbe::getRouting (*bank).getLfo (dsp::LfoId::A);
    const auto& lfoB = VoiceBankProbe::getRouting (*bank).getLfo (dsp::LfoId::B);
    const double runningB = lfoB.getPhase();
    // At 2 Hz, 0.1 s of rendering moves B by about 0.2 of a cycle, hence the check above 0.1.
    ASSERT_GT (runningB, 0.1);

    bank->noteOnNow (440.0f, 0.8f, 0.0f);
    EXPECT_EQ (lfoA.getPhase(), 0.25) << "restarted at its phase offset";
    EXPECT_EQ (lfoB.getPhase(), runningB) << "B does not retrigger";
    renderBank (*bank, seconds (0.1));
    // The 440 Hz note is still held, so A is not restarted; it has run on from 0.25 by about 0.2
    // cycles.
    bank->noteOnNow (550.0f, 0.8f, 0.0f);
    EXPECT_GT (lfoA.getPhase(), 0.25) << "a note was held: no restart";

    // A retriggered chord restarts them whatever is held.
    playChord (*bank, { 60 }, true, true);
    EXPECT_EQ (lfoA.getPhase(), 0.25);
}

TEST (VoiceBankModulation, EnvelopeRoutesFollowTheNewestVoicesSource)
{
    auto bank = makeBank();
    // Envelope source 2 is set to settle at 0.5, the level the test reads back after 50 ms.
    bank->setEnvelopeSource (2, 0.001f, 0.0f, 0.5f, 0.1f, 1.0f);
    bank->setEnvRouteAmount (2, dsp::ModTarget::LfoARate, 1.0f);
    bank->setLfoRouteAmount (dsp::LfoId::A, dsp::ModTarget::ReverbMix, 0.5f);
    bank->setLfoParams (dsp::LfoId::A, dsp::LfoWaveform::Square, 0.1f, false, dsp::LfoSyncDivision::Quarter, 1.0f, 0.0f, true, 0.0f);
    renderBank (*bank, kBankBlock);
    EXPECT_TRUE (VoiceBankProbe::lfoModulating (*bank)) << "an envelope route is live modulation";

    bank->noteOnNow (440.0f, 0.8f, 0.0f);
    renderBank (*bank, seconds (0.05));
    // Bit 2 of the tap mask, 0b0100, stands for source 2, the only source with a route.
    EXPECT_EQ (VoiceBankProbe::getVoice (*bank, 0).getSourceTaps(), 0b0100) << "the routed source runs in the voices";
    EXPECT_NEAR (bank->getEnvSourceLevel (2), 0.5f, 1e-4f);
    EXPECT_NEAR (VoiceBankProbe::getRouting (*bank).getLfo (dsp::LfoId::A).getRateFactor(), 2.0f, 1e-3f) << "2^(2 x 0.5)";
    // The square LFO sits at full level, so its 0.5 route to reverb mix gives an offset of 0.5.
    EXPECT_NEAR (bank->getReverbMixOffset(), 0.5f, 1e-6f);

    bank->releaseAllNow();
    renderBank (*bank, seconds (0.5));
    EXPECT_EQ (bank->getEnvSourceLevel (2), 0.0f);
}

//==============================================================================
TEST (VoiceBankOutput, SoftClipLeavesQuietSamplesAndBoundsLoudOnes)
{
    struct Case
    {
        float in;
        float out;
    };
    // Above 0.8 the excess is squashed by tanh over a 0.2 wide knee: for 1.5 the excess 0.7
    // divided by 0.2 gives tanh(3.5).
    const float at1_5 = 0.8f + 0.2f * std::tanh (3.5f);
    const Case cases[] = { { 0.0f, 0.0f }, { 0.5f, 0.5f }, { 0.8f, 0.8f }, { -0.8f, -0.8f }, { 1.5f, at1_5 }, { -1.5f, -at1_5 } };
    for (const auto& c : cases)
    {
        float x = c.in;
        dsp::VoiceBank::applyPostProcess (&x, 1);
        EXPECT_FLOAT_EQ (x, c.out) << "input " << c.in;
    }
    float huge = 1.0e6f;
    dsp::VoiceBank::applyPostProcess (&huge, 1);
    // Since tanh never exceeds 1, the output can approach but not pass 0.8 + 0.2 = 1.0, even for
    // 1e6.
    EXPECT_LE (huge, 1.0f);

    // Sixteen loud notes sum far above 1; the output stays within 1.
    auto bank = makePlainBank();
    // Sixteen notes at velocity 1.0; the peak must stay within 1 yet above 0.85, so the clip
    // bounds the sum without crushing it.
    playChord (*bank, { 48, 50, 52, 53, 55, 57, 59, 60, 62, 64, 65, 67, 69, 71, 72, 74 }, false, true,
               dsp::PlaybackMode::Hold, 1.0f);
    const auto out = renderBank (*bank, seconds (0.2)).left();
    EXPECT_LE (peak (out, 0, out.size()), 1.0);
    EXPECT_GT (peak (out, 0, out.size()), 0.85);
}

TEST (VoiceBankOutput, TheFirstBlockTakesTheGainAtOnceThenChangesRampOver5ms)
{
    auto bank = makePlainBank();
    auto reference = makePlainBank();
    bank->setTargetGain (0.5f);
    for (auto* b : { bank.get(), reference.get() })
        playChord (*b, { A4 }, false, true);

    // The plain banks already rendered a block, so start from a fresh one for the first-block rule.
    auto fresh = makeBank();
    fresh->setTargetGain (0.25f);
    renderBank (*fresh, 64);
    EXPECT_EQ (VoiceBankProbe::getCurrentGain (*fresh), 0.25f) << "no ramp on the very first block";

    const auto heard = renderBank (*bank, seconds (0.1)).left();
    const auto full = renderBank (*reference, seconds (0.1)).left();
    // By 0.05 s any ramp from the setTargetGain call has ended, so the heard peak must be half the
    // reference peak.
    EXPECT_NEAR (peak (heard, seconds (0.05), heard.size()), 0.5 * peak (full, seconds (0.05), full.size()), 1e-4);

    bank->setTargetGain (0.0f);
    reference->setTargetGain (1.0f);
    const auto fading = renderBank (*bank, seconds (0.02)).left();
    const auto steady = renderBank (*reference, seconds (0.02)).left();
    for (int i : { 23, 59, 95 })
    {
        // The ramp moves 1/240 per sample, a full 0 to 1 sweep taking 240 samples or 5 ms at 48
        // kHz; for i = 59 the gain is 0.5 - 60/240 = 0.25.
        const double expectedGain = 0.5 - (i + 1) / 240.0;
        // Samples where the reference is near zero are skipped, since the ratio there would be
        // dominated by rounding.
        if (std::fabs (steady[static_cast<size_t> (i)]) > 0.01f)
        {
            EXPECT_NEAR (fading[static_cast<size_t> (i)] / steady[static_cast<size_t> (i)], expectedGain, 1e-3) << "sample " << i;
        }
    }
    // From 0.5 at 1/240 per sample the gain reaches 0 after 120 samples, so every later sample
    // must be exactly zero.
    EXPECT_EQ (peak (fading, 120, fading.size()), 0.0) << "silent once the ramp from 0.5 has run (2.5 ms)";
}

TEST (VoiceBankOutput, MonoRendersFanOutAndStereoChannelsAlternate)
{
    auto bank = makePlainBank();
    playChord (*bank, { A4 }, false, true);
    // The third argument asks for three channels; with nothing panned, every channel is a copy of
    // the first.
    const auto mono = renderBank (*bank, seconds (0.05), 3);
    EXPECT_FALSE (VoiceBankProbe::stereoWanted (*bank));
    EXPECT_GT (peak (mono.left(), 0, mono.left().size()), 0.05);
    EXPECT_EQ (mono.channels[1], mono.channels[0]);
    EXPECT_EQ (mono.channels[2], mono.channels[0]);

    bank->noteOnNow (noteHz (E4), 0.8f, -1.0f);
    EXPECT_TRUE (VoiceBankProbe::stereoWanted (*bank)) << "a panned note";
    const auto stereo = renderBank (*bank, seconds (0.05), 4);
    EXPECT_NE (stereo.channels[0], stereo.channels[1]);
    // With four channels, stereo output alternates: even channels repeat the left, odd channels
    // the right.
    EXPECT_EQ (stereo.channels[2], stereo.channels[0]);
    EXPECT_EQ (stereo.channels[3], stereo.channels[1]);

    // One channel: mono whatever the voices want.
    const auto single = renderBank (*bank, kBankBlock, 1);
    EXPECT_GT (peak (single.left(), 0, single.left().size()), 0.05);
}

TEST (VoiceBankOutput, StereoIsWantedForPanModulationAndAnAudibleReverb)
{
    struct Case
    {
        const char* what;
        void (*setup) (dsp::VoiceBank&);
        bool stereo;
    };
    const Case cases[] = {
        { "nothing pans", [] (dsp::VoiceBank&) {}, false },
        { "LFO A routed to pan", [] (dsp::VoiceBank& b) { b.setLfoRoute (dsp::LfoId::A, dsp::ModTarget::Pan, true); }, true },
        { "LFO B routed to pan at depth 0",
          [] (dsp::VoiceBank& b) {
              b.setLfoRoute (dsp::LfoId::B, dsp::ModTarget::Pan, true);
              b.setLfoParams (dsp::LfoId::B, dsp::LfoWaveform::Sine, 1.0f, false, dsp::LfoSyncDivision::Quarter, 0.0f, 0.0f, true, 0.0f);
          },
          false },
        { "host pan",
          [] (dsp::VoiceBank& b) {
              std::array<float, dsp::kNumModTargets> host {};
              host[static_cast<size_t> (dsp::ModTarget::Pan)] = 0.2f;
              b.setHostModNow (host.data());
          },
          true },
        { "pan envelope depth", [] (dsp::VoiceBank& b) { b.setModDepth (dsp::ModTarget::Pan, 0.5f); }, true },
        { "bank reverb on", [] (dsp::VoiceBank& b) { b.setReverb (true, 0.3f, 1.0f, 0.5f, 10.0f, 6000.0f, 100.0f); }, true },
        { "live part pan",
          [] (dsp::VoiceBank& b) {
              std::array<float, dsp::kNumModTargets> host {};
              host[static_cast<size_t> (dsp::ModTarget::Pan)] = -0.3f;
              b.setPartHostModNow (1, host.data());
          },
          true },
    };
    // Each case starts from a fresh bank and renders one block after its setup, before the chord
    // is played and stereo is checked.
    for (const auto& c : cases)
    {
        auto bank = makeBank();
        c.setup (*bank);
        renderBank (*bank, kBankBlock);
        playChord (*bank, { A4 }, false, true);
        EXPECT_EQ (VoiceBankProbe::stereoWanted (*bank), c.stereo) << c.what;
    }
}

//==============================================================================
TEST (VoiceBankLifecycle, ResetBeforePrepareKeepsQueuedSettingsAndPlaysInTuneAtTheNewRate)
{
    for (const bool resetFirst : { true, false })
    {
        auto bank = std::make_unique<dsp::VoiceBank>();
        bank->prepare (44100.0f);
        bank->setOscWaveform (dsp::OscId::Osc1, dsp::WaveformType::Sine);
        bank->setFilterCutoff (1234.0f);
        bank->setDistortionEnabled (false);
        playChord (*bank, { C4 }, false, true); // audio-side chord: reset silences it
        if (resetFirst)
        {
            bank->reset();
            bank->prepare (96000.0f);
        }
        else
        {
            bank->prepare (96000.0f);
            bank->reset();
        }
        EXPECT_FALSE (bank->hasActiveVoices());
        // Voice 5 played no note, so its cutoff shows the queued setting reached every voice, not
        // only those the chord used.
        EXPECT_EQ (VoiceBankProbe::getVoice (*bank, 5).getFilterCutoff(), 1234.0f) << "queued settings applied by the reset";
        EXPECT_EQ (VoiceBankProbe::getSampleRate (*bank), 96000.0f);

        bank->noteOnNow (440.0f, 0.8f, 0.0f);
        // 48000 samples at 96 kHz is 0.5 s, rendered in 480-sample blocks of 5 ms each.
        std::vector<float> left (48000), right (48000);
        for (int pos = 0; pos < 48000; pos += 480)
        {
            float* ch[] = { left.data() + pos, right.data() + pos };
            bank->process (ch, 2, 480);
        }
        // The first 4800 samples (50 ms) are skipped; a voice still stepping at 44100 Hz would
        // measure about 440 x 96000 / 44100, roughly 958 Hz.
        EXPECT_NEAR (zeroCrossingFrequency (left, 96000.0, 4800), 440.0, 0.5) << (resetFirst ? "reset first" : "prepare first");
    }
}

} // namespace mup::test
