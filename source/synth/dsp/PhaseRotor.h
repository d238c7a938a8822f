// Sine and cosine of a slow modulation phase, sample by sample, without a library call per sample:
// the rack's chorus voices, the analog delay's wow and flutter and the reverb's tank wobble.
//
// Why it works this way: the phase itself still moves as a float by `delay_line::advancePhase`, so
// skipping silence, waking and the stored phase stay exactly as they were. The rotor follows that
// float phase: each sample it turns a unit vector (in double) by the angle the phase actually moved,
// which within a binade of the phase is the same few ulps every sample, so the rotation is worked out
// again only when that step changes. A wrap and every `start` set the vector from the library
// functions, so no error builds up beyond one block. The values differ from the library's sine of
// the same phase by float rounding only.
#pragma once

#include <cmath>

namespace mup::dsp
{

class PhaseRotor
{
public:
    /** `radiansPerUnit`: 2π for a phase counted in cycles, 1 for one counted in radians. */
    explicit PhaseRotor (double radiansPerUnit) noexcept
        : unit (radiansPerUnit)
    {}

    /** Sets the vector from the phase itself. */
    void start (float phase) noexcept
    {
        const double angle = static_cast<double> (phase) * unit;
        c = std::cos (angle);
        s = std::sin (angle);
    }

    /** Follows the phase from `from` to `to`, one `advancePhase` later. */
    void advance (float from, float to) noexcept
    {
        if (to < from)
        {
            start (to); // wrapped
            return;
        }
        const double moved = static_cast<double> (to) - static_cast<double> (from);
        if (moved != step)
        {
            step = moved;
            stepCos = std::cos (moved * unit);
            stepSin = std::sin (moved * unit);
        }
        const double turnedC = c * stepCos - s * stepSin;
        s = s * stepCos + c * stepSin;
        c = turnedC;
    }

    double cosine() const noexcept { return c; }
    double sine() const noexcept { return s; }

private:
    double unit;
    double c = 1.0;
    double s = 0.0;
    double step = 0.0;
    double stepCos = 1.0;
    double stepSin = 0.0;
};

} // namespace mup::dsp
