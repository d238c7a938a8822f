// The Sound page's sound: the first start, the migration from older preference keys, the normal
// form every stored or applied preset takes, and the debounced "sound_state" writes.
#include "SoundTestSupport.h"
#include "synth/FxChain.h"
#include "ui/sound/detail/SoundState.h"

#include <functional>
#include <utility>

namespace mup::test
{
namespace
{

using mup::SynthPreset;
using SoundState = SoundTest;

// Reads the "sound_state" preference: an empty string when there is none, and "<not text>" when it
// holds another type, so a check against "" tells "nothing written" from a write of the wrong
// type.
std::string storedSound()
{
    const auto value = pref ("sound_state");
    if (! value)
        return {};
    const auto* text = std::get_if<std::string> (&*value);
    return text != nullptr ? *text : std::string ("<not text>");
}

// A stored sound that does not parse fails the running test, and the default preset comes back
// instead.
SynthPreset storedPreset()
{
    SynthPreset p;
    EXPECT_TRUE (mup::deserializeSynthPreset (storedSound(), p));
    return p;
}

// With no stored sound, the page starts from the start sound; volume and glide come from the
// synthesizer.
TEST_F (SoundState, FirstStartPlaysTheStartSound)
{
    // Set on the synthesizer before the page loads, so the preset's volume of 0.6 and glide switch
    // below must come from there.
    core().setVolume (0.6f);
    core().setPortamentoEnabled (true);
    auto& pane = makePage();
    pane.loadSynthPrefs();
    const auto& p = pane.getPreset();
    const auto init = mup::makeInitPreset();

    EXPECT_EQ (p.osc[0], (SynthPreset::Osc { 1, 2, 1.0f, 0.5f }));  // triangle
    EXPECT_EQ (p.osc[1], (SynthPreset::Osc { 2, 2, 0.35f, 0.5f })); // sawtooth
    EXPECT_FLOAT_EQ (p.osc2_detune, 4.0f);
    EXPECT_FLOAT_EQ (p.slop, 0.0f);
    EXPECT_FLOAT_EQ (p.glide_time, 150.0f);
    EXPECT_FALSE (p.glide_proportional);
    EXPECT_EQ (p.adsr[0], init.adsr[0]);
    EXPECT_EQ (p.adsr[1], init.adsr[1]);
    EXPECT_FLOAT_EQ (p.filter_cutoff, 1200.0f);
    EXPECT_EQ (p.fx_rack, (std::vector<int> { 3, 2, 0 })); // chorus, analog delay, reverb
    EXPECT_FLOAT_EQ (p.volume, 0.6f);
    EXPECT_TRUE (p.glide_enabled);

    // Applied to the synthesizer, shown on the cards, and nothing written yet.
    EXPECT_EQ (core().getOscWaveform (dsp::OscId::Osc2), dsp::WaveformType::Sawtooth);
    EXPECT_FLOAT_EQ (core().getOscLevel (dsp::OscId::Osc2), 0.35f);
    EXPECT_FLOAT_EQ (core().filterCutoff, 1200.0f);
    EXPECT_FLOAT_EQ (core().osc2DetuneCents, 4.0f);
    EXPECT_EQ (pane.oscillators.osc2.picker.getSelected(), mup::ui::Waveform::Saw);
    EXPECT_DOUBLE_EQ (pane.filter.cutoffKnob.getValue(), 1200.0);
    // Loading applies and shows the sound but schedules no write.
    EXPECT_FALSE (pane.isPersistPending());
    EXPECT_EQ (storedSound(), "");
}

TEST_F (SoundState, LegacyKeysAreMigratedByTypeAndSpelling)
{
    struct Case
    {
        const char* key;
        mup::PrefValue value;
        std::function<void (const SynthPreset&)> check;
    };
    // Each case sets one legacy key and checks the normal form of what it migrates to. Feet round
    // and clamp to 0 … 4 (2.6 gives 3; 7 and 1e300 give 4; -1 gives 0), and a foot given as text
    // is not read as a number. Levels and shapes clamp to 0 … 1. Milliseconds become seconds (20
    // gives 0.02). Only a real bool counts for glide_proportional and env2_enabled, and text slop
    // gives 0.
    const Case cases[] = {
        { "osc2_wave", std::string ("Square"), [] (auto& p) { EXPECT_EQ (p.osc[1].wave, 2); } }, // case-sensitive
        { "osc1_wave", std::string ("saw"), [] (auto& p) { EXPECT_EQ (p.osc[0].wave, 2); } },
        { "osc1_wave", std::string ("sine"), [] (auto& p) { EXPECT_EQ (p.osc[0].wave, 0); } },
        { "osc1_wave", std::string ("Square"), [] (auto& p) { EXPECT_EQ (p.osc[0].wave, 1); } },
        { "osc1_wave", 3, [] (auto& p) { EXPECT_EQ (p.osc[0].wave, 1); } },
        { "osc1_foot", 2.6, [] (auto& p) { EXPECT_EQ (p.osc[0].foot, 3); } },
        { "osc1_foot", 7, [] (auto& p) { EXPECT_EQ (p.osc[0].foot, 4); } },
        { "osc1_foot", -1, [] (auto& p) { EXPECT_EQ (p.osc[0].foot, 0); } },
        { "osc1_foot", std::string ("3"), [] (auto& p) { EXPECT_EQ (p.osc[0].foot, 2); } },
        { "osc1_foot", 1e300, [] (auto& p) { EXPECT_EQ (p.osc[0].foot, 4); } },
        { "osc2_level", 1.7, [] (auto& p) { EXPECT_FLOAT_EQ (p.osc[1].level, 1.0f); } },
        { "osc2_shape", -0.5, [] (auto& p) { EXPECT_FLOAT_EQ (p.osc[1].shape, 0.0f); } },
        { "osc2_detune", 30.0, [] (auto& p) { EXPECT_FLOAT_EQ (p.osc2_detune, 30.0f); } }, // not clamped here
        { "osc_slop", std::string ("lots"), [] (auto& p) { EXPECT_FLOAT_EQ (p.slop, 0.0f); } },
        { "osc_slop", 12, [] (auto& p) { EXPECT_FLOAT_EQ (p.slop, 12.0f); } },
        { "glide_time_ms", 400, [] (auto& p) { EXPECT_FLOAT_EQ (p.glide_time, 400.0f); } },
        { "glide_proportional", true, [] (auto& p) { EXPECT_TRUE (p.glide_proportional); } },
        { "glide_proportional", 1, [] (auto& p) { EXPECT_FALSE (p.glide_proportional); } },
        { "env1_attack_ms", 20, [] (auto& p) { EXPECT_FLOAT_EQ (p.adsr[0].attack, 0.02f); } },
        { "env2_release_ms", 1500.0, [] (auto& p) { EXPECT_FLOAT_EQ (p.adsr[1].release, 1.5f); } },
        { "env1_sustain", 0.25, [] (auto& p) { EXPECT_FLOAT_EQ (p.adsr[0].sustain, 0.25f); } },
        { "env1_enabled", false, [] (auto& p) { EXPECT_FALSE (p.adsr[0].enabled); } },
        { "env2_enabled", 1, [] (auto& p) { EXPECT_EQ (p.adsr[1], mup::makeInitPreset().adsr[1]); } },
    };
    for (const auto& c : cases)
    {
        // A fresh copy of the defaults for each case, so only that case's one key differs.
        auto prefs = mup::DEFAULTS;
        prefs[c.key] = c.value;
        SCOPED_TRACE (c.key);
        c.check (mup::ui::sound::detail::simplified (mup::ui::sound::detail::migrateLegacySound (prefs)));
    }
}

TEST_F (SoundState, LegacySoundIsLoadedWhenTheStoredStateIsUnusable)
{
    // Stored values that cannot be used: text that is not JSON, JSON of the wrong shape, and a
    // number.
    for (const auto& stored : { mup::PrefValue (std::string ("not json")), mup::PrefValue (std::string ("[1,2]")),
                                mup::PrefValue (42) })
    {
        setPrefs ({ { "sound_state", stored }, { "osc1_foot", 2.6 }, { "env1_attack_ms", 20 } });
        auto& pane = makePage();
        pane.loadSynthPrefs();
        // The legacy keys were used instead: 2.6 rounded to foot 3, which the synthesizer holds as
        // OscFoot::Double.
        EXPECT_EQ (pane.getPreset().osc[0].foot, 3);
        EXPECT_FLOAT_EQ (pane.getPreset().adsr[0].attack, 0.02f);
        EXPECT_EQ (core().getOscFoot (dsp::OscId::Osc1), dsp::OscFoot::Double);
        EXPECT_FLOAT_EQ (core().envAttack, 0.02f);
        // Destroys the page so that the next round's makePage builds and loads a new one.
        page.reset();
    }
}

TEST_F (SoundState, StoredSoundWinsOverLegacyKeysAndIsSimplified)
{
    auto stored = mup::makeInitPreset();
    // An envelope of attack 0.3 s, made the amplitude envelope by the route below.
    stored.adsr[2] = { true, 0.3f, 0.2f, 0.7f, 0.9f, 0.8f };
    stored.adsr_route[1] = 2;  // amplitude from envelope 3
    stored.adsr_route[4] = -1; // no filter envelope
    stored.adsr_route[9] = 3;
    stored.lfo_mask[4] = 3;
    stored.osc[0].foot = 4;
    // A legacy foot of 0 is also present, but the stored sound's 4 is what loads.
    setPrefs ({ { "sound_state", mup::serializeSynthPreset (stored) }, { "osc1_foot", 0 } });

    auto& pane = makePage();
    pane.loadSynthPrefs();
    const auto& p = pane.getPreset();
    const auto init = mup::makeInitPreset();
    EXPECT_EQ (p.osc[0].foot, 4);
    // Simplified: the envelope routed to amplitude moves into slot 0. Filter routing of -1 leaves
    // slot 1 the start envelope, switched off. Slots 2 and 3, every route and every LFO mask go
    // back to the start sound.
    EXPECT_EQ (p.adsr[0], stored.adsr[2]);
    auto offFilterEnvelope = init.adsr[1];
    offFilterEnvelope.enabled = false;
    EXPECT_EQ (p.adsr[1], offFilterEnvelope);
    EXPECT_EQ (p.adsr[2], init.adsr[2]);
    EXPECT_EQ (p.adsr[3], init.adsr[3]);
    EXPECT_EQ (p.adsr_route, init.adsr_route);
    for (const int mask : p.lfo_mask)
        EXPECT_EQ (mask, 0);

    // The shown envelopes are the simplified ones.
    EXPECT_NEAR (pane.volumeEnvelope.getParams().attackMs, 300.0, 1e-3);
    EXPECT_FALSE (pane.filterEnvelope.power.getToggleState());
    EXPECT_FLOAT_EQ (core().envAttack, 0.3f);
}

TEST_F (SoundState, StageOrderAndRackAreRepaired)
{
    struct Case
    {
        std::array<int, 3> in, out;
    };
    // Stage 2 always ends up last and the other two keep their order ({2,0,1} gives {0,1,2}); an
    // order with a duplicate or an out-of-range stage becomes {1,0,2}.
    const Case cases[] = {
        { { 2, 0, 1 }, { 0, 1, 2 } },
        { { 1, 2, 0 }, { 1, 0, 2 } },
        { { 0, 0, 2 }, { 1, 0, 2 } },
        { { 0, 1, 2 }, { 0, 1, 2 } },
        { { 7, -1, 2 }, { 1, 0, 2 } },
    };
    auto& pane = makePage();
    for (const auto& c : cases)
    {
        auto p = mup::makeInitPreset();
        p.fx_order = c.in;
        pane.applyPresetState (p);
        EXPECT_EQ (pane.getPreset().fx_order, c.out);
        EXPECT_EQ (pane.getPreset().chain_filter_first, c.out[0] == 0);
        EXPECT_EQ (pane.getShownOrder(), c.out);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (static_cast<int> (core().effectOrder[i]), c.out[(size_t) i]);
        EXPECT_EQ (core().filterBeforeDistortion, c.out[0] == 0);
    }

    auto p = mup::makeInitPreset();
    // 5 and -1 are dropped, and so is the second 3; the entries kept stay in order.
    p.fx_rack = { 5, 3, 3, 0, -1 };
    pane.applyPresetState (p);
    EXPECT_EQ (pane.getPreset().fx_rack, (std::vector<int> { 3, 0 }));
}

TEST_F (SoundState, CaptureIsNamedPresetAndCarriesTheSynthesizersVolumeAndGlide)
{
    auto& pane = makePage();
    auto p = mup::makeInitPreset();
    p.name = "Warm Pad";
    p.volume = 0.3f;
    p.glide_enabled = true;
    pane.applyPresetState (p);
    EXPECT_TRUE (core().portamentoEnabled); // switched on to match the preset
    EXPECT_FLOAT_EQ (core().volume, 0.3f);

    core().setVolume (0.9f);
    const auto captured = pane.capturePresetState();
    // The capture carries the name "Preset", not the name of the preset applied.
    EXPECT_EQ (captured.name, "Preset");
    // Volume is read from the synthesizer at capture time, not from the applied 0.3.
    EXPECT_FLOAT_EQ (captured.volume, 0.9f);
    EXPECT_TRUE (captured.glide_enabled);
    EXPECT_TRUE (pane.isPersistPending()); // applying persists, 400 ms later
    // Destroying the page with a write pending still writes it.
    page.reset();
    EXPECT_EQ (storedPreset().name, "Preset");
}

/** A framework timer of the test's own that runs a check once, when it comes. */
struct OneCheck : juce::Timer
{
    explicit OneCheck (std::function<void()> checkToRun)
        : check (std::move (checkToRun))
    {
    }
    // Stopped on destruction, so a timer that never came cannot call back into the test's finished
    // locals.
    ~OneCheck() override { stopTimer(); }
    void timerCallback() override
    {
        // Stopped first, so the check runs once only.
        stopTimer();
        check();
        came = true;
    }
    std::function<void()> check;
    bool came = false;
};

TEST_F (SoundState, EditsAreWrittenOnce400MsAfterTheLastOne)
{
    auto& pane = makePage();
    pane.loadSynthPrefs();
    ASSERT_EQ (storedSound(), "");

    // The page waits on a framework timer, which no clock of the test can time: the framework's
    // timer thread counts every running timer down by the same steps, and a step may include time
    // from before a timer started, more so on a busy machine. So each wait is checked by a timer of
    // the test started just before the page's and 1 ms shorter: it always comes first, and
    // whatever the page wrote by then it wrote early.
    constexpr int kCheckMs = mup::ui::SoundPane::kPersistDelayMs - 1;
    // The "written" flags start true, so they fail the test if their check never runs.
    bool writtenBeforeFirstCheck = true, pendingAtSecondEdit = false, writtenBeforeSecondCheck = true;
    OneCheck afterSecondEdit ([&] { writtenBeforeSecondCheck = storedSound() != ""; });
    OneCheck afterFirstEdit ([&] {
        writtenBeforeFirstCheck = storedSound() != "";
        // Still waiting (the page's timer comes after this one): the second edit restarts the wait
        // just before it would have run out.
        pendingAtSecondEdit = pane.isPersistPending();
        afterSecondEdit.startTimer (kCheckMs);
        // Second edit, made while the first write is still pending.
        pane.filter.mixKnob.setValue (30.0, juce::sendNotificationSync);
    });

    // Started before the page's own timer and 1 ms shorter, so this check runs first.
    afterFirstEdit.startTimer (kCheckMs);
    pane.filter.mixKnob.setValue (40.0, juce::sendNotificationSync);
    EXPECT_TRUE (pane.isPersistPending());
    ASSERT_TRUE (ui::settleUntil ([&] { return afterSecondEdit.came; }));
    EXPECT_FALSE (writtenBeforeFirstCheck) << "written before 400 ms";
    EXPECT_TRUE (pendingAtSecondEdit);
    EXPECT_FALSE (writtenBeforeSecondCheck) << "the second edit did not restart the wait";

    // The mix knob's 30 is stored as 0.3.
    EXPECT_TRUE (ui::settleUntil ([&] { return ! pane.isPersistPending(); }));
    EXPECT_FLOAT_EQ (storedPreset().filter_mix, 0.3f);
}

TEST_F (SoundState, ClosingRightAfterAnEditStillWritesIt)
{
    auto& pane = makePage();
    pane.loadSynthPrefs();
    pane.distortion.driveKnob.setValue (3.5, juce::sendNotificationSync);
    // Much shorter than the 400 ms wait, so the write is still pending when the page closes.
    ui::settle (100);
    page.reset();
    EXPECT_FLOAT_EQ (storedPreset().dist_drive, 3.5f);
}

TEST_F (SoundState, SyncReadsTheSynthesizerBackWithoutWriting)
{
    auto& pane = makePage();
    pane.loadSynthPrefs();
    core().setOscFoot (dsp::OscId::Osc1, dsp::OscFoot::Quarter);
    core().setOscWaveform (dsp::OscId::Osc2, dsp::WaveformType::Square);
    core().setGlideTimeMs (640.0f);
    core().setLimitPolyphony (false);
    core().distortionDrive = 4.0f;
    core().effectOrder[0] = dsp::FxStage::Filter;
    core().effectOrder[1] = dsp::FxStage::VoiceSum;
    // The first three assignments give the order Filter, VoiceSum, Distortion.
    core().effectOrder[2] = dsp::FxStage::Distortion; // the voice sum moves last again
    core().setEnvelope (0.25f, 0.5f, 0.4f, 1.0f);

    pane.syncFromAudioEngine();
    const auto& p = pane.getPreset();
    // Quarter reads back as foot 0 and Square as wave 3; the osc 1 octave control shows the
    // quarter foot as -2.
    EXPECT_EQ (p.osc[0].foot, 0);
    EXPECT_EQ (p.osc[1].wave, 3);
    EXPECT_FLOAT_EQ (p.glide_time, 640.0f);
    EXPECT_FALSE (p.limit_polyphony);
    EXPECT_FLOAT_EQ (p.dist_drive, 4.0f);
    EXPECT_EQ (p.fx_order, (std::array<int, 3> { 0, 1, 2 }));
    EXPECT_FLOAT_EQ (p.adsr[0].attack, 0.25f);
    EXPECT_FLOAT_EQ (p.adsr[0].sustain, 0.4f);

    EXPECT_DOUBLE_EQ (pane.oscillators.osc1.octave.getValue(), -2.0);
    EXPECT_EQ (pane.oscillators.osc2.picker.getSelected(), mup::ui::Waveform::Square);
    EXPECT_FALSE (pane.play.limitVoices.getToggleState());
    // Both voice-limit switches, on the play card and on the oscillator card, show the
    // synthesizer's setting.
    EXPECT_FALSE (pane.oscillators.limitVoices.getToggleState());
    // Reading the synthesizer back schedules no write.
    EXPECT_FALSE (pane.isPersistPending());
}

TEST_F (SoundState, ShowingNeverWritesBack)
{
    auto& pane = makePage();
    int shown = 0;
    pane.onShown = [&] { ++shown; };
    pane.loadSynthPrefs();
    EXPECT_EQ (shown, 1);
    EXPECT_FALSE (pane.isPersistPending());
    // A card that reports while the page shows values is ignored.
    pane.onShown = [&] { pane.filter.cutoffKnob.setValue (5000.0, juce::sendNotificationSync); };
    pane.showSound();
    // The knob's report of 5000 was ignored, so the cutoff stays at the start sound's 1200 Hz.
    EXPECT_FLOAT_EQ (pane.getPreset().filter_cutoff, 1200.0f);
    EXPECT_FALSE (pane.isPersistPending());
}

TEST_F (SoundState, ScopeTapFollowsItsPreference)
{
    setPrefs ({ { "output_scope_pre_fx", false } });
    auto& pane = makePage();
    EXPECT_EQ (pane.scope.tap(), mup::ui::OutputScopeCard::Tap::PostFx);
    pane.scope.setTap (mup::ui::OutputScopeCard::Tap::PreFx, juce::sendNotification);
    // Changing the tap with a notification writes the preference at once.
    EXPECT_EQ (pref ("output_scope_pre_fx"), mup::PrefValue (true));
    page.reset();

    setPrefs ({ { "output_scope_pre_fx", std::string ("no") } }); // not a bool: before the effects
    EXPECT_EQ (makePage().scope.tap(), mup::ui::OutputScopeCard::Tap::PreFx);
}

} // namespace
} // namespace mup::test
