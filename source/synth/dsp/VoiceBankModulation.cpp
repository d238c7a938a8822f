// Voice bank: LFO and host modulation handed to the voices, publishing, the eight parts, and the
// stage order with its mix-bus stages.
#include "synth/dsp/VoiceBank.h"

#include "synth/dsp/Smoothing.h"

#include <algorithm>
#include <cmath>

namespace mup::dsp
{
namespace
{
// Relaxed order makes each published float atomic on its own but orders nothing between targets,
// so a reader may mix values from two passes.
constexpr auto kRelaxed = std::memory_order_relaxed;
} // namespace

//==============================================================================
void VoiceBank::advanceLfos (int samples) noexcept { routing.advanceLfos (samples); }

// The routing decides, told whether any part has live modulation; publishMod passes the answer on
// as the gate for the global term in part levels.
bool VoiceBank::lfoModulating() const noexcept { return routing.isModulating (anyPartMod()); }

void VoiceBank::setHostModNow (const float* values) noexcept
{
    wake();
    routing.setHostMod (values);
}

void VoiceBank::applyReverbMod() noexcept { routing.applyReverbMod (&reverb); }

void VoiceBank::publishLfos() noexcept { routing.publishLfos(); }

// A part of 0 or more limits the search to that part; a negative part takes every active voice
// except those on isolated parts. Returns null when none qualifies.
const Voice* VoiceBank::newestVoice (int part) const noexcept
{
    const Voice* newest = nullptr;
    std::uint32_t youngest = 0;
    for (const auto& v : voices)
    {
        if (! v.isActive())
            continue;
        const int p = v.getPart();
        if (part >= 0 ? p != part : (validPart (p) && isolated[static_cast<size_t> (p)]))
            continue;
        // Unsigned subtraction survives wraparound: noteCounter 3 after wrapping and an age of
        // 4294967294 give elapsed 5. The strict comparison below keeps the earlier voice on ties.
        const std::uint32_t elapsed = noteCounter - v.getAge();
        if (newest == nullptr || elapsed < youngest)
        {
            newest = &v;
            youngest = elapsed;
        }
    }
    return newest;
}

// Voices get the tap mask only when it differs from the one last handed out; the probe's mutable
// getVoice resets sourceTapsGiven after outside changes to a voice.
std::uint8_t VoiceBank::syncSourceTaps() noexcept
{
    const auto mask = routing.sourceTapMask();
    if (mask != sourceTapsGiven)
    {
        for (auto& v : voices)
            v.setSourceTaps (mask);
        sourceTapsGiven = mask;
    }
    return mask;
}

void VoiceBank::updateSourceLevels() noexcept
{
    // Without taps every voice's source levels are 0, as they are without a newest voice.
    const auto mask = syncSourceTaps();
    routing.updateSourceLevels (mask != 0 ? newestVoice (-1) : nullptr);
}

void VoiceBank::applyLfoMod (bool clear) noexcept
{
    // With clear set, every voice gets only this global array and the part arrays keep their old
    // contents.
    routing.fillGlobalMod (globalValues, clear);

    if (! clear)
    {
        const float a = routing.getLfo (LfoId::A).getValue();
        const float b = routing.getLfo (LfoId::B).getValue();
        for (size_t p = 0; p < kNumParts; ++p)
        {
            if (! partLive[p])
                continue;
            auto& x = partValues[p];
            x[0] = 0.0f;
            // Example: global 0.2, host 0.1, route A 0.5 with LFO A at 0.4 and route B 0 give 0.5;
            // an isolated part drops the 0.2. Target 0 stays 0.
            for (size_t t = 1; t < kNumModTargets; ++t)
                x[t] = (isolated[p] ? 0.0f : globalValues[t]) + partHostMod[p][t] + partRouteAmount[p][t][0] * a
                       + partRouteAmount[p][t][1] * b;
        }
    }

    // Clear or an invalid part gives the global array, a live part its own array, an isolated part
    // without live modulation the zero array, and any other part the global array.
    for (auto& v : voices)
    {
        const float* values = globalValues.data();
        const int part = v.getPart();
        if (! clear && validPart (part))
        {
            if (partLive[static_cast<size_t> (part)])
                values = partValues[static_cast<size_t> (part)].data();
            else if (isolated[static_cast<size_t> (part)])
                values = zeroValues.data();
        }
        v.setLfoMod (values);
    }
    lfoApplied = ! clear;
}

void VoiceBank::publishMod() noexcept
{
    // While asleep no newest voice is passed, so voice envelopes add nothing to any published
    // level.
    const bool live = lfoModulating();
    routing.publishMod (asleep ? nullptr : newestVoice (-1), live);
    publishParts (live);
}

void VoiceBank::publishParts (bool live) noexcept
{
    for (int p = 0; p < kNumParts; ++p)
    {
        const auto pi = static_cast<size_t> (p);
        auto& published = partPublished[pi];
        // A part with no isolation, no live modulation and no enabled envelope publishes zeros,
        // written once and then skipped through partPublishedZero until it changes state again.
        if (! isolated[pi] && ! partLive[pi] && ! partOverrides[pi])
        {
            if (! partPublishedZero[pi])
                for (auto& level : published)
                    level.store (0.0f, kRelaxed);
            partPublishedZero[pi] = true;
            continue;
        }
        partPublishedZero[pi] = false;

        const Voice* newest = asleep ? nullptr : newestVoice (p);
        published[0].store (0.0f, kRelaxed);
        for (int t = 1; t < kNumModTargets; ++t)
        {
            const auto ti = static_cast<size_t> (t);
            if (! isolated[pi] && ! partEnvelopes[pi][ti].enabled && ! partLive[pi])
            {
                published[ti].store (0.0f, kRelaxed);
                continue;
            }
            // The level sums the global and envelope-route terms unless the part is isolated or
            // live is false, then the part's own modulation, then the newest voice's envelope
            // level times its depth while that envelope is not idle; a non-finite sum publishes 0.
            float level = 0.0f;
            if (! isolated[pi] && live)
                level += routing.globalMod (t) + routing.envRouteMod (modTarget (t));
            if (partLive[pi])
                level += partMod (p, t);
            if (newest != nullptr && newest->getEnvelopeStage (modTarget (t)) != EnvelopeStage::Idle)
                level += newest->getEnvelopeLevel (modTarget (t)) * newest->getModDepth (modTarget (t));
            published[ti].store (finiteOrZero (level), kRelaxed);
        }
    }
}

float VoiceBank::getPartModLevel (int part, ModTarget target) const noexcept
{
    const int t = toIndex (target);
    if (! validPart (part) || t >= kNumModTargets)
        return 0.0f;
    return partPublished[static_cast<size_t> (part)][static_cast<size_t> (t)].load (kRelaxed);
}

//==============================================================================
void VoiceBank::putEnvelope (Voice& voice, int target, float attack, float decay, float sustain, float release, float depth,
                             bool inverted) noexcept
{
    // Amplitude drives the voice's own ADSR setters; any other target drives its modulation
    // envelope. Depth and inversion are set either way.
    if (target == toIndex (ModTarget::Amplitude))
    {
        voice.setAttackTime (attack);
        voice.setDecayTime (decay);
        voice.setSustainLevel (sustain);
        voice.setReleaseTime (release);
    }
    else
    {
        voice.setModEnvelope (modTarget (target), attack, decay, sustain, release);
    }
    voice.setModDepth (modTarget (target), depth);
    voice.setInverted (modTarget (target), inverted);
}

// overrideMask keeps one bit per target that carries part settings on this voice: an owned target
// gets the part envelope or a fallback and sets its bit; an unowned target with its bit set gets
// the defaults back and clears it, so defaults are rewritten only on that change.
void VoiceBank::claimVoice (Voice& voice, int part) noexcept
{
    voice.setPart (part);
    const int index = voiceIndex (voice);
    if (index < 0 || index >= kNumVoices)
        return; // the sub voice never carries part settings
    auto& mask = overrideMask[static_cast<size_t> (index)];

    for (int t = 1; t < kNumModTargets; ++t)
    {
        const auto ti = static_cast<size_t> (t);
        // Target 3 gives bit 8; the shift needs kNumModTargets to stay at or below 64.
        const std::uint64_t bit = std::uint64_t { 1 } << t;
        if (partOwns (part, t))
        {
            const auto& e = partEnvelopes[static_cast<size_t> (part)][ti];
            // Part envelopes go in uninverted with their own depth; a source outside 0 to
            // kNumEnvSources - 1 is not set.
            if (e.enabled)
            {
                putEnvelope (voice, t, e.attack, e.decay, e.sustain, e.release, e.depth, false);
                if (e.source >= 0 && e.source < kNumEnvSources)
                    voice.setModSource (modTarget (t), e.source, e.depth);
            }
            else if (t == toIndex (ModTarget::Amplitude))
            {
                // An isolated part plays plain notes: short attack and release, full level.
                putEnvelope (voice, t, 0.005f, 0.0f, 1.0f, 0.02f, 1.0f, false);
            }
            else
            {
                // Only isolated parts reach here with a disabled envelope: the target keeps the
                // default times but gets depth 0.
                const auto& d = defaults[ti];
                putEnvelope (voice, t, d.attack, d.decay, d.sustain, d.release, 0.0f, false);
            }
            mask |= bit;
        }
        else if ((mask & bit) != 0)
        {
            // Restoring brings back the default depth, inversion and, when the default source is
            // non-negative, the source and its amount.
            const auto& d = defaults[ti];
            putEnvelope (voice, t, d.attack, d.decay, d.sustain, d.release, d.depth, d.inverted);
            if (d.source >= 0)
                voice.setModSource (modTarget (t), d.source, d.amount);
            mask &= ~bit;
        }
    }
}

bool VoiceBank::partOwns (int part, int target) const noexcept
{
    if (! validPart (part) || ! isModTarget (target))
        return false;
    return isolated[static_cast<size_t> (part)] || partEnvelopes[static_cast<size_t> (part)][static_cast<size_t> (target)].enabled;
}

void VoiceBank::setPartEnvelopeNow (int part, ModTarget target, const PartEnvelope& envelope) noexcept
{
    const int t = toIndex (target);
    if (! validPart (part) || ! isModTarget (t))
        return;
    wake();
    auto& envelopes = partEnvelopes[static_cast<size_t> (part)];
    envelopes[static_cast<size_t> (t)] = envelope;
    // publishParts keeps a part's levels live while any of its envelopes is enabled.
    partOverrides[static_cast<size_t> (part)] =
        std::any_of (envelopes.begin(), envelopes.end(), [] (const PartEnvelope& e) { return e.enabled; });
    // Sounding notes of the part are re-claimed at once, taking the new envelope or getting
    // defaults back.
    for (auto& v : voices)
        if (v.isActive() && v.getPart() == part)
            claimVoice (v, part);
}

void VoiceBank::setPartIsolatedNow (int part, bool isolate) noexcept
{
    if (! validPart (part) || isolated[static_cast<size_t> (part)] == isolate)
        return;
    wake();
    isolated[static_cast<size_t> (part)] = isolate;
    for (auto& v : voices)
    {
        if (! v.isActive() || v.getPart() != part)
            continue;
        claimVoice (v, part);
        // Zeroing now keeps isolated voices from hearing global modulation until the next
        // applyLfoMod.
        if (isolate)
            v.setLfoMod (zeroValues.data());
    }
}

void VoiceBank::setPartLfoRouteNow (int part, LfoId lfo, ModTarget target, float amount) noexcept
{
    const int t = toIndex (target);
    if (! validPart (part) || static_cast<int> (lfo) > 1 || ! isModTarget (t))
        return;
    wake();
    partRouteAmount[static_cast<size_t> (part)][static_cast<size_t> (t)][static_cast<size_t> (lfo)] =
        std::isfinite (amount) ? std::clamp (amount, -1.0f, 1.0f) : 0.0f;
    refreshPartModOn (part);
}

void VoiceBank::setPartHostModNow (int part, const float* values) noexcept
{
    // values must hold kNumModTargets floats; slot 0 is ignored and non-finite entries become 0.
    if (! validPart (part) || values == nullptr)
        return;
    wake();
    auto& host = partHostMod[static_cast<size_t> (part)];
    host[0] = 0.0f;
    for (size_t t = 1; t < kNumModTargets; ++t)
        host[t] = finiteOrZero (values[t]);
    refreshPartModOn (part);
}

void VoiceBank::refreshPartModOn (int part) noexcept
{
    if (! validPart (part))
        return;
    const auto p = static_cast<size_t> (part);
    bool live = false;
    // Live reflects settings, not output: a non-zero route counts even while its LFO sits at 0.
    for (size_t t = 1; t < kNumModTargets && ! live; ++t)
        live = partHostMod[p][t] != 0.0f || partRouteAmount[p][t][0] != 0.0f || partRouteAmount[p][t][1] != 0.0f;
    partLive[p] = live;
}

bool VoiceBank::anyPartMod() const noexcept
{
    return std::any_of (partLive.begin(), partLive.end(), [] (bool live) { return live; });
}

// The same part sum as in applyLfoMod without the global term, with LFO values read now; 0 for
// parts that are not live.
float VoiceBank::partMod (int part, int target) const noexcept
{
    if (! validPart (part) || ! partLive[static_cast<size_t> (part)] || target < 0 || target >= kNumModTargets)
        return 0.0f;
    const auto p = static_cast<size_t> (part);
    const auto t = static_cast<size_t> (target);
    return partHostMod[p][t] + partRouteAmount[p][t][0] * routing.getLfo (LfoId::A).getValue()
           + partRouteAmount[p][t][1] * routing.getLfo (LfoId::B).getValue();
}

//==============================================================================
void VoiceBank::applyFxOrder() noexcept
{
    // A stage's index in stageOrder, or 3 if absent. Order VoiceSum, Filter, Distortion gives ps
    // 0, pf 1, pd 2: filter before distortion, neither inside the voice, and placement true, true,
    // true.
    const auto position = [this] (FxStage s) { return static_cast<int> (std::find (stageOrder.begin(), stageOrder.end(), s) - stageOrder.begin()); };
    const int pf = position (FxStage::Filter);
    const int pd = position (FxStage::Distortion);
    const int ps = position (FxStage::VoiceSum);

    forAllVoices ([&] (Voice& v) {
        v.setChainOrderFilterFirst (pf < pd);
        v.setFilterInVoice (pf < ps);
        v.setDistortionInVoice (pd < ps);
    });
    mixStages.setPlacement (ps < pf, ps < pd, pf < pd);
}

void VoiceBank::processMixStages (float* left, float* right, int count) noexcept
{
    MixStages::Modulation m;
    // Only the routing's bank-wide levels reach the mix stages; part levels play no part here.
    m.cutoff = routing.getModLevel (ModTarget::Cutoff);
    m.resonance = routing.getModLevel (ModTarget::Resonance);
    m.filterMix = routing.getModLevel (ModTarget::FilterMix);
    m.drive = routing.getModLevel (ModTarget::Drive);
    m.distortionMix = routing.getModLevel (ModTarget::DistortionMix);
    m.distortionStyle = routing.getModLevel (ModTarget::DistortionStyle);
    mixStages.process (left, right, count, m);
}

void VoiceBank::resetMixStages() noexcept { mixStages.reset(); }

void VoiceBank::prepareMixStages (float rate) noexcept { mixStages.prepare (rate); }

} // namespace mup::dsp
