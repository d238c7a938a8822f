// Voice bank: construction, prepare and reset, the block loop, note allocation and chord playing.
#include "synth/dsp/VoiceBank.h"

#include "synth/dsp/Denormals.h"
#include "synth/dsp/Smoothing.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace mup::dsp
{
namespace
{
// Fallback sample rate, used when prepare is given a rate that is not a finite positive number.
constexpr float kDefaultRate = 48000.0f;
constexpr float kVoiceAmplitude = 0.15f;
constexpr float kSubAmplitude = 0.7f;
// Soft-clip knee and range: magnitudes up to 0.8 pass unchanged, and anything above is squeezed
// into the band from 0.8 to 1.0.
constexpr float kClipKnee = 0.8f;
constexpr float kClipRange = 0.2f;
// Hz tolerances for matching a sounding voice to a note: 0.5 Hz for single-note calls, 1.0 Hz for
// chord matching.
constexpr float kMatchHz = 0.5f;
constexpr float kChordMatchHz = 1.0f;

// A NaN rate fails rate > 0 and an infinite one fails isfinite, so both fall back to 48000.
float usableRate (float rate) noexcept { return rate > 0.0f && std::isfinite (rate) ? rate : kDefaultRate; }
} // namespace

// The order matters: prepare sets rate-dependent state and gainStep before routing.reset restarts
// the LFOs, and applyQuality then turns PolyBLEP on for all 33 voices.
VoiceBank::VoiceBank()
{
    for (auto& part : partPublished)
        for (auto& v : part)
            v.store (0.0f, std::memory_order_relaxed);
    // Amplitude is the one target whose default depth is 1.0, so a voice that returns to the
    // bank's defaults keeps a full amplitude envelope.
    defaults[static_cast<size_t> (ModTarget::Amplitude)].depth = 1.0f;

    for (auto& v : voices)
        v.setMasterAmplitude (kVoiceAmplitude);
    subVoice.setMasterAmplitude (kSubAmplitude);
    prepare (kDefaultRate);
    routing.reset();
    applyQuality (AudioQuality::Smooth);
}

//==============================================================================
void VoiceBank::prepare (float rate) noexcept
{
    wake();
    sampleRate = usableRate (rate);
    forAllVoices ([this] (Voice& v) { v.setSampleRate (sampleRate); });
    routing.prepare (sampleRate);
    reverb.prepare (sampleRate);
    prepareMixStages (sampleRate);
    // A 5 ms gain ramp: at 48000 Hz that is 240 samples, a step of 1/240 per sample, matching the
    // field's initial value.
    gainStep = 1.0f / (sampleRate * 0.005f);
}

void VoiceBank::reset() noexcept
{
    // Commands queued before the reset are applied first and then cleared; left queued, a stale
    // note would start on the next block.
    drainCommands();

    forAllVoices ([] (Voice& v) { v.reset(); });
    subOscillatorEnabled.store (false, std::memory_order_relaxed);
    // Clearing the remembered chord means the next retriggered chord has no previous notes to
    // glide from.
    previousCount = 0;
    lfoApplied = false;
    // The reset voices hold no LFO values, whatever sleeping blocks owed them.
    lfoModOwed = false;
    quiet = false;
    asleep = false;

    // Restarts both LFOs and clears host modulation, source levels and the reverb pair.
    routing.reset();
    // Zeroing the host values comes before the per-part refresh, so each part's state is rebuilt
    // from the cleared values.
    for (auto& host : partHostMod)
        host.fill (0.0f);
    for (int p = 0; p < kNumParts; ++p)
        refreshPartModOn (p);

    reverb.setModulation (0.0f, 0.0f);
    reverb.reset();
    resetMixStages();

    // Publishing straight away lets readers on other threads see the reset levels without waiting
    // for a block.
    publishLfos();
    publishMod();
}

void VoiceBank::applyQuality (AudioQuality q) noexcept
{
    wake();
    quality = q;
    forAllVoices ([q] (Voice& v) { v.setUsePolyBLEP (q != AudioQuality::Legacy); });
}

//==============================================================================
void VoiceBank::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    // The flush guard spans the whole call, and commands are drained before the argument checks,
    // so queued changes apply even for a block with no buffers.
    ScopedFlushDenormals noDenormals;
    drainCommands();
    if (channels == nullptr || numChannels < 1 || numSamples < 1 || channels[0] == nullptr)
        return;

    // Each non-null channel is zeroed because the voices render into the same buffers one after
    // another; a sleeping block relies on this zeroing to leave silence.
    for (int ch = 0; ch < numChannels; ++ch)
        if (channels[ch] != nullptr)
            std::fill_n (channels[ch], numSamples, 0.0f);

    routing.setTempoBpm (tempoBpm.load (std::memory_order_relaxed));
    const float gainTarget = targetGain.load (std::memory_order_relaxed);

    const bool wasAsleep = asleep;
    // wasAsleep tells sleepBlock whether this is the first sleeping block after one that ran in
    // full.
    asleep = canSleep (gainTarget);
    if (asleep)
    {
        sleepBlock (channels[0], numChannels >= 2 ? channels[1] : nullptr, numSamples, gainTarget, ! wasAsleep);
        return;
    }

    // Without a reason to pan, voices render mono into the left buffer only, and the final copy
    // loop fills the other channels.
    const bool stereo = numChannels >= 2 && channels[1] != nullptr && stereoWanted();
    float* left = channels[0];
    float* right = stereo ? channels[1] : nullptr;

    // With no live LFO modulation the voices render the whole block in one pass; if the previous
    // block handed LFO values to the voices, applyLfoMod(true) clears them first.
    if (! lfoModulating())
    {
        if (lfoApplied)
            applyLfoMod (true);
        updateSourceLevels();
        advanceLfos (numSamples);
        renderVoices (left, right, numSamples);
    }
    else
    {
        // Live modulation is refreshed every slice, e.g. a 100-sample block runs as slices of 32,
        // 32, 32 and 4 samples.
        for (int pos = 0; pos < numSamples; pos += kSliceLength)
        {
            const int length = std::min (kSliceLength, numSamples - pos);
            updateSourceLevels();
            advanceLfos (length);
            applyLfoMod (false);
            renderVoices (left + pos, right != nullptr ? right + pos : nullptr, length);
        }
    }

    publishLfos();
    publishMod();

    // A switched-off sub voice finishes its release instead of being cut off mid-note.
    if (subOscillatorEnabled.load (std::memory_order_relaxed) || subVoice.isActive())
    {
        if (right != nullptr)
            subVoice.render (left, right, numSamples);
        else
            subVoice.render (left, numSamples);
    }

    // Reverb modulation is applied before the reverb runs, and the reverb is skipped entirely
    // while it is inaudible.
    applyReverbMod();
    if (reverb.isAudible())
        reverb.process (left, right, numSamples);

    processMixStages (left, right, numSamples);

    // Clipping comes before the gain stage, so a gain below 1 scales output that has already been
    // clipped.
    applyPostProcess (left, numSamples);
    if (right != nullptr)
        applyPostProcess (right, numSamples);
    applyGain (left, right, numSamples, gainTarget);

    // In stereo, channel ch takes channels[ch % 2], so channel 2 copies left and channel 3 copies
    // right; in mono, every channel copies left, and channel 1 in stereo is skipped because its
    // source is itself.
    for (int ch = 1; ch < numChannels; ++ch)
    {
        if (channels[ch] == nullptr)
            continue;
        const float* source = stereo ? channels[ch % 2] : left;
        if (source != channels[ch])
            std::copy_n (source, numSamples, channels[ch]);
    }

    // The reverb and the mix stages change only in full blocks and through commands, which wake the bank.
    quiet = ! anyVoiceSounding() && ! reverb.isAudible() && mixStages.isIdle();
}

