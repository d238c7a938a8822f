// Colour-theory suggestions for a colour: complement, triad, analogous and split hues, and
// lighter, darker, muted and vivid versions, each keeping the colour's alpha.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace mup::theme_editor
{

struct TheorySuggestion
{
    const char* key;   // "theory.complement"
    const char* label; // "Complement"
    juce::Colour colour;
};

std::array<TheorySuggestion, 11> theorySuggestions (juce::Colour colour);

} // namespace mup::theme_editor
