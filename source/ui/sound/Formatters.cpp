#include "ui/sound/Formatters.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace mup::ui::sound
{
namespace
{

/** Nearest integer with halves to the even neighbour, as the floating-point unit rounds by default. */
juce::String roundedInteger (double value)
{
    if (! std::isfinite (value))
        return "0";
    return juce::String ((juce::int64) std::nearbyint (value));
}

/** At most six significant digits, no trailing zeros: a stream's default form of a double. */
juce::String shortestGeneral (double value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%g", value);
    return text;
}

} // namespace

juce::String withDecimals (double value, int decimals)
{
    if (! std::isfinite (value))
        value = 0.0;
    std::int64_t scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    const auto scaled = (std::int64_t) (std::fabs (value) * (double) scale + 0.5);
    juce::String text = juce::String (scaled / scale);
    if (decimals > 0)
        text << "." << juce::String (scaled % scale).paddedLeft ('0', decimals);
    // A value that rounds to zero reads as zero, without a sign.
    return value < 0.0 && scaled != 0 ? "-" + text : text;
}

juce::String fmtPercent (double value)
{
    return roundedInteger (value) + "%";
}

juce::String fmtHz (double hz)
{
    if (hz >= 1000.0)
    {
        const double khz = hz / 1000.0;
        return (hz < 10000.0 ? withDecimals (khz, 1) : shortestGeneral (khz)) + " kHz";
    }
    if (hz >= 0.995)
        return roundedInteger (hz) + " Hz";
    return withDecimals (hz, 2) + " Hz";
}

juce::String fmtMs (double ms)
{
    if (ms >= 1000.0)
        return withDecimals (ms / 1000.0, 2) + " s";
    return roundedInteger (ms) + " ms";
}

} // namespace mup::ui::sound
