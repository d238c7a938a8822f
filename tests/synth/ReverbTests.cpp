// Plate reverb: parameter limits, the wet/dry law, the pre-delay, the decay time, the enable fade,
// bit-exact pass-through when off, mono processing and recovery from non-finite input.
#include "SignalMeasure.h"

#include "synth/dsp/Reverb.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <random>

using mup::dsp::Reverb;
namespace mup::test
{

namespace
{
using mup::test::kRate;

// Defaults used by makeReverb ({}). The tests change single fields from these.
struct Settings
{
    float mix = 0.25f;
    float decay = 2.5f;
    float size = 0.6f;
    float preDelayMs = 20.0f;
    float damping = 7000.0f;
    float lowCut = 120.0f;
    bool enabled = true;
};

// All setters run before prepare (rate), so prepare sees the final settings and the targets are
// already computed when the reverb is returned.
std::unique_ptr<Reverb> makeReverb (const Settings& s, float rate = kRate)
{
    auto r = std::make_unique<Reverb>();
    r->setMix (s.mix);
    r->setDecay (s.decay);
    r->setSize (s.size);
    r->setPreDelayMs (s.preDelayMs);
    r->setDamping (s.damping);
    r->setLowCut (s.lowCut);
    r->setEnabled (s.enabled);
    r->prepare (rate);
    return r;
}

// Uniform noise in [-amplitude, amplitude], reproducible because the seed fixes the generator.
std::vector<float> noise (int n, unsigned seed, float amplitude = 0.3f)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> out (static_cast<size_t> (n));
    for (auto& v : out)
        v = dist (rng);
    return out;
}

// Returns the first index whose magnitude exceeds 1e-7, or the size of the vector when there is
// none.
size_t firstNonZero (const std::vector<float>& x)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (std::fabs (x[i]) > 1e-7f)
            return i;
    return x.size();
}

/** Decay time to -60 dB from the backward-integrated energy of an impulse response, fitted over -10..-40 dB. */
double measuredDecayTime (const std::vector<float>& left, const std::vector<float>& right)
{
    // energy[i] is the summed squared left and right signal from i to the end, integrated
    // backward. The extra trailing zero lets the loop read energy[i + 1] at the last index.
    std::vector<double> energy (left.size() + 1, 0.0);
    for (size_t i = left.size(); i-- > 0;)
        energy[i] = energy[i + 1] + static_cast<double> (left[i]) * left[i] + static_cast<double> (right[i]) * right[i];
    const double total = energy[0];
    size_t t10 = 0, t40 = 0;
    for (size_t i = 0; i < left.size(); ++i)
    {
        // Level of the remaining energy relative to the total: 0 dB at index 0, falling as the
        // tail is used up.
        const double db = 10.0 * std::log10 (energy[i] / total);
        // The t10 == 0 guard keeps only the first crossing. Index 0 is always 0 dB, so 0 can stand
        // for "not yet found".
        if (t10 == 0 && db <= -10.0)
            t10 = i;
        if (db <= -40.0)
        {
            t40 = i;
            break;
        }
    }
    // The -10..-40 dB span is 30 dB, so doubling it gives the time to -60 dB. For example,
    // crossings one second apart give a decay time of two seconds.
    return 2.0 * static_cast<double> (t40 - t10) / kRate;
}
} // namespace

