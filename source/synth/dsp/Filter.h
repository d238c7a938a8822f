// Resonant multimode filter of the voices and the mix bus: a zero-delay-feedback state-variable
// filter, one section or two in series depending on the style.
//
// Why it works this way: the trapezoidal (topology-preserving) SVF stays stable and in tune while
// its cutoff is moved every sample, which the voice does; its state is kept in double precision so
// low cutoffs at high rates do not lose the integrators to rounding. The tan term is recomputed only
// when the smoothed cutoff really moves. Type and style switches crossfade over 5 ms from the old
// configuration, which keeps running on the same input; a switch into a two-section style seeds the
// second section from the first so the fade starts from a settled sound rather than from silence.
#pragma once

#include "synth/dsp/DspTypes.h"

#include <algorithm>
#include <cmath>

namespace mup::dsp
{

class Filter
{
public:
    void prepare (float sampleRate) noexcept;
    void setGlideTimeMs (float ms) noexcept;
    void reset() noexcept;
    void setCutoff (float hz) noexcept;
    void setResonance (float q) noexcept;
    void snapToTarget() noexcept;

    float process (float x) noexcept;
    /** Runs `count` samples in place, exactly as as many calls of process() would; where given,
        `cutoffs` and `resonances` are set as the targets before each sample. */
    void processBlock (float* samples, int count, const float* cutoffs = nullptr, const float* resonances = nullptr) noexcept;

    /** Linear magnitude of the analog prototype at the target settings, for drawing. */
    float magnitudeResponse (float hz) const noexcept;

    static void svfSection (double g, double k, float x, double& s1, double& s2, double& low, double& band,
                            double& high) noexcept;
    float outputFor (FilterType t, FilterStyle s, float x, double low, double band, double high) const noexcept;
    static float saturate (float v, FilterStyle s) noexcept;
    float qCompensation (FilterStyle s) const noexcept;

    /** The gains of one section step for a tan term g and a damping k (= 1/Q). */
    struct Coefficients
    {
        double g = 0.0, k = 0.0, a1 = 1.0, a2 = 0.0, a3 = 0.0;
        void update (double gValue, double kValue) noexcept;
    };

    /** True for the styles that run two sections in series (Ladder, Precision). */
    static bool cascades (FilterStyle s) noexcept { return (static_cast<int> (s) & ~2) == 0; }

    float getSampleRate() const noexcept { return sampleRate; }
    float getTargetCutoff() const noexcept { return targetCutoff; }
    float getCurrentCutoff() const noexcept { return currentCutoff; }
    float getTargetResonance() const noexcept { return targetResonance; }
    float getCurrentResonance() const noexcept { return currentResonance; }
    float getGlideTimeMs() const noexcept { return glideTimeMs; }
    bool isFading() const noexcept { return fade > 0.0f; }

    /** Written directly by the owner; take effect (through a 5 ms crossfade) at the next sample. */
    FilterType type = FilterType::LowPass;
    FilterStyle style = FilterStyle::DualStage;

private:
    struct Section
    {
        double s1 = 0.0;
        double s2 = 0.0;
    };

    void clearState() noexcept;
    void updateCoefficients() noexcept;
    /** True while a sample changes nothing but the sections' state: no smoothing left to do, no
        coefficient to recompute and no switch or fade under way. */
    bool isSteady() const noexcept;
    /** Steady samples until a non-finite output; returns how many it consumed. */
    int processSteady (float* samples, int count) noexcept;
    template <FilterType Type, bool Cascade>
    int processSteadyAs (float* samples, int count) noexcept;

    float sampleRate = 48000.0f;
    Section section1;
    Section section2;
    float targetCutoff = 2000.0f;
    float currentCutoff = 2000.0f;
    float cutoffCoeff = 1.0f;
    float resonanceCoeff = 1.0f;
    float glideTimeMs = 0.0f;
    float targetResonance = 5.0f;
    float currentResonance = 5.0f;
    bool started = false;
    FilterType activeType = FilterType::LowPass;
    FilterStyle activeStyle = FilterStyle::DualStage;
    FilterType fadeFromType = FilterType::LowPass;
    FilterStyle fadeFromStyle = FilterStyle::DualStage;
    float fade = 0.0f;
    float fadeStep = 1.0f / 240.0f;
    double cachedG = 0.0;
    float cutoffOfCachedG = -1.0f;
    double cachedK = 0.0;
    float qOfCachedK = -1.0f;
    Coefficients coefficients;
};

} // namespace mup::dsp
