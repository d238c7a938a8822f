// Voice: a note through the whole chain (note on, legato move, retrigger, release, one-shot),
// declick and snapping, deferred switches, swell, panning and every modulation target.
#include "SignalMeasure.h"

#include "synth/dsp/Filter.h"
#include "synth/dsp/Voice.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

namespace mup::dsp
{

namespace
{
using mup::test::kRate;
// Default block length for the render helpers. Tests that pass their own block size probe how the
// voice handles short or single-sample calls.
constexpr int kBlock = 256;

std::unique_ptr<Voice> makeVoice()
{
    auto v = std::make_unique<Voice>();
    v->setSampleRate (kRate);
    // A fixed seed makes the voice's random draws, such as the slop value, the same on every run.
    v->seedRandom (0x1234u);
    return v;
}

/** No filter, no distortion: the oscillators straight to the amplifier. */
std::unique_ptr<Voice> makeCleanVoice()
{
    auto v = makeVoice();
    v->setFilterEnabled (false);
    v->setDistortionEnabled (false);
    return v;
}

// Renders n samples into a zero-filled buffer, in consecutive calls of at most block samples. For
// example, n = 1000 with blocks of 256 makes calls of 256, 256, 256 and 232.
std::vector<float> render (Voice& v, int n, int block = kBlock)
{
    std::vector<float> out (static_cast<size_t> (n), 0.0f);
    for (int i = 0; i < n; i += block)
        v.render (out.data() + i, std::min (block, n - i));
    return out;
}

struct Stereo
{
    std::vector<float> left, right;
};

// Uses the same chunking as render, through the voice's two-channel overload.
Stereo renderStereo (Voice& v, int n, int block = kBlock)
{
    Stereo s { std::vector<float> (static_cast<size_t> (n), 0.0f), std::vector<float> (static_cast<size_t> (n), 0.0f) };
    for (int i = 0; i < n; i += block)
        v.render (s.left.data() + i, s.right.data() + i, std::min (block, n - i));
    return s;
}

// Builds a modulation array with one target set and every other entry 0, indexed by the target's
// enum value, in the form setLfoMod reads it.
std::array<float, kNumModTargets> lfoValues (ModTarget target, float value)
{
    std::array<float, kNumModTargets> values {};
    values[static_cast<size_t> (target)] = value;
    return values;
}

// Converts seconds to a sample count at kRate, truncating toward zero.
int samples (double seconds) { return static_cast<int> (seconds * kRate); }
} // namespace

TEST (Voice, PlaysTheNoteWithFootage)
{
    struct Case
    {
        float hz;
        OscFoot foot;
        double expected;
    };
    const Case cases[] = {
        { 55.0f, OscFoot::Unity, 55.0 },
        { 440.0f, OscFoot::Unity, 440.0 },
        { 1760.0f, OscFoot::Unity, 1760.0 },
        { 440.0f, OscFoot::Quarter, 110.0 },
        { 440.0f, OscFoot::Half, 220.0 },
        { 220.0f, OscFoot::Double, 440.0 },
        { 220.0f, OscFoot::Quadruple, 880.0 },
        { 220.0f, static_cast<OscFoot> (9), 220.0 },
    };
    for (const auto& c : cases)
    {
        auto v = makeCleanVoice();
        v->setOscFoot (OscId::Osc1, OscFoot::Double);
        v->setOscFoot (OscId::Osc1, c.foot); // a value above 4 is ignored and keeps the last one
        // For the out-of-range value 9, the Double footage set just before stays in force, so a
        // 220 Hz note plays 440 Hz.
        const double expected = static_cast<int> (c.foot) > 4 ? 2.0 * c.hz : c.expected;
        v->noteOn (c.hz, 1.0f, true, 0.0f);
        const auto out = render (*v, samples (0.5));
        // The tolerance is relative, 5e-4 of the expected pitch: 0.22 Hz at 440 Hz.
        EXPECT_NEAR (test::zeroCrossingFrequency (out, kRate, 2400), expected, expected * 5e-4) << c.hz << " Hz";
    }
}

TEST (Voice, WholeChainNoteLegatoMoveAndRelease)
{
    auto v = makeVoice(); // filter and distortion on, as they come
    v->setReleaseTime (0.1f);
    v->noteOn (220.0f, 0.8f, true, 0.0f);
    const auto first = render (*v, samples (0.3));
    EXPECT_NEAR (test::zeroCrossingFrequency (first, kRate, 2400), 220.0, 0.3);
    // The steady level is the RMS from 0.2 s to 0.3 s, after the attack; later checks compare
    // against it.
    const double steady = test::rms (first, samples (0.2), samples (0.3));
    EXPECT_GT (steady, 0.02);
    // The peak stays under 0.5 through filter and distortion at velocity 0.8.
    EXPECT_LT (test::peak (first, 0, first.size()), 0.5);

    // A legato move changes the pitch without touching the envelope: no dip, no new attack.
    v->noteOn (330.0f, 0.8f, false, 0.0f);
    // Without retrigger, the amplifier envelope stays in sustain.
    EXPECT_EQ (v->getAmpEnvelope().getStage(), EnvelopeStage::Sustain);
    const auto moved = render (*v, samples (0.3));
    EXPECT_NEAR (test::zeroCrossingFrequency (moved, kRate, 480), 330.0, 0.5);
    // Ten windows of 96 samples cover the first 960 samples after the move. Each must stay above
    // half the steady RMS, so any dip shows.
    for (int w = 0; w < 10; ++w)
        EXPECT_GT (test::rms (moved, static_cast<size_t> (w * 96), static_cast<size_t> ((w + 1) * 96)), 0.5 * steady) << "window " << w;

    // Release: silent and idle after the release time.
    v->noteOff();
    EXPECT_TRUE (v->isReleasing());
    // 0.15 s covers the 0.1 s release. The first 480 samples still hold above half the steady
    // level, and from 0.11 s on every sample is exactly 0.
    const auto tail = render (*v, samples (0.15));
    EXPECT_FALSE (v->isActive());
    EXPECT_GT (test::rms (tail, 0, 480), 0.5 * steady);
    EXPECT_EQ (test::peak (tail, static_cast<size_t> (samples (0.11)), tail.size()), 0.0);
}

TEST (Voice, OneShotReleasesWithoutNoteOff)
{
    auto v = makeCleanVoice();
    v->setOneShotMode (true);
    v->setReleaseTime (0.05f);
    // The voice releases the note itself between 0.69 s and 0.71 s, with no noteOff call. 0.06 s
    // later the 0.05 s release has ended.
    v->noteOn (440.0f, 1.0f, true, 0.0f);
    render (*v, samples (0.69));
    EXPECT_FALSE (v->isReleasing());
    render (*v, samples (0.02));
    EXPECT_TRUE (v->isReleasing());
    render (*v, samples (0.06));
    EXPECT_FALSE (v->isActive());

    // Turning one-shot off sets the amplifier envelope's one-shot time back to 0.
    v->setOneShotMode (false);
    EXPECT_EQ (v->getAmpEnvelope().getOneShotTime(), 0.0f);
}

TEST (Voice, RetriggerHoldsTheOldPitchThroughTheFade)
{
    auto v = makeCleanVoice();
    v->noteOn (1000.0f, 1.0f, true, 0.0f);
    render (*v, samples (0.1));
    // Retriggering a sounding voice holds the old 1000 Hz, so the old note can fade out before the
    // new one starts.
    v->noteOn (1500.0f, 1.0f, true, 0.0f);
    EXPECT_EQ (v->getHeldOldFrequency(), 1000.0f);
    // Blocks of 32 samples spread the fade and the handover across many render calls.
    const auto out = render (*v, samples (0.1), 32);
    // The first 400 samples still measure 1000 Hz.
    EXPECT_NEAR (test::zeroCrossingFrequency (std::vector<float> (out.begin(), out.begin() + 400), kRate), 1000.0, 15.0);
    EXPECT_LT (test::rms (out, 460, 500), 0.1 * test::rms (out, 0, 48)) << "faded to silence at 10 ms";
    // The new pitch is read past sample 1000, after the handover, and by then the held frequency
    // has been cleared.
    EXPECT_NEAR (test::zeroCrossingFrequency (out, kRate, 1000), 1500.0, 1.0);
    EXPECT_EQ (v->getHeldOldFrequency(), 0.0f);
}

TEST (Voice, RetriggerWithGlideSlidesFromTheOldPitch)
{
    auto v = makeCleanVoice();
    v->setPortamentoEnabled (true);
    // A 200 ms glide from 400 Hz to 800 Hz is at 600 Hz halfway, 100 ms in. The glide therefore
    // moves in equal steps of hertz; equal steps of pitch would give about 566 Hz.
    v->setGlideTimeMs (200.0f);
    v->noteOn (400.0f, 1.0f, true, 0.0f);
    render (*v, samples (0.1));
    v->noteOn (800.0f, 1.0f, true, 0.0f);
    EXPECT_EQ (v->getHeldOldFrequency(), 0.0f) << "no fade hold while gliding";
    // The target is set at once, while getFrequency reports the gliding value.
    EXPECT_EQ (v->getEffectiveFrequency(), 800.0f);
    render (*v, samples (0.1));
    EXPECT_NEAR (v->getFrequency(), 600.0f, 2.0f);
    // After 210 ms in all, the glide has reached 800 Hz.
    render (*v, samples (0.11));
    EXPECT_FLOAT_EQ (v->getFrequency(), 800.0f);

    // A voice started from silence glides from the given frequency.
    auto fresh = makeCleanVoice();
    fresh->setPortamentoEnabled (true);
    fresh->setGlideTimeMs (100.0f);
    // The last argument is the frequency to glide from: going from 600 Hz to 300 Hz in 100 ms
    // gives 450 Hz after 50 ms.
    fresh->noteOn (300.0f, 1.0f, true, 600.0f);
    EXPECT_FLOAT_EQ (fresh->getFrequency(), 600.0f);
    render (*fresh, samples (0.05));
    EXPECT_NEAR (fresh->getFrequency(), 450.0f, 2.0f);
}

TEST (Voice, FilterCutoffGlidesOnlyWhilePortamentoIsOn)
{
    // The cutoff follows a glide at the glide's pace; without portamento a cutoff change lands in a
    // few milliseconds whatever glide time was set, in whichever order the two settings arrive.
    struct Case
    {
        const char* name;
        std::function<void (Voice&)> configure;
        float filterGlideMs;
    };
    const Case cases[] {
        { "glide time with portamento off", [] (Voice& v) { v.setPortamentoEnabled (false); v.setGlideTimeMs (150.0f); }, 0.0f },
        { "portamento on, then glide time", [] (Voice& v) { v.setPortamentoEnabled (true); v.setGlideTimeMs (150.0f); }, 150.0f },
        { "glide time, then portamento on", [] (Voice& v) { v.setGlideTimeMs (150.0f); v.setPortamentoEnabled (true); }, 150.0f },
        { "portamento switched off again",
          [] (Voice& v) {
              v.setPortamentoEnabled (true);
              v.setGlideTimeMs (150.0f);
              v.setPortamentoEnabled (false);
          },
          0.0f },
    };
    for (const auto& c : cases)
    {
        auto v = makeVoice();
        c.configure (*v);
        // The filter's glide time is 150 ms only while portamento is on, whichever order the two
        // calls come in; otherwise it is 0.
        EXPECT_FLOAT_EQ (v->getFilter().getGlideTimeMs(), c.filterGlideMs) << c.name;

        // Key tracking is off, so the cutoff that is set is the cutoff the filter aims for.
        v->setKeyTrackEnabled (false);
        v->setFilterCutoff (500.0f);
        v->noteOn (220.0f, 1.0f, true, 0.0f);
        render (*v, samples (0.1));
        // 60 ms after the cutoff jumps from 500 Hz to 4000 Hz, a filter without glide is above
        // 3800 Hz, while one with a 150 ms glide is still below 3000 Hz.
        v->setFilterCutoff (4000.0f);
        render (*v, samples (0.06));
        if (c.filterGlideMs == 0.0f)
            EXPECT_GT (v->getFilter().getCurrentCutoff(), 3800.0f) << c.name;
        else
            EXPECT_LT (v->getFilter().getCurrentCutoff(), 3000.0f) << c.name;
    }
}

TEST (Voice, LegatoWithinHalfAHertzOnlyChangesTheVelocity)
{
    auto v = makeCleanVoice();
    v->noteOn (440.0f, 1.0f, true, 0.0f);
    const auto before = render (*v, samples (0.2));
    // 440.3 Hz is within half a hertz of 440 Hz, so the pitch stays at exactly 440 Hz and only the
    // velocity changes.
    v->noteOn (440.3f, 0.5f, false, 0.0f);
    EXPECT_EQ (v->getEffectiveFrequency(), 440.0f);
    const auto after = render (*v, samples (0.2));
    // Halving the velocity halves the RMS, compared over 0.1–0.2 s of each render.
    EXPECT_NEAR (test::rms (after, 4800, 9600) / test::rms (before, 4800, 9600), 0.5, 0.01);

    // Without retrigger an idle voice stays idle.
    auto idle = makeCleanVoice();
    idle->noteOn (440.0f, 1.0f, false, 0.0f);
    EXPECT_FALSE (idle->isActive());
}

TEST (Voice, StartFromSilenceIsDeclickedAndSnapped)
{
    auto v = makeVoice();
    v->setKeyTrackEnabled (false);
    // A near-zero attack would start abruptly without the declick gain. Cutoff 500 Hz with key
    // tracking off fixes the filter's target.
    v->setAttackTime (0.0001f);
    v->setFilterCutoff (500.0f);
    v->noteOn (220.0f, 1.0f, true, 0.0f);
    const auto out = render (*v, samples (0.05), 64);
    // The first sample is below 1e-3, and the first 48 samples stay under half the level measured
    // between samples 1200 and 2400.
    EXPECT_LT (std::fabs (out[0]), 1e-3f);
    EXPECT_LT (test::rms (out, 0, 48), 0.5 * test::rms (out, 1200, 2400)) << "the declick gain rises from zero";
    EXPECT_NEAR (v->getFilter().getCurrentCutoff(), 500.0f, 0.5f) << "no sweep from the old cutoff";

    // While sounding, a new cutoff glides (two 8 ms one-poles).
    v->setFilterCutoff (4000.0f);
    render (*v, 64);
    // After 64 samples the cutoff has covered less than 500 Hz of the 3500 Hz step; by 0.1 s it is
    // within 5 Hz of 4000 Hz.
    EXPECT_LT (v->getFilter().getCurrentCutoff(), 1000.0f);
    render (*v, samples (0.1));
    EXPECT_NEAR (v->getFilter().getCurrentCutoff(), 4000.0f, 5.0f);
}

TEST (Voice, FilterTypeChangeDipsTheVoiceForTwoMilliseconds)
{
    auto v = makeVoice();
    v->noteOn (220.0f, 1.0f, true, 0.0f);
    render (*v, samples (0.2));
    // A type change on a sounding voice is deferred: the filter keeps LowPass while the voice
    // fades out.
    v->setFilterType (FilterType::HighPass);
    EXPECT_TRUE (v->isSwitchPending());
    EXPECT_EQ (v->getFilter().type, FilterType::LowPass);
    // Steps one sample at a time, capped at 1000 steps, until the switch is applied. The fade to
    // silence takes 96 samples, the two milliseconds of the test's name.
    int samplesToSilence = 0;
    while (v->isSwitchPending() && samplesToSilence < 1000)
    {
        render (*v, 1, 1);
        ++samplesToSilence;
    }
    EXPECT_NEAR (samplesToSilence, 96, 1);
    // The switch lands when the gain reaches 0. Another 96 single-sample renders bring the gain
    // back to exactly 1.
    EXPECT_EQ (v->getFilter().type, FilterType::HighPass);
    EXPECT_EQ (v->getSwitchGain(), 0.0f);
    render (*v, 96, 1);
    EXPECT_FLOAT_EQ (v->getSwitchGain(), 1.0f);

    // Switching back before the fade ends cancels the switch.
    v->setFilterStyle (FilterStyle::Ladder);
    render (*v, 20, 1);
    v->setFilterStyle (FilterStyle::DualStage);
    EXPECT_FALSE (v->isSwitchPending());
    render (*v, 40, 1);
    EXPECT_FLOAT_EQ (v->getSwitchGain(), 1.0f);
    EXPECT_EQ (v->getFilter().style, FilterStyle::DualStage);

    // An idle voice switches at once.
    auto idle = makeVoice();
    // With no note sounding, the filter type, distortion style and chain order all change at once,
    // and nothing is left pending.
    idle->setFilterType (FilterType::BandPass);
    idle->setDistortionStyle (DistortionStyle::Foldback);
    idle->setChainOrderFilterFirst (true);
    EXPECT_EQ (idle->getFilter().type, FilterType::BandPass);
    EXPECT_EQ (idle->getDistortionStyle(), DistortionStyle::Foldback);
    EXPECT_TRUE (idle->isFilterFirst());
    EXPECT_FALSE (idle->isSwitchPending());
}

TEST (Voice, SilentSecondOscillatorCostsNothingAndIgnoresDetune)
{
    auto plain = makeVoice();
    auto detuned = makeVoice();
    // Oscillator 2 is silent as the voice starts. A detune value for it changes no sample, and the
    // oscillator is never started.
    auto lfo = lfoValues (ModTarget::Osc2Detune, 1.0f);
    detuned->setLfoMod (lfo.data());
    plain->noteOn (330.0f, 1.0f, true, 0.0f);
    detuned->noteOn (330.0f, 1.0f, true, 0.0f);
    // The two renders are compared for exact equality, sample by sample.
    EXPECT_EQ (render (*plain, 4800), render (*detuned, 4800));
    EXPECT_FALSE (detuned->getOscillator (OscId::Osc2).hasStarted());

    // Turned down while sounding, it fades out and then stops being computed.
    plain->setOscLevel (OscId::Osc2, 0.5f);
    render (*plain, 4800);
    plain->setOscLevel (OscId::Osc2, 0.0f);
    // 48000 samples give the fade time to finish. After that, the oscillator's phase no longer
    // advances over another 256 samples.
    render (*plain, 48000);
    const float phase = plain->getOscillator (OscId::Osc2).getPhase();
    render (*plain, 256);
    EXPECT_EQ (plain->getOscillator (OscId::Osc2).getPhase(), phase);
}

TEST (Voice, AmplitudeDepthBlendsTheDeclickEnvelope)
{
    struct Case
    {
        float depth;
        double levelAt10ms; // relative to full
    };
    for (const auto& c : { Case { 0.0f, 1.0 }, Case { 1.0f, 0.0 }, Case { 0.5f, 0.5 } })
    {
        auto v = makeCleanVoice();
        v->setAttackTime (2.0f); // the amplitude envelope hardly rises in 10 ms
        v->setModDepth (ModTarget::Amplitude, c.depth);
        v->noteOn (1000.0f, 1.0f, true, 0.0f);
        const auto out = render (*v, samples (0.05));
        // Full level is the RMS of a sine peaking at 0.15, which is 0.15 / √2 ≈ 0.106. Depth 0
        // reaches it through the declick envelope alone, depth 1 follows the slow amplifier
        // envelope, and depth 0.5 lands halfway between.
        const double full = 0.15 / std::sqrt (2.0);
        EXPECT_NEAR (test::rms (out, samples (0.04), samples (0.05)) / full, c.levelAt10ms, 0.03) << "depth " << c.depth;

        // The declick envelope releases in 5 ms.
        v->noteOff();
        const auto tail = render (*v, samples (0.02));
        // Only at depth 0 does the declick envelope alone decide the tail, so every sample from 6
        // ms after note off must be 0.
        if (c.depth == 0.0f)
        {
            EXPECT_EQ (test::peak (tail, static_cast<size_t> (samples (0.006)), tail.size()), 0.0);
        }
    }
}

TEST (Voice, PanLaw)
{
    struct Case
    {
        float pan;
        double left, right;
    };
    // Each channel is the mono signal times a gain. The side the pan points to stays at 1 and the
    // other side falls linearly, so pan 0.5 leaves the left channel at 0.5. Pan 3 is clamped to 1,
    // the same as hard right.
    for (const auto& c : { Case { -1.0f, 1.0, 0.0 }, Case { 0.0f, 1.0, 1.0 }, Case { 0.5f, 0.5, 1.0 }, Case { 3.0f, 0.0, 1.0 } })
    {
        auto mono = makeCleanVoice();
        auto stereo = makeCleanVoice();
        stereo->setNotePan (c.pan);
        mono->noteOn (440.0f, 1.0f, true, 0.0f);
        stereo->noteOn (440.0f, 1.0f, true, 0.0f);
        const auto m = render (*mono, 4800);
        const auto s = renderStereo (*stereo, 4800);
        // Gains are read as RMS ratios against an unpanned voice rendering the same note.
        EXPECT_NEAR (test::rms (s.left) / test::rms (m), c.left, 1e-4) << "pan " << c.pan;
        EXPECT_NEAR (test::rms (s.right) / test::rms (m), c.right, 1e-4) << "pan " << c.pan;
    }
}

TEST (Voice, SwellOutFadesThenReleases)
{
    auto v = makeCleanVoice();
    v->noteOn (440.0f, 1.0f, true, 0.0f);
    render (*v, 4800);
    v->swellOut (0.0f);
    EXPECT_TRUE (v->getAmpEnvelope().isReleasing()) << "no time: an immediate release";

    auto s = makeCleanVoice();
    s->noteOn (440.0f, 1.0f, true, 0.0f);
    render (*s, 4800);
    // A 2 s swell-out marks the voice as releasing but holds off the amplifier envelope while its
    // own gain ramps down linearly: 0.5 after 1 s, 0 after 2 s. Only then does the envelope
    // release.
    s->swellOut (2.0f);
    EXPECT_TRUE (s->isReleasing());
    EXPECT_FALSE (s->getAmpEnvelope().isReleasing());
    render (*s, samples (1.0));
    EXPECT_NEAR (s->getSwellGain(), 0.5f, 0.01f);
    render (*s, samples (1.01));
    EXPECT_EQ (s->getSwellGain(), 0.0f);
    EXPECT_TRUE (s->getAmpEnvelope().isReleasing());
    EXPECT_FALSE (s->isSwellingOut());

    // Swell in from the attack.
    auto in = makeCleanVoice();
    in->noteOn (440.0f, 1.0f, true, 0.0f);
    // Swell-in starts the gain at 0 and ramps it up, so 0.25 s into a 0.5 s swell the gain is 0.5.
    in->swellIn (0.5f);
    EXPECT_EQ (in->getSwellGain(), 0.0f);
    render (*in, samples (0.25));
    EXPECT_NEAR (in->getSwellGain(), 0.5f, 0.01f);
}

namespace
{
// Measures the pitch over a 0.5 s render.
const auto kPitch = [] (Voice& v) { return test::zeroCrossingFrequency (render (v, samples (0.5)), kRate, 4800); };

// Takes the RMS of the last 0.1 s of a 0.4 s render, once the note has settled.
const auto kLevel = [] (Voice& v) {
    const auto out = render (v, samples (0.4));
    return test::rms (out, static_cast<size_t> (samples (0.3)), static_cast<size_t> (samples (0.4)));
};

// Measures the amplitude of the hz component between 0.3 s and 0.5 s of a render.
std::function<double (Voice&)> toneAt (double hz)
{
    return [hz] (Voice& v) {
        const auto out = render (v, samples (0.5));
        return test::amplitudeAt (out, hz, kRate, static_cast<size_t> (samples (0.3)), static_cast<size_t> (samples (0.5)));
    };
}

const auto kClean = [] (Voice& v) {
    v.setFilterEnabled (false);
    v.setDistortionEnabled (false);
};

// Keeps the filter on and turns distortion and key tracking off, so the filter sits exactly at the
// given cutoff and Q.
std::function<void (Voice&)> lowPass (float cutoff, float q)
{
    return [cutoff, q] (Voice& v) {
        v.setDistortionEnabled (false);
        v.setKeyTrackEnabled (false);
        v.setFilterCutoff (cutoff);
        v.setFilterResonance (q);
        v.setOscLevel (OscId::Osc1, 0.1f);
    };
}

// Gives the magnitude response at hz of a standalone Filter at its prepared defaults with the
// given cutoff and resonance. The expected ratios below use it as the low-pass reference.
double lowPassGain (float cutoff, float q, float hz)
{
    Filter f;
    f.prepare (kRate);
    f.setCutoff (cutoff);
    f.setResonance (q);
    return f.magnitudeResponse (hz);
}
} // namespace

TEST (Voice, ModulationScalesWhatIsHeard)
{
    // Each case renders a note with and without one LFO value and compares what is heard.
    struct Case
    {
        const char* name;
        ModTarget target;
        float value;
        float note;
        std::function<void (Voice&)> setup;
        std::function<double (Voice&)> measure;
        double expectedRatio;
    };
    // Worked values: pitch takes two semitones per unit, so -0.5 gives 440 × 2^(-1/12) ≈ 415.3 Hz.
    // Detune +1 is 12 cents on oscillator 2 alone. -0.5 halves a level, and -3 stops amplitude at
    // 0 rather than inverting it. Waking oscillator 2 to 0.5 beside oscillator 1 on the same note
    // gives 1.5. Cutoff +1/3 moves 500 Hz to 1000 Hz. Resonance +0.5 lifts Q from 1 to 6, hence a
    // ratio of 6 at the cutoff tone. Filter mix -1 undoes the 300 Hz filter's loss at 440 Hz.
    const Case cases[] = {
        { "pitch +1 is two semitones", ModTarget::Pitch, 1.0f, 440.0f, kClean, kPitch, std::exp2 (2.0 / 12.0) },
        { "pitch -0.5 is a semitone down", ModTarget::Pitch, -0.5f, 440.0f, kClean, kPitch, std::exp2 (-1.0 / 12.0) },
        { "detune +1 is twelve cents", ModTarget::Osc2Detune, 1.0f, 440.0f,
          [] (Voice& v) {
              kClean (v);
              v.setOscLevel (OscId::Osc1, 0.0f);
              v.setOscLevel (OscId::Osc2, 1.0f);
          },
          kPitch, std::exp2 (12.0 / 1200.0) },
        { "oscillator 1 level", ModTarget::Osc1Level, -0.5f, 440.0f, kClean, kLevel, 0.5 },
        { "amplitude", ModTarget::Amplitude, -0.5f, 440.0f, kClean, kLevel, 0.5 },
        { "amplitude never inverts", ModTarget::Amplitude, -3.0f, 440.0f, kClean, kLevel, 0.0 },
        { "oscillator 2 level wakes a silent oscillator", ModTarget::Osc2Level, 0.5f, 440.0f, kClean, kLevel, 1.5 },
        { "cutoff +1/3 is one octave", ModTarget::Cutoff, 1.0f / 3.0f, 2000.0f, lowPass (500.0f, 0.707f), toneAt (2000.0),
          lowPassGain (1000.0f, 0.707f, 2000.0f) / lowPassGain (500.0f, 0.707f, 2000.0f) },
        { "resonance +0.5 adds 5 to Q", ModTarget::Resonance, 0.5f, 1000.0f, lowPass (1000.0f, 1.0f), toneAt (1000.0), 6.0 },
        { "filter mix -1 bypasses the filter", ModTarget::FilterMix, -1.0f, 440.0f, lowPass (300.0f, 0.707f), toneAt (440.0),
          1.0 / lowPassGain (300.0f, 0.707f, 440.0f) },
        { "a non-finite value counts as 0", ModTarget::Pitch, std::numeric_limits<float>::quiet_NaN(), 440.0f, kClean, kPitch, 1.0 },
        { "targets outside the voice are ignored", ModTarget::ReverbMix, 1.0f, 440.0f, kClean, kLevel, 1.0 },
    };

    for (const auto& c : cases)
    {
        auto plain = makeVoice();
        auto modulated = makeVoice();
        c.setup (*plain);
        c.setup (*modulated);
        const auto lfo = lfoValues (c.target, c.value);
        modulated->setLfoMod (lfo.data());
        plain->noteOn (c.note, 1.0f, true, 0.0f);
        modulated->noteOn (c.note, 1.0f, true, 0.0f);
        // The same measure runs on both voices, so the ratio cancels the note's own level or
        // pitch.
        const double ratio = c.measure (*modulated) / c.measure (*plain);
        // The tolerance grows with the expectation, 0.003 plus 1%: 0.008 for a ratio of 0.5 and
        // 0.063 for a ratio of 6.
        EXPECT_NEAR (ratio, c.expectedRatio, 0.003 + 0.01 * c.expectedRatio) << c.name;
    }
}

TEST (Voice, ModulationMatchesTheEquivalentSetting)
{
    // A modulated voice against one set up statically to what the modulation should reach.
    struct Case
    {
        const char* name;
        ModTarget target;
        float value;
        std::function<void (Voice&)> common;
        std::function<void (Voice&)> equivalent;
        double tolerance;
    };
    const auto saw = [] (Voice& v) {
        kClean (v);
        v.setOscWaveform (OscId::Osc1, WaveformType::Sawtooth);
        v.setOscWaveform (OscId::Osc2, WaveformType::Square);
        v.setOscShape (OscId::Osc2, 0.2f);
        v.setOscLevel (OscId::Osc2, 0.5f);
    };
    // Oscillator 2's set shape of 0.2 plus 0.3 reaches 0.5. Distortion style +0.25 moves one step
    // to HardClip, and distortion mix -1 matches a dry mix of 0. Drive +0.2 from 0 matches a drive
    // of 1, so one unit of modulation is five units of drive.
    const Case cases[] = {
        { "oscillator 1 shape", ModTarget::Osc1Shape, 0.5f, saw, [] (Voice& v) { v.setOscShape (OscId::Osc1, 1.0f); }, 1e-6 },
        { "oscillator 2 shape", ModTarget::Osc2Shape, 0.3f, saw, [] (Voice& v) { v.setOscShape (OscId::Osc2, 0.5f); }, 1e-6 },
        { "distortion style +1/4 is one step", ModTarget::DistortionStyle, 0.25f,
          [] (Voice& v) { v.setFilterEnabled (false); },
          [] (Voice& v) { v.setDistortionStyle (DistortionStyle::HardClip); }, 1e-6 },
        { "distortion mix -1 leaves it dry", ModTarget::DistortionMix, -1.0f,
          [] (Voice& v) { v.setFilterEnabled (false); },
          [] (Voice& v) { v.setDistortionMix (0.0f); }, 1e-6 },
        { "drive +0.2 adds one", ModTarget::Drive, 0.2f,
          [] (Voice& v) {
              v.setFilterEnabled (false);
              v.setOscLevel (OscId::Osc1, 0.2f);
              v.setDistortionDrive (0.0f);
          },
          [] (Voice& v) { v.setDistortionDrive (1.0f); }, 2e-3 },
    };

    for (const auto& c : cases)
    {
        auto modulated = makeVoice();
        auto reference = makeVoice();
        c.common (*modulated);
        c.common (*reference);
        c.equivalent (*reference);
        const auto lfo = lfoValues (c.target, c.value);
        modulated->setLfoMod (lfo.data());
        modulated->noteOn (220.0f, 1.0f, true, 0.0f);
        reference->noteOn (220.0f, 1.0f, true, 0.0f);
        const auto a = render (*modulated, samples (0.4));
        const auto b = render (*reference, samples (0.4));
        double worst = 0.0;
        // Only the last 0.1 s is compared, after the note has settled, and the largest sample
        // difference must stay within the tolerance.
        for (size_t i = static_cast<size_t> (samples (0.3)); i < a.size(); ++i)
            worst = std::max (worst, std::fabs (static_cast<double> (a[i] - b[i])));
        EXPECT_LE (worst, c.tolerance) << c.name;
    }
}

TEST (Voice, SlopDetunesEachNoteByItsRandomValue)
{
    auto plain = makeCleanVoice();
    auto slopped = makeCleanVoice();
    // Slop of 30 cents scales the voice's random draw in [-1, 1). For example, a draw of 0.5
    // detunes by 15 cents, a ratio of 2^(15/1200) ≈ 1.0087.
    slopped->setSlop (30.0f);
    plain->noteOn (440.0f, 1.0f, true, 0.0f);
    slopped->noteOn (440.0f, 1.0f, true, 0.0f);
    const double random = slopped->getSlopRandom();
    EXPECT_GE (random, -1.0);
    EXPECT_LT (random, 1.0);
    EXPECT_NEAR (kPitch (*slopped) / kPitch (*plain), std::exp2 (30.0 * random / 1200.0), 1e-4);

    // The LFO on the slop target adds 50 cents per unit before the random scaling.
    const auto lfo = lfoValues (ModTarget::Slop, 1.0f);
    slopped->setLfoMod (lfo.data());
    // 30 cents plus 50 for the LFO's +1 makes 80 cents, still scaled by the same draw.
    EXPECT_NEAR (kPitch (*slopped) / kPitch (*plain), std::exp2 (80.0 * random / 1200.0), 1e-4);

    // Every retriggered note draws a new value.
    slopped->noteOn (440.0f, 1.0f, true, 0.0f);
    EXPECT_NE (slopped->getSlopRandom(), random);
}

TEST (Voice, PanModulationAndPitchEnvelope)
{
    auto v = makeCleanVoice();
    const auto lfo = lfoValues (ModTarget::Pan, -1.0f);
    // Pan -1 sends everything to the left, so the right channel is exactly 0.
    v->setLfoMod (lfo.data());
    v->noteOn (440.0f, 1.0f, true, 0.0f);
    const auto s = renderStereo (*v, 4800);
    EXPECT_GT (test::rms (s.left), 0.05);
    EXPECT_EQ (test::rms (s.right), 0.0);

    // A pitch envelope at sustain 0.5 and depth 1 holds the note one semitone up.
    auto e = makeCleanVoice();
    // Sustain 0.5 times depth 1 gives pitch +0.5, and at two semitones per unit that is 440 ×
    // 2^(1/12) ≈ 466.2 Hz.
    e->setModEnvelope (ModTarget::Pitch, 0.001f, 0.01f, 0.5f, 0.1f);
    e->setModDepth (ModTarget::Pitch, 1.0f);
    e->noteOn (440.0f, 1.0f, true, 0.0f);
    EXPECT_EQ (e->getEnvelopeStage (ModTarget::Pitch), EnvelopeStage::Attack);
    // The note-on trigger is reported once and then cleared.
    EXPECT_TRUE (e->consumeEnvelopeTrigger (ModTarget::Pitch));
    EXPECT_FALSE (e->consumeEnvelopeTrigger (ModTarget::Pitch));
    EXPECT_NEAR (kPitch (*e), 440.0 * std::exp2 (1.0 / 12.0), 0.3);
    EXPECT_NEAR (e->getEnvelopeLevel (ModTarget::Pitch), 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ (e->getModDepth (ModTarget::Pitch), 1.0f);
    // A target value past the last one reads 0.
    EXPECT_EQ (e->getEnvelopeLevel (static_cast<ModTarget> (60)), 0.0f);

    // Targets without depth do not start their envelopes.
    EXPECT_EQ (e->getEnvelopeStage (ModTarget::Cutoff), EnvelopeStage::Idle);
}

TEST (Voice, NonFiniteOutputIsDroppedAndTheVoiceGoesOn)
{
    auto v = makeVoice();
    // Infinite master amplitude makes every sample non-finite. The voice outputs 0 in their place
    // and stays active.
    v->setMasterAmplitude (std::numeric_limits<float>::infinity());
    v->noteOn (440.0f, 1.0f, true, 0.0f);
    const auto out = render (*v, 4800);
    EXPECT_EQ (test::peak (out, 0, out.size()), 0.0);
    EXPECT_TRUE (v->isActive());

    // Once the amplitude is finite again, the voice sounds without a new note.
    v->setMasterAmplitude (0.15f);
    const auto after = render (*v, 4800);
    EXPECT_GT (test::rms (after), 0.01);
}

TEST (Voice, ResetSilencesAndRestoresDefaults)
{
    auto v = makeVoice();
    // Reset drops the part back to -1, stops the note and applies the filter type change that was
    // still pending.
    v->setPart (3);
    v->noteOn (440.0f, 1.0f, true, 0.0f);
    render (*v, 1000);
    v->setFilterType (FilterType::HighPass);
    v->reset();
    EXPECT_FALSE (v->isActive());
    EXPECT_EQ (v->getPart(), -1);
    EXPECT_EQ (v->getFilter().type, FilterType::HighPass) << "a pending switch is applied";
    std::vector<float> out (256, 0.0f);
    // A render right after reset writes only zeros.
    v->render (out.data(), 256);
    EXPECT_EQ (test::peak (out, 0, out.size()), 0.0);

    // A sample rate of 0 is rejected, and the voice reports 48000 Hz.
    v->setSampleRate (0.0f);
    EXPECT_EQ (v->getSampleRate(), 48000.0f);
}

// A voice renders a block in runs that it takes whole while nothing moves and sample by sample
// where something does. Where the blocks fall must never show in the sound: a note through
// switches, stage fades, glides, a modulation envelope settling and a swell-out renders the very
// same samples in blocks of every size as one sample at a time.
TEST (Voice, BlockSizeNeverChangesTheSamples)
{
    struct Event
    {
        int at;
        std::function<void (Voice&)> apply;
    };
    const std::vector<Event> script {
        { 0, [] (Voice& v) { v.noteOn (196.0f, 0.8f, true, 0.0f); } },
        { 3000, [] (Voice& v) { v.setFilterType (FilterType::BandPass); } },
        { 5111, [] (Voice& v) { v.setDistortionStyle (DistortionStyle::Foldback); } },
        { 7003, [] (Voice& v) { v.setChainOrderFilterFirst (false); } },
        { 9001, [] (Voice& v) { v.setFilterCutoff (600.0f); } },
        { 11000, [] (Voice& v) { v.setOscLevel (OscId::Osc2, 0.0f); } },
        { 12345, [] (Voice& v) { v.setDistortionEnabled (false); } },
        { 14000, [] (Voice& v) { v.setOscWaveform (OscId::Osc1, WaveformType::Triangle); } },
        { 16001, [] (Voice& v) { v.setFilterEnabled (false); } },
        { 18000, [] (Voice& v) { v.setDistortionEnabled (true); } },
        { 19999, [] (Voice& v) { v.setNotePan (-0.4f); } },
        { 21000, [] (Voice& v) { v.swellOut (0.05f); } },
    };
    // 30000 samples carry the note through all twelve script events, the last being a 50 ms
    // swell-out at sample 21000.
    constexpr int kLength = 30000;

    // Renders the script with one block size. Each event is applied exactly at its sample by
    // cutting the block short there, so every size sees the same events at the same samples.
    const auto renderScript = [&script] (int block) {
        auto v = makeVoice();
        v->setOscWaveform (OscId::Osc1, WaveformType::Sawtooth);
        v->setOscWaveform (OscId::Osc2, WaveformType::Square);
        v->setOscLevel (OscId::Osc2, 0.6f);
        v->setOsc2DetuneCents (9.0f);
        v->setFilterResonance (4.0f);
        v->setDistortionStyle (DistortionStyle::Overdrive);
        v->setDistortionDrive (0.6f);
        v->setDistortionMix (0.7f);
        v->setChainOrderFilterFirst (true);
        v->setModEnvelope (ModTarget::Cutoff, 0.01f, 0.05f, 0.3f, 0.1f);
        v->setModDepth (ModTarget::Cutoff, 0.5f);
        Stereo out { std::vector<float> (kLength, 0.0f), std::vector<float> (kLength, 0.0f) };
        int pos = 0;
        // One pass more than there are events renders the stretch after the last event up to
        // kLength.
        for (size_t e = 0; e <= script.size(); ++e)
        {
            const int until = e < script.size() ? script[e].at : kLength;
            while (pos < until)
            {
                const int n = std::min (block, until - pos);
                v->render (out.left.data() + pos, out.right.data() + pos, n);
                pos += n;
            }
            if (e < script.size())
                script[e].apply (*v);
        }
        return out;
    };

    // Single-sample rendering is the reference, and the check below makes sure it is not silence.
    const auto bySample = renderScript (1);
    ASSERT_GT (test::rms (bySample.left), 0.01);
    // Sizes around 64, plus 7 and 512, place the block edges differently relative to the events.
    for (int block : { 7, 63, 64, 65, 512 })
    {
        const auto r = renderScript (block);
        int firstLeft = -1, firstRight = -1;
        // Samples are compared for exact equality. The loop stops once both channels have shown a
        // difference.
        for (int i = 0; i < kLength && (firstLeft < 0 || firstRight < 0); ++i)
        {
            const auto at = static_cast<size_t> (i);
            if (firstLeft < 0 && r.left[at] != bySample.left[at])
                firstLeft = i;
            if (firstRight < 0 && r.right[at] != bySample.right[at])
                firstRight = i;
        }
        EXPECT_EQ (firstLeft, -1) << "blocks of " << block << ": left first differs at sample " << firstLeft;
        EXPECT_EQ (firstRight, -1) << "blocks of " << block << ": right first differs at sample " << firstRight;
    }
}

} // namespace mup::dsp
