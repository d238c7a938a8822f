// The rack's effects, settled, run a stage at a time over runs of samples, and their slow modulators
// take their sines from a rotor instead of a library call per sample. The runs must give the samples
// one sample at a time gives; the rotor must follow the float phase it stands for, through binade
// changes and wraps; and each effect must sound as it does with the library's sine: within -100 dB
// of the signal.
#include "SignalMeasure.h"

#include "synth/dsp/AnalogDelay.h"
#include "synth/dsp/Chorus.h"
#include "synth/dsp/DelayLine.h"
#include "synth/dsp/DigitalDelay.h"
#include "synth/dsp/PhaseRotor.h"
#include "synth/dsp/Reverb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace mup::dsp
{
namespace
{
using test::kRate;

int atSeconds (double seconds) { return static_cast<int> (seconds * kRate); }

/** A chord of three notes with a few harmonics each, with a rest in the middle and at the end, so
    that tails and wakes are part of what is compared. */
std::vector<float> chordWithRests (double seconds)
{
    std::vector<float> x (static_cast<size_t> (seconds * kRate), 0.0f);
    const auto n = static_cast<double> (x.size());
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double t = static_cast<double> (i) / kRate;
        const double at = static_cast<double> (i) / n;
        if ((at > 0.4 && at < 0.5) || at > 0.85)
            continue;
        double sum = 0.0;
        for (double hz : { 261.63, 329.63, 392.0 })
            for (int h = 1; h <= 4; ++h)
                sum += std::sin (2.0 * test::kPi * hz * h * t) / (h * h);
        x[i] = static_cast<float> (0.15 * sum);
    }
    return x;
}

/** How far apart two renders are, relative to the first: the RMS of the difference over its RMS. */
double relativeDifference (const std::vector<float>& reference, const std::vector<float>& other)
{
    double difference = 0.0, level = 0.0;
    for (size_t i = 0; i < reference.size(); ++i)
    {
        const double d = static_cast<double> (other[i]) - reference[i];
        difference += d * d;
        level += static_cast<double> (reference[i]) * reference[i];
    }
    return std::sqrt (difference / level);
}

/** The first sample where two renders differ, or -1. */
long firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return static_cast<long> (i);
    return a.size() == b.size() ? -1 : static_cast<long> (std::min (a.size(), b.size()));
}

struct RenderedPair
{
    std::vector<float> left, right;
};

/** Runs the input (and 0.8 times it on the right) through `process` in blocks of varying sizes. */
RenderedPair render (const std::vector<float>& input, const std::function<void (float*, float*, int)>& process)
{
    RenderedPair out { input, input };
    for (auto& v : out.right)
        v *= 0.8f;
    constexpr int kBlocks[] { 512, 37, 1024, 500, 64, 2048, 1 };
    size_t k = 0;
    for (size_t pos = 0; pos < input.size();)
    {
        const int n = static_cast<int> (std::min (input.size() - pos, static_cast<size_t> (kBlocks[k++ % std::size (kBlocks)])));
        process (out.left.data() + pos, out.right.data() + pos, n);
        pos += static_cast<size_t> (n);
    }
    return out;
}
} // namespace

TEST (PhaseRotor, FollowsTheFloatPhaseThroughBinadesAndWraps)
{
    struct Case
    {
        const char* name;
        float increment;
        float period;
        double radiansPerUnit;
    };
    const Case cases[] {
        { "CyclesAtAFewHertz", 6.3f / 48000.0f, 1.0f, 2.0 * test::kPi },
        { "RadiansBelowOneHertz", 5.0265484f / 48000.0f, 6.2831855f, 1.0 },
        { "CyclesFast", 0.01f, 1.0f, 2.0 * test::kPi },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PhaseRotor rotor (c.radiansPerUnit);
        float phase = 0.0f;
        rotor.start (phase);
        double worst = 0.0;
        for (int i = 0; i < 200000; ++i)
        {
            const float from = phase;
            phase = delay_line::advancePhase (phase, c.increment, c.period);
            rotor.advance (from, phase);
            if (i % 4096 == 0) // as the effects do at each block
                rotor.start (phase);
            const double angle = static_cast<double> (phase) * c.radiansPerUnit;
            worst = std::max ({ worst, std::fabs (rotor.sine() - std::sin (angle)), std::fabs (rotor.cosine() - std::cos (angle)) });
        }
        EXPECT_LT (worst, 1.0e-12);
    }
}

