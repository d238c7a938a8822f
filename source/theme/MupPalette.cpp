// Palette model and colour arithmetic. All single precision, so results match the framework's own
// colour conversions byte for byte.
#include "theme/MupPalette.h"

#include "theme/MupDesign.h"

#include <cmath>

namespace mup::ui
{

namespace
{

// Clamps to 0..1; NaN counts as 0 so a bad number can never reach the byte conversion.
float clamp01 (float v) noexcept
{
    // Testing `v > 0` first sends negatives and NaN to 0, and the inner test caps at 1, so 1.7
    // gives 1 and -0.2 gives 0.
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

float linearChannel (std::uint8_t channel) noexcept
{
    // Maps the byte to 0..1 before the sRGB decode, so 255 becomes exactly 1 and the power branch
    // returns 1.
    const float v = (float) channel / 255.0f;
    // Dark values below the 0.03928 knee decode linearly and the rest through the 2.4 power curve;
    // for example, byte 10 is 0.0392, under the knee, so it gives 0.0392 / 12.92 = 0.00304.
    return v <= 0.03928f ? v / 12.92f : std::pow ((v + 0.055f) / 1.055f, 2.4f);
}

} // namespace

std::uint8_t floatToChannel (float value) noexcept
{
    // The negated test also catches NaN and -0, which fail `> 0`, so they give 0 rather than
    // reaching roundToInt.
    if (! (value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    // Only values strictly inside 0..1 get here; for example, 0.2 scales to 51.0 and gives byte
    // 51.
    return (std::uint8_t) juce::roundToInt (value * 255.0f);
}

std::string_view paletteVariantName (PaletteVariant variant)
{
    // Base and any value outside the three enumerators leave the switch and take the "base" return
    // below.
    switch (variant)
    {
        case PaletteVariant::Dark: return "dark";
        case PaletteVariant::Light: return "light";
        case PaletteVariant::Base: break;
    }
    return "base";
}

bool paletteVariantFromName (std::string_view name, PaletteVariant& out)
{
    // Folds only ASCII A–Z, so "Light" and "DARK" match while other bytes are compared as they
    // are.
    std::string lowered (name);
    for (auto& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');

    if (lowered == "dark")
    {
        out = PaletteVariant::Dark;
        return true;
    }
    if (lowered == "base")
    {
        out = PaletteVariant::Base;
        return true;
    }
    if (lowered == "light")
    {
        out = PaletteVariant::Light;
        return true;
    }
    return false;
}

PaletteSlot makePaletteSlot (std::string name, juce::Colour base)
{
    // Both shades keep the base's alpha, and each channel moves 45% of the way to black or white;
    // a channel of 100 gives 55 dark and 169.75, rounded to 170, light.
    return { std::move (name), darken (base, 0.45f), base, lighten (base, 0.45f) };
}

ThemePalette defaultThemePalette()
{
    static constexpr std::pair<const char*, std::uint32_t> kBases[16] = {
        { "Window", 0xFF14141C },
        { "Card", 0xFF252536 },
        { "Elevated", 0xFF37374F },
        { "Border", 0xFF4A4A5C },
        { "Ink", 0xFFE8E8F2 },
        { "Ink Dim", 0xFF8A8A9A },
        { "Accent Major", 0xFFE0A830 },
        { "Accent Minor", 0xFF3B92F0 },
        { "Accent Warm", 0xFFE06030 },
        { "Accent Cool", 0xFF10A5B4 },
        { "Success", 0xFF0F9D58 },
        { "Warning", 0xFFE0A020 },
        { "Danger", 0xFFE04038 },
        { "Info", 0xFF3B92F0 },
        { "Violet", 0xFF7C4DFF },
        { "Magenta", 0xFFE0409A },
    };

    ThemePalette palette;
    // The loop runs over all 16 slots and reads kBases by the same index, so slot i takes the i-th
    // table entry in order and both arrays must stay 16 long.
    for (size_t i = 0; i < palette.slots.size(); ++i)
        palette.slots[i] = makePaletteSlot (kBases[i].first, juce::Colour (kBases[i].second));
    return palette;
}

juce::Colour resolveAssignment (const ThemePalette& palette, const TokenAssignment& assignment)
{
    // The unsigned casts turn a negative slot, including the -1 meaning none, into a huge value,
    // so one comparison per field rejects both ends of the range.
    if ((std::uint32_t) assignment.slot >= 16u || (std::uint32_t) assignment.variant > 2u)
        return juce::Colour();

    const auto& slot = palette.slots[(size_t) assignment.slot];
    // Dark and Light pick their shades and Base is the only value left after the range check, so
    // it takes the base shade.
    const auto colour = assignment.variant == PaletteVariant::Dark    ? slot.dark
                        : assignment.variant == PaletteVariant::Light ? slot.light
                                                                      : slot.base;
    // A fully transparent shade is returned as stored; the multiply below would leave its alpha at
    // 0 in any case.
    if (colour.getAlpha() == 0)
        return colour;

    // The shade's own opacity scales by the assignment's, each clamped to 0..1, so an opaque shade
    // with alpha 0.4 ends at byte 102 and an alpha of 1.8 counts as 1.
    return withAlpha (colour, clamp01 (colour.getFloatAlpha() * clamp01 (assignment.alpha)));
}

juce::Colour withAlpha (juce::Colour colour, float alpha)
{
    // Rebuilds the colour from its red, green and blue bytes so only the alpha byte changes.
    return juce::Colour (colour.getRed(), colour.getGreen(), colour.getBlue(), floatToChannel (clamp01 (alpha)));
}

juce::Colour mix (juce::Colour a, juce::Colour b, float t)
{
    // Clamping t first keeps every mixed channel between the two inputs.
    t = clamp01 (t);
    const auto channel = [t] (std::uint8_t from, std::uint8_t to) {
        const float x = (float) from / 255.0f;
        const float y = (float) to / 255.0f;
        // The fused multiply-add gives x + (y − x)·t with one rounding; from 0 to 255 at t = 0.25
        // it gives 0.25, and 63.75 rounds to 64. Alpha is mixed the same way.
        return floatToChannel (std::fma (y - x, t, x));
    };
    return juce::Colour (channel (a.getRed(), b.getRed()),
                         channel (a.getGreen(), b.getGreen()),
                         channel (a.getBlue(), b.getBlue()),
                         channel (a.getAlpha(), b.getAlpha()));
}

juce::Colour lighten (juce::Colour colour, float t)
{
    // White is opaque, so the mix raises a translucent colour's alpha; putting back the source
    // alpha keeps only the lightening.
    return mix (colour, juce::Colour (0xFFFFFFFF), t).withAlpha (colour.getAlpha());
}

juce::Colour darken (juce::Colour colour, float t)
{
    // Black is opaque too, so the source alpha is put back after the mix here as well.
    return mix (colour, juce::Colour (0xFF000000), t).withAlpha (colour.getAlpha());
}

float relativeLuminance (juce::Colour colour)
{
    // The weights sum to 1, so white gives 1 and black gives 0; green carries most of the weight.
    return 0.2126f * linearChannel (colour.getRed())
           + 0.7152f * linearChannel (colour.getGreen())
           + 0.0722f * linearChannel (colour.getBlue());
}

juce::Colour contrastOn (juce::Colour background, juce::Colour first, juce::Colour second)
{
    // The `>=` makes `first` win when both candidates reach the same ratio.
    return MUPColors::contrastRatio (first, background) >= MUPColors::contrastRatio (second, background)
               ? first
               : second;
}

} // namespace mup::ui

float MUPColors::contrastRatio (juce::Colour a, juce::Colour b)
{
    // The 0.05 offset on both sides keeps the ratio finite for pure black.
    const float l1 = mup::ui::relativeLuminance (a) + 0.05f;
    const float l2 = mup::ui::relativeLuminance (b) + 0.05f;
    // Dividing the larger by the smaller makes the ratio at least 1 whichever order the colours
    // come in; white against black gives 1.05 / 0.05 = 21.
    return l1 <= l2 ? l2 / l1 : l1 / l2;
}