bool VoiceBank::anyVoiceSounding() const noexcept
{
    // Unlike hasActiveVoices, this counts the sub voice even when it is switched off, because a
    // releasing sub voice still sounds.
    return subVoice.isActive() || std::any_of (voices.begin(), voices.end(), [] (const Voice& v) { return v.isActive(); });
}

// Requires a finite, non-negative current gain as well as target, since a NaN gain turns zeros
// into NaN.
bool VoiceBank::canSleep (float gainTarget) const noexcept
{
    // A gain that is not a finite non-negative number would not leave silence as silence.
    return sleepAllowed && quiet && std::isfinite (gainTarget) && gainTarget >= 0.0f && std::isfinite (currentGain)
           && currentGain >= 0.0f;
}

void VoiceBank::sleepBlock (float* left, float* right, int count, float gainTarget, bool first) noexcept
{
    // Only a full block or a call that wakes the bank can change these; a voice or a bus stage found
    // sounding here was started by something that does not call wake() first.
    assert (! anyVoiceSounding());
    assert (! reverb.isAudible() && mixStages.isIdle());

    // The steps of a full block, less the voices. What stays as it is while the bank sleeps is done
    // in the first sleeping block only: with no voice sounding the envelope-source levels are 0, the
    // voices hold the source taps the last full block gave them (only a command changes the mask),
    // and the idle mix stages only note that they were idle.
    if (first)
    {
        routing.updateSourceLevels (nullptr);
        processMixStages (left, right, count);
    }
    if (! lfoModulating())
    {
        if (lfoApplied)
            applyLfoMod (true);
        advanceLfos (count);
    }
    else
    {
        // The LFOs run in the slices a full block would give them; the idle voices get only the
        // values of the last slice, when something wakes the bank.
        for (int pos = 0; pos < count; pos += kSliceLength)
            advanceLfos (std::min (kSliceLength, count - pos));
        // lfoApplied makes the next unmodulated block clear the values, and lfoModOwed makes wake
        // hand the newest values to the voices.
        lfoApplied = true;
        lfoModOwed = true;
    }

    publishLfos();
    publishMod();
    applyReverbMod();

    // The gain ramp moves on as it would over the silent samples.
    if (! gainStarted)
    {
        // The first gain ever seen is taken at once rather than ramped from the initial 1.0.
        currentGain = gainTarget;
        gainStarted = true;
    }
    // The ramp advances one step per silent sample and stops once it reaches the target, e.g. a
    // fall from 1 to 0 at 1/240 per step completes within the first 240 samples of a 512-sample
    // sleeping block.
    for (int i = 0; i < count && currentGain != gainTarget; ++i)
        currentGain = approach (currentGain, gainTarget, gainStep);
}

