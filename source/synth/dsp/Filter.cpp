// State-variable filter sections, style voicing and the drawing response.
#include "synth/dsp/Filter.h"

#include "synth/dsp/FastMath.h"
#include "synth/dsp/ParamRanges.h"

#include <cstdlib>

namespace mup::dsp
{
namespace
{
// Pi and two pi as the nearest float values, held in double so the tan term and the drawn response
// use the same constant as float arithmetic would.
constexpr double kPiAsFloat = 3.1415927410125732;
constexpr double kTwoPiAsFloat = 6.2831854820251465;
// Output limiter threshold: magnitudes up to 0.85 pass unchanged, larger ones bend towards 1.85.
constexpr float kLimiterKnee = 0.85f;

// Lowest cutoff setCutoff allows for each type; LowPass and any other value take the low-pass
// floor.
float lowestCutoff (FilterType t) noexcept
{
    switch (t)
    {
        case FilterType::BandPass: return ranges::bandPassLowestHz;
        case FilterType::HighPass: return ranges::highPassLowestHz;
        default: return ranges::lowPassLowestHz;
    }
}

// Multiplied by the sample rate in setCutoff to give the type's highest cutoff.
float highestCutoffRatio (FilterType t) noexcept
{
    switch (t)
    {
        case FilterType::BandPass: return ranges::bandPassHighestRatio;
        case FilterType::HighPass: return ranges::highPassHighestRatio;
        default: return ranges::lowPassHighestRatio;
    }
}

/** Transparent up to the knee, then bends smoothly towards knee + 1. Both sides are worked out
    and one is picked, so a loop of it has no branches and vectorises. */
inline float limit (float y) noexcept
{
    // fastTanh is always evaluated, even below the knee; for y = 1.0 the bent side gives 0.85 +
    // tanh(0.15), about 0.999, and for y = 3 about 1.82, so the output stays below 1.85.
    const float a = std::fabs (y);
    const float bent = std::copysign (kLimiterKnee + fastTanh (a - kLimiterKnee), y);
    return a > kLimiterKnee ? bent : y;
}

// Selects the response a cascaded second section is fed with; any type other than BandPass or
// HighPass feeds the low-pass output.
double pick (FilterType t, double low, double band, double high) noexcept
{
    return t == FilterType::BandPass ? band : t == FilterType::HighPass ? high
                                                                        : low;
}
} // namespace

void Filter::prepare (float rate) noexcept
{
    // The rate is floored at 1 Hz so the divisions below and in updateCoefficients stay finite.
    // The fade step covers 5 ms: at 48 kHz it is 1/240, a crossfade of 240 samples.
    sampleRate = std::max (rate, 1.0f);
    fadeStep = 1.0f / (0.005f * sampleRate);
    glideTimeMs = std::max (glideTimeMs, 0.0f);
    updateCoefficients();
    reset();
}

void Filter::setGlideTimeMs (float ms) noexcept
{
    // Negative glide times become 0, which selects the resonance smoothing speed in
    // updateCoefficients.
    glideTimeMs = std::max (0.0f, ms);
    updateCoefficients();
}

void Filter::updateCoefficients() noexcept
{
    // One-pole smoothing coefficients: resonance always settles with a 1.5 ms time constant, about
    // 0.0138 per sample at 48 kHz (72 samples). Cutoff uses the glide time only above 1.5 ms; 100
    // ms at 48 kHz gives about 2.1e-4.
    resonanceCoeff = 1.0f - std::exp (-1.0f / (0.0015f * sampleRate));
    cutoffCoeff = glideTimeMs > 1.5f ? 1.0f - std::exp (-1.0f / (glideTimeMs * 0.001f * sampleRate)) : resonanceCoeff;
}

void Filter::clearState() noexcept
{
    // Zeroed gains give a1 = 1 and a2 = a3 = 0. The -1 sentinels make the first process()
    // recompute g and k for any cutoff or resonance that is not negative.
    section1 = {};
    section2 = {};
    cachedG = 0.0;
    cachedK = 0.0;
    coefficients.update (0.0, 0.0);
    cutoffOfCachedG = -1.0f;
    qOfCachedK = -1.0f;
    // Clearing started lets the next setCutoff/setResonance jump straight to the target and the
    // next process() adopt type and style without a crossfade; fade = 0 drops any crossfade under
    // way.
    started = false;
    activeType = type;
    activeStyle = style;
    fade = 0.0f;
}

void Filter::reset() noexcept { clearState(); }

void Filter::setCutoff (float hz) noexcept
{
    const float lowest = lowestCutoff (type);
    // Values below the type's floor, and NaN (every comparison fails), become the floor; values
    // above highestCutoffRatio × sampleRate are clamped to it.
    targetCutoff = hz >= lowest ? std::min (hz, highestCutoffRatio (type) * sampleRate) : lowest;
    // Before the first sample there is nothing to glide from, so the smoothed value starts at the
    // target.
    if (! started)
        currentCutoff = targetCutoff;
}

void Filter::setResonance (float q) noexcept
{
    // Same clamping as setCutoff, with NaN mapped to the minimum resonance.
    targetResonance = q >= ranges::filterResonance.min ? std::min (q, ranges::filterResonance.max) : ranges::filterResonance.min;
    if (! started)
        currentResonance = targetResonance;
}

void Filter::snapToTarget() noexcept
{
    // Ends both glides at once; the cached g and k follow on the next process(), since the
    // smoothed values then differ from the cached ones.
    currentCutoff = targetCutoff;
    currentResonance = targetResonance;
}

void Filter::svfSection (double g, double k, float x, double& s1, double& s2, double& low, double& band,
                         double& high) noexcept
{
    // One trapezoidal SVF step with the gains derived from g and k on every call; runSection does
    // the same arithmetic with the gains precomputed in Coefficients.
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double e = static_cast<double> (x) - s2;
    band = a1 * s1 + a2 * e;
    low = s2 + a2 * s1 + a3 * e;
    // Each integrator state becomes twice its new output minus its old state, the trapezoidal
    // update.
    s1 = 2.0 * band - s1;
    s2 = 2.0 * low - s2;
    // The high-pass output is the input minus the damped band and the low output.
    high = static_cast<double> (x) - k * band - low;
}

void Filter::Coefficients::update (double gValue, double kValue) noexcept
{
    g = gValue;
    k = kValue;
    // The same a1, a2, a3 that svfSection derives per call, computed once here; process() calls
    // this only when g or k has changed.
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

/** svfSection with the section's gains worked out once per cutoff or resonance change instead of per sample. */
static inline void runSection (const Filter::Coefficients& c, float x, double& s1, double& s2, double& low, double& band,
                               double& high) noexcept
{
    // The feedback error against the second integrator's state drives both outputs.
    const double e = static_cast<double> (x) - s2;
    band = c.a1 * s1 + c.a2 * e;
    low = s2 + c.a2 * s1 + c.a3 * e;
    s1 = 2.0 * band - s1;
    s2 = 2.0 * low - s2;
    high = static_cast<double> (x) - c.k * band - low;
}

// Used only on the band-pass output. DualStage gives a slope of 1.275 at zero and a ceiling of
// 0.85. Precision hard-clips at ±1.2. Smooth is linear up to 1 and then bends towards 2. A style
// outside the four passes unchanged.
float Filter::saturate (float v, FilterStyle s) noexcept
{
    switch (s)
    {
        case FilterStyle::Ladder: return fastTanh (v);
        case FilterStyle::DualStage: return 0.85f * fastTanh (1.5f * v);
        case FilterStyle::Precision: return std::clamp (v, -1.2f, 1.2f);
        case FilterStyle::Smooth:
        {
            const float a = std::fabs (v);
            return a <= 1.0f ? v : std::copysign (1.0f + fastTanh (a - 1.0f), v);
        }
    }
    return v;
}

// Gain that rises with the smoothed resonance: at Q = 5 Precision gives 2.5 and Smooth gives
// sqrt(1.75), about 1.32.
float Filter::qCompensation (FilterStyle s) const noexcept
{
    switch (s)
    {
        case FilterStyle::Precision: return 1.0f + 0.3f * currentResonance;
        case FilterStyle::Smooth: return std::sqrt (1.0f + 0.15f * currentResonance);
        default: return 1.0f;
    }
}

float Filter::outputFor (FilterType t, FilterStyle s, float x, double low, double band, double high) const noexcept
{
    // The input itself comes out (scaled) only for a type outside the three.
    float v = x;
    switch (t)
    {
        case FilterType::LowPass: v = static_cast<float> (low); break;
        case FilterType::BandPass: v = saturate (static_cast<float> (band), s); break;
        case FilterType::HighPass: v = static_cast<float> (high); break;
    }
    return v * qCompensation (s);
}

float Filter::process (float x) noexcept
{
    // Order matters: smooth and cache the cutoff, then the resonance, refresh the gains, handle
    // switches, run the sections, crossfade, check for non-finite output, and limit.
    const bool wasStarted = started;
    started = true;

    currentCutoff += (targetCutoff - currentCutoff) * cutoffCoeff;
    // tan is recomputed only when the smoothed cutoff moves by more than 1e-5 of its value, about
    // 0.01 Hz at 1 kHz.
    if (std::fabs (currentCutoff - cutoffOfCachedG) > 1e-5f * currentCutoff)
    {
        // g = tan(pi·fc/fs), with the normalised cutoff capped at 0.49 so tan stays finite (about
        // 31.8); 12 kHz at 48 kHz gives tan(pi/4) = 1.
        cachedG = std::tan (static_cast<double> (std::min (currentCutoff / sampleRate, 0.49f)) * kPiAsFloat);
        cutoffOfCachedG = currentCutoff;
    }
    currentResonance += (targetResonance - currentResonance) * resonanceCoeff;
    // k = 1/Q is refreshed only when the resonance moves more than 0.01. The 0.001 floor keeps k
    // at or below 1000.
    if (std::fabs (currentResonance - qOfCachedK) > 0.01f)
    {
        cachedK = 1.0 / static_cast<double> (std::max (currentResonance, 0.001f));
        qOfCachedK = currentResonance;
    }
    if (cachedG != coefficients.g || cachedK != coefficients.k)
        coefficients.update (cachedG, cachedK);

    // The first sample after a clear takes the configuration as it stands, with no fade.
    if (! wasStarted)
    {
        activeType = type;
        activeStyle = style;
    }
    else if (type != activeType || style != activeStyle)
    {
        // A switch from a single-section style into a cascaded one copies the first section's
        // state into the second, so it starts settled. This is done only when no fade is running,
        // because a running fade may still be feeding the second section.
        if (cascades (style) && ! cascades (activeStyle) && fade <= 0.0f)
            section2 = section1;
        // A switch during a fade restarts the fade at 1 from the configuration that was active;
        // the earlier outgoing one is dropped.
        fadeFromType = activeType;
        fadeFromStyle = activeStyle;
        activeType = type;
        activeStyle = style;
        fade = 1.0f;
    }

    double l1, b1, h1;
    runSection (coefficients, x, section1.s1, section1.s2, l1, b1, h1);
    // Without a second section, the outputs read as the second section's are the first section's.
    double l2 = l1, b2 = b1, h2 = h1;

    const bool activeCascades = cascades (activeStyle);
    const bool fadeFromCascades = fade > 0.0f && cascades (fadeFromStyle);
    if (activeCascades || fadeFromCascades)
    {
        // The second section continues the selected response of the first, so a cascaded
        // band-pass or high-pass is the square of the single-section curve (what is drawn).
        const FilterType feedType = activeCascades ? activeType : fadeFromType;
        // When both configurations cascade, the second section is fed by the active type only, and
        // the outgoing configuration reads those same outputs.
        const auto feed = static_cast<float> (pick (feedType, l1, b1, h1));
        runSection (coefficients, feed, section2.s1, section2.s2, l2, b2, h2);
    }
    const auto outputOf = [&] (FilterType t, FilterStyle s) {
        return cascades (s) ? outputFor (t, s, x, l2, b2, h2) : outputFor (t, s, x, l1, b1, h1);
    };

    float y = outputOf (activeType, activeStyle);
    if (fade > 0.0f)
    {
        // Linear crossfade: fade = 1 gives the old configuration's output and 0 the new one's;
        // fade falls by fadeStep per sample.
        y += (outputOf (fadeFromType, fadeFromStyle) - y) * fade;
        fade = std::max (fade - fadeStep, 0.0f);
    }

    // A non-finite output (such as from NaN input) wipes the filter state and gives silence for
    // this sample. The smoothed cutoff and resonance are kept.
    if (! std::isfinite (y))
    {
        clearState();
        return 0.0f;
    }

    return limit (y);
}

void Filter::processBlock (float* samples, int count, const float* cutoffs, const float* resonances) noexcept
{
    int i = 0;
    while (i < count)
    {
        // Targets are set before each sample's steady check, as process() would see them.
        if (cutoffs != nullptr)
            setCutoff (cutoffs[i]);
        if (resonances != nullptr)
            setResonance (resonances[i]);
        if (! isSteady())
        {
            samples[i] = process (samples[i]);
            ++i;
            continue;
        }
        // The run lasts while the targets stay where they are.
        int end = i + 1;
        // Raw values are compared, so equal inputs give equal clamped targets. A NaN never equals
        // itself, which ends a run after one sample.
        while (end < count && (cutoffs == nullptr || cutoffs[end] == cutoffs[i]) && (resonances == nullptr || resonances[end] == resonances[i]))
            ++end;
        // The run can end early on a non-finite output; the loop then continues from the next
        // sample with the checks above.
        i += processSteady (samples + i, end - i);
    }
}

bool Filter::isSteady() const noexcept
{
    // Each clause mirrors one step of process(): the one-pole step is absorbed by rounding,
    // neither cache tolerance is exceeded, and the gains already match. A sample then changes only
    // the section states.
    return started && ! (fade > 0.0f) && type == activeType && style == activeStyle
           && currentCutoff + (targetCutoff - currentCutoff) * cutoffCoeff == currentCutoff
           && ! (std::fabs (currentCutoff - cutoffOfCachedG) > 1e-5f * currentCutoff)
           && currentResonance + (targetResonance - currentResonance) * resonanceCoeff == currentResonance
           && ! (std::fabs (currentResonance - qOfCachedK) > 0.01f) && cachedG == coefficients.g && cachedK == coefficients.k;
}

int Filter::processSteady (float* samples, int count) noexcept
{
    // Picks the template instance for the active type and cascade, so the per-sample loop has no
    // type or style branches.
    const bool cascade = cascades (activeStyle);
    switch (activeType)
    {
        case FilterType::LowPass:
            return cascade ? processSteadyAs<FilterType::LowPass, true> (samples, count)
                           : processSteadyAs<FilterType::LowPass, false> (samples, count);
        case FilterType::BandPass:
            return cascade ? processSteadyAs<FilterType::BandPass, true> (samples, count)
                           : processSteadyAs<FilterType::BandPass, false> (samples, count);
        case FilterType::HighPass:
            return cascade ? processSteadyAs<FilterType::HighPass, true> (samples, count)
                           : processSteadyAs<FilterType::HighPass, false> (samples, count);
    }
    return 0;
}

// process() without the per-sample checks that isSteady() has answered for the whole run: the
// same sections, output and limiter, with the state in locals so the compiler keeps it in registers.
template <FilterType Type, bool Cascade>
int Filter::processSteadyAs (float* samples, int count) noexcept
{
    // The gain is computed once, because the resonance cannot move during a steady run. Both
    // sections are copied into locals even when only one runs.
    const Coefficients c = coefficients;
    const FilterStyle s = activeStyle;
    const float gain = qCompensation (s);
    Section first = section1;
    Section second = section2;
    int done = count;
    for (int i = 0; i < count; ++i)
    {
        const float x = samples[i];
        double low, band, high;
        runSection (c, x, first.s1, first.s2, low, band, high);
        // As in process(), the second section is fed the type's chosen response, and its outputs
        // replace the first section's.
        if constexpr (Cascade)
            runSection (c, static_cast<float> (pick (Type, low, band, high)), second.s1, second.s2, low, band, high);

        // Same output choice as outputFor, fixed at compile time.
        float v = static_cast<float> (low);
        if constexpr (Type == FilterType::BandPass)
            v = saturate (static_cast<float> (band), s);
        else if constexpr (Type == FilterType::HighPass)
            v = static_cast<float> (high);
        const float y = v * gain;

        // After clearState() the loop stops without writing the locals back, so the cleared state
        // stands. The zeroed sample counts as consumed.
        if (! std::isfinite (y))
        {
            clearState();
            samples[i] = 0.0f;
            done = i + 1;
            break;
        }
        samples[i] = y;
    }
    // The locals are written back only when the whole run finished cleanly.
    if (done == count)
    {
        section1 = first;
        section2 = second;
    }
    // The limiter keeps no state, so it runs over the whole run afterwards, where it vectorises.
    for (int i = 0; i < done; ++i)
        samples[i] = limit (samples[i]);
    return done;
}

float Filter::magnitudeResponse (float hz) const noexcept
{
    // Analog second-order prototype: the squared magnitude of the denominator is (wc² − w²)² +
    // (w·wc/Q)². It uses the target settings and the owner's type and style, so the drawing shows
    // where the filter is heading. At hz equal to the cutoff, the low-pass gives Q: 5 for Q = 5,
    // or 25 when cascaded.
    const double w = kTwoPiAsFloat * static_cast<double> (hz);
    const double wc = kTwoPiAsFloat * static_cast<double> (targetCutoff);
    const double q = std::max (static_cast<double> (targetResonance), 0.01);
    const double diff = wc * wc - w * w;
    const double bw = w * wc / q;
    const double d = diff * diff + bw * bw;
    // Guards a denominator that vanishes, which needs both frequencies near zero.
    if (d < 1e-12)
        return 0.0f;

    double numerator = 0.0;
    switch (type)
    {
        case FilterType::LowPass: numerator = wc * wc * wc * wc; break;
        case FilterType::BandPass: numerator = bw * bw; break;
        case FilterType::HighPass: numerator = w * w * w * w; break;
    }
    double magnitude = std::sqrt (numerator / d);
    // Two identical sections in series multiply their responses, so the magnitude is squared.
    if (cascades (style))
        magnitude *= magnitude;
    return static_cast<float> (magnitude);
}

} // namespace mup::dsp