// The cases run in order on one reverb. Each NaN or infinity case therefore expects the value left
// by the case before it, which shows that non-finite input leaves the stored value unchanged.
TEST (Reverb, SettersClampAndIgnoreNonFiniteValues)
{
    Reverb::Delay line;
    EXPECT_EQ (line.length, 1);
    auto r = makeReverb ({});
    struct Case
    {
        // Pointers to member functions pair each setter with its getter, so one loop can drive
        // every case.
        void (Reverb::*set) (float);
        float (Reverb::*get)() const;
        float value, stored;
    };
    const Case cases[] = {
        { &Reverb::setDecay, &Reverb::getDecay, 0.1f, 0.3f },
        { &Reverb::setDecay, &Reverb::getDecay, 30.0f, 20.0f },
        { &Reverb::setDecay, &Reverb::getDecay, std::numeric_limits<float>::quiet_NaN(), 20.0f },
        { &Reverb::setPreDelayMs, &Reverb::getPreDelayMs, 300.0f, 250.0f },
        { &Reverb::setPreDelayMs, &Reverb::getPreDelayMs, -5.0f, 0.0f },
        { &Reverb::setMix, &Reverb::getMix, 1.5f, 1.0f },
        { &Reverb::setMix, &Reverb::getMix, std::numeric_limits<float>::infinity(), 1.0f },
        { &Reverb::setSize, &Reverb::getSize, -1.0f, 0.0f },
        { &Reverb::setDamping, &Reverb::getDamping, 500.0f, 1000.0f },
        { &Reverb::setDamping, &Reverb::getDamping, 30000.0f, 20000.0f },
        { &Reverb::setLowCut, &Reverb::getLowCut, 5.0f, 20.0f },
        { &Reverb::setLowCut, &Reverb::getLowCut, 5000.0f, 1000.0f },
    };
    for (const auto& c : cases)
    {
        (r.get()->*c.set) (c.value);
        EXPECT_FLOAT_EQ ((r.get()->*c.get)(), c.stored) << "value " << c.value;
    }
}

TEST (Reverb, PreDelayTargetInSamples)
{
    struct Case
    {
        float rate, ms, samples;
    };
    // Expected samples are ms * rate / 1000: 250 ms at 48 kHz gives 12000 and 10 ms at 44.1 kHz
    // gives 441. At 192 kHz the expected value is 24002 rather than 48000, so the target is
    // limited there.
    for (const auto& c : { Case { 48000.0f, 250.0f, 12000.0f }, Case { 192000.0f, 250.0f, 24002.0f },
                           Case { 44100.0f, 10.0f, 441.0f }, Case { 48000.0f, 0.0f, 0.0f } })
    {
        Settings s;
        s.preDelayMs = c.ms;
        auto r = makeReverb (s, c.rate);
        EXPECT_FLOAT_EQ (r->getTargets().preDelaySamples, c.samples) << c.ms << " ms at " << c.rate;
    }
}

TEST (Reverb, PreDelayShiftsTheResponseBySamples)
{
    std::vector<size_t> onsets;
    for (float ms : { 0.0f, 10.0f, 37.5f })
    {
        Settings s;
        s.preDelayMs = ms;
        auto r = makeReverb (s);
        std::vector<float> left (8000), right (8000);
        r->renderImpulse (left.data(), right.data(), 8000);
        onsets.push_back (std::min (firstNonZero (left), firstNonZero (right)));
    }
    // 480 and 1800 samples are 10 ms and 37.5 ms at 48 samples per millisecond. The onset moves by
    // exactly the pre-delay, with no extra latency.
    EXPECT_EQ (onsets[1] - onsets[0], 480u);
    EXPECT_EQ (onsets[2] - onsets[0], 1800u);
}

TEST (Reverb, WetDryLaw)
{
    struct Case
    {
        float mix, dry, wet;
    };
    // Dry stays at 1 up to mix 0.5 and then falls to 0 at mix 1. Wet rises to 0.6 at mix 0.5 and
    // then holds, for example 0.3 at mix 0.25 and 0.5 dry at mix 0.75.
    const Case cases[] = { { 0.0f, 1.0f, 0.0f }, { 0.25f, 1.0f, 0.3f }, { 0.5f, 1.0f, 0.6f }, { 0.75f, 0.5f, 0.6f }, { 1.0f, 0.0f, 0.6f } };
    const auto input = noise (4800, 7);

    // The wet part alone, from a reverb at full mix (dry 0, wet 0.6).
    Settings full;
    full.mix = 1.0f;
    auto wetOnly = makeReverb (full);
    auto wetLeft = input, wetRight = input;
    wetOnly->process (wetLeft.data(), wetRight.data(), 4800);

    for (const auto& c : cases)
    {
        Settings s;
        s.mix = c.mix;
        auto r = makeReverb (s);
        EXPECT_FLOAT_EQ (r->getTargets().dryGain, c.dry) << "mix " << c.mix;
        EXPECT_FLOAT_EQ (r->getTargets().wetGain, c.wet) << "mix " << c.mix;

        auto left = input, right = input;
        r->process (left.data(), right.data(), 4800);
        for (size_t i = 0; i < input.size(); ++i)
        {
            // Each output must equal dry times the input plus the full-mix wet signal scaled by
            // wet / 0.6. This holds only if the wet path is linear and independent of mix.
            ASSERT_NEAR (left[i], c.dry * input[i] + c.wet / 0.6f * wetLeft[i], 1e-5f) << "mix " << c.mix << " sample " << i;
            ASSERT_NEAR (right[i], c.dry * input[i] + c.wet / 0.6f * wetRight[i], 1e-5f) << "mix " << c.mix << " sample " << i;
        }
    }
}