void VoiceBank::wake() noexcept
{
    // Clearing quiet alone stops the next block from sleeping, because canSleep requires quiet.
    quiet = false;
    if (lfoModOwed)
    {
        lfoModOwed = false;
        applyLfoMod (false);
    }
}

void VoiceBank::renderVoices (float* left, float* right, int count) noexcept
{
    for (auto& v : voices)
    {
        if (right != nullptr)
            v.render (left, right, count);
        else
            v.render (left, count);
    }
}

// Stereo is needed when the reverb is audible, when the routing modulates pan, when a live part
// has nonzero pan modulation, or when an active voice has a pan or a pan mod depth.
bool VoiceBank::stereoWanted() const noexcept
{
    if (reverb.isAudible() || routing.panModulated())
        return true;
    for (int p = 0; p < kNumParts; ++p)
        if (partLive[static_cast<size_t> (p)] && partMod (p, toIndex (ModTarget::Pan)) != 0.0f)
            return true;
    for (const auto& v : voices)
        if (v.isActive() && (v.getNotePan() != 0.0f || v.getModDepth (ModTarget::Pan) != 0.0f))
            return true;
    return false;
}

// Keeps the sign through copysign and never outputs more than 1.0 in magnitude, e.g. 1.0 becomes
// 0.8 + 0.2 * tanh(1) ≈ 0.952; NaN fails the comparison and passes through unchanged.
void VoiceBank::applyPostProcess (float* buffer, int count) noexcept
{
    if (buffer == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        const float x = buffer[i];
        const float a = std::fabs (x);
        if (a > kClipKnee)
            buffer[i] = std::copysign (kClipKnee + kClipRange * std::tanh ((a - kClipKnee) / kClipRange), x);
    }
}

