// The eleven suggestions, computed in hue, saturation and brightness.
#include "theme_editor/ColourTheory.h"

#include <cmath>

namespace mup::theme_editor
{

std::array<TheorySuggestion, 11> theorySuggestions (juce::Colour colour)
{
    float h = 0.0f, s = 0.0f, v = 0.0f;
    // getHSB yields hue, saturation and brightness, each in 0 to 1.
    colour.getHSB (h, s, v);
    const float alpha = colour.getFloatAlpha();

    const auto make = [alpha] (float hue, float saturation, float brightness) {
        // Wraps any hue into [0, 1). Example: the complement of h = 0.8 is 1.3, which becomes 0.3,
        // and Analog -30 of h = 0.02 is −0.063, which becomes 0.937.
        hue = hue - std::floor (hue);
        // Clamping means Lighter on v = 0.9 (0.9 × 1.22 = 1.098) gives 1.0, and Vivid stops at
        // full saturation.
        return juce::Colour::fromHSV (hue, juce::jlimit (0.0f, 1.0f, saturation), juce::jlimit (0.0f, 1.0f, brightness), alpha);
    };

    // Hue offsets are fractions of a turn: 1/3 is 120°, 1/12 is 30° and 5/12 is 150°.
    return { {
        { "theory.complement", "Complement", make (h + 0.5f, s, v) },
        { "theory.triad_120", "Triad +120", make (h + 1.0f / 3.0f, s, v) },
        { "theory.triad_240", "Triad +240", make (h + 2.0f / 3.0f, s, v) },
        { "theory.analog_neg30", "Analog -30", make (h - 1.0f / 12.0f, s, v) },
        { "theory.analog_pos30", "Analog +30", make (h + 1.0f / 12.0f, s, v) },
        { "theory.split_neg150", "Split -150", make (h - 5.0f / 12.0f, s, v) },
        { "theory.split_pos150", "Split +150", make (h + 5.0f / 12.0f, s, v) },
        { "theory.lighter", "Lighter", make (h, s, v * 1.22f) },
        { "theory.darker", "Darker", make (h, s, v * 0.72f) },
        { "theory.muted", "Muted", make (h, s * 0.5f, v) },
        { "theory.vivid", "Vivid", make (h, s * 1.3f, v) },
    } };
}

} // namespace mup::theme_editor
