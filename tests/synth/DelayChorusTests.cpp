// Digital delay, analog delay and chorus: delay times in samples, synced divisions, ping-pong, the
// 30 ms crossfade of a time change, freeze, the analog delay's hiss, chorus voices and panning,
// mono calls, enable fades and the guard against non-finite state.
#include "SignalMeasure.h"

#include "synth/dsp/AnalogDelay.h"
#include "synth/dsp/Chorus.h"
#include "synth/dsp/DelayLine.h"
#include "synth/dsp/DigitalDelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace mup::test
{

namespace
{
using mup::test::kRate;

template <typename Fx>
void processBlocks (Fx& fx, std::vector<float>& left, std::vector<float>* right, int block = 512)
{
    for (size_t pos = 0; pos < left.size(); pos += static_cast<size_t> (block))
    {
        const int n = static_cast<int> (std::min (left.size() - pos, static_cast<size_t> (block)));
        fx.process (left.data() + pos, right != nullptr ? right->data() + pos : nullptr, n);
    }
}

std::vector<float> impulse (int length, float amplitude = 1.0f)
{
    std::vector<float> x (static_cast<size_t> (length), 0.0f);
    x[0] = amplitude;
    return x;
}

size_t argmaxAbs (const std::vector<float>& x, size_t from, size_t to)
{
    size_t best = from;
    for (size_t i = from; i < to; ++i)
        if (std::fabs (x[i]) > std::fabs (x[best]))
            best = i;
    return best;
}

std::unique_ptr<dsp::DigitalDelay> makeDigital (float time, float feedback, bool pingPong)
{
    auto d = std::make_unique<dsp::DigitalDelay>();
    d->setTime (time);
    d->setFeedback (feedback);
    d->setMix (1.0f);
    d->setTone (16000.0f);
    d->setPingPong (pingPong);
    d->setEnabled (true);
    d->prepare (kRate);
    return d;
}

double maxStep (const std::vector<float>& x, size_t from, size_t to)
{
    double m = 0.0;
    for (size_t i = from + 1; i < to; ++i)
        m = std::max (m, static_cast<double> (std::fabs (x[i] - x[i - 1])));
    return m;
}
} // namespace

//==============================================================================
TEST (DigitalDelay, DivisionsGiveSyncedTimesWithinTheRange)
{
    struct Case
    {
        int index;
        float bpm;
        float seconds;
    };
    const Case cases[] = {
        { 5, 120.0f, 0.5f },  // a quarter at 120
        { 0, 300.0f, 0.05f }, // a sixteenth at 300
        { 7, 40.0f, 2.0f },   // a half at 40 would be 3 s
        { 5, 0.0f, 0.5f },    // no tempo counts as 120
        { 9, 120.0f, 1.0f },  // an index of 9 counts as 7
        { -2, 120.0f, 0.125f },
        { 1, 120.0f, 1.0f / 6.0f },
        { 0, 1000.0f, 0.02f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (dsp::DigitalDelay::divisionSeconds (c.index, c.bpm), c.seconds, 1e-6f) << c.index << " at " << c.bpm;
}

TEST (DigitalDelay, EchoesArriveAfterTheTimeInSamplesAndRepeatWithFeedback)
{
    auto d = makeDigital (0.1f, 0.5f, false);
    auto left = impulse (15000);
    auto right = impulse (15000);
    processBlocks (*d, left, &right);
    EXPECT_EQ (left[0], 0.0f) << "mix 1: no dry signal";
    EXPECT_EQ (argmaxAbs (left, 1, 7000), 4800u);
    EXPECT_EQ (argmaxAbs (left, 7000, 12000), 9600u);
    const auto energy = [&] (size_t from, size_t to) {
        double sum = 0.0;
        for (size_t i = from; i < to; ++i)
            sum += left[i];
        return sum;
    };
    EXPECT_NEAR (energy (4700, 5500), 1.0, 0.01) << "the tone filter passes the echo whole";
    EXPECT_NEAR (energy (9500, 10300), 0.5, 0.01);
    EXPECT_EQ (left, right) << "without ping-pong each side repeats itself";
}

TEST (DigitalDelay, PingPongSendsTheFirstEchoLeftAndTheNextRight)
{
    auto d = makeDigital (0.05f, 0.6f, true);
    auto left = impulse (8000);
    auto right = impulse (8000);
    processBlocks (*d, left, &right);
    const auto first = [] (const std::vector<float>& x) { return peak (x, 2300, 2500); };
    const auto second = [] (const std::vector<float>& x) { return peak (x, 4700, 4900); };
    EXPECT_GT (first (left), 0.5);
    EXPECT_LT (first (right), 1e-4);
    EXPECT_GT (second (right), 0.3);
    EXPECT_LT (second (left), 1e-4);
    EXPECT_GT (peak (left, 7100, 7300), 0.15) << "the third is left again";
}

TEST (DigitalDelay, ATimeChangeCrossfadesOver30msAndPendingChangesWait)
{
    auto d = makeDigital (0.1f, 0.0f, false);
    auto tone = sineWave (200.0, kRate, 19200, 0.5);
    std::vector<float> out (tone.begin(), tone.begin() + 9600);
    processBlocks (*d, out, nullptr);

    d->setTime (0.2f);
    std::vector<float> block (tone.begin() + 9600, tone.begin() + 9600 + 480); // 10 ms
    d->process (block.data(), nullptr, 480);
    EXPECT_EQ (d->getFromDelay(), 4800.0f);
    EXPECT_EQ (d->getToDelay(), 9600.0f);
    EXPECT_NEAR (d->getCrossfadeProgress(), 1.0f / 3.0f, 1e-3f);

    // Two more changes within the fade: only the latest waits.
    d->setTime (0.3f);
    d->process (block.data(), nullptr, 1);
    d->setTime (0.4f);
    d->process (block.data(), nullptr, 1);
    EXPECT_EQ (d->getPendingDelay(), 19200.0f);
    EXPECT_EQ (d->getToDelay(), 9600.0f);

    // The first fade ends after 30 ms in all; the pending one starts its own.
    std::vector<float> rest (tone.begin(), tone.begin() + 958);
    d->process (rest.data(), nullptr, 958);
    EXPECT_EQ (d->getFromDelay(), 9600.0f);
    EXPECT_EQ (d->getToDelay(), 19200.0f);
    EXPECT_EQ (d->getPendingDelay(), -1.0f);
    EXPECT_LT (d->getCrossfadeProgress(), 0.01f);

    // Heard: no jump while the taps cross over.
    auto fresh = makeDigital (0.1f, 0.0f, false);
    std::vector<float> heard (tone);
    processBlocks (*fresh, heard, nullptr, 4800);
    std::vector<float> after (tone);
    fresh->setTime (0.15f);
    fresh->process (after.data(), nullptr, 4800);
    EXPECT_LT (maxStep (after, 0, 4800), 0.03) << "a 200 Hz tone at 0.5 moves at most 0.013 per sample";
}

TEST (DigitalDelay, DisablingFadesOutThenLeavesTheSignalUntouched)
{
    auto d = makeDigital (0.1f, 0.9f, false);
    auto feed = impulse (2400);
    processBlocks (*d, feed, nullptr);
    d->setEnabled (false);
    std::vector<float> fading (2000, 0.25f);
    processBlocks (*d, fading, nullptr);
    EXPECT_EQ (d->getEnableGain(), 0.0f);
    EXPECT_FLOAT_EQ (fading.back(), 0.25f) << "dry at unity once faded";

    std::vector<float> untouched (512, 0.3f);
    d->process (untouched.data(), nullptr, 512);
    EXPECT_TRUE (std::all_of (untouched.begin(), untouched.end(), [] (float x) { return x == 0.3f; }));

    // Switched on again: the old echoes are gone.
    d->setEnabled (true);
    std::vector<float> silent (10000, 0.0f);
    processBlocks (*d, silent, nullptr);
    EXPECT_EQ (peak (silent, 0, silent.size()), 0.0);
}

TEST (DelayEffects, NonFiniteStateIsClearedAndTheEffectRecovers)
{
    auto digital = makeDigital (0.05f, 0.9f, true);
    auto analog = std::make_unique<dsp::AnalogDelay>();
    analog->setEnabled (true);
    analog->setMix (1.0f);
    analog->setWarmth (0.0f);
    analog->prepare (kRate);

    const auto poisonThenListen = [] (auto& fx) {
        std::vector<float> poison (1024, std::numeric_limits<float>::quiet_NaN());
        std::vector<float> poisonR (poison);
        processBlocks (fx, poison, &poisonR);
        // The poisoned samples come round once, are caught at the end of that block and cleared.
        std::vector<float> l (24000, 0.0f), r (24000, 0.0f);
        processBlocks (fx, l, &r);
        return std::all_of (l.begin() + 16000, l.end(), [] (float x) { return std::isfinite (x) && std::fabs (x) < 0.01f; });
    };
    EXPECT_TRUE (poisonThenListen (*digital));
    EXPECT_TRUE (poisonThenListen (*analog));
}

//==============================================================================
TEST (AnalogDelay, HighCutAndEchoTimeWithoutWobble)
{
    EXPECT_FLOAT_EQ (dsp::AnalogDelay::highCutHz (0.0f), 7500.0f);
    EXPECT_FLOAT_EQ (dsp::AnalogDelay::highCutHz (1.0f), 1200.0f);
    EXPECT_FLOAT_EQ (dsp::AnalogDelay::highCutHz (3.0f), 1200.0f);
    EXPECT_FLOAT_EQ (dsp::AnalogDelay::highCutHz (-1.0f), 7500.0f);

    auto a = std::make_unique<dsp::AnalogDelay>();
    a->setTime (0.1f);
    a->setWobble (0.0f);
    a->setWarmth (0.0f);
    a->setFeedback (0.0f);
    a->setMix (1.0f);
    a->setEnabled (true);
    a->prepare (kRate);
    EXPECT_EQ (a->getTargetDelay(), 4800.0f);
    auto x = impulse (8000);
    processBlocks (*a, x, nullptr);
    const auto echo = argmaxAbs (x, 1, x.size());
    EXPECT_GE (echo, 4800u);
    EXPECT_LE (echo, 4806u) << "the two high-cut poles smear the echo by a few samples";
    EXPECT_GT (peak (x, 4790, 4820), 0.3);
}

TEST (AnalogDelay, FreezeHoldsTheLoopAndShutsTheInput)
{
    const auto run = [] (bool freeze) {
        auto a = std::make_unique<dsp::AnalogDelay>();
        a->setTime (0.2f);
        a->setFeedback (0.6f);
        a->setMix (1.0f);
        a->setEnabled (true);
        a->prepare (kRate);
        auto burst = sineWave (300.0, kRate, 9600, 0.5);
        processBlocks (*a, burst, nullptr);
        a->setFreeze (freeze);
        std::vector<float> settle (4800, 0.0f);
        processBlocks (*a, settle, nullptr);
        if (freeze)
        {
            EXPECT_NEAR (a->getSmoothedFeedback(), 1.0f, 1e-4f);
            EXPECT_NEAR (a->getSmoothedInputGain(), 0.0f, 1e-4f);
        }
        // Later input is a 1 kHz tone: a frozen loop does not take it in.
        auto later = sineWave (1000.0, kRate, static_cast<int> (3 * kRate), 0.5);
        processBlocks (*a, later, nullptr);
        struct Result
        {
            double old, fresh;
        };
        return Result { amplitudeAt (later, 300.0, kRate, later.size() - 24000, later.size()),
                        amplitudeAt (later, 1000.0, kRate, later.size() - 24000, later.size()) };
    };
    const auto frozen = run (true);
    const auto free = run (false);
    EXPECT_GT (frozen.old, 0.02) << "still recirculating after three seconds";
    EXPECT_LT (free.old, 0.01);
    EXPECT_LT (frozen.fresh, 0.1 * free.fresh);
}

// The hiss goes onto the tape for as long as the delay is on, whether sound ever came in or not,
// frozen or not; it stops with the delay's fade-out, and only then is the delay quiet.
TEST (AnalogDelay, HissesWhileItIsOnAndFallsQuietOnlyOnceItIsOff)
{
    for (bool freeze : { false, true })
    {
        auto a = std::make_unique<dsp::AnalogDelay>();
        a->setTime (0.1f);
        a->setMix (1.0f);
        a->setFreeze (freeze);
        a->setEnabled (true);
        a->prepare (kRate);
        std::vector<float> silence (static_cast<size_t> (4 * kRate), 0.0f);
        processBlocks (*a, silence, nullptr);
        EXPECT_GT (rms (silence, silence.size() - static_cast<size_t> (kRate), silence.size()), 1.0e-5) << "freeze " << freeze;
        EXPECT_FALSE (a->isQuiet()) << "freeze " << freeze;

        a->setEnabled (false);
        std::vector<float> fade (static_cast<size_t> (0.03 * kRate) + 512, 0.0f);
        processBlocks (*a, fade, nullptr);
        EXPECT_TRUE (a->isQuiet()) << "freeze " << freeze;
        std::vector<float> after (2048, 0.0f);
        processBlocks (*a, after, nullptr);
        EXPECT_EQ (peak (after), 0.0) << "freeze " << freeze;
    }
}

// Skipping silence moves the effects' modulation phases many samples at once: the phase must land
// bit for bit where stepping it sample by sample would, or a woken effect would not sound as one
// that ran throughout. Cases: both periods in use, fresh and wrapping phases, increments that round
// to nothing or to a tie within the phase's binade, and long counts that cross many binades.
TEST (DelayEffects, SkippingAPhaseLandsWhereSteppingItWould)
{
    const auto stepped = [] (float phase, float increment, float period, int count) {
        for (int i = 0; i < count; ++i)
            phase = dsp::delay_line::advancePhase (phase, increment, period);
        return phase;
    };
    constexpr float kTwoPi = 6.2831855f;
    struct Case
    {
        float phase, increment, period;
    };
    std::vector<Case> cases {
        { 0.0f, 1.0e-5f, 1.0f },                        // a fresh phase
        { 0.999999f, 3.7e-5f, 1.0f },                   // wraps at once
        { 0.75f, 3.0f * std::ldexp (1.0f, -25), 1.0f }, // 1.5 ulp of [0.5, 1): every step a tie
        { 0.75f, std::ldexp (1.0f, -25), 1.0f },        // half an ulp: a tie that rounds to even
        { 0.75f, std::ldexp (1.0f, -27), 1.0f },        // below half an ulp: the phase stands still
        { 1.0e-7f, 2.1e-6f, 1.0f },                     // a tiny phase climbing through binades
        { 3.1f, 1.3e-4f, kTwoPi },                      // the reverb's modulation angle
        { 6.2831f, 2.6e-4f, kTwoPi },
        { 0.5f, 0.3f, 1.0f }, // a wrap every few steps
        { 0.2f, 1.0f, 1.0f }, // an increment of a whole period
    };
    std::uint32_t seed = 12345u;
    const auto random = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float> (seed >> 8) / 16777216.0f;
    };
    for (int i = 0; i < 400; ++i)
        cases.push_back ({ random() * 0.999f, std::ldexp (0.5f + random(), -5 - static_cast<int> (random() * 20.0f)),
                           i % 2 == 0 ? 1.0f : kTwoPi });

    for (const auto& c : cases)
        for (int count : { 0, 1, 2, 511, 512, 48000, 300000 })
        {
            const float expected = stepped (c.phase, c.increment, c.period, count);
            EXPECT_EQ (dsp::delay_line::advancePhase (c.phase, c.increment, c.period, count), expected)
                << "phase " << c.phase << " increment " << c.increment << " period " << c.period << " count " << count;
        }
}

//==============================================================================
TEST (Chorus, VoicesAndWidthSetTheTaps)
{
    auto c = std::make_unique<dsp::Chorus>();
    c->setVoices (5);
    EXPECT_EQ (c->getVoices(), 4);
    c->setVoices (1);
    EXPECT_EQ (c->getVoices(), 2);

    EXPECT_EQ (dsp::Chorus::voicePan (0, 1, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ (dsp::Chorus::voicePan (0, 3, 1.0f), -1.0f);
    EXPECT_FLOAT_EQ (dsp::Chorus::voicePan (2, 3, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ (dsp::Chorus::voicePan (1, 3, 1.0f), 0.0f);

    // Depth 0 and width 0: three fixed taps at 11, 15.5 and 20 ms, each 1/sqrt(3), centred.
    c->setVoices (3);
    c->setDepth (0.0f);
    c->setWidth (0.0f);
    c->setMix (1.0f);
    c->setEnabled (true);
    c->prepare (kRate);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_NEAR (c->getVoiceLeftTarget (k), 1.0f, 1e-6f);
        EXPECT_NEAR (c->getVoiceRightTarget (k), 1.0f, 1e-6f);
    }
    EXPECT_EQ (c->getVoiceGainTarget (3), 0.0f);
    auto left = impulse (1500);
    auto right = impulse (1500);
    processBlocks (*c, left, &right);
    for (int tap : { 528, 744, 960 })
        EXPECT_NEAR (left[static_cast<size_t> (tap)], 1.0f / std::sqrt (3.0f), 1e-4f) << "tap " << tap;
    EXPECT_NEAR (peak (left, 1, 520), 0.0, 1e-6);
    EXPECT_EQ (left, right);

    // Full width pans the outer voices hard left and hard right.
    c->setWidth (1.0f);
    c->updateTargets();
    EXPECT_NEAR (c->getVoiceLeftTarget (0), std::sqrt (2.0f), 1e-6f);
    EXPECT_NEAR (c->getVoiceRightTarget (0), 0.0f, 1e-6f);
    EXPECT_NEAR (c->getVoiceRightTarget (2), std::sqrt (2.0f), 1e-6f);
}

TEST (DelayEffects, AMonoCallWritesTheLeftBufferAsTheAverageOfAStereoOne)
{
    const auto check = [] (auto makeFx, const char* name) {
        auto mono = makeFx();
        auto stereo = makeFx();
        auto input = sineWave (330.0, kRate, 12000, 0.4);
        input[100] += 0.5f;
        std::vector<float> m (input), l (input), r (input);
        processBlocks (*mono, m, nullptr);
        processBlocks (*stereo, l, &r);
        for (size_t i = 0; i < m.size(); i += 37)
            ASSERT_NEAR (m[i], 0.5f * (l[i] + r[i]), 1e-5f) << name << " at " << i;
    };
    check ([] { return makeDigital (0.05f, 0.5f, true); }, "digital");
    check ([] {
        auto a = std::make_unique<dsp::AnalogDelay>();
        a->setEnabled (true);
        a->prepare (kRate);
        return a;
    },
           "analog");
    check ([] {
        auto c = std::make_unique<dsp::Chorus>();
        c->setEnabled (true);
        c->prepare (kRate);
        return c;
    },
           "chorus");
}

} // namespace mup::test