void VoiceBank::applyGain (float* left, float* right, int count, float target) noexcept
{
    if (left == nullptr || count < 1)
        return;
    if (! gainStarted)
    {
        currentGain = target;
        gainStarted = true;
    }

    int i = 0;
    // The per-sample ramp runs only while the gain differs from a finite target; a non-finite
    // target leaves currentGain as it is for the whole block.
    for (; i < count && currentGain != target && std::isfinite (target); ++i)
    {
        currentGain = approach (currentGain, target, gainStep);
        left[i] *= currentGain;
        if (right != nullptr)
            right[i] *= currentGain;
    }
    // The rest of the block needs no work if the ramp used up every sample or the gain now sits at
    // exactly 1.0; otherwise a constant multiply covers the remainder, e.g. a ramp from 0.5 to 1.0
    // scales the first 120 samples.
    if (i >= count || currentGain == 1.0f)
        return;
    const float g = currentGain;
    std::for_each (left + i, left + count, [g] (float& x) { x *= g; });
    if (right != nullptr)
        std::for_each (right + i, right + count, [g] (float& x) { x *= g; });
}

//==============================================================================
bool VoiceBank::anyHeld() const noexcept
{
    // Held means sounding and not yet releasing; callers use it to retrigger the LFOs only for the
    // first held note.
    return std::any_of (voices.begin(), voices.end(), [] (const Voice& v) { return v.isActive() && ! v.isReleasing(); });
}

int VoiceBank::countActive() const noexcept
{
    return static_cast<int> (std::count_if (voices.begin(), voices.end(), [] (const Voice& v) { return v.isActive(); }));
}

bool VoiceBank::hasActiveVoices() const noexcept
{
    if (std::any_of (voices.begin(), voices.end(), [] (const Voice& v) { return v.isActive(); }))
        return true;
    // The sub voice counts only while it is enabled, so a sub voice finishing its release after
    // being turned off is not reported.
    return subOscillatorEnabled.load (std::memory_order_relaxed) && subVoice.isActive();
}

int VoiceBank::activeVoiceCount() const noexcept
{
    const bool sub = subOscillatorEnabled.load (std::memory_order_relaxed) && subVoice.isActive();
    return countActive() + (sub ? 1 : 0);
}

void VoiceBank::renewAge (Voice& voice) noexcept
{
    // The counter may wrap; stealVoice measures age as an unsigned difference, so the ordering
    // still holds across the wrap.
    ++noteCounter;
    voice.setAge (noteCounter);
}

Voice* VoiceBank::findFreeVoice() noexcept
{
    for (auto& v : voices)
        if (! v.isActive())
            return &v;
    return nullptr;
}

// Prefers the quietest releasing voice by its amplitude envelope level, then the oldest active
// voice; with no active voice it returns null and callers drop the note.
Voice* VoiceBank::stealVoice() noexcept
{
    Voice* best = nullptr;
    float quietest = 0.0f;
    for (auto& v : voices)
    {
        if (! v.isActive() || ! v.isReleasing())
            continue;
        const float level = v.getEnvelopeLevel (ModTarget::Amplitude);
        if (best == nullptr || level < quietest)
        {
            best = &v;
            quietest = level;
        }
    }
    if (best != nullptr)
        return best;

    std::uint32_t oldest = 0;
    for (auto& v : voices)
    {
        if (! v.isActive())
            continue;
        // Unsigned subtraction gives the count of notes since this voice started, e.g. counter 2
        // and age 0xFFFFFFFE give 4.
        const std::uint32_t elapsed = noteCounter - v.getAge();
        if (best == nullptr || elapsed > oldest)
        {
            best = &v;
            oldest = elapsed;
        }
    }
    return best;
}

