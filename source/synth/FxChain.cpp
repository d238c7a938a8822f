// Preset effects mapping onto the effects rack.
#include "synth/FxChain.h"

#include <algorithm>

namespace mup::chords
{

// Pushes every effects field of the preset into the synthesizer in a fixed order: the bank's own
// reverb, then the rack's reverb, digital delay, analog delay and chorus, and last the chain that
// orders them.
void applyFxChain (SynthCore& synth, const mup::SynthPreset& p)
{
    using mup::dsp::FxRack;

    // The first argument is false, so the bank's reverb is kept off while its values still follow
    // the preset.
    synth.setBankReverb (false, p.reverb_mix, p.reverb_decay, p.reverb_size, p.reverb_pre_delay, p.reverb_damping,
                         p.reverb_low_cut);

    FxRack::ReverbParams reverb;
    reverb.enabled = p.reverb_enabled;
    reverb.mix = p.reverb_mix;
    reverb.decaySeconds = p.reverb_decay;
    reverb.size = p.reverb_size;
    reverb.preDelayMs = p.reverb_pre_delay;
    reverb.dampingHz = p.reverb_damping;
    reverb.lowCutHz = p.reverb_low_cut;
    synth.fx.setReverb (reverb);

    FxRack::DigitalDelayParams delay;
    delay.enabled = p.delay_enabled;
    delay.timeSeconds = p.delay_time;
    delay.sync = p.delay_sync;
    delay.division = p.delay_division;
    delay.feedback = p.delay_feedback;
    delay.toneHz = p.delay_tone;
    delay.mix = p.delay_mix;
    delay.pingPong = p.delay_ping_pong;
    synth.fx.setDigitalDelay (delay);

    FxRack::AnalogDelayParams analog;
    analog.enabled = p.analog_enabled;
    analog.timeSeconds = p.analog_time;
    analog.feedback = p.analog_feedback;
    analog.warmth = p.analog_warmth;
    analog.wobble = p.analog_wobble;
    analog.mix = p.analog_mix;
    analog.freeze = p.analog_freeze;
    synth.fx.setAnalogDelay (analog);

    FxRack::ChorusParams chorus;
    chorus.enabled = p.chorus_enabled;
    chorus.rateHz = p.chorus_rate;
    // The preset holds chorus depth in milliseconds and the rack takes seconds, so 2.7 becomes
    // 0.0027.
    chorus.depthSeconds = p.chorus_depth / 1000.0f;
    chorus.voices = p.chorus_voices;
    chorus.width = p.chorus_width;
    chorus.mix = p.chorus_mix;
    synth.fx.setChorus (chorus);

    const auto rack = mup::cleanFxRack (p.fx_rack);
    // The array starts zeroed, and only the first `count` entries are overwritten from the rack.
    mup::dsp::MixFx chain[FxRack::kMaxChain] {};
    // A rack longer than kMaxChain is cut to its first kMaxChain entries rather than rejected.
    const int count = std::min (static_cast<int> (rack.size()), FxRack::kMaxChain);
    for (int i = 0; i < count; ++i)
        chain[i] = static_cast<mup::dsp::MixFx> (rack[static_cast<size_t> (i)]);
    synth.fx.setChain (chain, count);
}

void setDefaultFx (mup::SynthPreset& p)
{
    // Only these three chain entries are written, in this order; any older chain in the preset is
    // replaced.
    p.fx_rack = { 3, 2, 0 };

    p.reverb_enabled = true;
    p.reverb_mix = 0.35f;
    p.reverb_decay = 2.5f;
    p.reverb_size = 0.4f;
    p.reverb_pre_delay = 20.0f;
    p.reverb_damping = 7000.0f;
    p.reverb_low_cut = 120.0f;

    // delay_time is never written here, so the preset keeps its own free delay time, as the header
    // promises.
    p.delay_enabled = true;
    p.delay_sync = true;
    p.delay_division = 2;
    p.delay_feedback = 0.65f;
    p.delay_tone = 5000.0f;
    p.delay_mix = 0.35f;
    p.delay_ping_pong = true;

    p.analog_enabled = true;
    p.analog_time = 0.28f;
    p.analog_feedback = 0.6f;
    p.analog_warmth = 0.55f;
    p.analog_wobble = 0.35f;
    p.analog_mix = 0.35f;
    p.analog_freeze = false;

    p.chorus_enabled = true;
    p.chorus_rate = 2.0f;
    p.chorus_depth = 2.7f;
    p.chorus_voices = 4;
    p.chorus_width = 1.0f;
    p.chorus_mix = 0.35f;
}

} // namespace mup::chords
