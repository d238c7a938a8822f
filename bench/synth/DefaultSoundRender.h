// The default sound, as the sound tests set it up, held on a number of notes through the voice bank
// and, when on, its effects rack: what the bank benchmark times and the profiling driver repeats.
#pragma once

#include "synth/dsp/FxRack.h"
#include "synth/dsp/VoiceBank.h"

class DefaultSoundRender
{
public:
    /** Starts `voices` notes and renders past their attack and decay into the held sustain. */
    DefaultSoundRender (int voices, bool effects, float rate);

    /** Renders one stereo block: the bank, then (when on) the rack. */
    void process (float* left, float* right, int samples);

    /** Releases every note at once. */
    void release();

    int soundingVoices() const { return bank.activeVoiceCount(); }

private:
    mup::dsp::VoiceBank bank;
    mup::dsp::FxRack rack;
    bool withEffects = false;
};