TEST (Reverb, DecayMatchesDecayTimeAt)
{
    // With damping at its highest the loss per loop hardly depends on frequency, so the broadband
    // tail decays at the low-frequency decay time.
    for (float decay : { 0.8f, 2.0f })
    {
        Settings s;
        s.decay = decay;
        s.size = 0.5f;
        s.damping = 20000.0f;
        s.preDelayMs = 0.0f;
        auto r = makeReverb (s);
        // Renders 1.5 times the nominal decay, enough for the energy to fall past -40 dB.
        const int n = static_cast<int> (kRate * decay * 1.5f);
        std::vector<float> left (static_cast<size_t> (n)), right (static_cast<size_t> (n));
        r->renderImpulse (left.data(), right.data(), n);
        // The reverb's own prediction must be within 5% of the setting, and the measured tail
        // within 15% of the prediction.
        const double expected = r->decayTimeAt (500.0f);
        EXPECT_NEAR (expected, decay, decay * 0.05) << "decay " << decay;
        EXPECT_NEAR (measuredDecayTime (left, right), expected, expected * 0.15) << "decay " << decay;
    }

    // Damping shortens the decay of high frequencies only.
    Settings damped;
    damped.damping = 2000.0f;
    auto r = makeReverb (damped);
    // With damping at 2000 Hz, 50 Hz still decays in about the set 2.5 s, while 8000 Hz decays in
    // less than half that.
    EXPECT_NEAR (r->decayTimeAt (50.0f), 2.5f, 0.1f);
    EXPECT_LT (r->decayTimeAt (8000.0f), 0.5f * r->decayTimeAt (50.0f));
}

TEST (Reverb, DisabledReverbLeavesTheBufferBitForBit)
{
    Settings s;
    s.enabled = false;
    auto r = makeReverb (s);
    const auto input = noise (2048, 3);
    auto left = input, right = input;
    r->process (left.data(), right.data(), 2048);
    EXPECT_EQ (left, input);
    EXPECT_EQ (right, input);
    // The mono call with no right channel must also leave the left buffer untouched.
    r->process (left.data(), nullptr, 2048);
    EXPECT_EQ (left, input);
}

TEST (Reverb, DisablingFadesOutThenDropsTheTail)
{
    auto r = makeReverb ({});
    auto burst = noise (4800, 11);
    std::vector<float> right = burst;
    r->process (burst.data(), right.data(), 4800);

    r->setEnabled (false);
    std::vector<float> left (2880, 0.0f), rightOut (2880, 0.0f);
    // The 2880-sample block lets the tail fade: it is still audible in the first 480 samples and
    // exactly silent from 1440 on, which is 30 ms at 48 samples per millisecond.
    r->process (left.data(), rightOut.data(), 2880);
    EXPECT_GT (peak (left, 0, 480), 1e-3) << "the tail is still heard while fading out";
    EXPECT_EQ (peak (left, 1440, 2880), 0.0) << "after 30 ms nothing is left";
    EXPECT_EQ (r->getEnableGain(), 0.0f);

    // Enabled again, the old tail is gone: silence in, silence out.
    r->setEnabled (true);
    std::vector<float> silenceL (9600, 0.0f), silenceR (9600, 0.0f);
    // Exact silence after re-enabling shows that the old tail was cleared, not just muted.
    r->process (silenceL.data(), silenceR.data(), 9600);
    EXPECT_EQ (peak (silenceL, 0, silenceL.size()), 0.0);
    EXPECT_EQ (peak (silenceR, 0, silenceR.size()), 0.0);
}

