// Effects rack: settings hand-over, chain packing, reorder fades and the processing loop.
#include "synth/dsp/FxRack.h"

#include "synth/dsp/Denormals.h"

#include <algorithm>
#include <cmath>

namespace mup::dsp
{
namespace
{
// Used in the raised-cosine gain of the reorder fade.
constexpr float kPi = 3.14159265f;
// Rate used when none is set or the one given is not positive and finite.
constexpr float kDefaultRate = 48000.0f;

// Settings blocks hold booleans as 1 or 0 floats; 0.5 or more counts as true and NaN as false.
bool flag (float value) noexcept { return value >= 0.5f; }

/** Rounds half away from zero; non-finite values give the fallback. */
std::int32_t roundedInt (float value, std::int32_t fallback) noexcept
{
    if (! std::isfinite (value))
        return fallback;
    // The clamp keeps the int32 conversion in range; 3.5 gives 4 and −2.5 gives −3.
    return static_cast<std::int32_t> (std::round (std::clamp (value, -1.0e6f, 1.0e6f)));
}

// Writes the values into the block's atomic slots in the order given, which must match the field
// indices pullSettings reads. The block needs at least as many slots as values.
template <typename Block>
void store (Block& block, std::initializer_list<float> values) noexcept
{
    size_t i = 0;
    for (float v : values)
        block[i++].store (v, std::memory_order_relaxed);
}

float asFloat (bool b) noexcept { return b ? 1.0f : 0.0f; }
} // namespace

//==============================================================================
FxRack::FxRack()
    : FxRack (std::make_unique<Storage>())
{}

// A null storage pointer is replaced by a fresh one, so the effect pointers always bind to
// something.
FxRack::FxRack (std::unique_ptr<Storage> owned)
    : ownedStorage (owned != nullptr ? std::move (owned) : std::make_unique<Storage>())
{
    bindStorage (*ownedStorage);
    init();
}

// The rack keeps pointers into borrowed storage without owning it, so the storage must outlive the
// rack.
FxRack::FxRack (Storage& borrowed)
{
    bindStorage (borrowed);
    init();
}

FxRack::~FxRack() = default;

void FxRack::bindStorage (Storage& s) noexcept
{
    // The effect pointers go into the storage, and the version counters and input ring start at
    // zero.
    reverbFx = &s.reverb;
    digitalFx = &s.digitalDelay;
    analogFx = &s.analogDelay;
    chorusFx = &s.chorus;
    for (auto& v : versions)
        v.store (0, std::memory_order_relaxed);
    for (auto& x : inputRing)
        x.store (0.0f, std::memory_order_relaxed);
}

void FxRack::init() noexcept
{
    // Default settings are written through the normal setters (bumping each version), then read
    // back by the forced pull in reset().
    setReverb (ReverbParams {});
    setDigitalDelay (DigitalDelayParams {});
    setAnalogDelay (AnalogDelayParams {});
    setChorus (ChorusParams {});
    // A NaN rate also fails this test and falls back to 48 kHz.
    if (! (sampleRate > 0.0f))
        sampleRate = kDefaultRate;
    reverbFx->prepare (sampleRate);
    digitalFx->prepare (sampleRate);
    analogFx->prepare (sampleRate);
    chorusFx->prepare (sampleRate);
    // Reorder fades last 6 ms: a step of 1/288 at 48 kHz.
    fadeStep = 1.0f / (0.006f * sampleRate);
    reset();
}

void FxRack::prepare (float rate) noexcept
{
    // Non-positive or non-finite rates fall back to 48 kHz. The reset that follows re-reads every
    // setting and applies the requested chain at once.
    sampleRate = rate > 0.0f && std::isfinite (rate) ? rate : kDefaultRate;
    reverbFx->prepare (sampleRate);
    digitalFx->prepare (sampleRate);
    analogFx->prepare (sampleRate);
    chorusFx->prepare (sampleRate);
    fadeStep = 1.0f / (0.006f * sampleRate);
    reset();
}

//==============================================================================
void FxRack::setReverb (const ReverbParams& p) noexcept
{
    // The fields are stored relaxed, then the version is bumped with release. The audio side loads
    // the version with acquire before reading, so it sees at least these values. A write that
    // overlaps a read moves the version again, so the block is re-read next time.
    store (reverbBlock, { asFloat (p.enabled), p.mix, p.decaySeconds, p.size, p.preDelayMs, p.dampingHz, p.lowCutHz });
    versions[slot (MixFx::Reverb)].fetch_add (1, std::memory_order_release);
}

void FxRack::setDigitalDelay (const DigitalDelayParams& p) noexcept
{
    // The division travels as a float and is rounded back, with 4 as the fallback if it is
    // non-finite.
    store (digitalBlock, { asFloat (p.enabled), p.timeSeconds, asFloat (p.sync), static_cast<float> (p.division), p.feedback,
                           p.toneHz, p.mix, asFloat (p.pingPong) });
    versions[slot (MixFx::DigitalDelay)].fetch_add (1, std::memory_order_release);
}

void FxRack::setAnalogDelay (const AnalogDelayParams& p) noexcept
{
    store (analogBlock, { asFloat (p.enabled), p.timeSeconds, p.feedback, p.warmth, p.wobble, p.mix, asFloat (p.freeze) });
    versions[slot (MixFx::AnalogDelay)].fetch_add (1, std::memory_order_release);
}

void FxRack::setChorus (const ChorusParams& p) noexcept
{
    store (chorusBlock, { asFloat (p.enabled), p.rateHz, p.depthSeconds, static_cast<float> (p.voices), p.width, p.mix });
    versions[slot (MixFx::Chorus)].fetch_add (1, std::memory_order_release);
}

std::uint32_t FxRack::pack (const MixFx* list, int count) noexcept
{
    // An empty or null list packs to 0, a chain of no effects.
    if (list == nullptr || count <= 0)
        return 0;
    std::uint32_t packed = 0;
    std::uint32_t taken = 0;
    std::uint32_t n = 0;
    for (int i = 0; i < count && n < kMaxChain; ++i)
    {
        const auto v = static_cast<std::uint32_t> (list[i]);
        // Values above 3 and repeats are skipped, so each effect appears at most once.
        if (v > 3 || (taken & (1u << v)) != 0)
            continue;
        taken |= 1u << v;
        // Entry n takes two bits from bit 4 + 2n; the count sits in the low bits. Raw values {2,
        // 0, 2} pack as (2<<4) | (0<<6) | 2 = 34, with the repeat dropped.
        packed |= v << (4 + 2 * n);
        ++n;
    }
    return packed | n;
}

int FxRack::unpack (std::uint32_t packed, MixFx* out) noexcept
{
    // A count of 4 sets bit 2, which is read as four; smaller counts are the low two bits.
    const int n = (packed & 4u) != 0 ? 4 : static_cast<int> (packed & 3u);
    if (out != nullptr)
        for (int i = 0; i < n; ++i)
            out[i] = static_cast<MixFx> ((packed >> (4 + 2 * i)) & 3u);
    return n;
}

void FxRack::setChain (const MixFx* list, int count) noexcept
{
    // May be called from any thread; process() picks the change up by comparing against the
    // applied chain.
    requestedChain.store (pack (list, count), std::memory_order_release);
}

// Returns the requested order, which during a reorder fade is not yet the one being run.
int FxRack::chain (MixFx* out) const noexcept { return unpack (requestedChain.load (std::memory_order_acquire), out); }

void FxRack::setTempoBpm (float bpm) noexcept
{
    // Tempos of 1 bpm or less and non-finite values are ignored, keeping the last valid tempo.
    if (bpm > 1.0f && std::isfinite (bpm))
        tempoBpm.store (bpm, std::memory_order_relaxed);
}

float FxRack::copyInputWave (float* destination, int count) const noexcept
{
    if (destination == nullptr || count < 1)
        return 0.0f;
    // At most one ring's worth of the newest input is copied, oldest first. The acquire load pairs
    // with the release store in writeInputRing.
    const int m = std::min (count, kInputRingLength);
    const int w = inputWrite.load (std::memory_order_acquire);
    float peak = 0.0f;
    for (int j = 0; j < m; ++j)
    {
        // The double modulo keeps the index positive when the copy reaches back past the start of
        // the ring.
        const int p = ((w - m + j) % kInputRingLength + kInputRingLength) % kInputRingLength;
        const float x = inputRing[static_cast<size_t> (p)].load (std::memory_order_relaxed);
        destination[j] = x;
        peak = std::max (peak, std::fabs (x));
    }
    return peak;
}

int FxRack::processingList (MixFx* out) const noexcept
{
    // This is the order actually run, which can hold a fading tail that is no longer in the
    // requested chain.
    if (out != nullptr)
        std::copy_n (proc.begin(), procLength, out);
    return procLength;
}

//==============================================================================
void FxRack::pullSettings (bool force) noexcept
{
    bool onChanged = false;
    // A block is read again only when its version has moved since the last pull, or always when
    // forced.
    const auto blockChanged = [&] (MixFx fx) {
        const std::uint32_t v = versions[slot (fx)].load (std::memory_order_acquire);
        if (! force && v == seenVersion[slot (fx)])
            return false;
        seenVersion[slot (fx)] = v;
        return true;
    };
    const auto setOn = [&] (MixFx fx, float value) {
        const bool o = flag (value);
        // Enable changes are collected so that enables are recomputed only when a flag really
        // changed.
        onChanged = onChanged || o != on[slot (fx)];
        on[slot (fx)] = o;
    };

    if (blockChanged (MixFx::Reverb))
    {
        setOn (MixFx::Reverb, field (reverbBlock, kRevEnabled));
        reverbFx->setMix (field (reverbBlock, kRevMix));
        reverbFx->setDecay (field (reverbBlock, kRevDecay));
        reverbFx->setSize (field (reverbBlock, kRevSize));
        reverbFx->setPreDelayMs (field (reverbBlock, kRevPreDelay));
        reverbFx->setDamping (field (reverbBlock, kRevDamping));
        reverbFx->setLowCut (field (reverbBlock, kRevLowCut));
    }

    const float tempo = tempoBpm.load (std::memory_order_relaxed);
    // A tempo change matters only for a synced delay. delaySync here is the value from the
    // previous pull; a sync switch arrives with the digital block and is caught by digitalChanged.
    const bool tempoMoved = tempo != tempoUsed && delaySync;
    tempoUsed = tempo;

    const bool digitalChanged = blockChanged (MixFx::DigitalDelay);
    if (digitalChanged)
    {
        setOn (MixFx::DigitalDelay, field (digitalBlock, kDigEnabled));
        delayFreeTime = field (digitalBlock, kDigTime);
        delaySync = flag (field (digitalBlock, kDigSync));
        delayDivision = roundedInt (field (digitalBlock, kDigDivision), 4);
        digitalFx->setFeedback (field (digitalBlock, kDigFeedback));
        digitalFx->setTone (field (digitalBlock, kDigTone));
        digitalFx->setMix (field (digitalBlock, kDigMix));
        digitalFx->setPingPong (flag (field (digitalBlock, kDigPingPong)));
    }
    // The delay time is re-derived whenever its block changed or, while synced, the tempo moved.
    if (digitalChanged || tempoMoved)
        digitalFx->setTime (delaySync ? DigitalDelay::divisionSeconds (delayDivision, tempo) : delayFreeTime);

    if (blockChanged (MixFx::AnalogDelay))
    {
        setOn (MixFx::AnalogDelay, field (analogBlock, kAnaEnabled));
        analogFx->setTime (field (analogBlock, kAnaTime));
        analogFx->setFeedback (field (analogBlock, kAnaFeedback));
        analogFx->setWarmth (field (analogBlock, kAnaWarmth));
        analogFx->setWobble (field (analogBlock, kAnaWobble));
        analogFx->setMix (field (analogBlock, kAnaMix));
        analogFx->setFreeze (flag (field (analogBlock, kAnaFreeze)));
    }

    if (blockChanged (MixFx::Chorus))
    {
        setOn (MixFx::Chorus, field (chorusBlock, kChoEnabled));
        chorusFx->setRate (field (chorusBlock, kChoRate));
        chorusFx->setDepth (field (chorusBlock, kChoDepth));
        // Voice counts are rounded, with 3 if the value is non-finite.
        chorusFx->setVoices (roundedInt (field (chorusBlock, kChoVoices), 3));
        chorusFx->setWidth (field (chorusBlock, kChoWidth));
        chorusFx->setMix (field (chorusBlock, kChoMix));
    }

    if (force || onChanged)
        updateEnables();
}

void FxRack::updateEnables() noexcept
{
    // An effect runs only when it is both in the applied chain and switched on.
    for (size_t i = 0; i < kNumFx; ++i)
        fxSetEnabled (static_cast<MixFx> (i), inChain[i] && on[i]);
}

bool FxRack::fxActive (MixFx fx) const noexcept
{
    switch (fx)
    {
        // Only the reverb reports audibility rather than activity.
        case MixFx::Reverb: return reverbFx->isAudible();
        case MixFx::DigitalDelay: return digitalFx->isActive();
        case MixFx::AnalogDelay: return analogFx->isActive();
        case MixFx::Chorus: return chorusFx->isActive();
    }
    return false;
}

bool FxRack::isActive() const noexcept
{
    // All four effects are checked, whether or not they are in the chain.
    for (size_t i = 0; i < kNumFx; ++i)
        if (fxActive (static_cast<MixFx> (i)))
            return true;
    return false;
}

void FxRack::fxSetEnabled (MixFx fx, bool enabled) noexcept
{
    switch (fx)
    {
        case MixFx::Reverb: reverbFx->setEnabled (enabled); break;
        case MixFx::DigitalDelay: digitalFx->setEnabled (enabled); break;
        case MixFx::AnalogDelay: analogFx->setEnabled (enabled); break;
        case MixFx::Chorus: chorusFx->setEnabled (enabled); break;
    }
}

void FxRack::fxReset (MixFx fx) noexcept
{
    switch (fx)
    {
        case MixFx::Reverb: reverbFx->reset(); break;
        case MixFx::DigitalDelay: digitalFx->reset(); break;
        case MixFx::AnalogDelay: analogFx->reset(); break;
        case MixFx::Chorus: chorusFx->reset(); break;
    }
}

void FxRack::fxProcess (MixFx fx, float* left, float* right, int count) noexcept
{
    switch (fx)
    {
        case MixFx::Reverb: reverbFx->process (left, right, count); break;
        case MixFx::DigitalDelay: digitalFx->process (left, right, count); break;
        case MixFx::AnalogDelay: analogFx->process (left, right, count); break;
        case MixFx::Chorus: chorusFx->process (left, right, count); break;
    }
}

bool FxRack::fxQuiet (MixFx fx) const noexcept
{
    switch (fx)
    {
        case MixFx::Reverb: return reverbFx->isQuiet();
        case MixFx::DigitalDelay: return digitalFx->isQuiet();
        case MixFx::AnalogDelay: return analogFx->isQuiet();
        case MixFx::Chorus: return chorusFx->isQuiet();
    }
    return true;
}

void FxRack::fxSkipSilence (MixFx fx, int count) noexcept
{
    switch (fx)
    {
        case MixFx::Reverb: reverbFx->skipSilence (count); break;
        case MixFx::DigitalDelay: digitalFx->skipSilence (count); break;
        case MixFx::AnalogDelay: analogFx->skipSilence (count); break;
        case MixFx::Chorus: chorusFx->skipSilence (count); break;
    }
}

bool FxRack::fxHoldsOnlyZeros (MixFx fx) const noexcept
{
    switch (fx)
    {
        case MixFx::Reverb: return reverbFx->holdsOnlyZeros();
        case MixFx::DigitalDelay: return digitalFx->holdsOnlyZeros();
        case MixFx::AnalogDelay: return analogFx->holdsOnlyZeros();
        case MixFx::Chorus: return chorusFx->holdsOnlyZeros();
    }
    return true;
}

/** Runs the chain over one slice. A stage whose input is exact zeros and whose memory holds only
    zeros would give exact zeros and change nothing but its own motion (fades, glides, modulation
    phases), so it only moves that on: the chorus ahead of a hissing analog delay costs nothing
    while no voice sounds. Whatever zero came in, a stage that runs writes +0, and so does this. */
void FxRack::runChain (float* left, float* right, int count, bool inputZeros) noexcept
{
    bool zeros = inputZeros;
    for (int k = 0; k < procLength; ++k)
    {
        const MixFx fx = proc[static_cast<size_t> (k)];
        // A stage that is not active is passed over without touching the buffer, which already
        // holds zeros. An active one advances its motion and writes +0 in place of whatever zero
        // came in.
        if (zeros && sleepAllowed && fxHoldsOnlyZeros (fx))
        {
            if (fxActive (fx))
            {
                // Records which stages slept in this block; the mask is cleared at the start of
                // each process().
                restedStages |= 1u << slot (fx);
                fxSkipSilence (fx, count);
                std::fill_n (left, count, 0.0f);
                if (right != nullptr)
                    std::fill_n (right, count, 0.0f);
            }
            continue;
        }
        fxProcess (fx, left, right, count);
        // Once a stage has really run, its output is no longer known to be exact zeros, even if it
        // is.
        zeros = false;
    }
}

/** For a block of exact zeros, as the voices give when none sounds: effects that hold nothing above
    -120 dB would give silence within that level, so the block can pass as it is; effects whose
    memory is all zeros (fresh or cleared ones) sleep bit for bit as they would run, whatever the
    block size. A reorder fade runs its course awake: it rebuilds and resets the chain. */
bool FxRack::canSleep() const noexcept
{
    // During a reorder the fade and rebuild must run awake.
    if (! sleepAllowed || fading || pendingLength >= 0)
        return false;
    for (int k = 0; k < procLength; ++k)
        if (! fxQuiet (proc[static_cast<size_t> (k)]))
            return false;
    return true;
}

/** A ring that holds nothing but zeros stays as it is for a silent block: the newest samples are
    zeros wherever the write position stands. */
void FxRack::writeInputRing (const float* left, const float* right, int count, bool silent) noexcept
{
    // ringQuiet tracks whether the ring holds only zeros; once it does, silent blocks skip the
    // write entirely.
    if (silent && ringQuiet.silent())
        return;
    ringQuiet.note (! silent, count);

    int w = inputWrite.load (std::memory_order_relaxed);
    for (int i = 0; i < count;)
    {
        // Writes in chunks that stop at the end of the ring, then wrap. Stereo is averaged to
        // mono.
        const int n = std::min (count - i, kInputRingLength - w);
        for (int k = 0; k < n; ++k, ++i)
        {
            const float x = right != nullptr ? 0.5f * (left[i] + right[i]) : left[i];
            inputRing[static_cast<size_t> (w + k)].store (x, std::memory_order_relaxed);
        }
        w = (w + n) % kInputRingLength;
    }
    // Release store so copyInputWave sees the samples written before the new position.
    inputWrite.store (w, std::memory_order_release);
}

bool FxRack::inList (const MixFx* list, int count, MixFx fx) const noexcept
{
    return std::find (list, list + count, fx) != list + count;
}

bool FxRack::activeOrderChanged (const MixFx* list, int count) const noexcept
{
    // Collects the stages that sound now and stay in the new list, in their present order.
    std::array<MixFx, kMaxChain> a {};
    int aLength = 0;
    for (int i = 0; i < procLength; ++i)
        if (fxActive (proc[static_cast<size_t> (i)]) && inList (list, count, proc[static_cast<size_t> (i)]))
            a[static_cast<size_t> (aLength++)] = proc[static_cast<size_t> (i)];

    std::array<MixFx, kMaxChain> b {};
    int bLength = 0;
    // Then the same stages in the order of the new list. For a present order {A, B}, the list {B,
    // A} counts as a change, while {A, C, B}, or dropping B, does not.
    for (int i = 0; i < count && bLength < kMaxChain; ++i)
        if (inList (a.data(), aLength, list[i]))
            b[static_cast<size_t> (bLength++)] = list[i];

    return aLength != bLength || ! std::equal (a.begin(), a.begin() + aLength, b.begin());
}

void FxRack::rebuildProc (const MixFx* list, int count, bool resetNew) noexcept
{
    std::array<MixFx, kMaxChain> next {};
    int length = std::clamp (count, 0, kMaxChain);
    std::copy_n (list, length, next.begin());

    if (resetNew)
    {
        // After a fade, a stage is kept without reset only if it is still first or still follows
        // the same predecessor. A stage that is new, or has a new neighbour in front, is reset
        // because its memory no longer matches its input.
        for (int i = 0; i < length; ++i)
        {
            const auto* old = std::find (proc.begin(), proc.begin() + procLength, next[static_cast<size_t> (i)]);
            const auto oldPos = static_cast<int> (old - proc.begin());
            const bool kept = oldPos < procLength
                              && ((i == 0 && oldPos == 0)
                                  || (i > 0 && oldPos > 0 && proc[static_cast<size_t> (oldPos - 1)] == next[static_cast<size_t> (i - 1)]));
            if (! kept)
                fxReset (next[static_cast<size_t> (i)]);
        }
    }

    for (int j = 0; j < procLength; ++j)
    {
        const MixFx fx = proc[static_cast<size_t> (j)];
        if (inList (list, count, fx))
            continue;
        // After the fade, dropped stages are switched off and cleared.
        if (resetNew)
        {
            fxSetEnabled (fx, false);
            fxReset (fx);
            continue;
        }
        // Otherwise a dropped stage that still sounds stays in place to ring out, if there is
        // room. For proc {A, B, C} and list {A, C} with B active, B goes after A, giving {A, B,
        // C}.
        if (! fxActive (fx) || length >= kMaxChain)
            continue;
        // Keep the fading tail in its old place: after its nearest old predecessor still present.
        int insertAt = 0;
        for (int k = j - 1; k >= 0; --k)
        {
            const auto* found = std::find (next.begin(), next.begin() + length, proc[static_cast<size_t> (k)]);
            if (found != next.begin() + length)
            {
                insertAt = static_cast<int> (found - next.begin()) + 1;
                break;
            }
        }
        std::copy_backward (next.begin() + insertAt, next.begin() + length, next.begin() + length + 1);
        next[static_cast<size_t> (insertAt)] = fx;
        ++length;
    }

    proc = next;
    procLength = length;
}

void FxRack::applyChain (const MixFx* list, int count) noexcept
{
    // Membership is updated first, so enables and the sleep checks follow the new chain at once.
    for (size_t i = 0; i < kNumFx; ++i)
        inChain[i] = inList (list, count, static_cast<MixFx> (i));

    if (activeOrderChanged (list, count))
    {
        pendingLength = std::clamp (count, 0, kMaxChain);
        std::copy_n (list, pendingLength, pending.begin());
        // A reorder of sounding stages fades the rack out; process() rebuilds the chain once the
        // level reaches 0. Stages that stay keep their state, removed ones stop now, and new ones
        // wait for the rebuild.
        fading = true;
        for (size_t i = 0; i < kNumFx; ++i)
        {
            const auto fx = static_cast<MixFx> (i);
            if (inChain[i] && inList (proc.data(), procLength, fx))
                fxSetEnabled (fx, on[i]);
            else if (! inChain[i])
                fxSetEnabled (fx, false);
        }
        return;
    }

    // No reorder: any pending one is cancelled, so a fade under way climbs back up. Dropped stages
    // that still sound stay on as tails.
    pendingLength = -1;
    updateEnables();
    rebuildProc (list, count, false);
}

void FxRack::reset() noexcept
{
    // A forced pull re-reads every block whatever its version.
    pullSettings (true);

    const std::uint32_t packed = requestedChain.load (std::memory_order_acquire);
    // The requested chain is applied at once, without a fade, and every effect and the input ring
    // are cleared.
    appliedChain = packed;
    procLength = unpack (packed, proc.data());
    for (size_t i = 0; i < kNumFx; ++i)
    {
        inChain[i] = inList (proc.data(), procLength, static_cast<MixFx> (i));
        fxSetEnabled (static_cast<MixFx> (i), inChain[i] && on[i]);
    }
    pendingLength = -1;
    fadeLevel = 1.0f;
    fading = false;
    asleep = false;

    reverbFx->reset();
    digitalFx->reset();
    analogFx->reset();
    chorusFx->reset();

    for (auto& x : inputRing)
        x.store (0.0f, std::memory_order_relaxed);
    inputWrite.store (0, std::memory_order_release);
    ringQuiet.clear();
}

//==============================================================================
void FxRack::process (float* left, float* right, int count, bool inputSilent) noexcept
{
    if (left == nullptr || count < 1)
        return;
    // Denormals are flushed for the whole block.
    ScopedFlushDenormals noDenormals;

    restedStages = 0;
    pullSettings (false);

    const std::uint32_t packed = requestedChain.load (std::memory_order_acquire);
    // The chain is re-applied only when the packed request differs from the last one applied.
    if (static_cast<std::int64_t> (packed) != appliedChain)
    {
        appliedChain = packed;
        std::array<MixFx, kMaxChain> list {};
        const int n = unpack (packed, list.data());
        applyChain (list.data(), n);
    }

    // With no stages and no fade, the buffer passes unchanged.
    if (procLength == 0 && ! fading)
    {
        asleep = false;
        return;
    }

    // The block counts as silent when the caller says so or both channels hold only exact zeros.
    const bool silent = inputSilent || (delay_line::allZero (left, count) && (right == nullptr || delay_line::allZero (right, count)));
    writeInputRing (left, right, count, silent);

    asleep = silent && canSleep();
    if (asleep)
    {
        // Asleep, each stage only advances its motion over the block, and the buffer passes as it
        // is.
        for (int k = 0; k < procLength; ++k)
            fxSkipSilence (proc[static_cast<size_t> (k)], count);
        chorusPhase.store (chorusFx->getLfoPhase(), std::memory_order_relaxed);
        return;
    }

    for (int pos = 0; pos < count;)
    {
        int length = count - pos;
        if (pendingLength >= 0)
            length = std::min (length, std::max (1, static_cast<int> (std::ceil (fadeLevel / fadeStep))));
        float* l = left + pos;
        float* r = right != nullptr ? right + pos : nullptr;

        const bool fadingSlice = fading;
        if (fadingSlice)
        {
            // fadeGains holds at most kFadeSlice gains, so fading slices are no longer than that.
            length = std::min (length, kFadeSlice);
            for (int i = 0; i < length; ++i)
            {
                fadeLevel = pendingLength >= 0 ? std::max (fadeLevel - fadeStep, 0.0f) : std::min (fadeLevel + fadeStep, 1.0f);
                // Raised-cosine gain: a level of 0.5 gives 0.5, and levels of 0 and 1 give 0 and
                // 1.
                const float g = 0.5f - 0.5f * std::cos (kPi * fadeLevel);
                fadeGains[static_cast<size_t> (i)] = g;
                // The same gain is applied again after the chain, so the stages' held tails fade
                // too, not only their input.
                l[i] *= g;
                if (r != nullptr)
                    r[i] *= g;
            }
        }

        runChain (l, r, length, silent);

        if (fadingSlice)
        {
            for (int i = 0; i < length; ++i)
            {
                l[i] *= fadeGains[static_cast<size_t> (i)];
                if (r != nullptr)
                    r[i] *= fadeGains[static_cast<size_t> (i)];
            }
        }

        if (pendingLength >= 0 && fadeLevel <= 0.0f)
        {
            // At silence the chain is rebuilt with resets and the new stages are enabled. fading
            // stays set, so the following slices fade back up.
            rebuildProc (pending.data(), pendingLength, true);
            pendingLength = -1;
            updateEnables();
        }
        else if (pendingLength < 0 && fadeLevel >= 1.0f)
        {
            // The fade ends only once the level is back at 1 with nothing pending.
            fading = false;
        }
        pos += length;
    }

    // The chorus LFO phase is published relaxed for readers on other threads, awake or asleep.
    chorusPhase.store (chorusFx->getLfoPhase(), std::memory_order_relaxed);
}

} // namespace mup::dsp