Voice* VoiceBank::findVoiceAtFrequency (float frequency, float tolerance) noexcept
{
    // Releasing voices match too, and the first match in array order wins.
    for (auto& v : voices)
        if (v.isActive() && std::fabs (v.getEffectiveFrequency() - frequency) <= tolerance)
            return &v;
    return nullptr;
}

void VoiceBank::noteOnNow (float frequency, float velocity, float pan, int part, float swellSeconds) noexcept
{
    wake();
    // The negated comparison also rejects NaN.
    if (! (frequency > 0.0f))
        return;
    const bool held = anyHeld();

    Voice* voice = nullptr;
    // A held voice of the same part (any part when part < 0) within 0.5 Hz is restarted instead of
    // doubling the note.
    for (auto& v : voices)
    {
        if (v.isActive() && ! v.isReleasing() && (part < 0 || v.getPart() == part)
            && std::fabs (v.getEffectiveFrequency() - frequency) <= kMatchHz)
        {
            voice = &v;
            break;
        }
    }
    if (voice == nullptr)
    {
        // A free voice is used only while below the voice limit; at the limit a voice is stolen
        // instead.
        if (countActive() < maxVoices.load (std::memory_order_relaxed))
            voice = findFreeVoice();
        if (voice == nullptr)
            voice = stealVoice();
        if (voice == nullptr)
            return;
    }

    voice->setNotePan (pan);
    claimVoice (*voice, part);
    voice->noteOn (frequency, velocity, true, 0.0f);
    voice->swellIn (swellSeconds);
    renewAge (*voice);

    // held was read before this note started, so the LFOs restart only when no note was held
    // before.
    if (! held)
        routing.noteOnLfos();
}

void VoiceBank::moveNoteNow (float fromHz, float toHz, float velocity, float pan, int part, float swellSeconds) noexcept
{
    wake();
    if (! (toHz > 0.0f))
        return;
    // The first held voice near fromHz is retuned in place with noteOn's retrigger argument false
    // and glide starting at fromHz; only when none matches does a new note start, which is the
    // only path that uses swellSeconds.
    for (auto& v : voices)
    {
        if (v.isActive() && ! v.isReleasing() && (part < 0 || v.getPart() == part)
            && std::fabs (v.getEffectiveFrequency() - fromHz) <= kMatchHz)
        {
            v.setNotePan (pan);
            v.noteOn (toHz, velocity, false, fromHz);
            return;
        }
    }
    noteOnNow (toHz, velocity, pan, part, swellSeconds);
}

void VoiceBank::noteOffNow (float frequency, int part, float swellOutSeconds) noexcept
{
    wake();
    // Every matching held voice is swelled out, not just the first one found.
    for (auto& v : voices)
        if (v.isActive() && ! v.isReleasing() && (part < 0 || v.getPart() == part)
            && std::fabs (v.getEffectiveFrequency() - frequency) <= kMatchHz)
            v.swellOut (swellOutSeconds);
}

void VoiceBank::releaseAllNow() noexcept
{
    wake();
    forAllVoices ([] (Voice& v) { v.noteOff(); });
}

void VoiceBank::applySubOscillator (bool enabled, float frequency) noexcept
{
    wake();
    subOscillatorEnabled.store (enabled, std::memory_order_relaxed);
    // The sub voice plays an octave below the given frequency, e.g. 220 Hz becomes 110 Hz;
    // enabling with a frequency of zero or less only sets the flag.
    if (enabled && frequency > 0.0f)
        subVoice.noteOn (frequency * 0.5f, 1.0f, true, 0.0f);
    else if (! enabled)
        subVoice.noteOff();
}