// The settled plate runs a stage at a time over runs of samples; it must give the very samples the
// plate gives one sample at a time (as its impulse response is rendered), for rooms and rates where
// the runs are long, short, or not used at all.
TEST (ReverbRuns, GiveTheSamplesOfOneSampleAtATime)
{
    struct Case
    {
        const char* name;
        float size;
        float preDelayMs;
        float rate;
    };
    const Case cases[] {
        { "Default", 0.6f, 20.0f, 48000.0f },
        { "NoPreDelay", 0.3f, 0.0f, 44100.0f },
        { "SmallestRoomLowRate", 0.0f, 5.0f, 8000.0f },
        { "LargestRoom", 1.0f, 20.0f, 96000.0f },
        { "LargestRoomLongestPreDelay", 1.0f, 250.0f, 96000.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto make = [&c] {
            auto r = std::make_unique<Reverb>();
            r->setMix (1.0f); // wet only, as the impulse response is
            r->setDecay (3.0f);
            r->setSize (c.size);
            r->setPreDelayMs (c.preDelayMs);
            r->setEnabled (true);
            r->setReferenceModulation (true);
            r->prepare (c.rate);
            return r;
        };
        const int length = static_cast<int> (c.rate * 1.5f);
        std::vector<float> impulse (static_cast<size_t> (length), 0.0f), unusedRight (static_cast<size_t> (length));
        impulse[0] = 1.0f;
        make()->renderImpulse (impulse.data(), unusedRight.data(), length);

        std::vector<float> input (static_cast<size_t> (length), 0.0f);
        input[0] = 1.0f;
        auto reverb = make();
        const auto out = render (input, [&] (float* l, float* r, int n) {
            // Both channels alike, so the plate's input is the impulse itself.
            std::copy_n (l, n, r);
            reverb->process (l, r, n);
        });
        ASSERT_GT (test::peak (impulse, 1000, impulse.size()), 1.0e-4);
        EXPECT_EQ (firstDifference (out.left, impulse), -1);
    }
}

// The digital delay has no modulator: its runs give exactly what one sample at a time gives, through
// a chord, its echoes, a time change (a crossfade, one sample at a time) and rests.
TEST (DigitalDelayRuns, GiveTheSamplesOfOneSampleAtATime)
{
    const auto input = chordWithRests (6.0);
    for (bool pingPong : { true, false })
    {
        SCOPED_TRACE (pingPong ? "PingPong" : "Straight");
        const auto make = [pingPong] (bool reference) {
            auto d = std::make_shared<DigitalDelay>();
            d->setTime (0.3f);
            d->setFeedback (0.6f);
            d->setPingPong (pingPong);
            d->setEnabled (true);
            d->setReferencePath (reference);
            d->prepare (kRate);
            return d;
        };
        const auto run = [&input] (const std::shared_ptr<DigitalDelay>& d) {
            int done = 0;
            return render (input, [&] (float* l, float* r, int n) {
                if (done < atSeconds (2.5) && done + n >= atSeconds (2.5))
                    d->setTime (0.17f);
                done += n;
                d->process (l, r, n);
            });
        };
        const auto reference = run (make (true));
        const auto runs = run (make (false));
        EXPECT_EQ (firstDifference (reference.left, runs.left), -1);
        EXPECT_EQ (firstDifference (reference.right, runs.right), -1);
    }
}

// The rotors sound as the library's sine does, through a chord, its rests and its tails: the
// reverb's wobble (its runs give the samples of one sample at a time, above), and the chorus and
// the analog delay, rotors and runs together, against their reference path of one sample at a
// time with a library sine per sample.
TEST (ModulationRotor, EffectsSoundAsWithTheLibrarySine)
{
    const auto input = chordWithRests (12.0);
    struct Case
    {
        const char* name;
        std::function<std::function<void (float*, float*, int)> (bool reference)> make;
    };
    std::vector<std::shared_ptr<void>> keep;
    const Case cases[] {
        { "Reverb",
          [&keep] (bool reference) {
              auto r = std::make_shared<Reverb>();
              r->setMix (0.5f);
              r->setEnabled (true);
              r->setReferenceModulation (reference);
              r->prepare (kRate);
              keep.push_back (r);
              return [r] (float* l, float* rr, int n) { r->process (l, rr, n); };
          } },
        { "Chorus",
          [&keep] (bool reference) {
              auto c = std::make_shared<Chorus>();
              c->setRate (1.7f);
              c->setVoices (4);
              c->setDepth (0.004f);
              c->setEnabled (true);
              c->setReferencePath (reference);
              c->prepare (kRate);
              keep.push_back (c);
              return [c] (float* l, float* r, int n) { c->process (l, r, n); };
          } },
        { "AnalogDelay",
          [&keep] (bool reference) {
              auto a = std::make_shared<AnalogDelay>();
              a->setWobble (0.8f);
              a->setFeedback (0.7f);
              a->setTime (0.21f);
              a->setEnabled (true);
              a->setReferencePath (reference);
              a->prepare (kRate);
              keep.push_back (a);
              return [a] (float* l, float* r, int n) { a->process (l, r, n); };
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto exact = render (input, c.make (true));
        const auto rotor = render (input, c.make (false));
        EXPECT_LT (relativeDifference (exact.left, rotor.left), 1.0e-5);
        EXPECT_LT (relativeDifference (exact.right, rotor.right), 1.0e-5);
        EXPECT_NE (exact.left, rotor.left) << "the two ways differ, if only by rounding";
    }
}

} // namespace mup::dsp
