// The effects rack asleep: once its input is silent and no effect holds anything above -120 dB it stops
// running the effects, and it must wake at the next sound exactly where running them all along
// would have been. Each test runs a rack that may sleep beside one that never does, on the same
// input and the same setting changes, and compares what comes out.
#include "SignalMeasure.h"

#include "synth/dsp/FxRack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace mup::dsp
{

namespace
{
using test::kRate;
using test::noteHz;
using test::peak;
using test::rms;
constexpr auto Rev = MixFx::Reverb;
constexpr auto Dig = MixFx::DigitalDelay;
constexpr auto Ana = MixFx::AnalogDelay;
constexpr auto Cho = MixFx::Chorus;
constexpr int kSleepBlock = 512;

/** Below -100 dB of full scale: what the sleeping rack may differ by. Its effects keep a few
    values under -120 dB that the running ones would have decayed further. */
constexpr double kTolerance = 1.0e-5;

int samplesOf (double seconds) { return static_cast<int> (seconds * kRate); }

/** Every effect that can fall silent on, with moving parts and tails that fall below -120 dB within
    eight seconds: a 1 s plate, a ping-pong delay and a four-voice chorus. The analog delay is set
    up wobbly but switched off: while it is on its hiss keeps the rack awake. */
void setEveryEffect (FxRack& rack)
{
    FxRack::ReverbParams reverb;
    reverb.mix = 0.4f;
    reverb.decaySeconds = 1.0f;
    rack.setReverb (reverb);
    FxRack::DigitalDelayParams digital;
    digital.timeSeconds = 0.3f;
    digital.feedback = 0.4f;
    rack.setDigitalDelay (digital);
    FxRack::AnalogDelayParams analog;
    analog.timeSeconds = 0.25f;
    analog.feedback = 0.45f;
    analog.wobble = 0.6f;
    analog.enabled = false;
    rack.setAnalogDelay (analog);
    FxRack::ChorusParams chorus;
    chorus.rateHz = 1.7f;
    chorus.voices = 4;
    rack.setChorus (chorus);
}

/** Adds a C major chord of three sines at `at`: 5 ms attack, held, 50 ms release. */
void addChord (std::vector<float>& x, int at, double holdSeconds)
{
    const int attack = samplesOf (0.005), hold = samplesOf (holdSeconds), release = samplesOf (0.05);
    for (int i = 0; i < attack + hold + release && at + i < static_cast<int> (x.size()); ++i)
    {
        const double envelope = i < attack          ? static_cast<double> (i) / attack
                                : i < attack + hold ? 1.0
                                                    : 1.0 - static_cast<double> (i - attack - hold) / release;
        double sum = 0.0;
        for (int note : { 60, 64, 67 })
            sum += std::sin (2.0 * test::kPi * noteHz (note) * i / kRate);
        x[static_cast<size_t> (at + i)] += static_cast<float> (0.15 * envelope * sum);
    }
}

/** A rack that may sleep beside one that never does, set up alike. */
struct RackPair
{
    explicit RackPair (const std::vector<MixFx>& chain, const std::function<void (FxRack&)>& setUp = setEveryEffect)
    {
        for (auto* rack : { sleeping.get(), awake.get() })
        {
            setUp (*rack);
            rack->setChain (chain.data(), static_cast<int> (chain.size()));
            rack->prepare (kRate);
        }
        awake->setSleepAllowed (false);
    }

    std::unique_ptr<FxRack> sleeping = std::make_unique<FxRack>();
    std::unique_ptr<FxRack> awake = std::make_unique<FxRack>();
};

struct Rendering
{
    std::vector<float> sleepingLeft, sleepingRight, awakeLeft, awakeRight;
    std::vector<bool> asleep;          ///< per block of the sleeping rack
    std::vector<std::uint32_t> rested; ///< per block of the sleeping rack: one bit per effect that rested awake

    bool asleepAt (int sample) const { return asleep[static_cast<size_t> (sample / kSleepBlock)]; }
    /** Whether every block within [from, to) slept. */
    bool sleptThrough (int from, int to) const
    {
        for (int b = from / kSleepBlock; b * kSleepBlock < to; ++b)
            if (! asleep[static_cast<size_t> (b)])
                return false;
        return true;
    }
    /** Whether no block within [from, to) slept. */
    bool awakeThrough (int from, int to) const
    {
        for (int b = from / kSleepBlock; b * kSleepBlock < to; ++b)
            if (asleep[static_cast<size_t> (b)])
                return false;
        return true;
    }
    /** The sample where the sleeping rack first slept, or -1. */
    int firstSleep() const
    {
        const auto it = std::find (asleep.begin(), asleep.end(), true);
        return it == asleep.end() ? -1 : static_cast<int> (it - asleep.begin()) * kSleepBlock;
    }
    double largestDifference() const
    {
        double d = 0.0;
        for (size_t i = 0; i < sleepingLeft.size(); ++i)
            d = std::max ({ d, static_cast<double> (std::fabs (sleepingLeft[i] - awakeLeft[i])),
                            static_cast<double> (std::fabs (sleepingRight[i] - awakeRight[i])) });
        return d;
    }
};

/** Runs the input (left, and 0.8 times it on the right) through both racks in 512-sample blocks;
    `beforeBlock` gets the block's first sample and may change settings on both racks. */
Rendering renderBoth (RackPair& racks, const std::vector<float>& input, const std::function<void (FxRack&, int)>& beforeBlock = {})
{
    Rendering out;
    out.sleepingLeft = input;
    out.sleepingRight.resize (input.size());
    std::transform (input.begin(), input.end(), out.sleepingRight.begin(), [] (float x) { return 0.8f * x; });
    out.awakeLeft = out.sleepingLeft;
    out.awakeRight = out.sleepingRight;
    for (size_t pos = 0; pos < input.size(); pos += kSleepBlock)
    {
        const int n = static_cast<int> (std::min (input.size() - pos, static_cast<size_t> (kSleepBlock)));
        if (beforeBlock)
        {
            beforeBlock (*racks.sleeping, static_cast<int> (pos));
            beforeBlock (*racks.awake, static_cast<int> (pos));
        }
        racks.sleeping->process (out.sleepingLeft.data() + pos, out.sleepingRight.data() + pos, n);
        racks.awake->process (out.awakeLeft.data() + pos, out.awakeRight.data() + pos, n);
        out.asleep.push_back (racks.sleeping->isAsleep());
        std::uint32_t rested = 0;
        for (auto fx : { Rev, Dig, Ana, Cho })
            if (racks.sleeping->stageRested (fx))
                rested |= 1u << static_cast<int> (fx);
        out.rested.push_back (rested);
    }
    return out;
}

double largestStep (const std::vector<float>& x, int from, int to)
{
    double m = 0.0;
    for (int i = std::max (from, 1); i < to; ++i)
        m = std::max (m, static_cast<double> (std::fabs (x[static_cast<size_t> (i)] - x[static_cast<size_t> (i - 1)])));
    return m;
}

struct Order
{
    const char* name;
    std::vector<MixFx> chain;
};
void PrintTo (const Order& order, std::ostream* os) { *os << order.name; }

class FxRackSleepOrders : public ::testing::TestWithParam<Order>
{
};
} // namespace

TEST_P (FxRackSleepOrders, AChordAndItsWholeTailSoundAsIfTheEffectsRanThroughout)
{
    RackPair racks (GetParam().chain);
    const int second = samplesOf (10.0) + 100;
    std::vector<float> input (static_cast<size_t> (samplesOf (12.0)), 0.0f);
    addChord (input, 0, 0.4);
    addChord (input, second, 0.4);

    const auto r = renderBoth (racks, input);
    ASSERT_GT (r.firstSleep(), 0) << "the rack never slept";
    EXPECT_GT (r.firstSleep(), samplesOf (3.0)) << "it may only sleep once the tails have died away";
    EXPECT_GT (peak (r.awakeLeft, static_cast<size_t> (samplesOf (1.0)), static_cast<size_t> (samplesOf (2.5))), 1.0e-3)
        << "the tails last well beyond the chord";
    EXPECT_TRUE (r.sleptThrough (second - samplesOf (1.0), second - kSleepBlock)) << "asleep before the second chord";
    EXPECT_FALSE (r.asleepAt (second)) << "awake at the second chord";
    EXPECT_LT (r.largestDifference(), kTolerance) << "from the first chord through its tail, the sleep and the second chord";
}

TEST_P (FxRackSleepOrders, WakingAtANoteDoesNotClick)
{
    RackPair racks (GetParam().chain);
    // A note at full level without an attack, from a zero crossing in the middle of a block, after
    // the chord's tail has gone: any jump the waking effects made would stand out against its first steps.
    const int onset = samplesOf (10.0) + 300;
    std::vector<float> input (static_cast<size_t> (samplesOf (10.5)), 0.0f);
    addChord (input, 0, 0.4);
    for (int i = onset; i < static_cast<int> (input.size()); ++i)
        input[static_cast<size_t> (i)] = static_cast<float> (0.3 * std::sin (2.0 * test::kPi * 440.0 * (i - onset) / kRate));

    const auto r = renderBoth (racks, input);
    ASSERT_TRUE (r.asleepAt (onset - kSleepBlock));
    const int until = onset + samplesOf (0.05);
    for (const auto* channel : { &r.sleepingLeft, &r.sleepingRight })
    {
        const auto& reference = channel == &r.sleepingLeft ? r.awakeLeft : r.awakeRight;
        EXPECT_LE (largestStep (*channel, onset - kSleepBlock, until), largestStep (reference, onset - kSleepBlock, until) + kTolerance)
            << "no step larger than the effects running throughout give the note";
    }
    EXPECT_LT (r.largestDifference(), kTolerance);
}

INSTANTIATE_TEST_SUITE_P (Chains, FxRackSleepOrders,
                          ::testing::Values (Order { "ChorusAnalogReverbDigital", { Cho, Ana, Rev, Dig } },
                                             Order { "ReverbDigitalAnalogChorus", { Rev, Dig, Ana, Cho } },
                                             Order { "DigitalChorusReverbAnalog", { Dig, Cho, Rev, Ana } }),
                          [] (const auto& test) { return std::string (test.param.name); });

//==============================================================================
namespace
{
struct Change
{
    const char* name;
    std::function<void (FxRack&)> apply;
    std::function<void (FxRack&)> before = {}; ///< the setting as it was, when the chain's usual one is not
};
void PrintTo (const Change& change, std::ostream* os) { *os << change.name; }

/** The chain before a change: the digital delay synced to quarter notes. */
void setSyncedEffects (FxRack& rack)
{
    setEveryEffect (rack);
    FxRack::DigitalDelayParams digital;
    digital.sync = true;
    digital.division = 5;
    digital.feedback = 0.4f;
    rack.setDigitalDelay (digital);
}

class FxRackSleepChanges : public ::testing::TestWithParam<Change>
{
};
} // namespace

TEST_P (FxRackSleepChanges, ASettingChangedWhileAsleepIsTakenUp)
{
    const int change = samplesOf (10.0) / kSleepBlock * kSleepBlock, note = samplesOf (11.0) + 100;
    std::vector<float> input (static_cast<size_t> (samplesOf (13.5)), 0.0f);
    addChord (input, 0, 0.4);
    addChord (input, note, 0.4);
    const auto changeAt = [&] (FxRack& rack, int block) {
        if (block == change)
            GetParam().apply (rack);
    };

    const auto setUp = [] (FxRack& rack) {
        setSyncedEffects (rack);
        if (GetParam().before)
            GetParam().before (rack);
    };
    RackPair changed ({ Cho, Ana, Dig, Rev }, setUp);
    const auto r = renderBoth (changed, input, changeAt);
    ASSERT_TRUE (r.asleepAt (change - kSleepBlock)) << "asleep when the setting changes; first asleep at sample " << r.firstSleep();
    EXPECT_TRUE (r.sleptThrough (note - samplesOf (0.5), note - kSleepBlock)) << "asleep again before the note";
    EXPECT_LT (r.largestDifference(), kTolerance) << "the change reached the sleeping effects as it reached the running ones";

    RackPair unchanged ({ Cho, Ana, Dig, Rev }, setUp);
    const auto without = renderBoth (unchanged, input);
    std::vector<float> difference (r.awakeLeft.size());
    std::transform (r.awakeLeft.begin(), r.awakeLeft.end(), without.awakeLeft.begin(), difference.begin(), std::minus<>());
    EXPECT_GT (rms (difference, static_cast<size_t> (note), difference.size()),
               0.05 * rms (r.awakeLeft, static_cast<size_t> (note), difference.size()))
        << "the change is heard in the note after it";
}

INSTANTIATE_TEST_SUITE_P (Settings, FxRackSleepChanges,
                          ::testing::Values (Change { "ReverbMix",
                                                      [] (FxRack& rack) {
                                                          FxRack::ReverbParams reverb;
                                                          reverb.mix = 0.9f;
                                                          rack.setReverb (reverb);
                                                      } },
                                             Change { "Order",
                                                      [] (FxRack& rack) {
                                                          const MixFx reversed[] = { Rev, Dig, Ana, Cho };
                                                          rack.setChain (reversed, 4);
                                                      } },
                                             Change { "ChorusSwitchedOff",
                                                      [] (FxRack& rack) {
                                                          FxRack::ChorusParams chorus;
                                                          chorus.enabled = false;
                                                          rack.setChorus (chorus);
                                                      } },
                                             Change { "ReverbRemoved",
                                                      [] (FxRack& rack) {
                                                          const MixFx chain[] = { Cho, Ana, Dig };
                                                          rack.setChain (chain, 3);
                                                      } },
                                             Change { "DigitalTime",
                                                      [] (FxRack& rack) {
                                                          FxRack::DigitalDelayParams digital;
                                                          digital.timeSeconds = 0.2f;
                                                          digital.feedback = 0.4f;
                                                          rack.setDigitalDelay (digital);
                                                      } },
                                             Change { "ChorusSwitchedOn",
                                                      [] (FxRack& rack) {
                                                          FxRack::ChorusParams chorus;
                                                          chorus.rateHz = 1.7f;
                                                          chorus.voices = 4;
                                                          rack.setChorus (chorus);
                                                      },
                                                      [] (FxRack& rack) {
                                                          FxRack::ChorusParams chorus;
                                                          chorus.enabled = false;
                                                          rack.setChorus (chorus);
                                                      } },
                                             Change { "SyncedTempo", [] (FxRack& rack) { rack.setTempoBpm (75.0f); } }),
                          [] (const auto& test) { return std::string (test.param.name); });

//==============================================================================
TEST (FxRackSleep, AnEchoStillInTheLineKeepsTheRackAwake)
{
    // Two silent seconds come out between the sound and its echo, and the line still holds it.
    const auto echoOnly = [] (FxRack& rack) {
        FxRack::DigitalDelayParams digital;
        digital.timeSeconds = 2.0f;
        digital.feedback = 0.0f;
        digital.mix = 0.5f;
        digital.pingPong = false;
        rack.setDigitalDelay (digital);
    };
    RackPair racks ({ Dig }, echoOnly);
    std::vector<float> input (static_cast<size_t> (samplesOf (3.0)), 0.0f);
    addChord (input, 0, 0.01);

    const auto r = renderBoth (racks, input);
    EXPECT_LT (peak (r.awakeLeft, static_cast<size_t> (samplesOf (0.2)), static_cast<size_t> (samplesOf (1.9))), 1.0e-6);
    EXPECT_FALSE (r.sleptThrough (samplesOf (0.2), samplesOf (2.0))) << "a rack asleep there would drop the echo";
    EXPECT_GT (peak (r.sleepingLeft, static_cast<size_t> (samplesOf (2.0)), static_cast<size_t> (samplesOf (2.1))), 0.05);
    EXPECT_LT (r.largestDifference(), kTolerance);
}

TEST (FxRackSleep, SilenceIntoAnIdleChainSleepsAtOnceAndAnySoundWakesIt)
{
    RackPair racks ({ Rev, Dig, Cho });
    std::vector<float> input (static_cast<size_t> (samplesOf (0.2)), 0.0f);
    const int tiny = samplesOf (0.1) + 7;
    input[static_cast<size_t> (tiny)] = 1.0e-9f;
    const auto r = renderBoth (racks, input);
    EXPECT_TRUE (r.sleptThrough (0, tiny - kSleepBlock));
    EXPECT_FALSE (r.asleepAt (tiny)) << "even a sample far below -120 dB goes through the effects";
    EXPECT_TRUE (r.sleptThrough (tiny + kSleepBlock, samplesOf (0.2))) << "and what it leaves is below -120 dB";
    const auto upTo = [tiny] (const std::vector<float>& x) { return std::vector<float> (x.begin(), x.begin() + tiny); };
    EXPECT_EQ (upTo (r.sleepingLeft), upTo (r.awakeLeft)) << "fresh effects hold only zeros: sleeping changes no bit";
    EXPECT_EQ (upTo (r.sleepingRight), upTo (r.awakeRight));
    EXPECT_LT (r.largestDifference(), kTolerance);

    auto empty = std::make_unique<FxRack>();
    empty->setChain (nullptr, 0);
    empty->prepare (kRate);
    std::vector<float> left (kSleepBlock, 0.0f), right (kSleepBlock, 0.0f);
    empty->process (left.data(), right.data(), kSleepBlock);
    EXPECT_FALSE (empty->isAsleep()) << "an empty chain has nothing to put to sleep";
}

//==============================================================================
namespace
{
/** The hiss of an analog delay heard wet only, without feedback or wobble: noise spread evenly over
    -1..1 (RMS 1/sqrt 3) at 0.0002 + 0.0008 x warmth, through the repeats' two one-pole high-cuts
    at 7500 x 0.16^warmth Hz. Two equal one-poles of coefficient a answer an impulse with
    a^2 (k + 1) p^k, p = 1 - a, whose energy is a^4 (1 + p^2) / (1 - p^2)^3. */
double expectedHissRms (float warmth)
{
    const double hz = 7500.0 * std::pow (0.16, static_cast<double> (warmth));
    const double a = 1.0 - std::exp (-2.0 * test::kPi * hz / kRate);
    const double q = (1.0 - a) * (1.0 - a);
    const double level = 0.0002 + 0.0008 * static_cast<double> (warmth);
    return level / std::sqrt (3.0) * std::sqrt (std::pow (a, 4.0) * (1.0 + q) / std::pow (1.0 - q, 3.0));
}

struct HissCase
{
    const char* name;
    float warmth;
    bool freeze;
    bool onAtFirst;
    double switchAt; ///< seconds: the delay is switched over at the block holding it; -1 never
};
} // namespace

// The analog delay's hiss is part of its sound for as long as it is on, frozen or not: ten seconds
// after the last note it still comes out at the level the warmth sets, and the rack never sleeps
// through it. Off (from the start or switched off later), the delay lets the rack sleep.
TEST (FxRackSleep, AnAnalogDelayThatIsOnHissesAtItsLevelAndKeepsTheRackAwake)
{
    const HissCase cases[] {
        { "LowWarmth", 0.1f, false, true, -1.0 },
        { "HighWarmth", 0.9f, false, true, -1.0 },
        { "SwitchedOnWhileAsleep", 0.9f, false, false, 5.0 },
        { "Frozen", 0.55f, true, true, -1.0 },
        { "Off", 0.55f, false, false, -1.0 },
        { "SwitchedOffAfterTheNote", 0.55f, false, true, 5.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto setAnalog = [&c] (FxRack& rack, bool on) {
            FxRack::AnalogDelayParams analog;
            analog.enabled = on;
            analog.feedback = 0.0f;
            analog.warmth = c.warmth;
            analog.wobble = 0.0f;
            analog.mix = 1.0f;
            analog.freeze = c.freeze;
            rack.setAnalogDelay (analog);
        };
        RackPair racks ({ Ana }, [&] (FxRack& rack) { setAnalog (rack, c.onAtFirst); });
        constexpr double kLastNoteEnds = 0.5;
        std::vector<float> input (static_cast<size_t> (samplesOf (kLastNoteEnds + 11.0)), 0.0f);
        addChord (input, 0, 0.4);
        const int switchAt = c.switchAt < 0.0 ? -1 : samplesOf (c.switchAt) / kSleepBlock * kSleepBlock;
        const auto r = renderBoth (racks, input, [&] (FxRack& rack, int block) {
            if (block == switchAt)
                setAnalog (rack, ! c.onAtFirst);
        });

        const int from = samplesOf (kLastNoteEnds + 10.0), to = static_cast<int> (input.size());
        const bool hissing = c.onAtFirst != (switchAt >= 0);
        if (hissing)
        {
            EXPECT_TRUE (r.awakeThrough (std::max (switchAt, 0), to)) << "the rack never sleeps while the delay is on";
            if (switchAt >= 0)
            {
                EXPECT_TRUE (r.asleepAt (switchAt - kSleepBlock)) << "asleep until it is switched on";
            }
            const double expected = expectedHissRms (c.warmth);
            for (const auto* channel : { &r.sleepingLeft, &r.sleepingRight })
            {
                const double heard = rms (*channel, static_cast<size_t> (from), static_cast<size_t> (to));
                if (c.freeze)
                {
                    // The frozen loop keeps what went onto it and adds more on every pass.
                    EXPECT_GT (heard, expected);
                    EXPECT_LT (heard, 0.01);
                }
                else
                {
                    EXPECT_NEAR (heard, expected, 0.05 * expected) << "hiss at the warmth's level";
                }
            }
        }
        else
        {
            EXPECT_TRUE (r.sleptThrough (from, to)) << "off, the delay lets the rack sleep";
            EXPECT_EQ (peak (r.sleepingLeft, static_cast<size_t> (from), static_cast<size_t> (to)), 0.0);
            EXPECT_EQ (peak (r.sleepingRight, static_cast<size_t> (from), static_cast<size_t> (to)), 0.0);
        }
        EXPECT_LT (r.largestDifference(), kTolerance);
    }
}

//==============================================================================
namespace
{
bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}
} // namespace

// Awake, a stage whose input is exact zeros and whose memory holds only zeros rests: the chorus
// ahead of a hissing analog delay once the chord has gone, and with the delay last, the reverb and
// the digital delay too once their tails have died to zeros. Resting changes no bit of what comes
// out, through the chord, its release, the long tail and the next chord.
TEST (FxRackStageRest, AStageRestingOnZerosChangesNoBit)
{
    struct Case
    {
        const char* name;
        std::vector<MixFx> chain;
        std::vector<MixFx> resting;
    };
    const Case cases[] {
        { "AsTheDefaultSound", { Cho, Ana, Rev }, { Cho } },
        { "AnalogDelayLast", { Cho, Rev, Dig, Ana }, { Cho, Rev, Dig } },
    };
    const auto setUp = [] (FxRack& rack) {
        setEveryEffect (rack);
        FxRack::ReverbParams reverb;
        reverb.decaySeconds = 0.5f;
        rack.setReverb (reverb);
        FxRack::DigitalDelayParams digital;
        digital.timeSeconds = 0.3f;
        digital.feedback = 0.1f;
        rack.setDigitalDelay (digital);
        FxRack::AnalogDelayParams analog; // on: its hiss keeps the rack awake throughout
        analog.wobble = 0.6f;
        rack.setAnalogDelay (analog);
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RackPair racks (c.chain, setUp);
        const int second = samplesOf (12.0) + 300;
        std::vector<float> input (static_cast<size_t> (samplesOf (12.5)), 0.0f);
        addChord (input, 0, 0.4);
        addChord (input, second, 0.3);

        const auto r = renderBoth (racks, input);
        EXPECT_EQ (r.firstSleep(), -1) << "the hiss keeps the rack awake";
        for (auto fx : c.resting)
        {
            const auto bit = 1u << static_cast<int> (fx);
            const auto restingBlocks = std::count_if (r.rested.begin(), r.rested.end(), [bit] (auto m) { return (m & bit) != 0; });
            EXPECT_GT (restingBlocks, 0) << "effect " << static_cast<int> (fx) << " never rested";
            EXPECT_EQ (r.rested[static_cast<size_t> (second / kSleepBlock)] & bit, 0u) << "it runs from the second chord on";
            EXPECT_NE (r.rested[static_cast<size_t> (second / kSleepBlock) - 1] & bit, 0u) << "and rests right up to it";
        }
        EXPECT_TRUE (sameBits (r.sleepingLeft, r.awakeLeft));
        EXPECT_TRUE (sameBits (r.sleepingRight, r.awakeRight));
    }
}

} // namespace mup::dsp
