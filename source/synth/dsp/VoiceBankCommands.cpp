// Voice bank: the command ring, its builders (message thread), the dispatcher (audio thread) and
// the live readers of voice state.
#include "synth/dsp/VoiceBank.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mup::dsp
{
namespace
{
using Payload = Command::Payload;

/** A release of one frequency takes the first held voice within this distance. */
constexpr float kReleaseMatchHz = 1.0f;

// Non-finite input, such as NaN or infinity, becomes 0; any other value is clamped to [-1, 1]. For
// example, 1.5 gives 1, -3 gives -1 and NaN gives 0.
float clampAmount (float amount) noexcept { return std::isfinite (amount) ? std::clamp (amount, -1.0f, 1.0f) : 0.0f; }

// True when any bit of `bit` is set in `mask`. All callers pass a single flag, so this tests that
// one flag.
bool has (std::uint8_t mask, std::uint8_t bit) noexcept { return (mask & bit) != 0; }
} // namespace

//==============================================================================
template <typename Fill>
void VoiceBank::publish (CommandKind kind, Fill&& fill) noexcept
{
    // The slot is filled in place through `fill`. The payload is zeroed first, so any field the
    // builder does not write reads as zero rather than holding whatever an earlier command left in
    // that slot.
    const bool queued = commands.publish ([&] (Command& slot) {
        slot.kind = kind;
        std::memset (&slot.payload, 0, sizeof (slot.payload));
        fill (slot.payload);
    });
    // A command that could not be queued is lost, not retried. The only trace is the drop
    // callback.
    if (! queued)
        commandDropped();
}

// Queues a command the caller has already built. Unlike `publish`, it tells the caller whether the
// command was queued, and it still reports a drop.
bool VoiceBank::pushCommand (const Command& command) noexcept
{
    if (commands.push (command))
        return true;
    commandDropped();
    return false;
}

void VoiceBank::commandDropped() noexcept
{
    // The callback is optional. When none is set, drops are silent.
    if (onCommandDropped)
        onCommandDropped();
}

void VoiceBank::drainCommands() noexcept
{
    // Runs once per queued command. `wake()` is called before each command is applied, not once
    // per drain.
    commands.drain ([this] (const Command& command) {
        wake();
        applyCommand (command);
    });
}

//==============================================================================
void VoiceBank::playNotes (const float* frequencies, const float* velocities, int count, PlaybackMode mode, bool legato,
                           bool retrigger) noexcept
{
    // The count is clamped to [0, kMaxNotes]. A count of -2 sends a PlayNotes with zero notes, and
    // anything above kMaxNotes is cut to the first kMaxNotes entries. Null arrays are rejected
    // only when at least one note would be copied.
    const int n = std::clamp (count, 0, Command::kMaxNotes);
    if (n > 0 && (frequencies == nullptr || velocities == nullptr))
        return;
    publish (CommandKind::PlayNotes, [&] (Payload& p) {
        p.playNotes.count = n;
        std::copy_n (frequencies, n, p.playNotes.frequencies);
        std::copy_n (velocities, n, p.playNotes.velocities);
        p.playNotes.mode = mode;
        p.playNotes.legato = legato;
        p.playNotes.retrigger = retrigger;
    });
}

void VoiceBank::releaseAll() noexcept
{
    // ReleaseAll carries no data. Its payload stays as zeroed by `publish`.
    publish (CommandKind::ReleaseAll, [] (Payload&) {});
}

void VoiceBank::releaseOne (float frequency) noexcept
{
    // The frequency is not rounded here. `releaseOneNow` matches it against voices within
    // kReleaseMatchHz.
    publish (CommandKind::ReleaseOne, [=] (Payload& p) { p.value.value = frequency; });
}

void VoiceBank::setWaveform (WaveformType type) noexcept
{
    // The enum is narrowed to one byte here and cast back to WaveformType in `applyCommand`.
    publish (CommandKind::Waveform, [=] (Payload& p) { p.code.code = static_cast<std::uint8_t> (type); });
}

void VoiceBank::setAudioQuality (AudioQuality q) noexcept
{
    publish (CommandKind::AudioQuality, [=] (Payload& p) { p.code.code = static_cast<std::uint8_t> (q); });
}

// The rate is sent unchecked. On the audio thread `applyCommand` passes it straight to `prepare`.
void VoiceBank::setSampleRate (float rate) noexcept
{
    publish (CommandKind::SampleRate, [=] (Payload& p) { p.value.value = rate; });
}

void VoiceBank::setShape (float shape) noexcept
{
    publish (CommandKind::Shape, [=] (Payload& p) { p.value.value = shape; });
}

void VoiceBank::setPortamento (bool enabled) noexcept
{
    // The flag is sent as 1 or 0, and `applyCommand` decodes it with `!= 0`.
    publish (CommandKind::Portamento, [=] (Payload& p) { p.code.code = enabled ? 1 : 0; });
}

void VoiceBank::setGlideTimeMs (float ms) noexcept
{
    publish (CommandKind::GlideTime, [=] (Payload& p) { p.value.value = ms; });
}

void VoiceBank::setGlideMode (GlideMode mode) noexcept
{
    publish (CommandKind::GlideMode, [=] (Payload& p) { p.code.code = static_cast<std::uint8_t> (mode); });
}

void VoiceBank::enableSubOscillator (bool enabled, float frequency) noexcept
{
    publish (CommandKind::SubOscillator, [=] (Payload& p) {
        p.subOscillator.enabled = enabled;
        p.subOscillator.frequency = frequency;
    });
}

void VoiceBank::setEnvelope (float attack, float decay, float sustain, float release) noexcept
{
    publish (CommandKind::Envelope, [=] (Payload& p) { p.envelope = { attack, decay, sustain, release }; });
}

void VoiceBank::setModEnvelope (ModTarget target, float attack, float decay, float sustain, float release) noexcept
{
    publish (CommandKind::ModEnvelope, [=] (Payload& p) { p.targetEnvelope = { target, attack, decay, sustain, release }; });
}

void VoiceBank::setModDepth (ModTarget target, float depth) noexcept
{
    publish (CommandKind::ModDepth, [=] (Payload& p) { p.targetValue = { target, depth }; });
}

void VoiceBank::setEnvelopeInverted (ModTarget target, bool inverted) noexcept
{
    publish (CommandKind::EnvelopeInverted, [=] (Payload& p) { p.targetFlag = { target, inverted }; });
}

void VoiceBank::setSlop (float cents) noexcept
{
    publish (CommandKind::Slop, [=] (Payload& p) { p.value.value = cents; });
}

void VoiceBank::setFilterType (FilterType type) noexcept
{
    // All five filter setters share CommandKind::Filter. The field mask names the single field
    // that `applyFilter` uses; the other, zeroed fields are ignored.
    publish (CommandKind::Filter, [=] (Payload& p) {
        p.filter.filterType = type;
        p.filter.fieldMask = Command::kFilterType;
    });
}

void VoiceBank::setFilterStyle (FilterStyle style) noexcept
{
    publish (CommandKind::Filter, [=] (Payload& p) {
        p.filter.filterStyle = style;
        p.filter.fieldMask = Command::kFilterStyle;
    });
}

void VoiceBank::setFilterCutoff (float hz) noexcept
{
    publish (CommandKind::Filter, [=] (Payload& p) {
        p.filter.cutoff = hz;
        p.filter.fieldMask = Command::kFilterCutoff;
    });
}

void VoiceBank::setFilterResonance (float q) noexcept
{
    publish (CommandKind::Filter, [=] (Payload& p) {
        p.filter.resonance = q;
        p.filter.fieldMask = Command::kFilterResonance;
    });
}

void VoiceBank::setFilterMix (float mix) noexcept
{
    publish (CommandKind::Filter, [=] (Payload& p) {
        p.filter.mix = mix;
        p.filter.fieldMask = Command::kFilterMix;
    });
}

void VoiceBank::setFilterEnabled (bool enabled) noexcept
{
    publish (CommandKind::FilterEnabled, [=] (Payload& p) { p.code.code = enabled ? 1 : 0; });
}

void VoiceBank::setKeyTrackEnabled (bool enabled) noexcept
{
    publish (CommandKind::KeyTrack, [=] (Payload& p) { p.code.code = enabled ? 1 : 0; });
}

void VoiceBank::setDistortionStyle (DistortionStyle style) noexcept
{
    publish (CommandKind::Distortion, [=] (Payload& p) {
        p.distortion.style = style;
        p.distortion.fieldMask = Command::kDistortionStyle;
    });
}

void VoiceBank::setDistortionDrive (float drive) noexcept
{
    publish (CommandKind::Distortion, [=] (Payload& p) {
        p.distortion.drive = drive;
        p.distortion.fieldMask = Command::kDistortionDrive;
    });
}

void VoiceBank::setDistortionMix (float mix) noexcept
{
    publish (CommandKind::Distortion, [=] (Payload& p) {
        p.distortion.mix = mix;
        p.distortion.fieldMask = Command::kDistortionMix;
    });
}

void VoiceBank::setDistortionLevel (float level) noexcept
{
    publish (CommandKind::Distortion, [=] (Payload& p) {
        p.distortion.level = level;
        p.distortion.fieldMask = Command::kDistortionLevel;
    });
}

void VoiceBank::setDistortionEnabled (bool enabled) noexcept
{
    // Two bits carry the flag: Present marks that the command changes the enabled state, and Value
    // holds that state. Disabling sends Present alone, which `applyDistortion` reads as "enabled =
    // false".
    publish (CommandKind::Distortion, [=] (Payload& p) {
        p.distortion.fieldMask = static_cast<std::uint8_t> (Command::kDistortionEnabledPresent
                                                            | (enabled ? Command::kDistortionEnabledValue : 0));
    });
}

void VoiceBank::setChainOrderFilterFirst (bool filterFirst) noexcept
{
    publish (CommandKind::ChainOrderFilterFirst, [=] (Payload& p) { p.code.code = filterFirst ? 1 : 0; });
}

// Accepts exactly the orders that use stages 0, 1 and 2 once each. A bitmask records the stages
// seen: {2,0,1} sets bits 4, then 5, then 7 and passes, while {0,0,1} fails on the second 0. Any
// value above 2 fails at once.
bool VoiceBank::isEffectOrder (const FxStage* stages) noexcept
{
    if (stages == nullptr)
        return false;
    unsigned seen = 0;
    for (int i = 0; i < 3; ++i)
    {
        const auto s = static_cast<unsigned> (stages[i]);
        if (s > 2 || (seen & (1u << s)) != 0)
            return false;
        seen |= 1u << s;
    }
    return true;
}

void VoiceBank::setEffectOrder (FxStage first, FxStage second, FxStage third) noexcept
{
    const FxStage stages[3] { first, second, third };
    // An invalid order is dropped here without publishing and without calling the drop callback.
    if (! isEffectOrder (stages))
        return;
    publish (CommandKind::EffectOrder, [&] (Payload& p) { std::copy_n (stages, 3, p.effectOrder.stages); });
}

void VoiceBank::setReverb (bool enabled, float mix, float decay, float size, float preDelayMs, float dampingHz,
                           float lowCutHz) noexcept
{
    publish (CommandKind::Reverb, [=] (Payload& p) { p.reverb = { enabled, mix, decay, size, preDelayMs, dampingHz, lowCutHz }; });
}

void VoiceBank::setOscillator (OscId osc, WaveformType waveform, OscFoot foot, float level, float shape) noexcept
{
    publish (CommandKind::Oscillator, [=] (Payload& p) {
        // Sets all four field bits, so `applyOscillator` applies waveform, foot, level and shape
        // together.
        p.oscillator = { osc, waveform, foot, level, shape,
                         static_cast<std::uint8_t> (Command::kOscWaveform | Command::kOscFoot | Command::kOscLevel
                                                    | Command::kOscShape) };
    });
}

void VoiceBank::setOscWaveform (OscId osc, WaveformType waveform) noexcept
{
    publish (CommandKind::Oscillator, [=] (Payload& p) {
        p.oscillator.osc = osc;
        p.oscillator.waveform = waveform;
        p.oscillator.fieldMask = Command::kOscWaveform;
    });
}

void VoiceBank::setOscFoot (OscId osc, OscFoot foot) noexcept
{
    publish (CommandKind::Oscillator, [=] (Payload& p) {
        p.oscillator.osc = osc;
        p.oscillator.foot = foot;
        p.oscillator.fieldMask = Command::kOscFoot;
    });
}

void VoiceBank::setOscLevel (OscId osc, float level) noexcept
{
    publish (CommandKind::Oscillator, [=] (Payload& p) {
        p.oscillator.osc = osc;
        p.oscillator.level = level;
        p.oscillator.fieldMask = Command::kOscLevel;
    });
}

void VoiceBank::setOscShape (OscId osc, float shape) noexcept
{
    publish (CommandKind::Oscillator, [=] (Payload& p) {
        p.oscillator.osc = osc;
        p.oscillator.shape = shape;
        p.oscillator.fieldMask = Command::kOscShape;
    });
}

void VoiceBank::setOsc2DetuneCents (float cents) noexcept
{
    publish (CommandKind::Osc2Detune, [=] (Payload& p) { p.value.value = cents; });
}

void VoiceBank::setLfoParams (LfoId lfo, LfoWaveform waveform, float rateHz, bool tempoSync, LfoSyncDivision division,
                              float depth, float phaseDegrees, bool retrigger, float fadeSeconds) noexcept
{
    publish (CommandKind::LfoParams, [=] (Payload& p) {
        p.lfo = { lfo, waveform, rateHz, tempoSync, division, depth, phaseDegrees, retrigger, fadeSeconds };
    });
}

void VoiceBank::setLfoRoute (LfoId lfo, ModTarget target, bool on) noexcept
{
    // A plain on/off route maps to amount 1 or 0. It shares the LfoRoute kind with
    // `setLfoRouteAmount`, so the dispatcher cannot tell the two apart.
    publish (CommandKind::LfoRoute, [=] (Payload& p) { p.lfoRoute = { lfo, target, on ? 1.0f : 0.0f }; });
}

void VoiceBank::setLfoRouteAmount (LfoId lfo, ModTarget target, float amount) noexcept
{
    // Out-of-range amounts are clamped here, before queuing, so the dispatcher passes them through
    // unchanged.
    publish (CommandKind::LfoRoute, [=] (Payload& p) { p.lfoRoute = { lfo, target, clampAmount (amount) }; });
}

void VoiceBank::noteOn (float frequency, float velocity, float pan) noexcept
{
    // Unlike PlayNotes, a single note goes straight to `noteOnNow` when dispatched, with fixed
    // values for its last two arguments.
    publish (CommandKind::NoteOn, [=] (Payload& p) { p.noteOn = { frequency, velocity, pan }; });
}

void VoiceBank::setEnvelopeSource (int source, float attack, float decay, float sustain, float release, float depth) noexcept
{
    publish (CommandKind::EnvelopeSource, [=] (Payload& p) { p.envelopeSource = { source, attack, decay, sustain, release, depth }; });
}

void VoiceBank::setModSource (ModTarget target, int source, float amount) noexcept
{
    publish (CommandKind::ModSource, [=] (Payload& p) { p.modSource = { target, source, amount }; });
}

void VoiceBank::setEnvRouteAmount (int source, ModTarget target, float amount) noexcept
{
    // The amount is clamped to [-1, 1] here. Non-finite amounts become 0.
    publish (CommandKind::EnvelopeRoute, [=] (Payload& p) { p.envelopeRoute = { source, target, clampAmount (amount) }; });
}

void VoiceBank::setMaxVoices (int voices) noexcept
{
    // Written directly to an atomic, not through the command ring, so it takes effect with no
    // ordering relative to commands still queued. A request of 0 voices stores 1.
    maxVoices.store (std::clamp (voices, 1, kNumVoices), std::memory_order_relaxed);
}

//==============================================================================
bool VoiceBank::excluded (const Voice& voice, int target) const noexcept
{
    // A voice ignores the shared setting for a target when its part is isolated or has its own
    // enabled envelope for that target. An invalid part or target counts as not excluded, so the
    // voice follows the shared setting.
    const int part = voice.getPart();
    if (! validPart (part) || ! isModTarget (target))
        return false;
    return isolated[static_cast<size_t> (part)]
           || partEnvelopes[static_cast<size_t> (part)][static_cast<size_t> (target)].enabled;
}

// Decodes each kind back into the types its builder narrowed. The switch has no default, so a kind
// not listed here is ignored.
void VoiceBank::applyCommand (const Command& command) noexcept
{
    const Payload& p = command.payload;
    switch (command.kind)
    {
        case CommandKind::PlayNotes: doPlayNotes (p.playNotes); break;
        case CommandKind::ReleaseAll: releaseAllNow(); break;
        case CommandKind::ReleaseOne: releaseOneNow (p.value.value); break;
        case CommandKind::Waveform:
            forAllVoices ([&] (Voice& v) { v.setWaveform (static_cast<WaveformType> (p.code.code)); });
            break;
        case CommandKind::AudioQuality: applyQuality (static_cast<AudioQuality> (p.code.code)); break;
        case CommandKind::SampleRate: prepare (p.value.value); break;
        case CommandKind::Shape: forAllVoices ([&] (Voice& v) { v.setShape (p.value.value); }); break;
        case CommandKind::Portamento: applyPortamento (p.code.code != 0); break;
        case CommandKind::GlideTime:
            // GlideTime iterates `voices` directly rather than through `forAllVoices`.
            for (auto& v : voices)
                v.setGlideTimeMs (p.value.value);
            break;
        case CommandKind::GlideMode:
            forAllVoices ([&] (Voice& v) { v.setGlideMode (static_cast<GlideMode> (p.code.code)); });
            break;
        case CommandKind::SubOscillator: applySubOscillator (p.subOscillator.enabled, p.subOscillator.frequency); break;
        case CommandKind::Envelope: applyEnvelope (p.envelope); break;
        case CommandKind::ModEnvelope: applyModEnvelope (p.targetEnvelope); break;
        case CommandKind::ModDepth: applyModDepth (p.targetValue); break;
        case CommandKind::EnvelopeInverted: applyEnvelopeInverted (p.targetFlag); break;
        case CommandKind::Slop: forAllVoices ([&] (Voice& v) { v.setSlop (p.value.value); }); break;
        case CommandKind::Filter: applyFilter (p.filter); break;
        case CommandKind::FilterEnabled: applyFilterEnabled (p.code.code != 0); break;
        case CommandKind::KeyTrack: forAllVoices ([&] (Voice& v) { v.setKeyTrackEnabled (p.code.code != 0); }); break;
        case CommandKind::Distortion: applyDistortion (p.distortion); break;
        case CommandKind::ChainOrderFilterFirst: applyChainOrderFilterFirst (p.code.code != 0); break;
        case CommandKind::Oscillator: applyOscillator (p.oscillator); break;
        case CommandKind::Osc2Detune:
            for (auto& v : voices)
                v.setOsc2DetuneCents (p.value.value);
            break;
        case CommandKind::LfoParams: applyLfoParams (p.lfo); break;
        // Passed through unclamped. Both LfoRoute builders already limit the amount: 0/1, or a
        // value clamped to [-1, 1].
        case CommandKind::LfoRoute: routing.setRouteAmount (p.lfoRoute.lfo, p.lfoRoute.target, p.lfoRoute.amount); break;
        case CommandKind::NoteOn: noteOnNow (p.noteOn.frequency, p.noteOn.velocity, p.noteOn.pan, -1, 0.0f); break;
        case CommandKind::Reverb: applyReverb (p.reverb); break;
        case CommandKind::EffectOrder: applyEffectOrder (p.effectOrder); break;
        // The braces give `e` its own scope inside the switch.
        case CommandKind::EnvelopeSource:
        {
            const auto& e = p.envelopeSource;
            forAllVoices ([&] (Voice& v) { v.setEnvelopeSource (e.source, e.attack, e.decay, e.sustain, e.release, e.depth); });
            break;
        }
        case CommandKind::ModSource: applyModSource (p.modSource); break;
        case CommandKind::EnvelopeRoute:
            routing.setEnvRouteAmount (p.envelopeRoute.source, p.envelopeRoute.target, p.envelopeRoute.amount);
            break;
    }
}

//==============================================================================
template <typename Fn>
void VoiceBank::forVoicesFollowing (int target, Fn&& fn) noexcept
{
    // Voices excluded for this target are skipped. The sub voice always receives `fn`, once, after
    // all regular voices.
    for (auto& v : voices)
        if (! excluded (v, target))
            fn (v);
    fn (subVoice);
}

// Invalid targets leave `defaults` untouched. Setting `source` to -1 discards any envelope source
// chosen earlier through `applyModSource` for this target.
void VoiceBank::storeDefaultEnvelope (int target, float attack, float decay, float sustain, float release) noexcept
{
    if (! isModTarget (target))
        return;
    auto& d = defaults[static_cast<size_t> (target)];
    d.attack = attack;
    d.decay = decay;
    d.sustain = sustain;
    d.release = release;
    d.source = -1;
}

// Releases at most one voice: the first in array order that is active, not already releasing, and
// within 1 Hz. With voices at 440 and 440.5 Hz, a release of 440.2 Hz ends only the earlier one in
// the array. If no voice matches, nothing happens.
void VoiceBank::releaseOneNow (float frequency) noexcept
{
    for (auto& v : voices)
    {
        if (v.isActive() && ! v.isReleasing() && std::fabs (v.getEffectiveFrequency() - frequency) <= kReleaseMatchHz)
        {
            v.noteOff();
            return;
        }
    }
}

void VoiceBank::applyPortamento (bool on) noexcept
{
    // The flag is kept in the bank as well as in each voice.
    portamentoOn = on;
    for (auto& v : voices)
        v.setPortamentoEnabled (on);
    // Without glide nothing starts from the previous chord's notes any more.
    if (! on)
        previousCount = 0;
}

void VoiceBank::applyEnvelope (const Payload::EnvelopeTimes& e) noexcept
{
    // The amplitude envelope is treated as the Amplitude mod target, so it shares the stored
    // defaults and the per-part exclusion of the other targets.
    const int amplitude = toIndex (ModTarget::Amplitude);
    storeDefaultEnvelope (amplitude, e.attack, e.decay, e.sustain, e.release);
    forVoicesFollowing (amplitude, [&] (Voice& v) {
        v.setAttackTime (e.attack);
        v.setDecayTime (e.decay);
        v.setSustainLevel (e.sustain);
        v.setReleaseTime (e.release);
    });
}

void VoiceBank::applyModEnvelope (const Payload::TargetEnvelope& e) noexcept
{
    const int t = toIndex (e.target);
    storeDefaultEnvelope (t, e.attack, e.decay, e.sustain, e.release);
    forVoicesFollowing (t, [&] (Voice& v) { v.setModEnvelope (e.target, e.attack, e.decay, e.sustain, e.release); });
}

void VoiceBank::applyModDepth (const Payload::TargetValue& e) noexcept
{
    const int t = toIndex (e.target);
    // Defaults change only for a valid target. The voices are still updated, and for an invalid
    // target `excluded` is false, so every voice receives the call.
    if (isModTarget (t))
    {
        defaults[static_cast<size_t> (t)].depth = e.value;
        defaults[static_cast<size_t> (t)].source = -1;
    }
    forVoicesFollowing (t, [&] (Voice& v) { v.setModDepth (e.target, e.value); });
}

void VoiceBank::applyEnvelopeInverted (const Payload::TargetFlag& e) noexcept
{
    const int t = toIndex (e.target);
    // Only the inverted flag changes in `defaults`; the stored source is left as it was.
    if (isModTarget (t))
        defaults[static_cast<size_t> (t)].inverted = e.flag;
    forVoicesFollowing (t, [&] (Voice& v) { v.setInverted (e.target, e.flag); });
}

void VoiceBank::applyFilter (const Payload::FilterSettings& e) noexcept
{
    // Each flagged field is applied twice: first to every voice, then to the shared mix stages.
    // This keeps both paths on the same settings.
    const auto mask = e.fieldMask;
    forAllVoices ([&] (Voice& v) {
        if (has (mask, Command::kFilterType))
            v.setFilterType (e.filterType);
        if (has (mask, Command::kFilterStyle))
            v.setFilterStyle (e.filterStyle);
        if (has (mask, Command::kFilterCutoff))
            v.setFilterCutoff (e.cutoff);
        if (has (mask, Command::kFilterResonance))
            v.setFilterResonance (e.resonance);
        if (has (mask, Command::kFilterMix))
            v.setFilterMix (e.mix);
    });
    if (has (mask, Command::kFilterType))
        mixStages.setFilterType (e.filterType);
    if (has (mask, Command::kFilterStyle))
        mixStages.setFilterStyle (e.filterStyle);
    if (has (mask, Command::kFilterCutoff))
        mixStages.setCutoff (e.cutoff);
    if (has (mask, Command::kFilterResonance))
        mixStages.setResonance (e.resonance);
    if (has (mask, Command::kFilterMix))
        mixStages.setFilterMix (e.mix);
}

void VoiceBank::applyFilterEnabled (bool enabled) noexcept
{
    forAllVoices ([&] (Voice& v) { v.setFilterEnabled (enabled); });
    mixStages.setFilterEnabled (enabled);
}

void VoiceBank::applyDistortion (const Payload::DistortionSettings& e) noexcept
{
    const auto mask = e.fieldMask;
    // The value bit is read unconditionally, but it is applied only when the Present bit is set.
    const bool enabled = has (mask, Command::kDistortionEnabledValue);
    forAllVoices ([&] (Voice& v) {
        if (has (mask, Command::kDistortionStyle))
            v.setDistortionStyle (e.style);
        if (has (mask, Command::kDistortionDrive))
            v.setDistortionDrive (e.drive);
        if (has (mask, Command::kDistortionMix))
            v.setDistortionMix (e.mix);
        if (has (mask, Command::kDistortionLevel))
            v.setDistortionLevel (e.level);
        if (has (mask, Command::kDistortionEnabledPresent))
            v.setDistortionEnabled (enabled);
    });
    if (has (mask, Command::kDistortionStyle))
        mixStages.setDistortionStyle (e.style);
    if (has (mask, Command::kDistortionDrive))
        mixStages.setDrive (e.drive);
    if (has (mask, Command::kDistortionMix))
        mixStages.setDistortionMix (e.mix);
    if (has (mask, Command::kDistortionLevel))
        mixStages.setDistortionLevel (e.level);
    if (has (mask, Command::kDistortionEnabledPresent))
        mixStages.setDistortionEnabled (enabled);
}

void VoiceBank::applyChainOrderFilterFirst (bool filterFirst) noexcept
{
    // Returns the stage's index, or the length of `stageOrder` when the stage is missing. The `<
    // 3` checks below then skip the swap.
    const auto position = [this] (FxStage s) {
        return static_cast<int> (std::find (stageOrder.begin(), stageOrder.end(), s) - stageOrder.begin());
    };
    const int filterAt = position (FxStage::Filter);
    const int distortionAt = position (FxStage::Distortion);
    // A swap happens only when the current order differs from the request. With Filter at 2,
    // Distortion at 0 and filterFirst true, (2 < 0) is false, which differs from true, so the two
    // swap. The third stage keeps its place.
    if ((filterAt < distortionAt) != filterFirst && filterAt < 3 && distortionAt < 3)
        std::swap (stageOrder[static_cast<size_t> (filterAt)], stageOrder[static_cast<size_t> (distortionAt)]);
    // Called even when no swap was needed.
    applyFxOrder();
}

void VoiceBank::applyOscillator (const Payload::OscillatorSettings& e) noexcept
{
    // Only oscillator ids 0 and 1 are handled; higher ids are ignored.
    if (static_cast<int> (e.osc) > 1)
        return;
    const auto mask = e.fieldMask;
    // Only the regular voices get per-oscillator settings here. The sub voice is handled
    // separately below.
    for (auto& v : voices)
    {
        if (has (mask, Command::kOscWaveform))
            v.setOscWaveform (e.osc, e.waveform);
        if (has (mask, Command::kOscFoot))
            v.setOscFoot (e.osc, e.foot);
        if (has (mask, Command::kOscLevel))
            v.setOscLevel (e.osc, e.level);
        if (has (mask, Command::kOscShape))
            v.setOscShape (e.osc, e.shape);
    }
    // The sub voice plays oscillator 1's waveform and shape only.
    if (e.osc == OscId::Osc1)
    {
        if (has (mask, Command::kOscWaveform))
            subVoice.setWaveform (e.waveform);
        if (has (mask, Command::kOscShape))
            subVoice.setShape (e.shape);
    }
}

void VoiceBank::applyLfoParams (const Payload::LfoSettings& e) noexcept
{
    routing.setLfoParams (e.lfo, e.waveform, e.rateHz, e.tempoSync, e.division, e.depth, e.phaseDegrees, e.retrigger,
                          e.fadeSeconds);
}

void VoiceBank::applyReverb (const Payload::ReverbSettings& e) noexcept
{
    // The enabled state is set last, after every parameter has been updated.
    reverb.setMix (e.mix);
    reverb.setDecay (e.decay);
    reverb.setSize (e.size);
    reverb.setPreDelayMs (e.preDelayMs);
    reverb.setDamping (e.dampingHz);
    reverb.setLowCut (e.lowCutHz);
    reverb.setEnabled (e.enabled);
}

void VoiceBank::applyEffectOrder (const Payload::EffectOrder& e) noexcept
{
    // Checked again on the audio thread, because `pushCommand` can queue an EffectOrder that never
    // went through `setEffectOrder`.
    if (! isEffectOrder (e.stages))
        return;
    std::copy_n (e.stages, 3, stageOrder.begin());
    applyFxOrder();
}

void VoiceBank::applyModSource (const Payload::ModSource& e) noexcept
{
    const int t = toIndex (e.target);
    // An invalid target, or a source outside [0, kNumEnvSources), drops the whole command, unlike
    // `applyModDepth`, which still updates the voices.
    if (! isModTarget (t) || e.source < 0 || e.source >= kNumEnvSources)
        return;
    defaults[static_cast<size_t> (t)].source = e.source;
    // The stored default amount is clamped to [-1, 1] with non-finite values becoming 0, while the
    // voices receive `e.amount` as it arrived.
    defaults[static_cast<size_t> (t)].amount = clampAmount (e.amount);
    forVoicesFollowing (t, [&] (Voice& v) { v.setModSource (e.target, e.source, e.amount); });
}

//==============================================================================
const Voice* VoiceBank::firstActiveVoice() const noexcept
{
    // Scans in array order. Every live reader below reports this same voice, or a neutral value
    // when none is active.
    for (const auto& v : voices)
        if (v.isActive())
            return &v;
    return nullptr;
}

float VoiceBank::getFirstActiveEnvelopeLevel (ModTarget target) const noexcept
{
    const auto* v = firstActiveVoice();
    // With no active voice the level reads 0.
    return v != nullptr ? v->getEnvelopeLevel (target) : 0.0f;
}

int VoiceBank::getFirstActiveEnvelopeStage (ModTarget target) const noexcept
{
    const auto* v = firstActiveVoice();
    // With no active voice the stage reads 0.
    return v != nullptr ? static_cast<int> (v->getEnvelopeStage (target)) : 0;
}

float VoiceBank::getFirstActiveModDepth (ModTarget target) const noexcept
{
    const auto* v = firstActiveVoice();
    return v != nullptr ? v->getModDepth (target) : 0.0f;
}

bool VoiceBank::consumeLiveEnvelopeTrigger (ModTarget target) noexcept
{
    const auto* v = firstActiveVoice();
    // The voice is reached again through `voices` by index, because `firstActiveVoice` returns a
    // const pointer and the trigger is consumed on a mutable voice.
    return v != nullptr && voices[static_cast<size_t> (voiceIndex (*v))].consumeEnvelopeTrigger (target);
}

void VoiceBank::updateLiveEnvelopeState (ModTarget target, std::atomic<float>& level, std::atomic<int>& stage) const noexcept
{
    const auto* v = firstActiveVoice();
    // Relaxed stores, written one after another. A reader can see the new level with the old
    // stage, or the reverse.
    level.store (v != nullptr ? v->getEnvelopeLevel (target) : 0.0f, std::memory_order_relaxed);
    stage.store (v != nullptr ? static_cast<int> (v->getEnvelopeStage (target)) : 0, std::memory_order_relaxed);
}

void VoiceBank::populateLiveSnapshot (LiveSnapshot& snapshot) noexcept
{
    // The LFO fields are filled on every call. When no voice is active the function returns after
    // them, and the envelope fields keep their earlier values.
    for (int l = 0; l < 2; ++l)
    {
        snapshot.lfoLevel[l] = routing.getLfoLevel (static_cast<LfoId> (l));
        snapshot.lfoPhase[l] = routing.getLfoPhase (static_cast<LfoId> (l));
    }
    const auto* first = firstActiveVoice();
    if (first == nullptr)
        return;
    auto& v = voices[static_cast<size_t> (voiceIndex (*first))];
    // This sets the flag only to true. Clearing it is left to the caller, as with the trigger
    // flags below.
    snapshot.voiceActive = true;
    for (int t = 0; t < kNumModTargets; ++t)
    {
        const auto target = modTarget (t);
        snapshot.envLevel[t] = v.getEnvelopeLevel (target);
        snapshot.envStage[t] = static_cast<std::int32_t> (v.getEnvelopeStage (target));
        snapshot.modDepth[t] = v.getModDepth (target);
        // A trigger stays shown until the caller clears the snapshot.
        if (! snapshot.envTriggered[t])
            snapshot.envTriggered[t] = v.consumeEnvelopeTrigger (target);
    }
}

} // namespace mup::dsp
