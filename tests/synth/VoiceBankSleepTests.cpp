// The voice bank asleep: once no voice sounds and its bus holds nothing it writes silence without
// visiting the voices, moving on only what runs by itself (the LFOs, the gain ramp). Whatever comes
// after the pause must sound exactly as if every block had run in full, so each test runs a bank
// that may sleep beside one that never does, with the same settings and commands, and compares
// every sample.
#include "BankTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace mup::test
{

namespace
{
using dsp::LfoId;
using dsp::LfoSyncDivision;
using dsp::LfoWaveform;
using dsp::ModTarget;
using dsp::VoiceBank;

/** Something done to a bank at a time, before the block that holds it. */
struct Event
{
    double at;
    std::function<void (VoiceBank&)> apply;
};

struct SleepCase
{
    const char* name;
    std::function<void (VoiceBank&)> setUp;
    std::vector<Event> events;
};
void PrintTo (const SleepCase& c, std::ostream* os) { *os << c.name; }

constexpr double kLength = 4.0;
constexpr double kSecondChord = 3.0;
/** By then the first chord's release is over. */
constexpr double kPause = 1.0;

void chord (VoiceBank& bank, std::initializer_list<int> notes) { playChord (bank, notes, false, true); }

/** LFO A (free-running, not retriggered) bends pitch and pans; LFO B opens and closes the filter. */
void setMovingLfos (VoiceBank& bank)
{
    bank.setFilterEnabled (true);
    bank.setFilterCutoff (1200.0f);
    bank.setLfoParams (LfoId::A, LfoWaveform::Sine, 5.3f, false, LfoSyncDivision::Quarter, 1.0f, 0.0f, false, 0.0f);
    bank.setLfoParams (LfoId::B, LfoWaveform::Triangle, 0.7f, false, LfoSyncDivision::Quarter, 1.0f, 30.0f, false, 0.0f);
    bank.setLfoRouteAmount (LfoId::A, ModTarget::Pitch, 0.3f);
    bank.setLfoRouteAmount (LfoId::A, ModTarget::Pan, 0.8f);
    bank.setLfoRouteAmount (LfoId::B, ModTarget::Cutoff, 0.6f);
}

/** As above, with LFO B also speeding LFO A up and down, and A's waveform a sample-and-hold. */
void setCrossModulatedLfos (VoiceBank& bank)
{
    setMovingLfos (bank);
    bank.setLfoParams (LfoId::A, LfoWaveform::SampleAndHold, 7.1f, false, LfoSyncDivision::Quarter, 1.0f, 0.0f, false, 0.0f);
    bank.setLfoRouteAmount (LfoId::B, ModTarget::LfoARate, 0.5f);
}

/** The usual script: a chord, released at 0.3 s, a long silence, and a second chord. */
std::vector<Event> script (std::vector<Event> during = {})
{
    std::vector<Event> events { { 0.0, [] (VoiceBank& b) { chord (b, { 60, 64, 67 }); } },
                                { 0.3, [] (VoiceBank& b) { b.releaseAllNow(); } },
                                { kSecondChord, [] (VoiceBank& b) { chord (b, { 62, 65, 69 }); } } };
    events.insert (events.end(), during.begin(), during.end());
    return events;
}

class VoiceBankSleep : public ::testing::TestWithParam<SleepCase>
{
};
} // namespace

TEST_P (VoiceBankSleep, APauseAndWhatFollowsSoundAsIfEveryBlockRanInFull)
{
    const auto& c = GetParam();
    auto sleeping = makeBank();
    auto awake = makeBank();
    awake->setSleepAllowed (false);

    const int total = seconds (kLength);
    Rendered out[2];
    for (auto& r : out)
        r.channels.assign (2, std::vector<float> (static_cast<size_t> (total), 0.0f));
    std::vector<bool> asleep;

    for (int pos = 0; pos < total; pos += kBankBlock)
    {
        const int n = std::min (kBankBlock, total - pos);
        int b = 0;
        for (auto* bank : { sleeping.get(), awake.get() })
        {
            if (pos == 0 && c.setUp)
                c.setUp (*bank);
            for (const auto& e : c.events)
                if (seconds (e.at) >= pos && seconds (e.at) < pos + n)
                    e.apply (*bank);
            auto& channels = out[b++].channels;
            float* pointers[] { channels[0].data() + pos, channels[1].data() + pos };
            bank->process (pointers, 2, n);
        }
        asleep.push_back (sleeping->isAsleep());
    }

    // The first thing done after the chord's tail finds the bank asleep; the second chord wakes it.
    double firstAfterPause = kLength;
    for (const auto& e : c.events)
        if (e.at >= kPause)
            firstAfterPause = std::min (firstAfterPause, e.at);
    const auto blockAt = [] (double s) { return static_cast<size_t> (seconds (s) / kBankBlock); };
    EXPECT_TRUE (asleep[blockAt (firstAfterPause) - 1]) << "the bank sleeps in the pause before " << firstAfterPause << " s";
    EXPECT_FALSE (asleep[blockAt (kSecondChord)]) << "awake for the second chord";
    EXPECT_FALSE (asleep[blockAt (0.2)]) << "not while the first one sounds";
    EXPECT_GT (peak (slice (out[1].left(), kSecondChord, kLength), 0, static_cast<size_t> (seconds (kLength - kSecondChord))), 0.01)
        << "the second chord sounds";

    for (size_t ch = 0; ch < 2; ++ch)
    {
        const auto& s = out[0].channels[ch];
        const auto& a = out[1].channels[ch];
        const auto differs = std::mismatch (s.begin(), s.end(), a.begin());
        EXPECT_TRUE (differs.first == s.end()) << "channel " << ch << " differs first at sample " << (differs.first - s.begin())
                                               << " (" << static_cast<double> (differs.first - s.begin()) / kBankRate << " s)";
    }
}

INSTANTIATE_TEST_SUITE_P (
    Cases, VoiceBankSleep,
    ::testing::Values (
        SleepCase { "PlainChords", {}, script() },
        SleepCase { "LfosOnPitchFilterAndPan", setMovingLfos, script() },
        SleepCase { "LfoRateModulatedByTheOther", setCrossModulatedLfos, script() },
        SleepCase { "TempoSyncedLfoAndATempoChange",
                    [] (VoiceBank& b) {
                        setMovingLfos (b);
                        b.setLfoParams (LfoId::B, LfoWaveform::Saw, 1.0f, true, LfoSyncDivision::Quarter, 1.0f, 0.0f, false, 0.0f);
                    },
                    script ({ { 2.0, [] (VoiceBank& b) { b.setTempoBpm (97.0f); } } }) },
        SleepCase { "GainChangedWhileAsleep", setMovingLfos, script ({ { 2.0, [] (VoiceBank& b) { b.setTargetGain (0.35f); } } }) },
        SleepCase { "GainChangedJustBeforeTheChord", {}, script ({ { kSecondChord - 0.002, [] (VoiceBank& b) { b.setTargetGain (0.5f); } } }) },
        SleepCase { "QualityChangedWhileAsleep", setMovingLfos,
                    script ({ { 2.0, [] (VoiceBank& b) { b.setAudioQuality (dsp::AudioQuality::Legacy); } } }) },
        SleepCase { "SubOscillatorSwitchedOnWhileAsleep", setMovingLfos,
                    script ({ { 2.0, [] (VoiceBank& b) { b.enableSubOscillator (true, noteHz (48)); } } }) },
        SleepCase { "ReleaseAllWhileAsleep", setMovingLfos, script ({ { 2.0, [] (VoiceBank& b) { b.releaseAll(); } } }) },
        SleepCase { "RouteChangedWhileAsleep", setMovingLfos,
                    script ({ { 2.0, [] (VoiceBank& b) { b.setLfoRouteAmount (LfoId::B, ModTarget::Pitch, -0.4f); } } }) },
        SleepCase { "PartWithItsOwnLfoRoute",
                    [] (VoiceBank& b) {
                        setMovingLfos (b);
                        b.setPartLfoRouteNow (1, LfoId::B, ModTarget::Pitch, 0.5f);
                    },
                    { { 0.0, [] (VoiceBank& b) { b.noteOnNow (noteHz (60), 0.8f, 0.0f, 1); } },
                      { 0.3, [] (VoiceBank& b) { b.releaseAllNow(); } },
                      { kSecondChord, [] (VoiceBank& b) { b.noteOnNow (noteHz (64), 0.8f, 0.0f, 1); } } } },
        SleepCase { "BankReverbSwitchedOffInTheTail",
                    [] (VoiceBank& b) {
                        setMovingLfos (b);
                        b.setReverb (true, 0.3f, 0.4f, 0.5f, 10.0f, 6000.0f, 100.0f);
                    },
                    script ({ { 0.6, [] (VoiceBank& b) { b.setReverb (false, 0.3f, 0.4f, 0.5f, 10.0f, 6000.0f, 100.0f); } } }) },
        SleepCase { "BankReverbSwitchedOnWhileAsleep", setMovingLfos,
                    script ({ { 2.0, [] (VoiceBank& b) { b.setReverb (true, 0.3f, 0.4f, 0.5f, 10.0f, 6000.0f, 100.0f); } } }) },
        SleepCase { "FilterMovedAfterTheVoiceSumWhileAsleep", setMovingLfos,
                    script ({ { 2.0,
                                [] (VoiceBank& b) {
                                    b.setEffectOrder (dsp::FxStage::VoiceSum, dsp::FxStage::Filter, dsp::FxStage::Distortion);
                                } } }) }),
    [] (const auto& test) { return std::string (test.param.name); });

} // namespace mup::test
