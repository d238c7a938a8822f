// Modulation routing of the voice bank: LFO advance with cross-modulation, values for the voices,
// reverb modulation, envelope routes and publishing.
#include "synth/dsp/ModRouting.h"

#include "synth/dsp/Reverb.h"
#include "synth/dsp/Smoothing.h"
#include "synth/dsp/Voice.h"

#include <algorithm>
#include <cmath>

namespace mup::dsp
{
namespace
{
// Published values are independent snapshots, so relaxed order suffices for them. Only the last
// source level uses release and acquire.
constexpr auto kRelaxed = std::memory_order_relaxed;

// Envelope routes may reach only reverb mix, reverb decay and the contiguous LFO rate, depth and
// phase targets. `setEnvRouteAmount` rejects every other target.
bool acceptsEnvRoute (int t) noexcept
{
    return t == toIndex (ModTarget::ReverbMix) || t == toIndex (ModTarget::ReverbDecay)
           || (t >= toIndex (ModTarget::LfoARate) && t <= toIndex (ModTarget::LfoBPhase));
}
} // namespace

ModRouting::ModRouting()
{
    // The atomics are stored as zero explicitly so readers see defined values before the first
    // publish.
    for (auto* group : { &publishedLfoLevel, &publishedLfoPhase })
        for (auto& v : *group)
            v.store (0.0f, kRelaxed);
    for (auto& v : publishedModLevel)
        v.store (0.0f, kRelaxed);
    for (auto& v : publishedSourceLevel)
        v.store (0.0f, kRelaxed);
}

void ModRouting::prepare (float sampleRate) noexcept
{
    for (auto& lfo : lfos)
        lfo.setSampleRate (sampleRate);
}

void ModRouting::reset() noexcept
{
    for (auto& lfo : lfos)
        lfo.reset();
    clearHostMod();
    sourceLevel.fill (0.0f);
    reverbMixOffset = 0.0f;
    reverbDecayOffset = 0.0f;
    for (auto& v : publishedModLevel)
        v.store (0.0f, kRelaxed);
    for (auto& v : publishedSourceLevel)
        v.store (0.0f, kRelaxed);
    // Stores zero to the levels and sets the flag, so `publishMod` skips writing until something
    // becomes non-zero.
    publishedZero = true;
    // Publishing right after the LFO reset lets readers see the restarted values without waiting
    // for a block.
    publishLfos();
}

void ModRouting::setTempoBpm (float bpm) noexcept
{
    for (auto& lfo : lfos)
        lfo.setTempoBpm (bpm);
}

void ModRouting::noteOnLfos() noexcept
{
    for (auto& lfo : lfos)
        lfo.noteOn();
}

void ModRouting::setLfoParams (LfoId id, LfoWaveform waveform, float rateHz, bool tempoSync, LfoSyncDivision division,
                               float depth, float phaseDegrees, bool retrigger, float fadeSeconds) noexcept
{
    // Ids above 1 are ignored, since only LFO A and B exist in `lfos`.
    if (static_cast<int> (id) > 1)
        return;
    auto& lfo = getLfo (id);
    lfo.setWaveform (waveform);
    lfo.setRateHz (rateHz);
    lfo.setTempoSync (tempoSync);
    lfo.setDivision (division);
    lfo.setDepth (depth);
    lfo.setPhaseDegrees (phaseDegrees);
    lfo.setRetrigger (retrigger);
    lfo.setFadeSeconds (fadeSeconds);
}

void ModRouting::setRouteAmount (LfoId id, ModTarget target, float amount) noexcept
{
    const int t = toIndex (target);
    if (static_cast<int> (id) > 1 || ! isModTarget (t))
        return;
    float& stored = routeAmount[static_cast<size_t> (t)][index (id)];
    // `routedTargets` counts the non-zero routes per LFO and changes only when an amount crosses
    // zero. For example, 0 to 0.3 adds 1, 0.3 to 0.5 leaves the count alone, and 0.5 to 0 removes
    // 1. This keeps the count matching the table without a rescan.
    if ((stored != 0.0f) != (amount != 0.0f))
        routedTargets[index (id)] += amount != 0.0f ? 1 : -1;
    stored = amount;
}

float ModRouting::getRouteAmount (LfoId id, ModTarget target) const noexcept
{
    const int t = toIndex (target);
    if (static_cast<int> (id) > 1 || t >= kNumModTargets)
        return 0.0f;
    return routeAmount[static_cast<size_t> (t)][index (id)];
}

void ModRouting::setHostMod (const float* values) noexcept
{
    if (values == nullptr)
        return;
    hostModOn = false;
    // The loop reads `hostMod.size()` floats from `values`. NaN or infinity becomes 0, and
    // `hostModOn` is set when any stored value is non-zero.
    for (size_t t = 0; t < hostMod.size(); ++t)
    {
        hostMod[t] = finiteOrZero (values[t]);
        hostModOn = hostModOn || hostMod[t] != 0.0f;
    }
}

void ModRouting::clearHostMod() noexcept
{
    hostMod.fill (0.0f);
    hostModOn = false;
}

float ModRouting::getHostMod (ModTarget target) const noexcept
{
    const int t = toIndex (target);
    return t < kNumModTargets ? hostMod[static_cast<size_t> (t)] : 0.0f;
}

void ModRouting::setEnvRouteAmount (int source, ModTarget target, float amount) noexcept
{
    const int t = toIndex (target);
    if (source < 0 || source >= kNumEnvSources || ! acceptsEnvRoute (t))
        return;
    envRouteAmount[static_cast<size_t> (t)][static_cast<size_t> (source)] = finiteOrZero (amount);

    // The mask is rebuilt from the whole table so that removing one route cannot leave a stale bit
    // set. Bit s is set when source s has any non-zero amount: source 2 routed anywhere gives mask
    // 4.
    routeSourceMask = 0;
    for (const auto& perSource : envRouteAmount)
        for (size_t s = 0; s < perSource.size(); ++s)
            if (perSource[s] != 0.0f)
                routeSourceMask = static_cast<std::uint8_t> (routeSourceMask | (1u << s));
    routeOn = routeSourceMask != 0;
}

float ModRouting::getEnvRouteAmount (int source, ModTarget target) const noexcept
{
    const int t = toIndex (target);
    if (source < 0 || source >= kNumEnvSources || t >= kNumModTargets)
        return 0.0f;
    return envRouteAmount[static_cast<size_t> (t)][static_cast<size_t> (source)];
}

void ModRouting::setSourceTapRequest (int source, bool requested) noexcept
{
    if (source >= 0 && source < kNumEnvSources)
        tapRequest[static_cast<size_t> (source)] = requested;
}

std::uint8_t ModRouting::sourceTapMask() const noexcept
{
    // The tap mask is the union of routed sources and requested sources. Source 0 routed plus
    // source 3 requested gives 0b1001, which is 9.
    unsigned mask = routeSourceMask;
    for (size_t s = 0; s < tapRequest.size(); ++s)
        if (tapRequest[s])
            mask |= 1u << s;
    return static_cast<std::uint8_t> (mask);
}

void ModRouting::updateSourceLevels (const Voice* newest) noexcept
{
    for (int s = 0; s < kNumEnvSources; ++s)
        sourceLevel[static_cast<size_t> (s)] = newest != nullptr ? finiteOrZero (newest->getSourceLevel (s)) : 0.0f;
}

float ModRouting::getSourceLevel (int source) const noexcept
{
    return source >= 0 && source < kNumEnvSources ? sourceLevel[static_cast<size_t> (source)] : 0.0f;
}

float ModRouting::envRouteMod (ModTarget target) const noexcept
{
    const int t = toIndex (target);
    if (! routeOn || t >= kNumModTargets)
        return 0.0f;
    float sum = 0.0f;
    // Targets that cannot take envelope routes keep zero amounts, so their sum is 0 even while
    // `routeOn` is set.
    for (size_t s = 0; s < sourceLevel.size(); ++s)
        sum += envRouteAmount[static_cast<size_t> (t)][s] * sourceLevel[s];
    return sum;
}

bool ModRouting::lfoRoutesLive() const noexcept
{
    for (size_t l = 0; l < lfos.size(); ++l)
        if (lfos[l].getDepth() != 0.0f && routedTargets[l] > 0)
            return true;
    return false;
}

bool ModRouting::isModulating (bool anyPartLive) const noexcept
{
    return hostModOn || routeOn || anyPartLive || lfoRoutesLive();
}

bool ModRouting::panModulated() const noexcept
{
    const auto pan = static_cast<size_t> (ModTarget::Pan);
    // Envelope routes cannot reach pan, so only host modulation and the LFO routes are checked
    // here.
    return hostMod[pan] != 0.0f || (routeAmount[pan][0] != 0.0f && lfos[0].getDepth() != 0.0f)
           || (routeAmount[pan][1] != 0.0f && lfos[1].getDepth() != 0.0f);
}

float ModRouting::routedSum (int target, float a, float b) const noexcept
{
    const auto t = static_cast<size_t> (target);
    // The routed value adds host, envelope and both LFO contributions. For example, host 0.1 plus
    // amount 0.5 times LFO A at 0.4, with no B route, gives 0.3.
    return hostMod[t] + envRouteMod (modTarget (target)) + routeAmount[t][0] * a + routeAmount[t][1] * b;
}

void ModRouting::modulate (Lfo& lfo, float rate, float depth, float phase, int samples) noexcept
{
    // Zero modulation on an LFO that has none changes nothing: the advance below works the value
    // out again anyway. This spares an exp2 and a sine per LFO and block in the common case.
    if (rate == 0.0f && depth == 0.0f && phase == 0.0f && ! lfo.isModulated() && samples >= 1)
        return;
    // When the LFO is already modulated, even zero values are passed on, so the earlier modulation
    // is cleared rather than left in place.
    lfo.setModulation (rate, depth, phase);
}

void ModRouting::advanceLfos (int samples) noexcept
{
    if (routesNothing())
    {
        // With nothing routed, the LFOs still advance, and any modulation left from before is
        // cleared with zeros.
        modulate (lfos[0], 0.0f, 0.0f, 0.0f, samples);
        lfos[0].advance (samples);
        modulate (lfos[1], 0.0f, 0.0f, 0.0f, samples);
        lfos[1].advance (samples);
        return;
    }
    // Both LFOs see the values from before this advance, so neither depends on the update order.
    const float a = lfos[0].getValue();
    const float b = lfos[1].getValue();
    modulate (lfos[0], routedSum (toIndex (ModTarget::LfoARate), a, b), routedSum (toIndex (ModTarget::LfoADepth), a, b),
              routedSum (toIndex (ModTarget::LfoAPhase), a, b), samples);
    lfos[0].advance (samples);
    modulate (lfos[1], routedSum (toIndex (ModTarget::LfoBRate), a, b), routedSum (toIndex (ModTarget::LfoBDepth), a, b),
              routedSum (toIndex (ModTarget::LfoBPhase), a, b), samples);
    lfos[1].advance (samples);
}

float ModRouting::globalMod (int target) const noexcept
{
    if (! isModTarget (target))
        return 0.0f;
    const auto t = static_cast<size_t> (target);
    // Unlike `routedSum`, this leaves out envelope routes, which do not reach targets handled by
    // the voices. It reads the LFO values as they stand after the latest advance.
    return hostMod[t] + routeAmount[t][0] * lfos[0].getValue() + routeAmount[t][1] * lfos[1].getValue();
}

void ModRouting::fillGlobalMod (TargetValues& out, bool clear) const noexcept
{
    for (int t = 0; t < kNumModTargets; ++t)
        out[static_cast<size_t> (t)] = clear ? 0.0f : globalMod (t);
}

void ModRouting::applyReverbMod (Reverb* reverb) noexcept
{
    const float a = lfos[0].getValue();
    const float b = lfos[1].getValue();
    const bool none = routesNothing();
    // The offsets are worked out even for a silent reverb, so the getters always report the
    // current pair. Only an audible reverb receives them.
    reverbMixOffset = none ? 0.0f : routedSum (toIndex (ModTarget::ReverbMix), a, b);
    reverbDecayOffset = none ? 0.0f : routedSum (toIndex (ModTarget::ReverbDecay), a, b);
    if (reverb != nullptr && reverb->isAudible())
        reverb->setModulation (reverbMixOffset, reverbDecayOffset);
}

void ModRouting::publishLfos() noexcept
{
    for (size_t l = 0; l < lfos.size(); ++l)
    {
        publishedLfoLevel[l].store (lfos[l].getValue(), kRelaxed);
        // The phase is stored as a float in its own atomic, separately from the level, so a reader
        // may see a level and a phase from different blocks.
        publishedLfoPhase[l].store (static_cast<float> (lfos[l].getPhase()), kRelaxed);
    }
}

void ModRouting::publishMod (const Voice* newest, bool live) noexcept
{
    // With no voice and nothing live every level is 0: a bank at rest writes them once.
    const bool zero = newest == nullptr && ! live
                      && std::all_of (sourceLevel.begin(), sourceLevel.end(), [] (float level) { return level == 0.0f; });
    if (zero && publishedZero)
        return;
    // `publishedZero` stays true only while consecutive calls would write all zeros. The first
    // non-zero call clears it and forces the next zero state to be written once.
    publishedZero = zero;

    const float a = lfos[0].getValue();
    const float b = lfos[1].getValue();
    // Target 0 is always published as 0; the loop starts at 1.
    publishedModLevel[0].store (0.0f, kRelaxed);
    for (int t = 1; t < kNumModTargets; ++t)
    {
        const float routed = live ? routedSum (t, a, b) : 0.0f;
        float envelope = 0.0f;
        // The newest voice's envelope counts only while its stage for that target is not idle. It
        // is scaled by that voice's depth for the same target.
        if (newest != nullptr && newest->getEnvelopeStage (modTarget (t)) != EnvelopeStage::Idle)
            envelope = newest->getEnvelopeLevel (modTarget (t)) * newest->getModDepth (modTarget (t));
        publishedModLevel[static_cast<size_t> (t)].store (finiteOrZero (routed + envelope), kRelaxed);
    }
    for (size_t s = 0; s + 1 < sourceLevel.size(); ++s)
        publishedSourceLevel[s].store (sourceLevel[s], kRelaxed);
    // The last source is written with release after the others. A reader that acquires that level
    // therefore also sees the earlier source stores.
    publishedSourceLevel.back().store (sourceLevel.back(), std::memory_order_release);
}

float ModRouting::getLfoLevel (LfoId id) const noexcept
{
    return static_cast<int> (id) > 1 ? 0.0f : publishedLfoLevel[index (id)].load (kRelaxed);
}

float ModRouting::getLfoPhase (LfoId id) const noexcept
{
    return static_cast<int> (id) > 1 ? 0.0f : publishedLfoPhase[index (id)].load (kRelaxed);
}

float ModRouting::getModLevel (ModTarget target) const noexcept
{
    const int t = toIndex (target);
    return t < kNumModTargets ? publishedModLevel[static_cast<size_t> (t)].load (kRelaxed) : 0.0f;
}

float ModRouting::getEnvSourceLevel (int source) const noexcept
{
    if (source < 0 || source >= kNumEnvSources)
        return 0.0f;
    return publishedSourceLevel[static_cast<size_t> (source)].load (std::memory_order_acquire);
}

} // namespace mup::dsp
