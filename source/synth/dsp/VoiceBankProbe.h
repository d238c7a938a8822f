// The one door into the voice bank's audio-thread internals, for tests, benchmarks and tools: voice
// state, the chord memory, the stage order, the mix stages, routing and parts. Use it only from the
// thread that renders, or while nothing renders; the application itself never needs it.
#pragma once

#include "synth/dsp/VoiceBank.h"

#include <cassert>

namespace mup::dsp
{

class VoiceBankProbe
{
public:
    VoiceBankProbe() = delete;

    static const Voice& getVoice (const VoiceBank& bank, int index) noexcept
    {
        assert (index >= 0 && index < VoiceBank::kNumVoices);
        return bank.voices[static_cast<size_t> (index)];
    }

    /** A voice to change from outside: the bank wakes and forgets what it knows of its voices. */
    static Voice& getVoice (VoiceBank& bank, int index) noexcept
    {
        assert (index >= 0 && index < VoiceBank::kNumVoices);
        bank.wake();
        bank.sourceTapsGiven = -1;
        return bank.voices[static_cast<size_t> (index)];
    }

    static const Voice& getSubVoice (const VoiceBank& bank) noexcept { return bank.subVoice; }
    static bool isSubOscillatorEnabled (const VoiceBank& bank) noexcept
    {
        return bank.subOscillatorEnabled.load (std::memory_order_relaxed);
    }
    static bool isPortamentoOn (const VoiceBank& bank) noexcept { return bank.portamentoOn; }
    static int getPreviousChordCount (const VoiceBank& bank) noexcept { return bank.previousCount; }

    static float getPreviousChordFrequency (const VoiceBank& bank, int i) noexcept
    {
        assert (i >= 0 && i < Command::kMaxNotes);
        return bank.previousChord[static_cast<size_t> (i)];
    }

    static std::uint32_t getNoteCounter (const VoiceBank& bank) noexcept { return bank.noteCounter; }
    static float getCurrentGain (const VoiceBank& bank) noexcept { return bank.currentGain; }
    static float getSampleRate (const VoiceBank& bank) noexcept { return bank.sampleRate; }
    static AudioQuality getQuality (const VoiceBank& bank) noexcept { return bank.quality; }
    static const std::array<FxStage, 3>& getStageOrder (const VoiceBank& bank) noexcept { return bank.stageOrder; }
    static const MixStages& getMixStages (const VoiceBank& bank) noexcept { return bank.mixStages; }
    static const Reverb& getReverb (const VoiceBank& bank) noexcept { return bank.reverb; }
    static const ModRouting& getRouting (const VoiceBank& bank) noexcept { return bank.routing; }

    static bool isPartIsolated (const VoiceBank& bank, int part) noexcept
    {
        return VoiceBank::validPart (part) && bank.isolated[static_cast<size_t> (part)];
    }

    static bool isPartLive (const VoiceBank& bank, int part) noexcept
    {
        return VoiceBank::validPart (part) && bank.partLive[static_cast<size_t> (part)];
    }

    static std::uint64_t getOverrideMask (const VoiceBank& bank, int voice) noexcept
    {
        assert (voice >= 0 && voice < VoiceBank::kNumVoices);
        return bank.overrideMask[static_cast<size_t> (voice)];
    }

    static const VoiceBank::TargetDefaults& getTargetDefaults (const VoiceBank& bank, ModTarget target) noexcept
    {
        assert (toIndex (target) < kNumModTargets);
        return bank.defaults[static_cast<size_t> (target)];
    }

    static bool stereoWanted (const VoiceBank& bank) noexcept { return bank.stereoWanted(); }
    static bool lfoModulating (const VoiceBank& bank) noexcept { return bank.lfoModulating(); }
    static bool anyPartMod (const VoiceBank& bank) noexcept { return bank.anyPartMod(); }
    static float partMod (const VoiceBank& bank, int part, int target) noexcept { return bank.partMod (part, target); }
};

} // namespace mup::dsp
