// The synthesizer facade: mirrors, chord logic, command hand-over and the render entry point.
#include "synth/SynthCore.h"
#include "synth/SynthRanges.h"

#include "synth/dsp/DelayLine.h"
#include "synth/dsp/Denormals.h"
#include "synth/dsp/OutputLimiter.h"

#include <algorithm>
#include <bitset>
#include <cmath>

namespace mup
{

namespace
{
using adapter::noteFrequency;

// Reference pitch for key tracking: noteFrequency(60) is about this value, so a root on C4 keeps
// the cutoff and a root an octave up doubles it.
constexpr float kMiddleC = 261.63f;
constexpr std::uint32_t kScopeMask = SynthCore::kScopeLength - 1;
// Scope positions wrap with `& kScopeMask`, which works only when the length is a power of two.
static_assert ((SynthCore::kScopeLength & kScopeMask) == 0, "the scope ring wraps by masking");

/** Drains after this many commands while rebuilding, so a rebuild never needs more than the ring holds. */
constexpr int kRebuildBatch = 64;

/** Clamp in which a NaN becomes the lower bound. */
float clampNan (float v, float lo, float hi) noexcept { return std::fmin (std::fmax (v, lo), hi); }

// Reduces notes to pitch classes. The double modulo maps negative notes into 0..11, e.g. -1 → ((-1
// % 12) + 12) % 12 = 11. Octaves and duplicates collapse into one bit.
std::bitset<12> pitchClasses (const std::vector<int>& notes)
{
    std::bitset<12> set;
    for (int n : notes)
        set.set (static_cast<size_t> (((n % 12) + 12) % 12));
    return set;
}

int index (SynthCore::OscId id) noexcept { return static_cast<int> (id); }
int index (SynthCore::LfoId id) noexcept { return static_cast<int> (id); }
int index (SynthCore::ModTarget t) noexcept { return static_cast<int> (t); }
} // namespace

// Equality ignores order, octave and count: {60, 64, 67} and {67, 72, 76} both give bits 0, 4 and
// 7, so they match.
bool samePitchClassSet (const std::vector<int>& a, const std::vector<int>& b) { return pitchClasses (a) == pitchClasses (b); }

//==============================================================================
SynthCore::SynthCore()
    : midiHandler (bank)
{
    // The drop hook is wired before anything below queues a command, so drops during construction
    // are reported too.
    bank.onCommandDropped = [this] { commandsDropped(); };
    bank.prepare (sampleRate);
    fx.setChain (nullptr, 0);
    fx.prepare (sampleRate);

    // The first block applies these; the audio engine rebuilds them from the mirrors anyway.
    bank.setEnvelope (envAttack, envDecay, envSustain, envRelease);
    bank.setFilterType (filterType);
    bank.setFilterStyle (filterStyle);
    bank.setFilterCutoff (filterCutoff);
    bank.setFilterResonance (filterResonance);
    bank.setFilterMix (filterMix);
    bank.setDistortionStyle (distortionStyle);
    bank.setDistortionDrive (distortionDrive);
    bank.setDistortionMix (distortionMix);
    bank.setDistortionLevel (distortionLevel);
    bank.setDistortionEnabled (distortionEnabled);
    bank.setEffectOrder (effectOrder[0], effectOrder[1], effectOrder[2]);

    updateEffectiveMaxVoices();
    bank.setAudioQuality (audioQuality);

    // The Osc1 mirrors start from the single-oscillator fields, so both views agree before the
    // oscillators are queued.
    oscWaveform[0] = waveform;
    oscShape[0] = shape;
    for (int i = 0; i < 2; ++i)
        bank.setOscillator (static_cast<OscId> (i), oscWaveform[i], oscFoot[i], oscLevel[i], oscShape[i]);
    bank.setOsc2DetuneCents (osc2DetuneCents);

    queueLfo (LfoId::A);
    queueLfo (LfoId::B);
    // Takes the drop counter as the baseline, so drops from the constructor's burst do not make
    // serviceCommandQueue resend.
    droppedSeen = bank.getDroppedCommands();
}

SynthCore::~SynthCore() = default;

//==============================================================================
juce::StringArray SynthCore::getDeviceNames() { return {}; }
void SynthCore::rescanDevices() {}
int SynthCore::getCurrentDeviceIndex() { return 0; }
bool SynthCore::setDevice (int) { return false; }
void SynthCore::applyAudioQualitySettings() {}

//==============================================================================
void SynthCore::playChordExplicit (const std::vector<int>& notes, const std::vector<float>& velocities,
                                   const std::vector<int>& chordNotes, bool legatoOn, bool retrigger)
{
    // A disabled synth or an empty chord queues nothing and leaves the history as it was.
    if (! enabled.load (std::memory_order_acquire) || notes.empty())
        return;

    // Toggle-off. In Toggle mode with retrigger and no legato, a chord with the same pitch-class
    // set as the last one releases everything and clears the history. Playing C-E-G and then E-G-C
    // silences the first chord instead of replaying it.
    if (retrigger && ! legatoOn && playbackMode == PlaybackMode::Toggle && ! noteHistory.empty())
    {
        std::vector<int> history;
        history.reserve (noteHistory.size());
        for (const auto& text : noteHistory)
            history.push_back (text.getIntValue());
        if (mup::samePitchClassSet (chordNotes, history))
        {
            queueReleaseAll();
            noteHistory.clear();
            return;
        }
    }

    std::vector<float> freqs;
    freqs.reserve (notes.size());
    for (int n : notes)
        freqs.push_back (noteFrequency (n));

    // Key tracking scales only the reported cutoff by the first note. With cutoff 1000 and a first
    // note of 523.25 Hz the result is about 2000. The bank still receives the plain cutoff.
    effectiveCutoff = keyTrackEnabled ? filterCutoff * freqs[0] / kMiddleC : filterCutoff;
    if (queueOpen())
        bank.setFilterCutoff (filterCutoff);
    if (onEffectiveCutoff)
        onEffectiveCutoff (effectiveCutoff);

    // Takes the smallest of the note count, the velocity count and kMaxChordNotes, so playNotes
    // never reads past either array. For example, 5 notes with 3 velocities play 3 voices.
    const auto n = std::min ({ freqs.size(), velocities.size(), static_cast<size_t> (kMaxChordNotes) });
    if (queueOpen())
    {
        bank.playNotes (freqs.data(), velocities.data(), static_cast<int> (n), playbackMode, legatoOn, retrigger);
        // The sub oscillator follows the first note's frequency. Enabling it only sets a flag, so
        // it sounds from the next chord on.
        if (subOscillatorEnabled)
            bank.enableSubOscillator (true, freqs[0]);
    }

    // The history holds chordNotes, not the played notes, because the toggle test compares against
    // these.
    noteHistory.clear();
    for (int c : chordNotes)
        noteHistory.push_back (juce::String (c));
    // Text order on purpose: getCurrentRootFreq reports the first entry, which for a chord spanning
    // notes below and above 100 is the three-digit note; the same-chord test ignores the order.
    std::sort (noteHistory.begin(), noteHistory.end());
}

void SynthCore::addVoice (float frequency, float velocity)
{
    // A single voice always goes in as Toggle with retrigger, whatever the current playback mode.
    if (queueOpen())
        bank.playNotes (&frequency, &velocity, 1, PlaybackMode::Toggle, false, true);
}

void SynthCore::releaseFrequency (float frequency)
{
    if (queueOpen())
        bank.releaseOne (frequency);
}

void SynthCore::releaseAll() { queueReleaseAll(); }

void SynthCore::releaseResources() { queueReleaseAll(); }

void SynthCore::resetNoteHistory() { noteHistory.clear(); }

void SynthCore::notePlayedChordNow (int midiNote)
{
    // Clearing the history stops the next chord from matching as a toggle-off. Only the cutoff
    // mirror and its callback change; nothing is queued.
    noteHistory.clear();
    effectiveCutoff = keyTrackEnabled ? filterCutoff * noteFrequency (midiNote) / kMiddleC : filterCutoff;
    if (onEffectiveCutoff)
        onEffectiveCutoff (effectiveCutoff);
}

float SynthCore::getCurrentRootFreq() const
{
    // Reads the first entry after text sorting, e.g. "100" sorts before "60", so for {60, 100} the
    // root is note 100.
    return noteHistory.empty() ? 0.0f : noteFrequency (noteHistory.front().getIntValue());
}

void SynthCore::setEnabled (bool shouldBeEnabled)
{
    // This release store pairs with the acquire loads in playChordExplicit and playChordNow.
    enabled.store (shouldBeEnabled, std::memory_order_release);
    if (! shouldBeEnabled)
        queueReleaseAll();
}

void SynthCore::setPlaybackMode (PlaybackMode mode)
{
    playbackMode = mode;
    // Changing the mode releases all notes and forgets the history, so toggle comparisons start
    // fresh.
    queueReleaseAll();
    noteHistory.clear();
}

// Bypasses the queue with the bank's immediate calls and uses a stack array, so it allocates
// nothing. It neither records history nor updates the cutoff.
void SynthCore::playChordNow (const int* notes, const float* velocities, int count, bool legatoOn, bool retrigger) noexcept
{
    if (count <= 0 || notes == nullptr || velocities == nullptr || ! enabled.load (std::memory_order_acquire))
        return;
    // Chords are cut to kMaxChordNotes; velocities must hold at least that many entries.
    const int n = std::min (count, kMaxChordNotes);
    float freqs[kMaxChordNotes] {};
    for (int i = 0; i < n; ++i)
        freqs[i] = noteFrequency (notes[i]);
    bank.playNotesNow (freqs, velocities, n, playbackMode, legatoOn, retrigger);
    if (subOscillatorEnabled)
        bank.applySubOscillator (true, freqs[0]);
}

void SynthCore::releaseAllNow() noexcept { bank.releaseAllNow(); }

//==============================================================================
void SynthCore::setOscWaveform (OscId osc, WaveformType type)
{
    // Invalid ids are ignored. Valid ones update the mirror even while the queue is closed, so
    // sendState later rebuilds the bank from it.
    if (! validOsc (osc))
        return;
    oscWaveform[index (osc)] = type;
    // Keeps the single-oscillator field in step with Osc1.
    if (osc == OscId::Osc1)
        waveform = type;
    if (queueOpen())
        bank.setOscWaveform (osc, type);
}

void SynthCore::setOscFoot (OscId osc, OscFoot foot)
{
    if (! validOsc (osc))
        return;
    oscFoot[index (osc)] = foot;
    if (queueOpen())
        bank.setOscFoot (osc, foot);
}

void SynthCore::setOscLevel (OscId osc, float level)
{
    if (! validOsc (osc))
        return;
    oscLevel[index (osc)] = std::clamp (level, mup::synth_ranges::oscLevel.min, mup::synth_ranges::oscLevel.max);
    if (queueOpen())
        bank.setOscLevel (osc, oscLevel[index (osc)]);
}

void SynthCore::setOscShape (OscId osc, float shapeValue)
{
    if (! validOsc (osc))
        return;
    oscShape[index (osc)] = std::clamp (shapeValue, mup::synth_ranges::oscShape.min, mup::synth_ranges::oscShape.max);
    if (osc == OscId::Osc1)
        shape = oscShape[0];
    if (queueOpen())
        bank.setOscShape (osc, oscShape[index (osc)]);
}

void SynthCore::setWaveformType (WaveformType type) { setOscWaveform (OscId::Osc1, type); }

void SynthCore::setShape (float shapeValue) { setOscShape (OscId::Osc1, shapeValue); }

void SynthCore::setOsc2DetuneCents (float cents)
{
    osc2DetuneCents = std::clamp (cents, mup::synth_ranges::osc2DetuneCents.min, mup::synth_ranges::osc2DetuneCents.max);
    if (queueOpen())
        bank.setOsc2DetuneCents (osc2DetuneCents);
}

SynthCore::WaveformType SynthCore::getOscWaveform (OscId osc) const
{
    // Invalid ids report fixed defaults instead of indexing the arrays.
    return validOsc (osc) ? oscWaveform[index (osc)] : WaveformType::Triangle;
}

SynthCore::OscFoot SynthCore::getOscFoot (OscId osc) const { return validOsc (osc) ? oscFoot[index (osc)] : OscFoot::Unity; }

float SynthCore::getOscLevel (OscId osc) const { return validOsc (osc) ? oscLevel[index (osc)] : 0.0f; }

float SynthCore::getOscShape (OscId osc) const { return validOsc (osc) ? oscShape[index (osc)] : 0.5f; }

//==============================================================================
void SynthCore::setEnvelope (float attack, float decay, float sustain, float release)
{
    // Times get floors through fmax, which also returns the floor for a NaN input. The sustain
    // goes through clampNan, so a NaN becomes the lower bound.
    envAttack = std::fmax (attack, mup::synth_ranges::minAttackSeconds);
    envDecay = std::fmax (decay, mup::synth_ranges::minDecaySeconds);
    envSustain = clampNan (sustain, mup::synth_ranges::sustain.min, mup::synth_ranges::sustain.max);
    envRelease = std::fmax (release, mup::synth_ranges::minReleaseSeconds);
    if (queueOpen())
        bank.setEnvelope (envAttack, envDecay, envSustain, envRelease);
}

void SynthCore::setModEnvelope (ModTarget target, float attack, float decay, float sustain, float release)
{
    const float a = std::fmax (attack, mup::synth_ranges::minAttackSeconds);
    const float d = std::fmax (decay, mup::synth_ranges::minDecaySeconds);
    const float s = clampNan (sustain, mup::synth_ranges::sustain.min, mup::synth_ranges::sustain.max);
    const float r = std::fmax (release, mup::synth_ranges::minReleaseSeconds);
    // Only targets below kNumTargets are mirrored, but the command is queued either way. The *Set
    // flags tell sendState which targets to resend.
    if (index (target) < kNumTargets)
    {
        auto& m = targetMirror[index (target)];
        m.attack = a;
        m.decay = d;
        m.sustain = s;
        m.release = r;
        m.envelopeSet = true;
    }
    if (queueOpen())
        bank.setModEnvelope (target, a, d, s, r);
}

void SynthCore::setModDepth (ModTarget target, float depth)
{
    const float clamped = std::clamp (depth, mup::synth_ranges::modDepth.min, mup::synth_ranges::modDepth.max);
    if (index (target) < kNumTargets)
    {
        targetMirror[index (target)].depth = clamped;
        targetMirror[index (target)].depthSet = true;
    }
    if (queueOpen())
        bank.setModDepth (target, clamped);
}

void SynthCore::setEnvelopeInverted (ModTarget target, bool inverted)
{
    if (index (target) < kNumTargets)
    {
        targetMirror[index (target)].inverted = inverted;
        targetMirror[index (target)].invertedSet = true;
    }
    if (queueOpen())
        bank.setEnvelopeInverted (target, inverted);
}

// These read the bank's live state, not the mirrors.
bool SynthCore::consumeEnvelopeTrigger (ModTarget target) { return bank.consumeLiveEnvelopeTrigger (target); }

float SynthCore::getEnvelopeLevel (ModTarget target) const { return bank.getFirstActiveEnvelopeLevel (target); }

int SynthCore::getEnvelopeStage (ModTarget target) const { return bank.getFirstActiveEnvelopeStage (target); }

float SynthCore::getModDepth (ModTarget target) const { return bank.getFirstActiveModDepth (target); }

float SynthCore::getEffectiveShape() const
{
    const float level = bank.getFirstActiveEnvelopeLevel (ModTarget::Osc1Shape);
    const float depth = bank.getFirstActiveModDepth (ModTarget::Osc1Shape);
    // Envelope only, without LFOs, unlike readSnapshot: shape 0.5 + level 0.8 × depth 0.5 gives
    // 0.9, and any sum is clamped to 0..1.
    return std::clamp (oscShape[0] + level * depth, 0.0f, 1.0f);
}

void SynthCore::readSnapshot (Snapshot& snapshot)
{
    bank.populateLiveSnapshot (snapshot);
    // Bit l of lfoRoutes[t] adds LFO l's live level. With shape 0.4, envelope 0.5 × depth 0.4 and
    // LFO A at 0.3 routed, the result is 0.4 + 0.2 + 0.3 = 0.9.
    const auto shapeOf = [&] (int osc, ModTarget target) {
        const int t = index (target);
        float lfoSum = 0.0f;
        for (int l = 0; l < 2; ++l)
            if ((lfoRoutes[t] & (1u << l)) != 0)
                lfoSum += snapshot.lfoLevel[l];
        return std::clamp (oscShape[osc] + snapshot.envLevel[t] * snapshot.modDepth[t] + lfoSum, 0.0f, 1.0f);
    };
    snapshot.effectiveShape1 = shapeOf (0, ModTarget::Osc1Shape);
    snapshot.effectiveShape2 = shapeOf (1, ModTarget::Osc2Shape);
    snapshot.effectiveCutoff = effectiveCutoff;
}

//==============================================================================
void SynthCore::setLfoParams (LfoId id, const LfoState& state)
{
    if (! validLfo (id))
        return;
    auto& l = lfo[index (id)];
    // The whole state is copied first, then each ranged field is clamped, so the stored mirror is
    // always in range.
    l = state;
    l.rateHz = std::clamp (l.rateHz, mup::synth_ranges::lfoRateHz.min, mup::synth_ranges::lfoRateHz.max);
    l.depth = std::clamp (l.depth, mup::synth_ranges::lfoDepth.min, mup::synth_ranges::lfoDepth.max);
    l.phaseDegrees = std::clamp (l.phaseDegrees, mup::synth_ranges::lfoPhaseDegrees.min, mup::synth_ranges::lfoPhaseDegrees.max);
    l.fadeSeconds = std::clamp (l.fadeSeconds, mup::synth_ranges::lfoFadeSeconds.min, mup::synth_ranges::lfoFadeSeconds.max);
    queueLfo (id);
}

void SynthCore::setLfoEnabled (LfoId id, bool shouldBeEnabled)
{
    if (! validLfo (id))
        return;
    auto state = lfo[index (id)];
    state.enabled = shouldBeEnabled;
    // Goes back through setLfoParams so the clamping and queueing stay on one path.
    setLfoParams (id, state);
}

const SynthCore::LfoState& SynthCore::getLfoState (LfoId id) const
{
    // A static default lets invalid ids still return a reference that stays valid.
    static const LfoState defaultState {};
    return validLfo (id) ? lfo[index (id)] : defaultState;
}

void SynthCore::setLfoRoute (LfoId id, ModTarget target, bool on)
{
    if (! validLfo (id) || ! validRouteTarget (target))
        return;
    // LFO A owns bit 0 and LFO B bit 1. lfoRouteTouched keeps every bit ever set, so sendState
    // resends only routes that were changed explicitly.
    const auto bit = static_cast<std::uint8_t> (1u << index (id));
    auto& routes = lfoRoutes[index (target)];
    routes = static_cast<std::uint8_t> (on ? (routes | bit) : (routes & ~bit));
    lfoRouteTouched[index (target)] |= bit;
    if (queueOpen())
        bank.setLfoRoute (id, target, on);
}

bool SynthCore::getLfoRoute (LfoId id, ModTarget target) const
{
    return validLfo (id) && validRouteTarget (target) && (lfoRoutes[index (target)] & (1u << index (id))) != 0;
}

void SynthCore::queueLfo (LfoId id)
{
    if (! queueOpen())
        return;
    const auto& l = lfo[index (id)];
    // A disabled LFO is sent with depth 0, while its real depth stays in the mirror for when it is
    // enabled again.
    bank.setLfoParams (id, l.waveform, l.rateHz, l.tempoSync, l.division, l.enabled ? l.depth : 0.0f, l.phaseDegrees,
                       l.retrigger, l.fadeSeconds);
}

//==============================================================================
void SynthCore::setPortamentoEnabled (bool shouldGlide)
{
    portamentoEnabled = shouldGlide;
    if (queueOpen())
        bank.setPortamento (shouldGlide);
}

void SynthCore::setGlideTimeMs (float ms)
{
    glideTimeMs = std::clamp (ms, mup::synth_ranges::glideTimeMs.min, mup::synth_ranges::glideTimeMs.max);
    if (queueOpen())
        bank.setGlideTimeMs (glideTimeMs);
}

void SynthCore::setGlideProportional (bool proportional)
{
    glideProportional = proportional;
    if (queueOpen())
        bank.setGlideMode (proportional ? dsp::GlideMode::Proportional : dsp::GlideMode::ConstantTime);
}

void SynthCore::setSlop (float amount)
{
    slop = std::clamp (amount, mup::synth_ranges::slopCents.min, mup::synth_ranges::slopCents.max);
    if (queueOpen())
        bank.setSlop (slop);
}

void SynthCore::setLimitPolyphony (bool shouldLimit)
{
    limitPolyphony = shouldLimit;
    updateEffectiveMaxVoices();
}

void SynthCore::setBassEnabled (bool shouldPlayBass)
{
    bassEnabled = shouldPlayBass;
    // The bass setting only changes the voice cap while polyphony is limited.
    if (limitPolyphony)
        updateEffectiveMaxVoices();
}

void SynthCore::updateEffectiveMaxVoices()
{
    bank.setMaxVoices (limitPolyphony ? (bassEnabled ? mup::synth_ranges::limitedVoicesWithBass : mup::synth_ranges::limitedVoices) : dsp::VoiceBank::kNumVoices);
}

void SynthCore::setSubOscillatorEnabled (bool shouldPlaySub)
{
    subOscillatorEnabled = shouldPlaySub;
    // Switching off is queued now; switching on waits for the next chord to supply the root
    // frequency.
    if (! shouldPlaySub && queueOpen())
        bank.enableSubOscillator (false, 0.0f);
}

void SynthCore::setBankReverb (bool reverbOn, float mix, float decay, float size, float preDelayMs, float dampingHz,
                               float lowCutHz)
{
    // The leading true marks the reverb as set, so sendState resends it.
    bankReverb = { true, reverbOn, mix, decay, size, preDelayMs, dampingHz, lowCutHz };
    if (queueOpen())
        bank.setReverb (reverbOn, mix, decay, size, preDelayMs, dampingHz, lowCutHz);
}

//==============================================================================
void SynthCore::setVolume (float value)
{
    volume = clampNan (value, mup::synth_ranges::volume.min, mup::synth_ranges::volume.max);
    // Gain goes to the bank without the queueOpen gate. Mute leaves volume untouched, so unmuting
    // restores it.
    bank.setTargetGain (muted ? 0.0f : volume);
}

void SynthCore::setMute (bool shouldMute)
{
    muted = shouldMute;
    bank.setTargetGain (muted ? 0.0f : clampNan (volume, mup::synth_ranges::volume.min, mup::synth_ranges::volume.max));
}

void SynthCore::setTempoBpm (float bpm)
{
    // NaN fails the > 0 test, so NaN and non-positive tempos fall back to the default.
    const float t = bpm > 0.0f ? bpm : mup::synth_ranges::defaultTempoBpm;
    tempoBpm = std::clamp (t, mup::synth_ranges::tempoBpm.min, mup::synth_ranges::tempoBpm.max);
    // Only the mirror takes the display range: each consumer applies its own (the LFOs clamp to
    // 20..400 every block, the rack's synced delay takes any finite tempo above 1 bpm).
    bank.setTempoBpm (t);
    fx.setTempoBpm (t);
}

void SynthCore::setAudioQuality (AudioQuality quality)
{
    // An unchanged quality returns early and queues nothing.
    if (quality == audioQuality)
        return;
    audioQuality = quality;
    if (queueOpen())
        bank.setAudioQuality (quality);
    applyAudioQualitySettings();
}

//==============================================================================
void SynthCore::queueReleaseAll()
{
    if (! queueOpen())
        return;
    // A drop is seen as a change in the bank's counter. A dropped release is owed, and
    // serviceCommandQueue retries it.
    const auto before = bank.getDroppedCommands();
    bank.releaseAll();
    if (bank.getDroppedCommands() != before)
        releaseOwed = true;
}

// Catch-up after dropped commands. It resends the owed release and then the whole state as queued
// commands. droppedSeen advances only if the resend itself dropped nothing. For example, if
// droppedSeen is 3 and the counter is 5, a clean resend sets droppedSeen to 5. The return value is
// true while still behind, so the caller can try again.
bool SynthCore::serviceCommandQueue()
{
    const auto dropped = bank.getDroppedCommands();
    // With the queue closed, the bookkeeping is reset.
    if (! isCommandQueueLive())
    {
        // The next device start rebuilds everything from the mirrors.
        droppedSeen = dropped;
        releaseOwed = false;
        return false;
    }
    if (dropped == droppedSeen && ! releaseOwed)
        return false;

    // A dropped release would leave notes hanging; dropped chords are not replayed late.
    if (releaseOwed)
    {
        bank.releaseAll();
        // The release stays owed only if this retry was dropped as well.
        releaseOwed = bank.getDroppedCommands() != dropped;
    }
    sendState (false);
    if (bank.getDroppedCommands() == dropped)
        droppedSeen = dropped;
    return droppedSeen != bank.getDroppedCommands() || releaseOwed;
}

void SynthCore::sendState (bool applyNow)
{
    // When applied directly, the ring is drained after every 64 pushes. A rebuild of 130 commands
    // drains after 64 and 128 and once at the end, so it never overfills the ring.
    int pushed = 0;
    const auto send = [&] (auto&& push) {
        push();
        if (applyNow && ++pushed % kRebuildBatch == 0)
            bank.drainCommands();
    };

    send ([&] { bank.setAudioQuality (audioQuality); });
    send ([&] { bank.setEnvelope (envAttack, envDecay, envSustain, envRelease); });

    send ([&] { bank.setFilterType (filterType); });
    send ([&] { bank.setFilterStyle (filterStyle); });
    send ([&] { bank.setFilterCutoff (filterCutoff); });
    send ([&] { bank.setFilterResonance (filterResonance); });
    send ([&] { bank.setFilterMix (filterMix); });
    send ([&] { bank.setFilterEnabled (filterEnabled); });
    send ([&] { bank.setKeyTrackEnabled (keyTrackEnabled); });

    send ([&] { bank.setDistortionStyle (distortionStyle); });
    send ([&] { bank.setDistortionDrive (distortionDrive); });
    send ([&] { bank.setDistortionMix (distortionMix); });
    send ([&] { bank.setDistortionLevel (distortionLevel); });
    send ([&] { bank.setDistortionEnabled (distortionEnabled); });
    send ([&] { bank.setEffectOrder (effectOrder[0], effectOrder[1], effectOrder[2]); });

    for (int i = 0; i < 2; ++i)
        send ([&] { bank.setOscillator (static_cast<OscId> (i), oscWaveform[i], oscFoot[i], oscLevel[i], oscShape[i]); });
    send ([&] { bank.setOsc2DetuneCents (osc2DetuneCents); });

    send ([&] { bank.setPortamento (portamentoEnabled); });
    send ([&] { bank.setGlideTimeMs (glideTimeMs); });
    send ([&] { bank.setGlideMode (glideProportional ? dsp::GlideMode::Proportional : dsp::GlideMode::ConstantTime); });
    send ([&] { bank.setSlop (slop); });
    // The sub oscillator is only resent when off; the on state needs a chord's root and comes with
    // the next chord.
    if (! subOscillatorEnabled)
        send ([&] { bank.enableSubOscillator (false, 0.0f); });

    for (int l = 0; l < 2; ++l)
        send ([&] { queueLfo (static_cast<LfoId> (l)); });

    // Per-target state starts at index 1, so target 0 is never resent here.
    for (int t = 1; t < kNumTargets; ++t)
    {
        const auto target = static_cast<ModTarget> (t);
        for (int l = 0; l < 2; ++l)
            if ((lfoRouteTouched[t] & (1u << l)) != 0)
                send ([&] { bank.setLfoRoute (static_cast<LfoId> (l), target, (lfoRoutes[t] & (1u << l)) != 0); });

        const auto& m = targetMirror[t];
        if (m.envelopeSet)
            send ([&] { bank.setModEnvelope (target, m.attack, m.decay, m.sustain, m.release); });
        if (m.depthSet)
            send ([&] { bank.setModDepth (target, m.depth); });
        if (m.invertedSet)
            send ([&] { bank.setEnvelopeInverted (target, m.inverted); });
    }

    if (bankReverb.set)
    {
        const auto& r = bankReverb;
        send ([&] { bank.setReverb (r.enabled, r.mix, r.decay, r.size, r.preDelayMs, r.dampingHz, r.lowCutHz); });
    }

    if (applyNow)
        bank.drainCommands();
}

//==============================================================================
void SynthCore::prepare (float rate)
{
    // Whatever waits in the ring is applied and then silenced: a starting device plays the current
    // sound, never a backlog of chords queued while nothing rendered.
    bank.reset();
    // The rate is set only after the reset, and both bank and rack are prepared before the queue
    // opens.
    sampleRate = rate;
    bank.prepare (rate);
    fx.prepare (rate);

    // Nothing renders now, so this thread may apply the commands itself.
    queueLive.store (true, std::memory_order_release);
    // Applied at once; afterwards no release is owed and the drop counter is the new baseline.
    sendState (true);
    releaseOwed = false;
    droppedSeen = bank.getDroppedCommands();
}

void SynthCore::silenceNow() noexcept { bank.reset(); }

void SynthCore::renderBlock (float* const* channels, int numChannels, int numSamples) noexcept
{
    // Flushes denormals for the whole block, the early returns included.
    dsp::ScopedFlushDenormals noDenormals;
    if (channels == nullptr)
        return;
    // A block needs at least one channel, one sample and a first channel pointer.
    const bool valid = numChannels > 0 && numSamples > 0 && channels[0] != nullptr;
    auto* hook = valid ? renderHook.load (std::memory_order_acquire) : nullptr;
    // The bank overwrites the channels it renders; the others, and all of them for a hook, start silent.
    const int renderChannels = std::min (numChannels, 2);
    // Without a hook the bank overwrites the first min(n, 2) channels, so only the rest are
    // cleared: with 4 channels, channels 2 and 3. With a hook, or an invalid block, the clearing
    // starts at channel 0.
    for (int ch = valid && hook == nullptr ? renderChannels : 0; ch < numChannels; ++ch)
        if (channels[ch] != nullptr && numSamples > 0)
            std::fill_n (channels[ch], numSamples, 0.0f);
    if (! valid)
        return;

    if (hook != nullptr)
        hook->render (bank, channels, renderChannels, numSamples, static_cast<double> (sampleRate));
    else
        bank.process (channels, renderChannels, numSamples);

    // The bank's reverb offsets from this block drive the rack reverb's modulation.
    fx.reverb().setModulation (bank.getReverbMixOffset(), bank.getReverbDecayOffset());

    float* left = channels[0];
    float* right = numChannels > 1 ? channels[1] : nullptr;
    // For a mono output the right tap repeats the left.
    const float* tapRight = right != nullptr ? right : left;
    // Both taps write from the same start, so pre- and post-effects views line up.
    const auto start = scopeWriteIndex.load (std::memory_order_relaxed);

    // A sleeping bank wrote zeros, and a rack asleep on them leaves them so: nothing to look at or limit.
    const bool silentIn = hook == nullptr && bank.isAsleep();
    writeTaps (0, left, tapRight, numSamples, start, silentIn);
    fx.process (left, right, numSamples, silentIn);
    // The output counts as silent only if the input was and the rack slept or passed the signal
    // through unchanged.
    const bool silentOut = silentIn && (fx.isAsleep() || fx.passesThrough());
    if (! silentOut)
    {
        dsp::OutputLimiter::process (left, numSamples);
        dsp::OutputLimiter::process (right, numSamples);
    }
    writeTaps (1, left, tapRight, numSamples, start, silentOut);

    // Published after both taps are written; the release pairs with the acquire in copyOutput.
    scopeWriteIndex.store (start + static_cast<std::uint32_t> (numSamples), std::memory_order_release);
}

void SynthCore::writeTaps (int tap, const float* left, const float* right, int numSamples, std::uint32_t start,
                           bool knownSilent) noexcept
{
    // A tap that holds nothing but zeros stays as it is for a silent block: the newest samples are
    // zeros wherever the write position stands.
    const bool silent = knownSilent
                        || (mup::dsp::delay_line::allZero (left, numSamples) && mup::dsp::delay_line::allZero (right, numSamples));
    auto& quiet = tapQuiet[static_cast<size_t> (tap)];
    // Skips writing when the block is silent and the tap's tracker already reports silence.
    if (silent && quiet.silent())
        return;
    quiet.note (! silent, numSamples);

    auto* l = scopeTaps[0][tap];
    auto* r = scopeTaps[1][tap];
    for (int i = 0; i < numSamples; ++i)
    {
        // start + i may wrap past the uint32 range without harm: with a power-of-two length, only
        // the low bits pick the slot.
        const auto p = (start + static_cast<std::uint32_t> (i)) & kScopeMask;
        l[p].store (left[i], std::memory_order_relaxed);
        r[p].store (right[i], std::memory_order_relaxed);
    }
}

void SynthCore::writeTap (int tap, const float* left, const float* right, int numSamples) noexcept
{
    if (numSamples < 1 || tap < 0 || tap > 1 || left == nullptr)
        return;
    // Writes at the current position without advancing it; mono input fills both sides.
    writeTaps (tap, left, right != nullptr ? right : left, numSamples, scopeWriteIndex.load (std::memory_order_relaxed), false);
}

void SynthCore::copyOutput (float* left, float* right, int numSamples, bool preFx) const
{
    if (numSamples <= 0)
        return;
    const auto w = scopeWriteIndex.load (std::memory_order_acquire);
    const int m = std::min (numSamples, kScopeLength);
    const int tap = preFx ? 0 : 1;
    for (int j = 0; j < m; ++j)
    {
        // Reads the m samples that end at the published index. For w = 1000 and m = 256 these are
        // positions 744..999, and unsigned wrapping gives the right slots even when w < m.
        const auto p = (w - static_cast<std::uint32_t> (m) + static_cast<std::uint32_t> (j)) & kScopeMask;
        if (left != nullptr)
            left[j] = scopeTaps[0][tap][p].load (std::memory_order_relaxed);
        if (right != nullptr)
            right[j] = scopeTaps[1][tap][p].load (std::memory_order_relaxed);
    }
}

} // namespace mup