TEST (Reverb, MonoCallFeedsTheLeftAndAveragesBothOutputs)
{
    const auto input = noise (4000, 5);
    auto stereo = makeReverb ({});
    auto mono = makeReverb ({});
    auto left = input, right = input, monoLeft = input;
    stereo->process (left.data(), right.data(), 4000);
    // Same noise on both stereo inputs, so the mono result must match the average of the two
    // stereo outputs.
    mono->process (monoLeft.data(), nullptr, 4000);
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR (monoLeft[i], 0.5f * (left[i] + right[i]), 1e-6f) << "sample " << i;
}

TEST (Reverb, RenderImpulseRestoresTheEnabledFlagAndClearsTheTank)
{
    Settings s;
    s.enabled = false;
    auto r = makeReverb (s);
    std::vector<float> left (4800), right (4800);
    // The impulse renders even though the reverb is disabled, and afterwards the disabled flag is
    // back.
    r->renderImpulse (left.data(), right.data(), 4800);
    EXPECT_GT (peak (left, 0, left.size()), 0.0);
    EXPECT_FALSE (r->isEnabled());

    r->setEnabled (true);
    std::vector<float> silence (4800, 0.0f), silenceR (4800, 0.0f);
    r->process (silence.data(), silenceR.data(), 4800);
    EXPECT_EQ (peak (silence, 0, silence.size()), 0.0);

    // Null pointers and a zero length carry no expectation; these calls only have to return.
    r->renderImpulse (nullptr, right.data(), 10);
    r->renderImpulse (left.data(), right.data(), 0);
    r->process (nullptr, nullptr, 10);
}

TEST (Reverb, LargestRoomAtHighRateStaysInsideItsLines)
{
    Settings s;
    s.size = 1.0f;
    s.decay = 20.0f;
    s.preDelayMs = 250.0f;
    auto r = makeReverb (s, 96000.0f);
    // Size 1 at 96 kHz gives this room scale. The impulse must stay finite and nonzero over a full
    // second.
    EXPECT_FLOAT_EQ (r->getTargets().roomScale, 4.838547f);
    std::vector<float> left (96000), right (96000);
    r->renderImpulse (left.data(), right.data(), 96000);
    for (float v : left)
        ASSERT_TRUE (std::isfinite (v));
    EXPECT_GT (peak (left, 0, left.size()), 0.0);
}

TEST (Reverb, NonFiniteInputClearsTheTank)
{
    auto r = makeReverb ({});
    std::vector<float> left (256, 0.1f), right (256, 0.1f);
    // A single infinity on the left channel must not leave anything behind. The silent block after
    // it has to be finite and exactly zero.
    left[10] = std::numeric_limits<float>::infinity();
    r->process (left.data(), right.data(), 256);
    std::vector<float> silence (4800, 0.0f), silenceR (4800, 0.0f);
    r->process (silence.data(), silenceR.data(), 4800);
    for (float v : silence)
        ASSERT_TRUE (std::isfinite (v));
    EXPECT_EQ (peak (silence, 0, silence.size()), 0.0);
}

TEST (Reverb, ModulationMovesMixAndDecay)
{
    auto r = makeReverb ({});
    // Targets are recomputed when process runs, so a short block comes before each read. A mix
    // offset of 0.25 takes mix 0.25 to 0.5, giving wet 0.6.
    r->setModulation (0.25f, 0.5f);
    std::vector<float> left (16, 0.0f), right (16, 0.0f);
    r->process (left.data(), right.data(), 16);
    EXPECT_FLOAT_EQ (r->getTargets().wetGain, 0.6f); // mix 0.25 + 0.25 = 0.5
    const float doubled = r->loopGain (5.0f, r->getTargets().roomScale);
    EXPECT_FLOAT_EQ (r->getTargets().decayGain, doubled);

    // A NaN mix offset falls back to the plain mix of 0.25, which gives wet 0.3.
    r->setModulation (std::numeric_limits<float>::quiet_NaN(), 0.0f);
    r->process (left.data(), right.data(), 16);
    EXPECT_FLOAT_EQ (r->getTargets().wetGain, 0.3f);
}

} // namespace mup::test
