// Palette model and colour arithmetic: assignment resolution, variants, mixing and contrast.
#include "ThemeTestSupport.h"
#include "theme/MupDesign.h"
#include "theme/MupPalette.h"

#include <gtest/gtest.h>

namespace mup::ui
{

namespace
{

using mup::test::argb;

// All three variants of slot 0 get the same colour, so the result depends only on slot range,
// variant range and alpha.
ThemePalette paletteWithSlot0 (juce::Colour colour)
{
    auto palette = defaultThemePalette();
    palette.slots[0] = { "Test", colour, colour, colour };
    return palette;
}

} // namespace

// The dark and light columns are derived from base by darken and lighten at 0.45. For Window base
// 0x14, darkening gives 20 * 0.55 = 11 (0x0B), and lightening gives 20 + 0.45 * 235 ≈ 126 (0x7E).
TEST (Palette, DefaultPaletteMatchesTheTableIncludingDerivedShades)
{
    struct Row
    {
        const char* name;
        juce::uint32 dark, base, light;
    };
    const Row rows[16] = {
        { "Window", 0xFF0B0B0F, 0xFF14141C, 0xFF7E7E82 },
        { "Card", 0xFF14141E, 0xFF252536, 0xFF878790 },
        { "Elevated", 0xFF1E1E2B, 0xFF37374F, 0xFF91919E },
        { "Border", 0xFF292933, 0xFF4A4A5C, 0xFF9B9BA5 },
        { "Ink", 0xFF808085, 0xFFE8E8F2, 0xFFF2F2F8 },
        { "Ink Dim", 0xFF4C4C55, 0xFF8A8A9A, 0xFFBFBFC7 },
        { "Accent Major", 0xFF7B5C1A, 0xFFE0A830, 0xFFEECF8D },
        { "Accent Minor", 0xFF205084, 0xFF3B92F0, 0xFF93C3F7 },
        { "Accent Warm", 0xFF7B351A, 0xFFE06030, 0xFFEEA88D },
        { "Accent Cool", 0xFF095B63, 0xFF10A5B4, 0xFF7CCED6 },
        { "Success", 0xFF085630, 0xFF0F9D58, 0xFF7BC9A3 },
        { "Warning", 0xFF7B5812, 0xFFE0A020, 0xFFEECB84 },
        { "Danger", 0xFF7B231F, 0xFFE04038, 0xFFEE9692 },
        { "Info", 0xFF205084, 0xFF3B92F0, 0xFF93C3F7 },
        { "Violet", 0xFF442A8C, 0xFF7C4DFF, 0xFFB79DFF },
        { "Magenta", 0xFF7B2355, 0xFFE0409A, 0xFFEE96C7 },
    };

    const auto palette = defaultThemePalette();
    for (size_t i = 0; i < 16; ++i)
    {
        SCOPED_TRACE (rows[i].name);
        EXPECT_EQ (palette.slots[i].name, rows[i].name);
        EXPECT_EQ (palette.slots[i].dark, argb (rows[i].dark));
        EXPECT_EQ (palette.slots[i].base, argb (rows[i].base));
        EXPECT_EQ (palette.slots[i].light, argb (rows[i].light));
    }
}

// A slot outside 0..15 or a variant outside 0..2 resolves to fully transparent black. Otherwise
// the multiplier is clamped to [0, 1] and multiplied into the slot's own alpha, and the RGB is
// kept even at zero alpha. For example, 0.22 * 255 = 56.1 gives 0x38, and 0x80 * 0.5 gives 0x40.
TEST (Palette, ResolveAssignmentRangesAndAlpha)
{
    struct Case
    {
        const char* what;
        juce::Colour slotColour;
        TokenAssignment assignment;
        juce::uint32 expected;
    };
    const auto opaque = argb (0xFF336699);
    const Case cases[] = {
        { "slot -1", opaque, { -1, PaletteVariant::Base, 1.0f }, 0x00000000 },
        { "slot 16", opaque, { 16, PaletteVariant::Base, 1.0f }, 0x00000000 },
        { "very negative slot", opaque, { -100000, PaletteVariant::Base, 1.0f }, 0x00000000 },
        { "variant 3", opaque, { 0, (PaletteVariant) 3, 1.0f }, 0x00000000 },
        { "negative variant", opaque, { 0, (PaletteVariant) -1, 1.0f }, 0x00000000 },
        { "opaque at 0.22", opaque, { 0, PaletteVariant::Base, 0.22f }, 0x38336699 },
        { "alpha above 1", opaque, { 0, PaletteVariant::Base, 1.7f }, 0xFF336699 },
        { "alpha 0 keeps rgb", opaque, { 0, PaletteVariant::Base, 0.0f }, 0x00336699 },
        { "alpha below 0 keeps rgb", opaque, { 0, PaletteVariant::Base, -2.0f }, 0x00336699 },
        { "transparent slot stays as it is", argb (0x00ABCDEF), { 0, PaletteVariant::Base, 1.0f }, 0x00ABCDEF },
        { "slot alpha multiplied", argb (0x80336699), { 0, PaletteVariant::Base, 0.5f }, 0x40336699 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (resolveAssignment (paletteWithSlot0 (c.slotColour), c.assignment).getARGB(), c.expected);
    }

    const auto palette = defaultThemePalette();
    // Slot 6 is Accent Major, whose dark and light shades come straight from the table above.
    EXPECT_EQ (resolveAssignment (palette, { 6, PaletteVariant::Dark, 1.0f }), argb (0xFF7B5C1A));
    EXPECT_EQ (resolveAssignment (palette, { 6, PaletteVariant::Light, 1.0f }), argb (0xFFEECF8D));
}

// Any value outside the three variants is named "base". Parsing ignores case but not surrounding
// spaces.
TEST (Palette, VariantNames)
{
    EXPECT_EQ (paletteVariantName (PaletteVariant::Dark), "dark");
    EXPECT_EQ (paletteVariantName (PaletteVariant::Base), "base");
    EXPECT_EQ (paletteVariantName (PaletteVariant::Light), "light");
    EXPECT_EQ (paletteVariantName ((PaletteVariant) 7), "base");
    EXPECT_EQ (paletteVariantName ((PaletteVariant) -1), "base");

    struct Case
    {
        const char* text;
        bool accepted;
        PaletteVariant variant;
    };
    const Case cases[] = {
        { "dark", true, PaletteVariant::Dark },
        { "LIGHT", true, PaletteVariant::Light },
        { "Light", true, PaletteVariant::Light },
        { "bAsE", true, PaletteVariant::Base },
        { "light ", false, {} },
        { " dark", false, {} },
        { "bright", false, {} },
        { "", false, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // The sentinel 42 shows whether a rejected name wrote to out; it must be left untouched.
        auto out = (PaletteVariant) 42;
        EXPECT_EQ (paletteVariantFromName (c.text, out), c.accepted);
        EXPECT_EQ (out, c.accepted ? c.variant : (PaletteVariant) 42);
    }
}

// The mix fraction is clamped to [0, 1], so -3 and 9 act as 0 and 1.
TEST (Palette, MixLightenDarkenAndAlpha)
{
    const auto a = argb (0xFF000000);
    const auto b = argb (0xFFFFFFFF);

    EXPECT_EQ (mix (argb (0x12345678), argb (0x9ABCDEF0), 0.0f), argb (0x12345678));
    EXPECT_EQ (mix (argb (0x12345678), argb (0x9ABCDEF0), 1.0f), argb (0x9ABCDEF0));
    EXPECT_EQ (mix (argb (0x12345678), argb (0x9ABCDEF0), -3.0f), argb (0x12345678));
    EXPECT_EQ (mix (argb (0x12345678), argb (0x9ABCDEF0), 9.0f), argb (0x9ABCDEF0));
    // 127.5 rounds to the even 128.
    EXPECT_EQ (mix (a, b, 0.5f), argb (0xFF808080));
    // All four channels blend, alpha included.
    EXPECT_EQ (mix (argb (0x00000000), argb (0xFF000000), 0.5f).getAlpha(), 128);

    const auto half = argb (0x80E0A830);
    // Lighten and darken change only the RGB channels and keep the alpha as it was.
    EXPECT_EQ (lighten (half, 0.45f).getAlpha(), 0x80);
    EXPECT_EQ (darken (half, 0.45f).getAlpha(), 0x80);
    EXPECT_EQ (lighten (argb (0xFF14141C), 0.45f), argb (0xFF7E7E82));
    EXPECT_EQ (darken (argb (0xFF14141C), 0.45f), argb (0xFF0B0B0F));

    // Alpha is set from a clamped fraction: 0.25 * 255 = 63.75 rounds to 0x40, 4 acts as 1 and -1
    // acts as 0.
    EXPECT_EQ (withAlpha (argb (0xFF123456), 0.25f), argb (0x40123456));
    EXPECT_EQ (withAlpha (argb (0xFF123456), 4.0f), argb (0xFF123456));
    EXPECT_EQ (withAlpha (argb (0xFF123456), -1.0f), argb (0x00123456));
}

TEST (Palette, LuminanceAndContrast)
{
    const auto black = argb (0xFF000000);
    const auto white = argb (0xFFFFFFFF);

    EXPECT_FLOAT_EQ (relativeLuminance (black), 0.0f);
    EXPECT_NEAR (relativeLuminance (white), 1.0f, 1e-6f);
    EXPECT_NEAR (relativeLuminance (argb (0x00FFFFFF)), 1.0f, 1e-6f); // alpha ignored

    // Black on white reaches the maximum ratio of 21, whichever colour comes first, and any colour
    // against itself gives 1.
    EXPECT_NEAR (MUPColors::contrastRatio (black, white), 21.0f, 1e-4f);
    EXPECT_NEAR (MUPColors::contrastRatio (white, black), 21.0f, 1e-4f);
    for (const auto c : { black, white, argb (0xFF10A5B4), argb (0xFFE8DECD) })
        EXPECT_FLOAT_EQ (MUPColors::contrastRatio (c, c), 1.0f);

    const auto teal = argb (0xFF10A5B4);
    const auto cream = argb (0xFFE8DECD);
    EXPECT_FLOAT_EQ (MUPColors::contrastRatio (teal, cream), MUPColors::contrastRatio (cream, teal));
    // Mid grey #777777 sits close to the 4.5:1 line on white.
    EXPECT_NEAR (MUPColors::contrastRatio (argb (0xFF777777), white), 4.48f, 0.01f);
}

// contrastOn returns whichever candidate contrasts more with the background. On a tie it keeps the
// first candidate.
TEST (Palette, ContrastOnPicksTheBetterCandidateAndTheFirstOnTies)
{
    const auto black = argb (0xFF000000);
    const auto white = argb (0xFFFFFFFF);
    const auto darkBg = argb (0xFF202020);

    EXPECT_EQ (contrastOn (darkBg, black, white), white);
    EXPECT_EQ (contrastOn (darkBg, white, black), white);
    EXPECT_EQ (contrastOn (argb (0xFFF0F0F0), white, black), black);
    EXPECT_EQ (contrastOn (darkBg, white, white), white);

    // Same RGB, different alpha: equal ratios, so the first candidate wins.
    const auto first = argb (0x80FFFFFF);
    const auto second = argb (0xFFFFFFFF);
    // Luminance ignores alpha, so these two candidates tie and the argument order alone decides
    // the result.
    EXPECT_EQ (contrastOn (darkBg, first, second), first);
    EXPECT_EQ (contrastOn (darkBg, second, first), second);
}

} // namespace mup::ui