void VoiceBank::playNotesNow (const float* frequencies, const float* velocities, int count, PlaybackMode mode, bool legato,
                              bool retrigger) noexcept
{
    // The null check comes before wake, so a rejected call leaves a sleeping bank asleep.
    if (frequencies == nullptr || velocities == nullptr)
        return;
    wake();
    Command::Payload::PlayNotes notes {};
    // A negative count becomes 0 and a large one is capped at kMaxNotes, the payload's array size.
    notes.count = std::clamp (count, 0, Command::kMaxNotes);
    std::copy_n (frequencies, notes.count, notes.frequencies);
    std::copy_n (velocities, notes.count, notes.velocities);
    notes.mode = mode;
    notes.legato = legato;
    notes.retrigger = retrigger;
    doPlayNotes (notes);
}

//==============================================================================
void VoiceBank::doPlayNotes (const Payload::PlayNotes& p) noexcept
{
    // The count is clamped again because a payload taken from the ring may carry any value.
    const int c = std::clamp (p.count, 0, Command::kMaxNotes);
    if (p.retrigger && c > 0)
        routing.noteOnLfos();

    if (p.mode != PlaybackMode::Toggle && p.mode != PlaybackMode::Hold)
    {
        playWithoutVoiceLeading (p, c);
        return;
    }

    // held is read before moveHeldVoices, which releases or retunes the held voices.
    const bool held = anyHeld();
    std::array<bool, Command::kMaxNotes> matched {};
    moveHeldVoices (p, c, matched);

    const int limit = maxVoices.load (std::memory_order_relaxed);
    int active = countActive();
    // A bit per voice index (32 voices fit in 32 bits) keeps voiceForNewNote from handing the same
    // releasing voice to two notes in one chord.
    std::uint32_t chosen = 0;
    for (int i = 0; i < c; ++i)
    {
        if (matched[static_cast<size_t> (i)])
            continue;
        // Releasing voices are preferred only after a full release with no forced retrigger, so
        // the new chord can glide from their pitches.
        Voice* voice = voiceForNewNote (! held && ! p.retrigger, chosen, active, limit);
        if (voice == nullptr)
            break;

        const float glideFrom = glideStartFor (*voice, p.frequencies[i], p.retrigger);
        // noteOn gets false only for a releasing voice taken while nothing was held, without
        // forced retrigger and below the voice limit.
        const bool retrigger = held || p.retrigger || active >= limit || ! voice->isReleasing();
        voice->setOneShotMode (false);
        claimVoice (*voice, -1);
        voice->noteOn (p.frequencies[i], p.velocities[i], retrigger, glideFrom);
        renewAge (*voice);
        chosen |= 1u << voiceIndex (*voice);
    }

    // The remembered chord is the source of the glides for the next chord.
    rememberChord (p, c);
}

void VoiceBank::playWithoutVoiceLeading (const Payload::PlayNotes& p, int c) noexcept
{
    const bool oneShot = p.mode == PlaybackMode::OneShot;
    // One-shot mode releases every voice, including the sub voice, before the new notes start.
    if (oneShot)
        forAllVoices ([] (Voice& v) { v.noteOff(); });
    for (int i = 0; i < c; ++i)
    {
        // Under legato, a voice already within 1 Hz of a note is reused without retrigger and
        // keeps its age.
        Voice* voice = p.legato ? findVoiceAtFrequency (p.frequencies[i], kChordMatchHz) : nullptr;
        const bool reused = voice != nullptr;
        if (voice == nullptr)
            voice = findFreeVoice();
        if (voice == nullptr)
            voice = stealVoice();
        if (voice == nullptr)
            continue;
        voice->setOneShotMode (oneShot);
        claimVoice (*voice, -1);
        voice->noteOn (p.frequencies[i], p.velocities[i], ! reused, 0.0f);
        if (! reused)
            renewAge (*voice);
    }
}

