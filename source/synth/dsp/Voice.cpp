// Voice: note events, setters, envelope sources and the per-block render.
#include "synth/dsp/Voice.h"
#include "synth/dsp/ParamRanges.h"

#include <algorithm>
#include <cmath>

namespace mup::dsp
{
namespace
{
// Reference pitch for key tracking: planBlock adds log2(requestedFrequency / kMiddleC) octaves to
// the log cutoff, so a note at 523.25 Hz adds one octave and doubles the cutoff, while middle C
// leaves it unchanged.
constexpr float kMiddleC = 261.6256f;
// Length of the amplitude envelope's Fade stage as the declick gain sees it: advanceNoteGains caps
// declickGain at 1 - elapsed / 0.01, so 5 ms into a fade the cap is 0.5 and it reaches 0 at 10 ms.
constexpr float kFadeSeconds = 0.01f;
// Passed to ampEnv.setOneShotTime while one-shot mode is on; 0 is passed when it is off.
constexpr float kOneShotSeconds = 0.7f;
// Targets 0 and 1 both resolve to ampEnv in envelopeFor; target 2 and up index modEnvs at target -
// 2.
constexpr int kFirstEnvTarget = 2;
constexpr int kLastTarget = kNumModTargets - 1;

// What a modulation value of 1 does to each quantity inside the render loop.
constexpr float kSlopCentsPerUnit = 50.0f;
// A pitch lane value of 1 multiplies the frequency by 2^(2/12), about 1.122; a value of 0.5 raises
// it one semitone.
constexpr float kPitchSemitonesPerUnit = 2.0f;
// Added to detuneCents before the exponent, so a lane value of 1 detunes oscillator 2 by a further
// 12 cents.
constexpr float kDetuneCentsPerUnit = 12.0f;
constexpr float kCutoffOctavesPerUnit = 3.0f;
constexpr float kResonancePerUnit = 10.0f;
constexpr float kDrivePerUnit = 5.0f;
// A lane value of 0.3 moves 1.2 steps from the set style; the sum is truncated and clamped to
// 0..kLastDistortionStyle.
constexpr float kStyleStepsPerUnit = 4.0f;
constexpr int kLastDistortionStyle = 4;
/** Per-sample one-pole rates: the modulation-amount follower and the declick gain's rise. */
constexpr float kModulationAmountRate = 0.005f;
// Each sample closes 0.5% of the gap to 1: from 0 the gain is 1 - 0.995^n, so it passes 0.9 after
// about 460 samples, near 9.6 ms at 48 kHz.
constexpr float kDeclickRiseRate = 0.005f;
/** An oscillator level this close to its target lands on it, so a silenced oscillator 2 costs nothing. */
constexpr float kLevelLandingDistance = 1e-6f;
/** Amplitude depths from here up follow the amplitude envelope alone. */
constexpr float kFullAmplitudeDepth = 0.999999f;
// Divisor that turns cents into the exponent of exp2: 1200 cents is one octave.
constexpr float kCentsPerOctave = 1200.0f;

// Written as a greater-than test so a NaN fails it and comes out as 0, not as NaN.
float clamp01 (float v) noexcept { return v > 0.0f ? std::min (v, 1.0f) : 0.0f; }

/** Time factor of an envelope-source offset: 2^(2x), within x16 either way. */
float timeFactor (float x) noexcept
{
    // Zero returns exactly 1 with no exp2 call; outside ±2 the factor is pinned at 1/16 or 16, and
    // x = 0.5 gives 2^1, doubling the time.
    if (x == 0.0f)
        return 1.0f;
    if (x < -2.0f)
        return 1.0f / 16.0f;
    if (x > 2.0f)
        return 16.0f;
    return std::exp2 (2.0f * x);
}
} // namespace

Voice::Voice()
{
    // -1 marks a target that no envelope source drives; the amplitude depth starts at 1 so the
    // amplitude envelope acts in full.
    sourceIndex.fill (-1);
    for (auto& d : depth)
        d.store (0.0f, std::memory_order_relaxed);
    setDepthAt (toIndex (ModTarget::Amplitude), 1.0f);
    // Seeds the slop generator from the object's address, so voices in one array start from
    // different random sequences.
    randomState = static_cast<std::uint32_t> (reinterpret_cast<std::uintptr_t> (this));
    filter.type = FilterType::LowPass;
    filter.style = FilterStyle::DualStage;
    distortion.style = distortionStyle;

    // The cutoff smoother works in log2 Hz so its glides move evenly in octaves; setFilterCutoff
    // keeps the same domain.
    smoothers[kLogCutoff].target = std::log2 (baseCutoff);
    smoothers[kResonance].target = baseResonance;
    smoothers[kFilterMix].target = baseFilterMix;
    smoothers[kDrive].target = baseDrive;
    smoothers[kDistMix].target = baseDistMix;
    smoothers[kDistLevel].target = 1.0f;
    // Every smoother starts at its target, so the first note does not glide in from zero.
    for (auto& s : smoothers)
        s.snap();

    // Runs the rate-dependent setup once so the coefficients, ramp steps and declick envelope hold
    // valid values before any prepare call.
    setSampleRate (48000.0f);
}

//==============================================================================
void Voice::setSampleRate (float rate) noexcept
{
    // A zero or negative rate keeps 48000 in sampleRate, which swellIn and swellOut divide by; the
    // components below still get the rate as passed.
    sampleRate = rate > 0.0f ? rate : 48000.0f;
    osc1.setSampleRate (rate);
    osc2.setSampleRate (rate);
    ampEnv.setSampleRate (rate);
    declickEnv.setSampleRate (rate);
    for (auto& e : modEnvs)
        e.setSampleRate (rate);
    for (auto& e : sourceEnvs)
        e.setSampleRate (rate);
    glide.setSampleRate (rate);
    filter.prepare (rate);
    distortion.prepare (rate);

    // One coefficient for an 8 ms time shared by every parameter smoother, worked out from this
    // rate.
    const float coeff = onePoleCoeff (0.008f, rate);
    for (auto& s : smoothers)
        s.coeff = coeff;

    // The declick envelope is a short gate that follows the note: 3 ms rise, no decay, full
    // sustain, 5 ms release.
    declickEnv.setAttackTime (0.003f);
    declickEnv.setDecayTime (0.0f);
    declickEnv.setSustainLevel (1.0f);
    declickEnv.setReleaseTime (0.005f);

    if (rate > 0.0f)
    {
        // Stage fades take 5 ms and switch fades 2 ms: at 48 kHz rampStep is 1/240 and switchStep
        // 1/96 per sample. velocityCoeff is 1 - e^(-1/240), about 0.00416.
        rampStep = 1.0f / (rate * 0.005f);
        switchStep = 1.0f / (rate * 0.002f);
        velocityCoeff = levelCoeff = 1.0f - std::exp (-1.0f / (rate * 0.005f));
    }
    else
    {
        // With no usable rate the velocity and level followers jump straight to their targets;
        // rampStep and switchStep keep their earlier values.
        velocityCoeff = levelCoeff = 1.0f;
    }
}

void Voice::setUsePolyBLEP (bool use) noexcept
{
    osc1.setUsePolyBLEP (use);
    osc2.setUsePolyBLEP (use);
}

void Voice::setOscWaveform (OscId id, WaveformType type) noexcept
{
    (id == OscId::Osc2 ? osc2 : osc1).setWaveform (type);
}

void Voice::setOscShape (OscId id, float shape) noexcept
{
    (id == OscId::Osc2 ? osc2 : osc1).setShape (shape);
}

void Voice::setOscFoot (OscId id, OscFoot f) noexcept
{
    // Only oscillators 0 and 1 and foot values up to 4 are accepted; anything else leaves the
    // footage as it was.
    const auto i = static_cast<size_t> (id);
    if (i < 2 && static_cast<int> (f) <= 4)
        foot[i] = f;
}

void Voice::setOscLevel (OscId id, float level) noexcept
{
    const auto i = static_cast<size_t> (id);
    // Clamped to [0, 1]; a NaN level becomes 0.
    if (i < 2)
        oscLevel[i] = clamp01 (level);
}

OscFoot Voice::getOscFoot (OscId id) const noexcept
{
    const auto i = static_cast<size_t> (id);
    // An out-of-range oscillator reads as Unity footage, and as level 0 in getOscLevel below.
    return i < 2 ? foot[i] : OscFoot::Unity;
}

float Voice::getOscLevel (OscId id) const noexcept
{
    const auto i = static_cast<size_t> (id);
    return i < 2 ? oscLevel[i] : 0.0f;
}

void Voice::setOscillator (OscId id, WaveformType type, OscFoot f, float level, float shape) noexcept
{
    // Ids above 1 return before any setter runs, so the oscillator is never left half changed.
    if (static_cast<int> (id) > 1)
        return;
    setOscWaveform (id, type);
    setOscFoot (id, f);
    setOscLevel (id, level);
    setOscShape (id, shape);
}

// The cutoff follows a glide at the glide's pace, and only while there is one: the glide time
// reaches the filter while portamento is on, and the filter gets 0 while it is off.
void Voice::setPortamentoEnabled (bool enabled) noexcept
{
    glide.setEnabled (enabled);
    filter.setGlideTimeMs (enabled ? glide.getGlideTimeMs() : 0.0f);
}

void Voice::setGlideTimeMs (float ms) noexcept
{
    // The filter hears the new time only while portamento is on, in keeping with
    // setPortamentoEnabled above.
    glide.setGlideTimeMs (ms);
    if (glide.isEnabled())
        filter.setGlideTimeMs (glide.getGlideTimeMs());
}

void Voice::setOneShotMode (bool oneShot) noexcept
{
    oneShotMode = oneShot;
    ampEnv.setOneShotTime (oneShot ? kOneShotSeconds : 0.0f);
}

void Voice::setNotePan (float pan) noexcept { notePan = pan >= ranges::notePan.min ? std::min (pan, ranges::notePan.max) : ranges::notePan.min; }

// values must hold at least lfoNewest.size() entries. Each one goes through finiteOrZero and
// becomes the end point of the next block's lane ramp, which starts at lfoBlockStart.
void Voice::setLfoMod (const float* values) noexcept
{
    if (values == nullptr)
        return;
    for (size_t t = 0; t < lfoNewest.size(); ++t)
        lfoNewest[t] = finiteOrZero (values[t]);
}

//==============================================================================
Envelope& Voice::envelopeFor (int target) noexcept
{
    // There is no bounds check on the upper end here; every public caller first tests the target
    // with isModTarget or a range check.
    return target <= 1 ? ampEnv : modEnvs[static_cast<size_t> (target - kFirstEnvTarget)];
}

const Envelope& Voice::envelopeFor (int target) const noexcept
{
    return target <= 1 ? ampEnv : modEnvs[static_cast<size_t> (target - kFirstEnvTarget)];
}

const Envelope& Voice::getModEnvelope (ModTarget target) const noexcept
{
    const int t = toIndex (target);
    // An invalid target falls back to the amplitude envelope, so the returned reference is always
    // valid.
    return isModTarget (t) ? envelopeFor (t) : ampEnv;
}

void Voice::setAttackTime (float seconds) noexcept
{
    ampEnv.setAttackTime (seconds);
    // A manual edit of the amplitude envelope calls detachSource on the amplitude target, as every
    // manual envelope or depth setter below does for its own target.
    detachSource (toIndex (ModTarget::Amplitude));
}

void Voice::setDecayTime (float seconds) noexcept
{
    ampEnv.setDecayTime (seconds);
    detachSource (toIndex (ModTarget::Amplitude));
}

void Voice::setSustainLevel (float level) noexcept
{
    ampEnv.setSustainLevel (level);
    detachSource (toIndex (ModTarget::Amplitude));
}

void Voice::setReleaseTime (float seconds) noexcept
{
    ampEnv.setReleaseTime (seconds);
    detachSource (toIndex (ModTarget::Amplitude));
}

void Voice::setModEnvelope (ModTarget target, float attack, float decay, float sustain, float release) noexcept
{
    const int t = toIndex (target);
    // Only targets from 2 up have their own envelope here; the amplitude envelope has the four
    // setters above.
    if (t < kFirstEnvTarget || t > kLastTarget)
        return;
    auto& env = envelopeFor (t);
    env.setAttackTime (attack);
    env.setDecayTime (decay);
    env.setSustainLevel (sustain);
    env.setReleaseTime (release);
    detachSource (t);
}

void Voice::setModDepth (ModTarget target, float value) noexcept
{
    const int t = toIndex (target);
    if (! isModTarget (t))
        return;
    setDepthAt (t, value);
    detachSource (t);
}

void Voice::setInverted (ModTarget target, bool inverted) noexcept
{
    const int t = toIndex (target);
    if (isModTarget (t))
        envelopeFor (t).setInverted (inverted);
}

float Voice::getEnvelopeLevel (ModTarget target) const noexcept
{
    const int t = toIndex (target);
    return isModTarget (t) ? envelopeFor (t).getOutput() : 0.0f;
}

EnvelopeStage Voice::getEnvelopeStage (ModTarget target) const noexcept
{
    const int t = toIndex (target);
    return isModTarget (t) ? envelopeFor (t).getStage() : EnvelopeStage::Idle;
}

bool Voice::consumeEnvelopeTrigger (ModTarget target) noexcept
{
    const int t = toIndex (target);
    return isModTarget (t) && envelopeFor (t).consumeTrigger();
}

float Voice::getModDepth (ModTarget target) const noexcept
{
    const int t = toIndex (target);
    // Accepts any index from 0 to kLastTarget, without the isModTarget test the setters use.
    return t >= 0 && t <= kLastTarget ? depthAt (t) : 0.0f;
}

//==============================================================================
void Voice::setFilterCutoff (float hz) noexcept
{
    baseCutoff = hz;
    // baseCutoff keeps the raw value, but the log target is floored at 1 Hz so log2 never sees
    // zero or a negative; 1000 Hz gives a target near 9.97.
    smoothers[kLogCutoff].target = std::log2 (std::max (hz, 1.0f));
    // A silent voice jumps to the new value, so the next note starts on it instead of gliding from
    // the old one; the setters below follow the same rule.
    if (! isActive())
        smoothers[kLogCutoff].snap();
}

void Voice::setFilterResonance (float q) noexcept
{
    baseResonance = q;
    smoothers[kResonance].target = q;
    if (! isActive())
        smoothers[kResonance].snap();
}

void Voice::setFilterMix (float mix) noexcept
{
    baseFilterMix = mix;
    smoothers[kFilterMix].target = mix;
    if (! isActive())
    {
        smoothers[kFilterMix].snap();
        // Also set directly because processStages reads effectiveFilterMix when no filter-mix
        // track is running.
        effectiveFilterMix = mix;
    }
}

void Voice::setDistortionDrive (float drive) noexcept
{
    baseDrive = drive;
    smoothers[kDrive].target = drive;
    if (! isActive())
        smoothers[kDrive].snap();
}

void Voice::setDistortionMix (float mix) noexcept
{
    baseDistMix = mix;
    smoothers[kDistMix].target = mix;
    if (! isActive())
        smoothers[kDistMix].snap();
}

void Voice::setDistortionLevel (float level) noexcept
{
    // No base value is kept for the level; the smoother's target is its only store.
    smoothers[kDistLevel].target = level;
    if (! isActive())
        smoothers[kDistLevel].snap();
}

void Voice::setPendingSwitch (int which, int value, int current) noexcept
{
    const auto i = static_cast<size_t> (which);
    // A value equal to the current setting clears that switch's pending flag. A differing one
    // waits for the silent middle of the switch fade in advanceNoteGains while the voice sounds.
    pendingValue[i] = value;
    pending[i] = value != current;
    refreshPendingAny();
    // A silent voice needs no fade, so the switch applies at once.
    if (! isActive())
        applyPendingSwitches();
}

void Voice::setFilterType (FilterType t) noexcept
{
    setPendingSwitch (kPendingFilterType, static_cast<int> (t), static_cast<int> (filter.type));
}

void Voice::setFilterStyle (FilterStyle s) noexcept
{
    setPendingSwitch (kPendingFilterStyle, static_cast<int> (s), static_cast<int> (filter.style));
}

void Voice::setChainOrderFilterFirst (bool first) noexcept
{
    setPendingSwitch (kPendingOrder, first ? 1 : 0, filterFirst ? 1 : 0);
}

void Voice::setDistortionStyle (DistortionStyle s) noexcept
{
    setPendingSwitch (kPendingDistStyle, static_cast<int> (s), static_cast<int> (distortionStyle));
}

void Voice::refreshPendingAny() noexcept
{
    pendingAny = std::any_of (pending.begin(), pending.end(), [] (bool p) { return p; });
}

void Voice::applyPendingSwitches() noexcept
{
    // Applies only the switches that are flagged, then clears every flag so the fade can rise
    // again.
    if (pending[kPendingFilterType])
        filter.type = static_cast<FilterType> (pendingValue[kPendingFilterType]);
    if (pending[kPendingFilterStyle])
        filter.style = static_cast<FilterStyle> (pendingValue[kPendingFilterStyle]);
    if (pending[kPendingOrder])
        filterFirst = pendingValue[kPendingOrder] != 0;
    if (pending[kPendingDistStyle])
    {
        distortionStyle = static_cast<DistortionStyle> (pendingValue[kPendingDistStyle]);
        distortion.style = distortionStyle;
    }
    pending.fill (false);
    pendingAny = false;
}

//==============================================================================
void Voice::setEnvelopeSource (int source, float attack, float decay, float sustain, float release, float sourceDepth) noexcept
{
    if (source < 0 || source >= kNumEnvSources)
        return;
    // The depth is clamped to the envelope-source range before it is stored with the four times
    // and levels.
    sources[static_cast<size_t> (source)] = { attack, decay, sustain, release, std::clamp (sourceDepth, ranges::envelopeSourceDepth.min, ranges::envelopeSourceDepth.max) };
    const SourceOffsets none {};
    // Every target from 1 to kLastTarget routed to this source is rebuilt with zero offsets, then
    // the source's own envelope; clearing sourceModulated means modulateSources owes it no
    // restoring pass.
    for (int t = 1; t <= kLastTarget; ++t)
        if (sourceIndex[static_cast<size_t> (t)] == source)
            applyLane (t, source, none);
    applySource (source, none);
    sourceModulated[static_cast<size_t> (source)] = false;
}

void Voice::setModSource (ModTarget target, int source, float amount) noexcept
{
    const int t = toIndex (target);
    if (! isModTarget (t) || source < 0 || source >= kNumEnvSources)
        return;
    sourceIndex[static_cast<size_t> (t)] = static_cast<std::int8_t> (source);
    // The amount is clamped to [-1, 1] and the lane is rebuilt at once with zero offsets.
    sourceAmount[static_cast<size_t> (t)] = std::clamp (amount, -1.0f, 1.0f);
    applyLane (t, source, SourceOffsets {});
}

int Voice::getModSource (ModTarget target) const noexcept
{
    const int t = toIndex (target);
    return t >= 0 && t <= kLastTarget ? sourceIndex[static_cast<size_t> (t)] : -1;
}

Voice::SourceOffsets Voice::movedSource (int source, const SourceOffsets& offsets) const noexcept
{
    // The index is masked to its low two bits. Times scale by timeFactor (attack 0.1 s with offset
    // 0.5 becomes 0.2 s); sustain adds its offset within [0, 1], depth within [-1, 1].
    const auto& s = sources[static_cast<size_t> (source & 3)];
    return { s.attack * timeFactor (offsets[0]), s.decay * timeFactor (offsets[1]), clamp01 (s.sustain + offsets[2]),
             s.release * timeFactor (offsets[3]), std::clamp (s.depth + offsets[4], -1.0f, 1.0f) };
}

void Voice::applyLane (int target, int source, const SourceOffsets& offsets) noexcept
{
    if (! isModTarget (target) || source < 0 || source >= kNumEnvSources)
        return;
    const auto moved = movedSource (source, offsets);
    auto& env = envelopeFor (target);
    env.setAttackTime (moved[0]);
    env.setDecayTime (moved[1]);
    env.setSustainLevel (moved[2]);
    env.setReleaseTime (moved[3]);
    // The lane depth is the route's amount times the source's depth; for amplitude it is clamped
    // to [0, 1], so amount -1 with depth 0.5 gives 0, not -0.5.
    float d = sourceAmount[static_cast<size_t> (target)] * moved[4];
    if (target == toIndex (ModTarget::Amplitude))
        d = clamp01 (d);
    setDepthAt (target, d);
}

void Voice::applySource (int source, const SourceOffsets& offsets) noexcept
{
    if (source < 0 || source >= kNumEnvSources)
        return;
    // Same shaping as applyLane, but into the source's own envelope; the depth is kept separately
    // for getSourceLevel.
    const auto moved = movedSource (source, offsets);
    auto& env = sourceEnvs[static_cast<size_t> (source)];
    env.setAttackTime (moved[0]);
    env.setDecayTime (moved[1]);
    env.setSustainLevel (moved[2]);
    env.setReleaseTime (moved[3]);
    sourceDepth[static_cast<size_t> (source)] = moved[4];
}

void Voice::modulateSources() noexcept
{
    // For each source, each of its parameters takes the LFO value of its target plus that target's
    // envelope output times depth, with non-finite sums made 0.
    for (int s = 0; s < kNumEnvSources; ++s)
    {
        SourceOffsets offsets {};
        bool anyOffset = false;
        for (int k = 0; k < kEnvSourceParams; ++k)
        {
            const int t = envSourceTarget (s, k);
            float offset = lfoNewest[static_cast<size_t> (t)];
            const auto& env = envelopeFor (t);
            if (env.isActive())
                offset += env.getOutput() * depthAt (t);
            offsets[static_cast<size_t> (k)] = finiteOrZero (offset);
            anyOffset = anyOffset || offsets[static_cast<size_t> (k)] != 0.0f;
        }

        auto& modulated = sourceModulated[static_cast<size_t> (s)];
        // A source with no offsets that was not modulated last block is skipped, so idle sources
        // cost nothing per block.
        if (! anyOffset && ! modulated)
            continue;
        // One pass more after the offsets return to zero restores the unmodulated shape.
        modulated = anyOffset;
        for (int t = 1; t <= kLastTarget; ++t)
            if (sourceIndex[static_cast<size_t> (t)] == s)
                applyLane (t, s, offsets);
        applySource (s, offsets);
    }
}

// Source envelopes advance here at block rate, count ticks at once, and only while their source is
// tapped; the envelopes of the source-parameter targets advance the same way.
void Voice::tickSourceLanes (int count) noexcept
{
    for (int s = 0; s < kNumEnvSources; ++s)
    {
        auto& env = sourceEnvs[static_cast<size_t> (s)];
        if ((taps & (1u << s)) != 0 && env.isActive())
            for (int i = 0; i < count; ++i)
                env.tick();
    }
    for (int t = envSourceTarget (0, 0); t <= toIndex (ModTarget::EnvSourceLast); ++t)
    {
        auto& env = envelopeFor (t);
        if (env.isActive())
            for (int i = 0; i < count; ++i)
                env.tick();
    }
}

void Voice::setSourceTaps (std::uint8_t mask) noexcept
{
    if (mask == taps)
        return;
    // A held note is active, not swelling out and not releasing; only then does a newly tapped
    // source start, while an untapped one is reset.
    const bool held = ampEnv.isActive() && ! swellingOut && ! ampEnv.isReleasing();
    for (int s = 0; s < kNumEnvSources; ++s)
    {
        const bool wasTapped = (taps & (1u << s)) != 0;
        const bool isTapped = (mask & (1u << s)) != 0;
        if (isTapped && ! wasTapped && held)
            sourceEnvs[static_cast<size_t> (s)].noteOn();
        else if (wasTapped && ! isTapped)
            sourceEnvs[static_cast<size_t> (s)].reset();
    }
    taps = mask;
}

float Voice::getSourceLevel (int source) const noexcept
{
    // An untapped or out-of-range source reads 0; otherwise its level is scaled by the depth from
    // applySource.
    if (source < 0 || source >= kNumEnvSources || (taps & (1u << source)) == 0)
        return 0.0f;
    const auto& env = sourceEnvs[static_cast<size_t> (source)];
    return env.isActive() ? env.getLevel() * sourceDepth[static_cast<size_t> (source)] : 0.0f;
}

//==============================================================================
void Voice::stageTargets (float& filterTarget, float& distortionTarget, float& mixWeightTarget) const noexcept
{
    // A stage runs only when switched on and placed in the voice; the filter mix weight depends on
    // placement alone.
    filterTarget = filterOn && filterInVoice ? 1.0f : 0.0f;
    distortionTarget = distortionOn && distortionInVoice ? 1.0f : 0.0f;
    mixWeightTarget = filterInVoice ? 1.0f : 0.0f;
}

void Voice::noteOn (float frequency, float velocity, bool retrigger, float glideFrom) noexcept
{
    // held is measured before anything changes, so the legato test and the glide start both see
    // the note as it was.
    const bool wasActive = ampEnv.isActive();
    const bool held = wasActive && ! swellingOut && ! ampEnv.isReleasing();
    const float old = currentFrequency;

    if (retrigger)
    {
        // One step of a linear congruential generator; the top 16 bits map to [-1, 1): 49152 gives
        // 49152 / 65536 * 2 - 1 = 0.5.
        randomState = randomState * 1103515245u + 12345u;
        slopRandom = static_cast<float> (randomState >> 16) / 65536.0f * 2.0f - 1.0f;
        swellingOut = false;
        swellGain = 1.0f;
        swellStep = 0.0f;
    }
    else
    {
        // A legato note within 0.5 Hz of the sounding pitch only updates the velocity target: no
        // glide, no restart.
        if (held && std::fabs (old - frequency) < 0.5f)
        {
            velocityTarget = velocity;
            return;
        }
        // A legato note cancels a swell-out; a silent voice also starts at full swell gain.
        swellingOut = false;
        swellStep = 0.0f;
        if (! wasActive)
            swellGain = 1.0f;
    }

    if (! wasActive)
    {
        // A voice starting from silence applies deferred switches and clears stage state, and its
        // levels and stage gains jump to their targets, so nothing fades in from stale values.
        applyPendingSwitches();
        filter.reset();
        distortion.reset();
        firstBlock = true;
        osc1.snapParameters();
        osc2.snapParameters();
        lfoBlockStart = lfoNewest;
        smoothedLevel = oscLevel;
        stageTargets (filterStageGain, distortionStageGain, filterMixWeight);
        switchGain = 1.0f;
        heldOldFrequency = 0.0f;
    }

    velocityTarget = velocity;
    requestedFrequency = frequency;

    // The glide starts from the held pitch or an explicit glideFrom; otherwise both ends are set
    // to the new pitch so the glide stands still.
    if (glide.isEnabled() && (glideFrom > 0.0f || held))
    {
        currentFrequency = glide.startGlide (held ? old : glideFrom, frequency);
    }
    else
    {
        glide.startGlide (frequency, frequency);
        currentFrequency = frequency;
    }

    // Legato ends here: the pitch has moved but no envelope restarts.
    if (! retrigger)
        return;

    // Phases reset only for a voice starting from silence without a glide, so a sounding waveform
    // is never cut.
    if (! wasActive && ! glide.isGliding())
    {
        osc1.resetPhase();
        osc2.resetPhase();
    }
    // Without glide the old pitch keeps sounding through the 10 ms fade of the retriggered envelope.
    if (wasActive && ! glide.isGliding() && ampEnv.getLevel() > 0.0001f && std::fabs (old - frequency) >= 0.5f)
        heldOldFrequency = old;
    // A nearly silent envelope lets the velocity jump; otherwise the follower glides from the old
    // velocity.
    if (ampEnv.getLevel() <= 0.0001f)
        smoothedVelocity = velocity;

    // startBlock reads this to drop the declick gain on the note's first block.
    noteStarted = true;
    ampEnv.noteOn();
    // The declick envelope follows the note but is never restarted while it holds a sounding note.
    if (! declickEnv.isActive() || declickEnv.isReleasing())
        declickEnv.noteOn();
    // Mod envelopes with a depth within 0.001 of zero stay idle, so they cost nothing.
    for (int t = kFirstEnvTarget; t <= kLastTarget; ++t)
        if (std::fabs (depthAt (t)) > 0.001f)
            envelopeFor (t).noteOn();
    for (int s = 0; s < kNumEnvSources; ++s)
        if ((taps & (1u << s)) != 0)
            sourceEnvs[static_cast<size_t> (s)].noteOn();
}

// Every envelope enters its release; nothing is reset, so tails ring out.
void Voice::noteOff() noexcept
{
    ampEnv.noteOff();
    declickEnv.noteOff();
    for (auto& e : modEnvs)
        e.noteOff();
    for (auto& e : sourceEnvs)
        e.noteOff();
}

void Voice::swellIn (float seconds) noexcept
{
    swellingOut = false;
    if (seconds > 0.0f)
    {
        const auto stage = ampEnv.getStage();
        // The swell restarts from 0 only when the amplitude envelope is fading or attacking, so a
        // sustaining note is not dipped.
        if (stage == EnvelopeStage::Fade || stage == EnvelopeStage::Attack)
            swellGain = 0.0f;
        // 0.5 s at 48 kHz gives a step of 1/24000 per sample.
        swellStep = 1.0f / (seconds * sampleRate);
    }
    else
    {
        swellGain = 1.0f;
        swellStep = 0.0f;
    }
}

void Voice::swellOut (float seconds) noexcept
{
    if (seconds > 0.0f && swellGain > 0.0f)
    {
        swellingOut = true;
        // The step is scaled by the present gain so the swell reaches 0 after `seconds` from
        // wherever it stands: gain 0.5 over 1 s at 48 kHz steps by -0.5/48000.
        swellStep = -swellGain / (seconds * sampleRate);
    }
    else
    {
        swellingOut = false;
        swellStep = 0.0f;
        // A zero time or an already silent swell releases the note at once.
        noteOff();
    }
}

float Voice::getFrequency() const noexcept
{
    // While gliding, the glide's running frequency is reported, not the value last stored in
    // currentFrequency.
    return glide.isGliding() ? glide.getCurrentFrequency() : currentFrequency;
}

void Voice::reset() noexcept
{
    ampEnv.reset();
    glide.snapToTarget();
    osc1.resetPhase();
    osc2.resetPhase();
    lfoNewest.fill (0.0f);
    lfoBlockStart.fill (0.0f);
    requestedFrequency = 0.0f;
    velocityTarget = 1.0f;
    smoothedVelocity = 0.0f;
    declickGain = 1.0f;
    noteStarted = false;
    swellGain = 1.0f;
    swellStep = 0.0f;
    swellingOut = false;
    for (auto& e : modEnvs)
        e.reset();
    for (auto& e : sourceEnvs)
        e.reset();
    modulationAmount = 0.0f;
    filter.reset();
    distortion.reset();
    // Deferred switches apply here, so a reset voice starts with every setting current.
    applyPendingSwitches();
    switchGain = 1.0f;
    heldOldFrequency = 0.0f;
    // -1 marks the voice as assigned to no part.
    part = -1;
}

//==============================================================================
void Voice::prepareLanes (int count, bool stereo) noexcept
{
    // Each lane ramps linearly from lfoBlockStart to lfoNewest over the block: from 0.2 to 0.6
    // over 64 samples the step is 0.00625, and since the ramp is added before use the last sample
    // reads 0.6.
    const float perSample = 1.0f / static_cast<float> (count);
    for (int t = 0; t < kNumLanes; ++t)
    {
        auto& lane = lanes[static_cast<size_t> (t)];
        lane = {};
        // Lane 0 and the slop lane are never used here, and pan is left off in mono; their lanes
        // stay cleared.
        if (t == 0 || t == toIndex (ModTarget::Slop) || (t == toIndex (ModTarget::Pan) && ! stereo))
            continue;
        lane.ramp = lfoBlockStart[static_cast<size_t> (t)];
        lane.step = (lfoNewest[static_cast<size_t> (t)] - lane.ramp) * perSample;
        // The amplitude lane never takes an envelope; applyAmplitude uses its ramp alone.
        if (t != toIndex (ModTarget::Amplitude))
        {
            lane.envOn = envelopeFor (t).isActive();
            lane.depth = depthAt (t);
        }
        lane.on = lane.step != 0.0f || lane.ramp != 0.0f || lane.envOn;
    }
}

inline float Voice::laneValue (int target) noexcept
{
    auto& lane = lanes[static_cast<size_t> (target)];
    // The ramp moves on each call, so a lane must be read exactly once per sample to end the block
    // at its LFO value.
    lane.ramp += lane.step;
    float env = 0.0f;
    if (lane.envOn)
    {
        auto& e = envelopeFor (target);
        if (e.isActive())
            env = e.tick();
    }
    // The LFO ramp plus the envelope scaled by the target's depth; an inactive envelope adds
    // nothing.
    return lane.ramp + env * lane.depth;
}

// For the mix targets: the envelope here scales the base value instead of adding to it, and 1
// stands in when no envelope runs.
inline float Voice::laneEnvelopeOrOne (int target) noexcept
{
    auto& lane = lanes[static_cast<size_t> (target)];
    lane.ramp += lane.step;
    if (lane.envOn)
    {
        auto& e = envelopeFor (target);
        if (e.isActive())
            return e.tick();
    }
    return 1.0f;
}

void Voice::render (float* left, int count) noexcept
{
    // A null buffer renders nothing and advances nothing.
    if (left != nullptr)
        renderBlock<false> (left, nullptr, count);
}

void Voice::render (float* left, float* right, int count) noexcept
{
    if (left != nullptr && right != nullptr)
        renderBlock<true> (left, right, count);
}

template <bool Stereo>
void Voice::renderBlock (float* left, float* right, int count) noexcept
{
    // An idle amplitude envelope means silence: the block returns without touching buffers or
    // state.
    if (! ampEnv.isActive() || count <= 0)
        return;

    startBlock (count, Stereo);
    const BlockPlan plan = planBlock (Stereo);

    for (int pos = 0; pos < count;)
    {
        // Chunks are at most kChunkLength long and may end early where chunkLength finds a switch
        // or swell event.
        const int length = chunkLength (std::min (kChunkLength, count - pos));
        renderChunk<Stereo> (plan, left + pos, Stereo ? right + pos : nullptr, length);
        pos += length;
    }
}

/** A deferred switch applies, and a finished swell-out releases the note, at the last sample of a
    chunk, so every stage of the chunk sees the settings and envelopes it would see sample by sample. */
int Voice::chunkLength (int limit) const noexcept
{
    // Replays the switch fade with the same subtraction advanceNoteGains does: gain 0.5 with step
    // 1/96 reaches 0 on the 48th step, so the chunk is 48 long.
    int length = limit;
    if (pendingAny)
    {
        float gain = switchGain;
        for (int i = 0; i < length; ++i)
        {
            gain -= switchStep;
            if (gain <= 0.0f)
            {
                length = i + 1;
                break;
            }
        }
    }
    if (swellingOut && swellStep < 0.0f)
    {
        // The swell-out end is found the same way, so noteOff lands on the chunk's last sample.
        float gain = swellGain;
        for (int i = 0; i < length; ++i)
        {
            gain += swellStep;
            if (gain <= 0.0f)
            {
                length = i + 1;
                break;
            }
        }
    }
    return length;
}

/** Each stage runs over the whole chunk: the oscillators, the settings that move, filter and
    distortion, then the gains into the output. Within a chunk no stage reads what a later one
    changes (chunkLength sees to that), so the result is what the sample-by-sample order gives. */
template <bool Stereo>
void Voice::renderChunk (const BlockPlan& plan, float* left, float* right, int count) noexcept
{
    // The order matters: tracks from modulateParameters feed processStages, whose output the gains
    // scale.
    ChunkBuffers buffers;
    renderOscillators (plan, buffers, count);
    const ParameterTracks tracks = modulateParameters (plan, buffers, count);
    const bool stagesFinite = processStages (plan, tracks, buffers, count);
    applyGainsAndWrite<Stereo> (plan, buffers, stagesFinite, left, right, count);
}

/** The note's first block drops the declick gain to zero (unless a fade hides the restart), the
    envelope sources take their offsets and the lanes their ramps and envelopes. */
void Voice::startBlock (int count, bool stereo) noexcept
{
    // The declick gain drops to 0 only when the amplitude envelope is not in its Fade stage.
    if (noteStarted)
    {
        if (ampEnv.getStage() != EnvelopeStage::Fade)
            declickGain = 0.0f;
        noteStarted = false;
    }

    // Sources take their offsets and tick before prepareLanes reads which envelopes are active.
    modulateSources();
    tickSourceLanes (count);
    prepareLanes (count, stereo);
}

Voice::BlockPlan Voice::planBlock (bool stereo) noexcept
{
    BlockPlan plan;
    // Oscillator 2 counts as audible while its level, its smoothed level or its level lane is
    // above zero, so its fade-out is rendered to the end.
    plan.osc2Audible = oscLevel[1] > 0.0f || smoothedLevel[1] > 0.0f || lane (ModTarget::Osc2Level).on;

    // Slop: a per-note random detune, optionally moved by the LFO or its envelope.
    plan.lfoSlop = lfoNewest[static_cast<size_t> (ModTarget::Slop)];
    plan.slopEnvActive = envelopeFor (toIndex (ModTarget::Slop)).isActive();
    plan.slopDepth = depthAt (toIndex (ModTarget::Slop));
    plan.slopOn = slopAmount > 0.0f || plan.lfoSlop != 0.0f || plan.slopEnvActive;
    // A fixed per-note detune: 20 cents of slop with slopRandom 0.5 gives 2^(10/1200), about
    // 1.0058.
    plan.staticSlop = slopAmount > 0.0f ? std::exp2 (slopAmount * slopRandom / kCentsPerOctave) : 1.0f;
    // Slop is worked out per sample only when the LFO moves it or its envelope runs with a
    // positive depth.
    plan.slopPerSample = plan.lfoSlop != 0.0f || (plan.slopOn && plan.slopEnvActive && plan.slopDepth > 0.0f);

    // prepareLanes has already used the old start, so the next block ramps on from this block's
    // end.
    lfoBlockStart = lfoNewest;

    plan.keyTrack = keyTracking && requestedFrequency > 0.0f ? std::log2 (requestedFrequency / kMiddleC) : 0.0f;

    // A new note's first block snaps every smoother to its target.
    if (firstBlock)
        for (auto& s : smoothers)
            s.snap();
    // Tested once per block; modulateParameters checks again per chunk, since smoothers settle
    // mid-block.
    plan.moving = std::any_of (smoothers.begin(), smoothers.end(), [] (const TwoStageSmoother& s) { return s.isMoving(); });
    applyBlockParameters (plan);
    stageTargets (plan.filterTarget, plan.distortionTarget, plan.mixWeightTarget);

    planPitch (plan);

    // Both oscillator levels have landed exactly; renderOscillators repeats this test per chunk.
    plan.levelsSettled = smoothedLevel[0] == oscLevel[0] && smoothedLevel[1] == oscLevel[1];
    plan.shape1Modulated = lane (ModTarget::Osc1Shape).on;
    plan.level1Modulated = lane (ModTarget::Osc1Level).on;
    plan.shape2Modulated = lane (ModTarget::Osc2Shape).on;
    plan.level2Modulated = lane (ModTarget::Osc2Level).on;
    plan.cutoffModulated = lane (ModTarget::Cutoff).on;
    plan.resonanceModulated = lane (ModTarget::Resonance).on;
    plan.filterMixModulated = lane (ModTarget::FilterMix).on;
    plan.driveModulated = lane (ModTarget::Drive).on;
    plan.distMixModulated = lane (ModTarget::DistortionMix).on;
    plan.styleModulated = lane (ModTarget::DistortionStyle).on;
    plan.panModulated = stereo && lane (ModTarget::Pan).on;
    // Any filter or distortion lane sets the target to 1; modulationAmount follows it slowly so
    // modulation fades in.
    plan.modulationTarget = plan.cutoffModulated || plan.resonanceModulated || plan.filterMixModulated || plan.driveModulated
                                    || plan.distMixModulated || plan.styleModulated
                                ? 1.0f
                                : 0.0f;
    plan.ampDepth = depthAt (toIndex (ModTarget::Amplitude));
    // Below full depth the gain blends the two envelopes: depth 0.25 gives 0.75 times declick plus
    // 0.25 times amplitude.
    plan.blendDeclick = plan.ampDepth < kFullAmplitudeDepth;
    return plan;
}

/** The pitch source is the old pitch while a retriggered envelope fades, else the glide. An
    unmodulated pitch is set once here; otherwise advancePitch sets it every sample. */
void Voice::planPitch (BlockPlan& plan) noexcept
{
    // The old pitch holds only while a retriggered envelope is still in its Fade stage.
    const bool holdingOld = heldOldFrequency > 0.0f && ampEnv.getStage() == EnvelopeStage::Fade;
    if (holdingOld)
    {
        plan.pitchSource = heldOldFrequency;
    }
    else
    {
        // Once the fade is over the held pitch is cleared, so later blocks take the glide's pitch.
        heldOldFrequency = 0.0f;
        plan.pitchSource = glide.getTargetFrequency();
        plan.gliding = glide.isGliding();
    }

    plan.foot1 = footageFactor (foot[0]);
    plan.foot2 = footageFactor (foot[1]);
    // detuneCents of 7 gives 2^(7/1200), about 1.004, for oscillator 2.
    plan.blockDetune = std::exp2 (detuneCents / kCentsPerOctave);

    plan.pitchModulated = lane (ModTarget::Pitch).on;
    plan.detuneModulated = lane (ModTarget::Osc2Detune).on && plan.osc2Audible;
    plan.pitchPerSample = plan.gliding || plan.slopPerSample || plan.pitchModulated || plan.detuneModulated;
    // Nothing moves the pitch this block, so each frequency is set once here and not per sample.
    if (! plan.pitchPerSample)
    {
        const float base = plan.pitchSource * (plan.slopOn ? plan.staticSlop : 1.0f);
        osc1.setFrequency (base * plan.foot1);
        if (plan.osc2Audible)
            osc2.setFrequency (base * plan.foot2 * plan.blockDetune);
    }
    // With no glide or held pitch, the stored frequency is the target.
    if (! holdingOld && ! plan.gliding)
        currentFrequency = plan.pitchSource;
}

/** The smoothed filter and distortion settings at the block's start; a new note starts on them. */
void Voice::applyBlockParameters (const BlockPlan& plan) noexcept
{
    // The second stage of each smoother is the value used, here and in the per-sample paths.
    distortion.setDrive (smoothers[kDrive].second);
    distortion.setMix (smoothers[kDistMix].second);
    distortion.setLevel (smoothers[kDistLevel].second);
    distortion.style = distortionStyle;
    filter.setCutoff (std::exp2 (plan.keyTrack + smoothers[kLogCutoff].second));
    filter.setResonance (smoothers[kResonance].second);
    // Only the note's first block snaps the filter to its settings; later blocks let it glide.
    if (firstBlock)
    {
        filter.snapToTarget();
        firstBlock = false;
    }
    effectiveFilterMix = smoothers[kFilterMix].second;
}

//==============================================================================
void Voice::renderOscillators (const BlockPlan& plan, ChunkBuffers& buffers, int count) noexcept
{
    float* raw = buffers.raw.data();
    // Measured per chunk: advanceLevels may land both levels partway through a block.
    const bool levelsSettled = smoothedLevel[0] == oscLevel[0] && smoothedLevel[1] == oscLevel[1];
    const bool modulated = plan.pitchPerSample || plan.shape1Modulated || plan.level1Modulated || plan.shape2Modulated
                           || plan.level2Modulated;
    // A moving pitch, shape or level, or an unsettled level, takes the per-sample path; otherwise
    // each oscillator renders the whole chunk at once.
    if (modulated || ! levelsSettled)
    {
        for (int i = 0; i < count; ++i)
        {
            if (! levelsSettled)
                advanceLevels();
            if (plan.pitchPerSample)
                advancePitch (plan);
            raw[i] = oscillatorSample (plan);
        }
        return;
    }

    osc1.process (raw, count);
    // A level of exactly 1 skips the multiply.
    if (const float level1 = smoothedLevel[0]; level1 != 1.0f)
        for (int i = 0; i < count; ++i)
            raw[i] *= level1;
    if (plan.osc2Audible)
    {
        float* o2 = buffers.osc2.data();
        osc2.process (o2, count);
        const float level2 = smoothedLevel[1];
        for (int i = 0; i < count; ++i)
            raw[i] += o2[i] * level2;
    }
}

inline void Voice::advanceLevels() noexcept
{
    for (size_t k = 0; k < 2; ++k)
    {
        // A one-pole step toward the set level, at levelCoeff (5 ms time at the prepared rate).
        smoothedLevel[k] += (oscLevel[k] - smoothedLevel[k]) * levelCoeff;
        // Land on the level so a silenced oscillator 2 stops costing anything.
        if (std::fabs (oscLevel[k] - smoothedLevel[k]) < kLevelLandingDistance)
            smoothedLevel[k] = oscLevel[k];
    }
}

/** Glide, slop, pitch and detune modulation, applied to the oscillators for one sample. */
inline void Voice::advancePitch (const BlockPlan& plan) noexcept
{
    float p = plan.pitchSource;
    // While gliding the glide advances one sample and its frequency becomes the stored one.
    if (plan.gliding)
        p = currentFrequency = glide.tick();
    if (plan.slopOn)
    {
        if (plan.slopPerSample)
        {
            auto& slopEnv = envelopeFor (toIndex (ModTarget::Slop));
            const float env = plan.slopEnvActive && slopEnv.isActive() ? slopEnv.tick() : 0.0f;
            // Slop per sample in cents is slopRandom times (LFO plus envelope times depth) times
            // 50 plus slopAmount: LFO 0.2, no envelope, slopAmount 10 and slopRandom 0.5 give 10
            // cents.
            p *= std::exp2 (slopRandom * ((plan.lfoSlop + env * plan.slopDepth) * kSlopCentsPerUnit + slopAmount) / kCentsPerOctave);
        }
        else
        {
            p *= plan.staticSlop;
        }
    }
    if (plan.pitchModulated)
        p *= std::exp2 (laneValue (toIndex (ModTarget::Pitch)) * kPitchSemitonesPerUnit / 12.0f);
    // The block's detune stands unless its lane moves it.
    float detune = plan.blockDetune;
    if (plan.detuneModulated)
        detune = std::exp2 ((detuneCents + laneValue (toIndex (ModTarget::Osc2Detune)) * kDetuneCentsPerUnit) / kCentsPerOctave);
    osc1.setFrequency (p * plan.foot1);
    if (plan.osc2Audible)
        osc2.setFrequency (p * plan.foot2 * detune);
}

/** Both oscillators at their (modulated) shapes and levels, summed. */
inline float Voice::oscillatorSample (const BlockPlan& plan) noexcept
{
    // Each lane is read only when its flag is set, keeping each ramp to one advance per sample.
    float raw = plan.shape1Modulated ? osc1.tickWithModulatedShape (laneValue (toIndex (ModTarget::Osc1Shape))) : osc1.tick();
    if (plan.level1Modulated)
        raw *= clamp01 (smoothedLevel[0] + laneValue (toIndex (ModTarget::Osc1Level)));
    else if (smoothedLevel[0] != 1.0f)
        raw *= smoothedLevel[0];

    if (plan.osc2Audible)
    {
        const float o2 = plan.shape2Modulated ? osc2.tickWithModulatedShape (laneValue (toIndex (ModTarget::Osc2Shape)))
                                              : osc2.tick();
        const float level2 = plan.level2Modulated ? clamp01 (smoothedLevel[1] + laneValue (toIndex (ModTarget::Osc2Level)))
                                                  : smoothedLevel[1];
        raw += o2 * level2;
    }
    return raw;
}

//==============================================================================
bool Voice::laneSteady (ModTarget target) const noexcept
{
    const auto& l = lanes[static_cast<size_t> (target)];
    // Steady means no ramp and either no envelope or an envelope reporting itself steady.
    return l.step == 0.0f && (! l.envOn || envelopeFor (toIndex (target)).isSteady());
}

/** Glides the smoothed settings and lays the modulation lanes over them. When nothing moves within
    the chunk (no smoother gliding, every lane holding still), one sample's values stand for all and
    are set once; otherwise every sample's values go into the chunk's tracks. */
Voice::ParameterTracks Voice::modulateParameters (const BlockPlan& plan, ChunkBuffers& buffers, int count) noexcept
{
    // Moving only if smoothers moved at block start and still do: one that settles mid-block ends
    // the per-sample work.
    const bool moving = plan.moving && std::any_of (smoothers.begin(), smoothers.end(), [] (const TwoStageSmoother& s) { return s.isMoving(); });
    // Settled when one more follower step leaves the value unchanged in float, so the fast path
    // changes nothing the slow path would.
    const bool amountSettled = modulationAmount + (plan.modulationTarget - modulationAmount) * kModulationAmountRate == modulationAmount;
    const bool lanesSteady = (! plan.cutoffModulated || laneSteady (ModTarget::Cutoff))
                             && (! plan.resonanceModulated || laneSteady (ModTarget::Resonance))
                             && (! plan.filterMixModulated || laneSteady (ModTarget::FilterMix))
                             && (! plan.driveModulated || laneSteady (ModTarget::Drive))
                             && (! plan.distMixModulated || laneSteady (ModTarget::DistortionMix))
                             && (! plan.styleModulated || laneSteady (ModTarget::DistortionStyle));

    if (! moving && amountSettled && lanesSteady)
    {
        // Nothing moves within the chunk, so one sample's values stand for all; the empty tracks
        // leave each stage on its present settings.
        modulateParametersAt (plan, false, buffers, 0);
        if (plan.cutoffModulated)
            filter.setCutoff (buffers.cutoff[0]);
        if (plan.resonanceModulated)
            filter.setResonance (buffers.resonance[0]);
        if (plan.filterMixModulated)
            effectiveFilterMix = buffers.filterMix[0];
        if (plan.driveModulated)
            distortion.setDrive (buffers.drive[0]);
        if (plan.distMixModulated)
            distortion.setMix (buffers.distortionMix[0]);
        if (plan.styleModulated)
            distortion.style = buffers.style[0];
        return {};
    }

    // Something moves, so every sample's settings fill the chunk buffers.
    for (int i = 0; i < count; ++i)
        modulateParametersAt (plan, moving, buffers, i);

    ParameterTracks tracks;
    // A track is handed on only where it was written: the distortion level only while smoothers
    // move, the style only while its lane runs.
    if (moving || plan.cutoffModulated)
        tracks.cutoff = buffers.cutoff.data();
    if (moving || plan.resonanceModulated)
        tracks.resonance = buffers.resonance.data();
    if (moving || plan.filterMixModulated)
        tracks.filterMix = buffers.filterMix.data();
    if (moving || plan.driveModulated)
        tracks.drive = buffers.drive.data();
    if (moving || plan.distMixModulated)
        tracks.distortionMix = buffers.distortionMix.data();
    if (moving)
        tracks.distortionLevel = buffers.distortionLevel.data();
    if (plan.styleModulated)
        tracks.style = buffers.style.data();
    return tracks;
}

/** One sample of modulateParameters; the amount of modulation fades in when a lane starts, so a
    modulated parameter never jumps. */
inline void Voice::modulateParametersAt (const BlockPlan& plan, bool moving, ChunkBuffers& buffers, int i) noexcept
{
    const auto at = static_cast<size_t> (i);
    // One-pole follower at 0.5% per sample: from 0 it passes 0.5 after about 138 samples.
    modulationAmount += (plan.modulationTarget - modulationAmount) * kModulationAmountRate;

    if (moving)
    {
        // Every smoother steps once per sample; lanes below overwrite the values they modulate.
        for (auto& s : smoothers)
            s.next();
        buffers.distortionLevel[at] = smoothers[kDistLevel].second;
        if (! plan.cutoffModulated)
            buffers.cutoff[at] = std::exp2 (plan.keyTrack + smoothers[kLogCutoff].second);
        if (! plan.resonanceModulated)
            buffers.resonance[at] = smoothers[kResonance].second;
        if (! plan.filterMixModulated)
            buffers.filterMix[at] = smoothers[kFilterMix].second;
        if (! plan.driveModulated)
            buffers.drive[at] = smoothers[kDrive].second;
        if (! plan.distMixModulated)
            buffers.distortionMix[at] = smoothers[kDistMix].second;
    }

    if (plan.cutoffModulated)
    {
        const float octaves = laneValue (toIndex (ModTarget::Cutoff)) * kCutoffOctavesPerUnit * modulationAmount;
        // Clamped to the modulated cutoff range after the octave shift.
        buffers.cutoff[at] = std::clamp (std::exp2 (plan.keyTrack + smoothers[kLogCutoff].second + octaves), ranges::modulatedCutoffHz.min, ranges::modulatedCutoffHz.max);
    }
    if (plan.resonanceModulated)
    {
        const float q = smoothers[kResonance].second + laneValue (toIndex (ModTarget::Resonance)) * kResonancePerUnit * modulationAmount;
        buffers.resonance[at] = std::clamp (q, ranges::modulatedResonance.min, ranges::modulatedResonance.max);
    }
    if (plan.filterMixModulated)
    {
        const float e = laneEnvelopeOrOne (toIndex (ModTarget::FilterMix));
        // The mix is the base scaled by the envelope plus the LFO ramp: base 0.8, envelope 0.5 and
        // ramp 0.1 give 0.5.
        buffers.filterMix[at] = clamp01 (smoothers[kFilterMix].second * e + lane (ModTarget::FilterMix).ramp);
    }
    if (plan.driveModulated)
    {
        const float drive = smoothers[kDrive].second + laneValue (toIndex (ModTarget::Drive)) * kDrivePerUnit * modulationAmount;
        buffers.drive[at] = std::clamp (drive, ranges::distortionDrive.min, ranges::distortionDrive.max);
    }
    if (plan.distMixModulated)
    {
        const float e = laneEnvelopeOrOne (toIndex (ModTarget::DistortionMix));
        buffers.distortionMix[at] = clamp01 (smoothers[kDistMix].second * e + lane (ModTarget::DistortionMix).ramp);
    }
    if (plan.styleModulated)
    {
        const float steps = laneValue (toIndex (ModTarget::DistortionStyle)) * kStyleStepsPerUnit + static_cast<float> (distortionStyle);
        // The style steps are truncated toward zero: 0.3 × 4 + style 2 gives 3.2, hence style 3.
        buffers.style[at] = static_cast<DistortionStyle> (std::clamp (static_cast<int> (steps), 0, kLastDistortionStyle));
    }
}

//==============================================================================
/** Filter and distortion in the chosen order, each faded in or out over 5 ms when switched, then
    the filter's dry/wet mix (which applies only while the filter runs inside the voice). While no
    stage fades, each runs over the chunk as a whole; a non-finite sample clears both stages and the
    rest of the chunk goes sample by sample. */
bool Voice::processStages (const BlockPlan& plan, const ParameterTracks& tracks, ChunkBuffers& buffers, int count) noexcept
{
    const float* raw = buffers.raw.data();
    float* out = buffers.out.data();
    int from = 0;
    bool finite = true;

    // Whole-chunk stage runs are used only while no stage fade moves.
    const bool rampsSettled = filterStageGain == plan.filterTarget && distortionStageGain == plan.distortionTarget
                              && filterMixWeight == plan.mixWeightTarget;
    if (rampsSettled)
    {
        // out is processed in place, and raw stays intact for the dry part of the filter mix.
        std::copy_n (raw, count, out);
        if (filterFirst)
        {
            runFilterStage (tracks, out, 0, count);
            runDistortionStage (tracks, out, 0, count);
        }
        else
        {
            runDistortionStage (tracks, out, 0, count);
            runFilterStage (tracks, out, 0, count);
        }

        if (tracks.filterMix != nullptr)
        {
            for (int i = 0; i < count; ++i)
            {
                // w = 1 - weight × (1 - mix): weight 1 and mix 0.7 keep 70% processed, 30% raw;
                // weight 0 (filter outside the voice) keeps all processed.
                const float w = 1.0f - filterMixWeight * (1.0f - tracks.filterMix[i]);
                out[i] = w < 1.0f ? out[i] * w + raw[i] * (1.0f - w) : out[i];
            }
        }
        else if (const float w = 1.0f - filterMixWeight * (1.0f - effectiveFilterMix); w < 1.0f)
        {
            for (int i = 0; i < count; ++i)
                out[i] = out[i] * w + raw[i] * (1.0f - w);
        }

        from = count;
        // At the first non-finite sample both stages are cleared and the samples after it are
        // redone one at a time from the cleared state; that sample stays non-finite and is skipped
        // when written.
        for (int i = 0; i < count; ++i)
        {
            if (! std::isfinite (out[i]))
            {
                filter.reset();
                distortion.reset();
                finite = false;
                from = i + 1;
                break;
            }
        }
    }

    // Also the whole chunk when a stage fade is moving.
    for (int i = from; i < count; ++i)
    {
        applyTracksAt (tracks, i);
        out[i] = processStagesAt (plan, raw[i]);
        if (! std::isfinite (out[i]))
        {
            filter.reset();
            distortion.reset();
            finite = false;
        }
    }

    if (tracks.filterMix != nullptr && count > 0)
        effectiveFilterMix = tracks.filterMix[count - 1];
    return finite;
}

/** The filter over samples [from, count); a stage that does not run still takes the chunk's last
    settings, as it would have sample by sample. */
void Voice::runFilterStage (const ParameterTracks& tracks, float* samples, int from, int count) noexcept
{
    // Points each track at the first sample to process, keeping null tracks null.
    const auto offset = [from] (const float* track) { return track != nullptr ? track + from : nullptr; };
    if (filterStageGain > 0.0f)
    {
        filter.processBlock (samples + from, count - from, offset (tracks.cutoff), offset (tracks.resonance));
        return;
    }
    // A stage that does not run still takes the chunk's last settings, so it resumes on current
    // values when switched on.
    if (tracks.cutoff != nullptr)
        filter.setCutoff (tracks.cutoff[count - 1]);
    if (tracks.resonance != nullptr)
        filter.setResonance (tracks.resonance[count - 1]);
}

void Voice::runDistortionStage (const ParameterTracks& tracks, float* samples, int from, int count) noexcept
{
    const auto offset = [from] (const auto* track) { return track != nullptr ? track + from : nullptr; };
    if (distortionStageGain > 0.0f)
    {
        distortion.processBlock (samples + from, count - from, offset (tracks.drive), offset (tracks.distortionMix),
                                 offset (tracks.distortionLevel), offset (tracks.style));
        return;
    }
    if (tracks.drive != nullptr)
        distortion.setDrive (tracks.drive[count - 1]);
    if (tracks.distortionMix != nullptr)
        distortion.setMix (tracks.distortionMix[count - 1]);
    if (tracks.distortionLevel != nullptr)
        distortion.setLevel (tracks.distortionLevel[count - 1]);
    if (tracks.style != nullptr)
        distortion.style = tracks.style[count - 1];
}

inline void Voice::applyTracksAt (const ParameterTracks& tracks, int i) noexcept
{
    if (tracks.cutoff != nullptr)
        filter.setCutoff (tracks.cutoff[i]);
    if (tracks.resonance != nullptr)
        filter.setResonance (tracks.resonance[i]);
    if (tracks.filterMix != nullptr)
        effectiveFilterMix = tracks.filterMix[i];
    if (tracks.drive != nullptr)
        distortion.setDrive (tracks.drive[i]);
    if (tracks.distortionMix != nullptr)
        distortion.setMix (tracks.distortionMix[i]);
    if (tracks.distortionLevel != nullptr)
        distortion.setLevel (tracks.distortionLevel[i]);
    if (tracks.style != nullptr)
        distortion.style = tracks.style[i];
}

/** One sample of processStages, with the stage fades moving. */
inline float Voice::processStagesAt (const BlockPlan& plan, float raw) noexcept
{
    // Each stage gain steps by rampStep toward the block's target through approach.
    filterStageGain = approach (filterStageGain, plan.filterTarget, rampStep);
    distortionStageGain = approach (distortionStageGain, plan.distortionTarget, rampStep);
    filterMixWeight = approach (filterMixWeight, plan.mixWeightTarget, rampStep);

    const auto runFilter = [this] (float x) {
        if (filterStageGain <= 0.0f)
            return x;
        const float y = filter.process (x);
        // A partial gain crossfades input and output: 0.25 gives 75% input plus 25% filtered. The
        // filter state still advances whenever the gain is above 0.
        return filterStageGain >= 1.0f ? y : x + (y - x) * filterStageGain;
    };
    const auto runDistortion = [this] (float x) {
        if (distortionStageGain <= 0.0f)
            return x;
        const float y = distortion.process (x);
        return distortionStageGain >= 1.0f ? y : x + (y - x) * distortionStageGain;
    };

    float x = raw;
    if (filterFirst)
        x = runDistortion (runFilter (x));
    else
        x = runFilter (runDistortion (x));

    // Same mix law as the whole-chunk path.
    const float w = 1.0f - filterMixWeight * (1.0f - effectiveFilterMix);
    return w < 1.0f ? x * w + raw * (1.0f - w) : x;
}

//==============================================================================
/** True while no gain moves within the chunk: velocity, declick and envelopes settled, no switch
    fade, swell, amplitude lane or pan lane. */
bool Voice::gainsSteady (const BlockPlan& plan) const noexcept
{
    // Each follower counts as steady only if one more step would leave it unchanged in float, so
    // the fast path matches the per-sample path exactly.
    return ! plan.panModulated && ! lanes[static_cast<size_t> (ModTarget::Amplitude)].on && swellStep == 0.0f && ! pendingAny
           && ! (switchGain < 1.0f) && smoothedVelocity + (velocityTarget - smoothedVelocity) * velocityCoeff == smoothedVelocity
           && declickGain + (1.0f - declickGain) * kDeclickRiseRate == declickGain && ampEnv.isSteady() && declickEnv.isSteady();
}

/** The gains over the chunk, then the samples added into the output. A sample the gains make
    non-finite is dropped and, as for a non-finite stage output, the stages start again clear. */
template <bool Stereo>
void Voice::applyGainsAndWrite (const BlockPlan& plan, ChunkBuffers& buffers, bool stagesFinite, float* left, float* right,
                                int count) noexcept
{
    float* out = buffers.out.data();
    std::array<float, kChunkLength> pans;
    bool dropped = false;

    const bool steady = gainsSteady (plan);
    if (steady)
    {
        // The gains are read once and the envelopes are not ticked, since steady envelopes would
        // return the same output each sample.
        const float velocity = smoothedVelocity;
        const float a = ampEnv.getOutput();
        const float d = declickEnv.getOutput();
        const float env = plan.blendDeclick ? d * (1.0f - plan.ampDepth) + a * plan.ampDepth : a;
        // The product keeps the per-sample order of its factors, so the result is the same to the bit.
        for (int i = 0; i < count; ++i)
            out[i] = out[i] * velocity * masterAmplitude * env * declickGain * switchGain * swellGain;
    }
    else
    {
        for (int i = 0; i < count; ++i)
        {
            // Per sample the velocity moves first, then the note gains, then the envelopes tick in
            // applyAmplitude, then the pan.
            smoothedVelocity += (velocityTarget - smoothedVelocity) * velocityCoeff;
            advanceNoteGains();
            const float x = out[i];
            out[i] = applyAmplitude (x, plan);
            pans[static_cast<size_t> (i)] = panAt (plan);
            // Only samples that the gains turn non-finite count here; a stage failure already
            // cleared the stages.
            dropped = dropped || (std::isfinite (x) && ! std::isfinite (out[i]));
        }
    }

    bool allFinite = true;
    for (int i = 0; i < count; ++i)
        allFinite = allFinite && std::isfinite (out[i]);

    if (steady && allFinite)
    {
        if constexpr (Stereo)
        {
            // Linear pan capped at 1 per side: pan 0 sends full level both ways, pan 0.5 gives
            // left 0.5 and right 1.
            const float toLeft = std::min (1.0f - notePan, 1.0f);
            const float toRight = std::min (1.0f + notePan, 1.0f);
            for (int i = 0; i < count; ++i)
            {
                left[i] += out[i] * toLeft;
                right[i] += out[i] * toRight;
            }
        }
        else
        {
            for (int i = 0; i < count; ++i)
                left[i] += out[i];
        }
        return;
    }

    // Non-finite samples are skipped, so the shared output buffer never receives them.
    for (int i = 0; i < count; ++i)
    {
        if (! std::isfinite (out[i]))
        {
            // On the steady path a non-finite sample with finite stages came from the gains, so
            // the stages are cleared too.
            dropped = dropped || (steady && stagesFinite);
            continue;
        }
        if constexpr (Stereo)
        {
            const float pan = steady ? notePan : pans[static_cast<size_t> (i)];
            left[i] += out[i] * std::min (1.0f - pan, 1.0f);
            right[i] += out[i] * std::min (1.0f + pan, 1.0f);
        }
        else
        {
            left[i] += out[i];
        }
    }
    if (dropped)
    {
        filter.reset();
        distortion.reset();
    }
}

/** The declick gain, the fade around deferred switches (which apply at its silent middle) and the
    swell, which releases the note when a swell-out ends. */
inline void Voice::advanceNoteGains() noexcept
{
    // During Fade the gain can only fall to the fade's remaining fraction; otherwise it rises
    // toward 1.
    if (ampEnv.getStage() == EnvelopeStage::Fade)
        declickGain = std::min (1.0f - ampEnv.getFadeElapsed() / kFadeSeconds, declickGain);
    else
        declickGain += (1.0f - declickGain) * kDeclickRiseRate;

    if (pendingAny)
    {
        // The gain falls by switchStep each sample; at 0 the switches apply, and once none is
        // pending the gain rises back, 2 ms down and 2 ms up.
        switchGain -= switchStep;
        if (switchGain <= 0.0f)
        {
            switchGain = 0.0f;
            applyPendingSwitches();
        }
    }
    else if (switchGain < 1.0f)
    {
        switchGain = std::min (switchGain + switchStep, 1.0f);
    }

    // No swell is running, so the swell gain stays where it is.
    if (swellStep == 0.0f)
        return;
    swellGain += swellStep;
    // A swell-in stops at full gain.
    if (swellGain >= 1.0f)
    {
        swellGain = 1.0f;
        swellStep = 0.0f;
    }
    else if (swellGain <= 0.0f)
    {
        swellGain = 0.0f;
        swellStep = 0.0f;
        // A swell-out that reaches silence releases the note; a swell-in never does.
        if (swellingOut)
        {
            swellingOut = false;
            noteOff();
        }
    }
}

/** The sample through velocity, volume, the amplitude envelope (blended with the declick envelope
    below full depth), the note gains and the amplitude lane. */
inline float Voice::applyAmplitude (float sample, const BlockPlan& plan) noexcept
{
    // Both envelopes tick once per sample here, and only on the per-sample gain path.
    const float a = ampEnv.tick();
    const float d = declickEnv.tick();
    const float env = plan.blendDeclick ? d * (1.0f - plan.ampDepth) + a * plan.ampDepth : a;
    float out = sample * smoothedVelocity * masterAmplitude * env * declickGain * switchGain * swellGain;
    auto& ampLane = lane (ModTarget::Amplitude);
    if (ampLane.on)
    {
        ampLane.ramp += ampLane.step;
        // The amplitude lane scales by 1 + ramp, floored at 0: a ramp of -0.3 gives 0.7, and any
        // ramp below -1 mutes instead of inverting.
        out *= std::max (1.0f + ampLane.ramp, 0.0f);
    }
    return out;
}

inline float Voice::panAt (const BlockPlan& plan) noexcept
{
    if (! plan.panModulated)
        return notePan;
    // The lane adds to the note's pan, clamped to [-1, 1].
    return std::clamp (notePan + laneValue (toIndex (ModTarget::Pan)), -1.0f, 1.0f);
}

} // namespace mup::dsp
