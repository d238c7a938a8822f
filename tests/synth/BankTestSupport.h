// Shared helpers of the voice-bank and rack tests: a prepared bank on the heap, block rendering
// into stereo buffers, and finding the voice that plays a frequency.
#pragma once

#include "SignalMeasure.h"
#include "synth/dsp/VoiceBank.h"
#include "synth/dsp/VoiceBankProbe.h"

#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

using mup::dsp::VoiceBankProbe;

namespace mup::test
{

inline constexpr float kBankRate = 48000.0f;
inline constexpr int kBankBlock = 512;

inline std::unique_ptr<dsp::VoiceBank> makeBank (float rate = kBankRate)
{
    auto bank = std::make_unique<dsp::VoiceBank>();
    bank->prepare (rate);
    bank->reset();
    return bank;
}

/** Rendered channels, each the concatenation of the blocks. */
struct Rendered
{
    std::vector<std::vector<float>> channels;
    const std::vector<float>& left() const { return channels[0]; }
    const std::vector<float>& right() const { return channels[1]; }
};

/** Renders samples in blocks of blockSize into numChannels channels. */
inline Rendered renderBank (dsp::VoiceBank& bank, int samples, int numChannels = 2, int blockSize = kBankBlock)
{
    Rendered out;
    out.channels.assign (static_cast<size_t> (numChannels), std::vector<float> (static_cast<size_t> (samples), 0.0f));
    std::vector<float*> pointers (static_cast<size_t> (numChannels));
    for (int pos = 0; pos < samples; pos += blockSize)
    {
        const int n = std::min (blockSize, samples - pos);
        for (int ch = 0; ch < numChannels; ++ch)
            pointers[static_cast<size_t> (ch)] = out.channels[static_cast<size_t> (ch)].data() + pos;
        bank.process (pointers.data(), numChannels, n);
    }
    return out;
}

inline int seconds (double s) { return static_cast<int> (s * kBankRate); }

/** The part of a rendered channel between two times, in seconds. */
inline std::vector<float> slice (const std::vector<float>& x, double from, double to)
{
    return { x.begin() + seconds (from), x.begin() + seconds (to) };
}

/** Plays a chord of MIDI notes at once on the audio side, all at one velocity. */
inline void playChord (dsp::VoiceBank& bank, std::initializer_list<int> notes, bool legato, bool retrigger,
                       dsp::PlaybackMode mode = dsp::PlaybackMode::Hold, float velocity = 0.8f)
{
    std::vector<float> f, v;
    for (int n : notes)
    {
        f.push_back (noteHz (n));
        v.push_back (velocity);
    }
    bank.playNotesNow (f.data(), v.data(), static_cast<int> (f.size()), mode, legato, retrigger);
}

/** The index of the voice whose effective frequency is within 0.5 Hz of hz among the active ones, or -1. */
inline int voiceAt (const dsp::VoiceBank& bank, float hz)
{
    for (int i = 0; i < dsp::VoiceBank::kNumVoices; ++i)
    {
        const auto& voice = dsp::VoiceBankProbe::getVoice (bank, i);
        if (voice.isActive() && std::fabs (voice.getEffectiveFrequency() - hz) < 0.5f)
            return i;
    }
    return -1;
}

} // namespace mup::test
