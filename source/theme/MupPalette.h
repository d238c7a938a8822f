// The sixteen-slot theme palette (dark, base and light shade per slot), the pointer from a colour
// token into it, and the small colour arithmetic that themes and widgets share.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace mup::ui
{

enum class PaletteVariant : std::int32_t
{
    Dark = 0,
    Base = 1,
    Light = 2
};

struct PaletteSlot
{
    std::string name;
    juce::Colour dark;
    juce::Colour base;
    juce::Colour light;

    bool operator== (const PaletteSlot&) const = default;
};

struct ThemePalette
{
    std::array<PaletteSlot, 16> slots;

    bool operator== (const ThemePalette&) const = default;
};

/** Where a token takes its colour: a slot (−1 for none), one of its shades and an opacity. */
struct TokenAssignment
{
    std::int32_t slot = -1;
    PaletteVariant variant = PaletteVariant::Base;
    float alpha = 1.0f;

    bool operator== (const TokenAssignment&) const = default;
};

/** "dark", "light", or "base" for every other value. */
std::string_view paletteVariantName (PaletteVariant variant);

/** Matches "dark", "base" or "light" in any ASCII letter case; leaves `out` alone on no match. */
bool paletteVariantFromName (std::string_view name, PaletteVariant& out);

/** A fresh copy of the built-in sixteen-slot palette. */
ThemePalette defaultThemePalette();

/** A slot whose dark and light shades are the base mixed 0.45 toward black and white. */
PaletteSlot makePaletteSlot (std::string name, juce::Colour base);

/** The colour an assignment selects; transparent black for a slot or variant out of range. */
juce::Colour resolveAssignment (const ThemePalette& palette, const TokenAssignment& assignment);

juce::Colour withAlpha (juce::Colour colour, float alpha);
juce::Colour mix (juce::Colour a, juce::Colour b, float t);
juce::Colour lighten (juce::Colour colour, float t);
juce::Colour darken (juce::Colour colour, float t);

/** WCAG 2 relative luminance, 0 (black) to 1 (white); alpha is ignored. */
float relativeLuminance (juce::Colour colour);

/** Whichever of the two candidates contrasts more with the background; `first` on a tie. */
juce::Colour contrastOn (juce::Colour background, juce::Colour first, juce::Colour second);

/** The framework's float-to-byte channel rule: clamp to 0..1, scale by 255, round ties to even. */
std::uint8_t floatToChannel (float value) noexcept;

} // namespace mup::ui