void VoiceBank::moveHeldVoices (const Payload::PlayNotes& p, int c, std::array<bool, Command::kMaxNotes>& matched) noexcept
{
    const auto firstUnmatchedNear = [&] (float hz) {
        for (int j = 0; j < c; ++j)
            if (! matched[static_cast<size_t> (j)] && std::fabs (p.frequencies[j] - hz) <= kChordMatchHz)
                return j;
        return -1;
    };
    const auto nearestUnmatched = [&] (float hz) {
        int nearest = -1;
        float best = 0.0f;
        for (int j = 0; j < c; ++j)
        {
            const float distance = std::fabs (p.frequencies[j] - hz);
            if (! matched[static_cast<size_t> (j)] && (nearest < 0 || distance < best))
            {
                nearest = j;
                best = distance;
            }
        }
        return nearest;
    };

    // Held voices are visited in array order: under legato a voice within 1 Hz of an unmatched
    // note keeps it; with legato or portamento, any other held voice moves to the nearest
    // unmatched note; otherwise it is released. E.g. held 220 and 330 with a legato chord of 220
    // and 440: 220 stays and 330 moves to 440.
    for (auto& voice : voices)
    {
        if (! voice.isActive() || voice.isReleasing())
            continue;
        const float current = voice.getEffectiveFrequency();

        // A common note stays untouched under legato.
        if (p.legato && c > 0)
        {
            // firstUnmatchedNear returns the first unmatched note within 1 Hz, not the closest
            // one.
            const int common = firstUnmatchedNear (current);
            if (common >= 0)
            {
                matched[static_cast<size_t> (common)] = true;
                continue;
            }
        }

        if (! ((p.legato || portamentoOn) && c >= 1))
        {
            voice.noteOff();
            continue;
        }

        const int nearest = nearestUnmatched (current);
        // With more held voices than notes, the extra voices find nothing unmatched and are
        // released.
        if (nearest < 0)
        {
            voice.noteOff();
            continue;
        }
        voice.setOneShotMode (false);
        voice.noteOn (p.frequencies[nearest], p.velocities[nearest], ! p.legato, 0.0f);
        if (! p.legato)
            renewAge (voice);
        matched[static_cast<size_t> (nearest)] = true;
    }
}

Voice* VoiceBank::voiceForNewNote (bool preferReleasing, std::uint32_t chosen, int& active, int limit) noexcept
{
    // After a full release a new chord takes over the releasing voices, so glides start from their pitch.
    if (preferReleasing)
        for (auto& v : voices)
            if (v.isActive() && v.isReleasing() && (chosen & (1u << voiceIndex (v))) == 0)
                return &v;

    Voice* voice = nullptr;
    // active is raised only when a free voice is taken, so later notes in the same chord see the
    // new count against the limit.
    if (active < limit)
    {
        voice = findFreeVoice();
        if (voice != nullptr)
            ++active;
    }
    return voice != nullptr ? voice : stealVoice();
}

float VoiceBank::glideStartFor (const Voice& voice, float frequency, bool retrigger) const noexcept
{
    // Without a forced retrigger, only a releasing voice supplies a glide start (its current
    // pitch); the return value is 0.0f otherwise.
    if (! retrigger)
        return voice.isReleasing() ? voice.getEffectiveFrequency() : 0.0f;
    if (! portamentoOn || previousCount <= 0)
        return 0.0f;

    float from = 0.0f;
    float best = 0.0f;
    // The nearest note of the previous chord wins, e.g. previous 220 and 330 with a new note at
    // 300 gives 330.
    for (int k = 0; k < previousCount; ++k)
    {
        const float distance = std::fabs (previousChord[static_cast<size_t> (k)] - frequency);
        if (k == 0 || distance < best)
        {
            best = distance;
            from = previousChord[static_cast<size_t> (k)];
        }
    }
    return from;
}

void VoiceBank::rememberChord (const Payload::PlayNotes& p, int c) noexcept
{
    // c is at most kMaxNotes, the size of previousChord, so the copy stays inside the array.
    previousCount = c;
    std::copy_n (p.frequencies, c, previousChord.begin());
}

} // namespace mup::dsp
