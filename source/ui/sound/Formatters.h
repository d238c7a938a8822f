// Value texts of the Sound and FX cards' knobs: percent, frequency and time. Plain functions with
// the signature of a knob formatter, so cards hand them to RingKnob::setFormatter directly.
#pragma once

#include <juce_core/juce_core.h>

namespace mup::ui::sound
{

/** The value rounded to an integer (halves to even) and "%": 50.5 gives "50%". */
juce::String fmtPercent (double value);

/** "440 Hz", "0.40 Hz" below 0.995 Hz, "1.3 kHz" (one decimal) below 10 kHz, "12.5 kHz" from 10 kHz. */
juce::String fmtHz (double hz);

/** "280 ms" below 1000 ms (rounded, halves to even), else seconds with two decimals ("1.50 s"). */
juce::String fmtMs (double ms);

/** The value with exactly `decimals` decimals, halves rounded away from zero (1.25 gives "1.3"). */
juce::String withDecimals (double value, int decimals);

} // namespace mup::ui::sound
