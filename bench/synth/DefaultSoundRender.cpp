#include "DefaultSoundRender.h"

#include "ReferenceSounds.h"

#include <cmath>
#include <vector>

DefaultSoundRender::DefaultSoundRender (int voices, bool effects, float rate)
{
    bank.prepare (rate);
    bank.reset();
    mup::test::applyDefaultSound (bank, rack);
    rack.prepare (rate);
    withEffects = effects;

    // The settings above travel as commands that the first block applies; notes started
    // before it would begin with the bank's initial sound (no cutoff envelope, for one).
    std::vector<float> l (512), r (512);
    process (l.data(), r.data(), 512);

    // Distinct notes from the second octave up, each a single note-on so all 32 can sound.
    for (int v = 0; v < voices; ++v)
        bank.noteOnNow (440.0f * std::exp2 ((static_cast<float> (36 + (v * 7) % 48) - 69.0f) / 12.0f), 0.8f, 0.0f);
    // Past attack and decay into the held sustain.
    for (int i = 0; i < static_cast<int> (rate) / 512; ++i)
        process (l.data(), r.data(), 512);
}

void DefaultSoundRender::process (float* left, float* right, int samples)
{
    float* channels[] = { left, right };
    bank.process (channels, 2, samples);
    if (withEffects)
        rack.process (left, right, samples);
}

void DefaultSoundRender::release() { bank.releaseAllNow(); }
