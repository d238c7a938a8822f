// The legacy base-palette model (ramps, series, token rules) and the conversion of a legacy theme
// into a sixteen-slot palette with token assignments.
#include "ThemeTestSupport.h"
#include "theme/MupThemeLegacy.h"

#include <gtest/gtest.h>

namespace mup::ui::legacy
{

namespace
{

using mup::test::argb;

LegacyThemeDefinition defaultLegacy()
{
    LegacyThemeDefinition definition;
    definition.id = "t";
    definition.name = "T";
    definition.base = defaultBasePalette();
    return definition;
}

// A legacy theme whose every token resolves to transparent black except the given overrides.
LegacyThemeDefinition transparentLegacy()
{
    LegacyThemeDefinition definition;
    definition.id = "t";
    for (const auto& id : legacyTokenIds())
        definition.overrides[id] = juce::Colour();
    return definition;
}

} // namespace

// Checks that a single-seed ramp keeps the seed's hue across all twelve shades, stays opaque, and
// rises strictly in brightness from 0.08 at shade 0 to 1.0 at shade 11. The brightness tolerance
// of 0.5 / 255 is half a step of an 8-bit channel, so the end shades must hit those values after
// rounding.
TEST (LegacyModel, HueRamps)
{
    const auto seed = argb (0xFF4A4A5C);
    const auto ramp = makeHueRamp (seed);
    for (size_t i = 0; i < 12; ++i)
    {
        EXPECT_NEAR (ramp.shades[i].getHue(), seed.getHue(), 0.02f) << i;
        EXPECT_EQ (ramp.shades[i].getAlpha(), 255);
    }
    EXPECT_NEAR (ramp.shades[0].getBrightness(), 0.08f, 0.5f / 255.0f);
    EXPECT_NEAR (ramp.shades[11].getBrightness(), 1.0f, 0.5f / 255.0f);
    for (size_t i = 1; i < 12; ++i)
        EXPECT_GT (ramp.shades[i].getBrightness(), ramp.shades[i - 1].getBrightness());

    // A neutral grey seed must give shades with no hue; equal red and blue channels is what this
    // loop checks.
    for (const auto& shade : makeHueRamp (argb (0xFF808080)).shades)
        EXPECT_EQ (shade.getRed(), shade.getBlue());

    // Saturation at most 0.08 counts as grey.
    for (const auto& shade : makeHueRamp (argb (0xFFF0E8E8)).shades)
        EXPECT_EQ (shade.getSaturation(), 0.0f);

    // A seed with zero alpha does not produce a ramp: every shade is transparent black, the value
    // a default juce::Colour holds.
    for (const auto& shade : makeHueRamp (argb (0x00FF0000)).shades)
        EXPECT_EQ (shade, juce::Colour());
}

// The vector overload picks one candidate and must build exactly the ramp the single-colour
// overload builds from it, so whole shade arrays are compared rather than single shades.
TEST (LegacyModel, HueRampOfCandidates)
{
    // The more saturated candidate wins whatever the order; transparent ones are ignored.
    EXPECT_EQ (makeHueRamp (std::vector { juce::Colour(), argb (0xFF3B92F0), argb (0xFFE0A830) }).shades,
               makeHueRamp (argb (0xFFE0A830)).shades);
    // Reversing the order of the same two candidates gives the same winner, so position only
    // matters when saturation and brightness both tie.
    EXPECT_EQ (makeHueRamp (std::vector { argb (0xFFE0A830), argb (0xFF3B92F0) }).shades,
               makeHueRamp (argb (0xFFE0A830)).shades);

    // Equal saturation: the brighter one; equal in both: the first one.
    EXPECT_EQ (makeHueRamp (std::vector { argb (0xFF800000), argb (0xFFFF0000) }).shades,
               makeHueRamp (argb (0xFFFF0000)).shades);
    // Pure red and pure blue tie in both saturation and brightness, so the first listed, red, is
    // the one kept.
    EXPECT_EQ (makeHueRamp (std::vector { argb (0xFFFF0000), argb (0xFF0000FF) }).shades,
               makeHueRamp (argb (0xFFFF0000)).shades);

    // A list holding only transparent candidates, and an empty list, both give a default
    // ColourRamp rather than failing.
    EXPECT_EQ (makeHueRamp (std::vector { juce::Colour() }).shades, ColourRamp {}.shades);
    EXPECT_EQ (makeHueRamp (std::vector<juce::Colour> {}).shades, ColourRamp {}.shades);
}

// makeSeries fills an eight-entry array evenly from the start colour to the end colour. With a
// count of 3 from black to white the middle entry is the halfway mix, 127.5 per channel, which
// lands on 0x80, and the five entries past the count stay transparent black.
TEST (LegacyModel, SeriesAndRampAccess)
{
    const auto from = argb (0xFF000000);
    const auto to = argb (0xFFFFFFFF);

    const auto three = makeSeries (from, to, 3);
    EXPECT_EQ (three[0], from);
    EXPECT_EQ (three[1], argb (0xFF808080));
    EXPECT_EQ (three[2], to);
    for (size_t i = 3; i < 8; ++i)
        EXPECT_EQ (three[i], juce::Colour());

    // A count above eight is clamped to eight, so a count of 20 gives the same array and the last
    // entry is still the end colour.
    EXPECT_EQ (makeSeries (from, to, 20), makeSeries (from, to, 8));
    EXPECT_EQ (makeSeries (from, to, 8)[7], to);

    // A count of 1 yields only the start colour, and a count of -5 matches it, so counts below one
    // are clamped to one.
    const auto one = makeSeries (from, to, 1);
    EXPECT_EQ (one[0], from);
    EXPECT_EQ (one[1], juce::Colour());
    EXPECT_EQ (makeSeries (from, to, -5), one);

    // Each shade gets a distinct red value from 0 to 11 so the test can tell which index at()
    // returned.
    ColourRamp ramp;
    for (size_t i = 0; i < 12; ++i)
        ramp.shades[i] = juce::Colour ((juce::uint8) i, 0, 0, (juce::uint8) 255);
    // Shade 5 is stored as fully transparent white to show that at() does not return a zero-alpha
    // shade as stored.
    ramp.shades[5] = argb (0x00FFFFFF);
    // Indices are clamped to the ramp's ends rather than read out of range: -3 gives shade 0 and
    // 40 gives shade 11.
    EXPECT_EQ (ramp.at (-3), ramp.shades[0]);
    EXPECT_EQ (ramp.at (40), ramp.shades[11]);
    EXPECT_EQ (ramp.at (5), juce::Colour()) << "a transparent shade reads as transparent black";
}

// Pins the family table's order: neutral is first, hue6 is sixteenth, entry 9 is labelled Info,
// and the default base palette's entry 12 is the ramp built from one fixed seed.
TEST (LegacyModel, FamiliesAndTokenIds)
{
    const auto& families = paletteFamilies();
    EXPECT_EQ (families[0].key, "neutral");
    EXPECT_EQ (families[15].key, "hue6");
    EXPECT_EQ (families[9].label, "Info");
    EXPECT_EQ (defaultBasePalette()[12].shades, makeHueRamp (argb (0xFF8BC420)).shades);

    const auto& ids = legacyTokenIds();
    const auto& catalogue = tokenCatalogue();
    // legacyTokenIds must list exactly the catalogue's ids in the catalogue's order, so a token
    // added to or removed from one list needs the same change in the other.
    ASSERT_EQ (ids.size(), catalogue.size());
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ (ids[i], catalogue[i].id);
}

// Without overrides each token reads a fixed shade of one base family, shadow is a fixed
// semi-transparent black, and an id that is not a token resolves to opaque black instead of
// failing.
TEST (LegacyModel, ResolverRulesFollowOverrides)
{
    auto definition = defaultLegacy();
    const auto& base = definition.base;

    EXPECT_EQ (resolveLegacyToken (definition, "surface.window"), base[0].shades[0]);
    EXPECT_EQ (resolveLegacyToken (definition, "accent.major"), base[1].shades[6]);
    EXPECT_EQ (resolveLegacyToken (definition, "fretboard.string"), base[3].shades[7]);
    EXPECT_EQ (resolveLegacyToken (definition, "shadow"), argb (0x8C000000));
    EXPECT_EQ (resolveLegacyToken (definition, "not.a.token"), argb (0xFF000000));

    // Overriding accent.major alone must move every token derived from it: aliases such as
    // control.active take it unchanged, the hover form is lightened by 0.14, the subtle form gets
    // alpha 0.22, and text.onAccent is picked by contrastOn between neutral shades 11 and 0.
    const auto accent = argb (0xFF11CC88);
    definition.overrides["accent.major"] = accent;

    EXPECT_EQ (resolveLegacyToken (definition, "accent.major"), accent);
    EXPECT_EQ (resolveLegacyToken (definition, "control.active"), accent);
    EXPECT_EQ (resolveLegacyToken (definition, "textEditor.backgroundActive"), accent);
    EXPECT_EQ (resolveLegacyToken (definition, "accent.majorHover"), lighten (accent, 0.14f));
    EXPECT_EQ (resolveLegacyToken (definition, "accent.majorSubtle"), withAlpha (accent, 0.22f));
    EXPECT_EQ (resolveLegacyToken (definition, "text.onAccent"),
               contrastOn (accent, base[0].shades[11], base[0].shades[0]));

    // The series runs from accent.major at series.0 to accent.minor at series.7 in steps of 1/7,
    // so series.3 is the 3/7 mix. mod.lfo.1 and mod.lfo.2 sit at 4/7 and 5/7, the same points as
    // series.4 and series.5.
    const auto minor = resolveLegacyToken (definition, "accent.minor");
    EXPECT_EQ (resolveLegacyToken (definition, "series.0"), accent);
    EXPECT_EQ (resolveLegacyToken (definition, "series.7"), minor);
    EXPECT_EQ (resolveLegacyToken (definition, "series.3"), mix (accent, minor, 3.0f / 7.0f));
    EXPECT_EQ (resolveLegacyToken (definition, "mod.lfo.1"), mix (accent, minor, 4.0f / 7.0f));
    EXPECT_EQ (resolveLegacyToken (definition, "mod.lfo.2"), mix (accent, minor, 5.0f / 7.0f));

    // The secondary texts blend toward the card, whichever colour the card is.
    definition.overrides["surface.card"] = argb (0xFFFFFFFF);
    // With a white card and black primary text, text.dim must be the mix 0.55 of the way from the
    // primary text toward the card.
    definition.overrides["text.primary"] = argb (0xFF000000);
    EXPECT_EQ (resolveLegacyToken (definition, "text.dim"), mix (argb (0xFF000000), argb (0xFFFFFFFF), 0.55f));
}

// Eight distinct override colours are placed on top of the full default base palette, and the
// check below expects all eight as slot bases.
TEST (LegacyConversion, ClustersOnlyOverridesWhenThereAreEightOrMore)
{
    auto definition = defaultLegacy();
    // The colours and tokens arrays are paired by index, so colours[i] overrides tokens[i].
    const juce::uint32 colours[] = { 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00,
                                     0xFF00FFFF, 0xFFFF00FF, 0xFF101010, 0xFFF0F0F0 };
    const char* tokens[] = { "accent.major", "accent.minor", "status.info", "status.warning",
                             "harmony.tonic", "harmony.outside", "surface.window", "text.primary" };
    for (size_t i = 0; i < 8; ++i)
        definition.overrides[tokens[i]] = argb (colours[i]);

    const auto result = MupThemeJson::convertLegacyToV6 (definition);

    // Eight colours, so eight clusters and eight derived ones; the bases are exactly the eight.
    std::set<juce::uint32> bases;
    for (const auto& slot : result.palette.slots)
        bases.insert (slot.base.getARGB());
    // bases is a std::set, so a count of 1 only shows that the colour is among the slot bases.
    // Duplicates among the sixteen slots would collapse and go unseen.
    for (const auto c : colours)
        EXPECT_EQ (bases.count (c), 1u) << std::hex << c;

    // Every valid token is still assigned, to its nearest slot.
    EXPECT_EQ (result.assignments.size(), 112u);
    // accent.major must land on the slot whose base is its own override, using the Base variant.
    const auto accent = result.assignments.at ("accent.major");
    EXPECT_EQ (result.palette.slots[(size_t) accent.slot].base, argb (0xFFFF0000));
    EXPECT_EQ (accent.variant, PaletteVariant::Base);
}

// With only three opaque override colours the conversion still fills all sixteen slots: the three
// seeds plus thirteen copies made from them.
TEST (LegacyConversion, ThreeColoursGrowToSixteenSlots)
{
    auto definition = transparentLegacy();
    definition.overrides["accent.major"] = argb (0xFFC03030);
    definition.overrides["accent.minor"] = argb (0xFF3030C0);
    definition.overrides["surface.window"] = argb (0xFF808080);

    const auto result = MupThemeJson::convertLegacyToV6 (definition);

    // Seeding starts with the lowest L* (blue), then the colour farthest from it (red), then grey.
    // Clusters 3..15 derive from clusters 0, 1, 2 in turn: 3-5 lightened, 6-8 darkened,
    // 9-11 lightened, 12-14 darkened, 15 lightened.
    const juce::Colour seeds[3] = { argb (0xFF3030C0), argb (0xFFC03030), argb (0xFF808080) };
    std::multiset<juce::uint32> expected;
    for (const auto& s : seeds)
        expected.insert (s.getARGB());
    // For j from 3 to 15 the source is seeds[j % 3] and (j / 3) % 2 picks the direction. j = 4
    // gives red with 1 % 2 = 1, so lightened; j = 7 gives red with 2 % 2 = 0, so darkened; j = 15
    // gives blue with 5 % 2 = 1, so lightened.
    for (int j = 3; j < 16; ++j)
    {
        const auto source = seeds[j % 3];
        expected.insert (((j / 3) % 2 == 1 ? lighten (source, 0.3f) : darken (source, 0.3f)).getARGB());
    }
    // Slot order follows family and brightness, not cluster number, so bases are compared as
    // multisets. A multiset also counts any derived colours that coincide.
    std::multiset<juce::uint32> actual;
    for (const auto& slot : result.palette.slots)
        actual.insert (slot.base.getARGB());
    EXPECT_EQ (actual, expected);

    // Neutral slots come first, darkest first.
    for (size_t s = 0; s < 5; ++s)
        EXPECT_EQ (result.palette.slots[s].base.getSaturation(), 0.0f) << s;
    // The five neutral slots are the grey seed and its four copies from j = 5, 8, 11 and 14. The
    // first is named plainly and later ones get a count suffix starting at 2.
    EXPECT_EQ (result.palette.slots[0].name, "Neutral");
    EXPECT_EQ (result.palette.slots[1].name, "Neutral 2");
    for (size_t s = 1; s < 5; ++s)
        EXPECT_LE (result.palette.slots[s - 1].base.getBrightness(), result.palette.slots[s].base.getBrightness());

    // Memberless slots get derived variants.
    for (const auto& slot : result.palette.slots)
    {
        // The dark and light variants are the base darkened or lightened by 0.3, the same amount
        // used to derive the extra slots.
        EXPECT_EQ (slot.dark, darken (slot.base, 0.3f)) << slot.name;
        EXPECT_EQ (slot.light, lighten (slot.base, 0.3f)) << slot.name;
    }

    // Only the three overridden tokens are assigned, plus the eight series tokens.
    EXPECT_EQ (result.assignments.size(), 3u + 8u);
    // accent.major must map to the slot holding its exact override colour, not to one of the
    // copies derived from it.
    EXPECT_EQ (result.palette.slots[(size_t) result.assignments.at ("accent.major").slot].base, argb (0xFFC03030));
}

TEST (LegacyConversion, SlotNamesCountUpAndSeriesUseChromaticSlots)
{
    // Eight override colours, two of them green: every slot's name counts up within its family.
    auto definition = transparentLegacy();
    const std::pair<const char*, juce::uint32> overrides[] = {
        { "accent.major", 0xFF20A020 },
        { "accent.minor", 0xFF60E060 },
        { "surface.window", 0xFF101010 },
        { "surface.card", 0xFF303030 },
        { "surface.elevated", 0xFF505050 },
        { "border.default", 0xFF909090 },
        { "text.dim", 0xFFC0C0C0 },
        { "text.primary", 0xFFF0F0F0 },
    };
    for (const auto& [token, colour] : overrides)
        definition.overrides[token] = argb (colour);

    // Names are read in slot order, so the comparison checks the ordering of families and the
    // numbering within each family together.
    const auto result = MupThemeJson::convertLegacyToV6 (definition);
    std::vector<std::string> names;
    for (const auto& slot : result.palette.slots)
        names.push_back (slot.name);

    // Six greys and their six lightened copies, then two greens and theirs.
    const std::vector<std::string> expected { "Neutral", "Neutral 2", "Neutral 3", "Neutral 4", "Neutral 5", "Neutral 6",
                                              "Neutral 7", "Neutral 8", "Neutral 9", "Neutral 10", "Neutral 11", "Neutral 12",
                                              "Green", "Green 2", "Green 3", "Green 4" };
    EXPECT_EQ (names, expected);

    // Fewer than eight chromatic slots: series use slots 0, 2, 4, ... 14.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (result.assignments.at ("series." + std::to_string (i)),
                   (TokenAssignment { 2 * i, PaletteVariant::Base, 1.0f }));
}

// Eight saturated overrides spread around the hue circle with no greys, so at least eight slots
// count as chromatic by the saturation test below.
TEST (LegacyConversion, EightChromaticSlotsEachTakeOneSeries)
{
    auto definition = transparentLegacy();
    const char* tokens[] = { "accent.major", "accent.minor", "status.info", "status.warning",
                             "harmony.tonic", "harmony.outside", "status.danger", "status.success" };
    const juce::uint32 hues[] = { 0xFFE03030, 0xFFE0A030, 0xFFC0C020, 0xFF30C030,
                                  0xFF30C0C0, 0xFF3050E0, 0xFF9030E0, 0xFFE030B0 };
    for (size_t i = 0; i < 8; ++i)
        definition.overrides[tokens[i]] = argb (hues[i]);

    const auto result = MupThemeJson::convertLegacyToV6 (definition);
    std::vector<int> chromatic;
    for (int s = 0; s < 16; ++s)
        if (result.palette.slots[(size_t) s].base.getSaturation() >= 0.12f)
            chromatic.push_back (s);
    // At least eight chromatic slots are required, or the index below could fall outside the
    // vector.
    ASSERT_GE (chromatic.size(), 8u);

    // series.i takes chromatic[i * m / 8], spreading the eight series over the chromatic slots.
    // With m = 16, series.1 takes chromatic[2] and series.7 takes chromatic[14]; with m = 8 each
    // series takes its own slot.
    const int m = (int) chromatic.size();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (result.assignments.at ("series." + std::to_string (i)).slot, chromatic[(size_t) (i * m / 8)]);
}

TEST (LegacyConversion, VariantFollowsLightnessDifference)
{
    // Eight distinct overrides: each is its own slot and token colours are not clustered. The
    // card token (neutral shade 1) is then a near neighbour of the accent's slot.
    const auto slotColour = argb (0xFF4060A0);
    struct Case
    {
        juce::uint32 token;
        float deltaL; // L* of the token minus L* of the slot base
        PaletteVariant expected;
    };
    // The cases bracket two thresholds: an L* difference of 3.97 still gives Base and 4.36 gives
    // Light, while -3.61 still gives Base and -4.42 gives Dark.
    const Case cases[] = {
        { 0xFF4161A1, 0.40f, PaletteVariant::Base },
        { 0xFF4A6AAA, 3.97f, PaletteVariant::Base },
        { 0xFF4B6BAB, 4.36f, PaletteVariant::Light },
        { 0xFF4D6DAD, 5.15f, PaletteVariant::Light },
        { 0xFF375797, -3.61f, PaletteVariant::Base },
        { 0xFF355595, -4.42f, PaletteVariant::Dark },
        { 0xFF335393, -5.23f, PaletteVariant::Dark },
    };

    for (const auto& c : cases)
    {
        // Each failure message is tagged with the case's token colour in hex, since one loop runs
        // every case.
        SCOPED_TRACE (testing::Message() << std::hex << c.token);
        auto definition = transparentLegacy();
        const std::pair<const char*, juce::uint32> overrides[] = {
            { "accent.major", 0xFF4060A0 },
            { "text.primary", 0xFFF0F0F0 },
            { "surface.window", 0xFF080808 },
            { "status.danger", 0xFFE03030 },
            { "status.success", 0xFF30E030 },
            { "status.warning", 0xFFE0E030 },
            { "harmony.outside", 0xFFE030E0 },
            { "status.info", 0xFF30E0E0 },
        };
        for (const auto& [token, colour] : overrides)
            definition.overrides[token] = argb (colour);
        // Erasing the card override makes surface.card resolve from the base palette, and the next
        // line puts the case's colour into neutral shade 1.
        definition.overrides.erase ("surface.card");
        definition.base[0].shades[1] = argb (c.token);

        // Stops the case if toLab no longer gives the L* difference written in the table, since
        // the expected variant depends on that column being right.
        ASSERT_NEAR (MupThemeJson::toLab (argb (c.token)).L - MupThemeJson::toLab (slotColour).L, c.deltaL, 0.05f);

        const auto result = MupThemeJson::convertLegacyToV6 (definition);
        const auto accent = result.assignments.at ("accent.major");
        // Confirms accent.major is its own slot base, so the card's variant is judged against a
        // known colour.
        ASSERT_EQ (result.palette.slots[(size_t) accent.slot].base, slotColour);
        // surface.card must go to the accent's slot with the expected variant and a third field of
        // 1.0.
        EXPECT_EQ (result.assignments.at ("surface.card"), (TokenAssignment { accent.slot, c.expected, 1.0f }));
    }
}

TEST (LegacyConversion, OverrideWeightsAndAllTransparent)
{
    // An all-transparent theme still gets sixteen slots from the default palette's bases, and
    // only the series tokens are assigned.
    const auto empty = MupThemeJson::convertLegacyToV6 (transparentLegacy());
    std::multiset<juce::uint32> bases;
    for (const auto& slot : empty.palette.slots)
        bases.insert (slot.base.getARGB());
    std::multiset<juce::uint32> defaults;
    for (const auto& slot : defaultThemePalette().slots)
        defaults.insert (slot.base.getARGB());
    // The slot bases equal those of defaultThemePalette as multisets, so only their order may
    // differ.
    EXPECT_EQ (bases, defaults);
    // Eight assignments means only the series tokens; none of the transparent overrides are
    // assigned.
    EXPECT_EQ (empty.assignments.size(), 8u);

    // Warnings of the legacy definition are carried over.
    auto warned = transparentLegacy();
    // The warnings are expected unchanged and in the same order.
    warned.warnings = { "first", "second" };
    EXPECT_EQ (MupThemeJson::convertLegacyToV6 (warned).warnings, warned.warnings);
}

// White must map to L* 100 with a and b near zero, black to L* 0, and sRGB red to about L* 53.24,
// a* 80.09, b* 67.20, the standard CIELAB values for that colour.
TEST (LegacyConversion, LabOfKnownColours)
{
    const auto white = MupThemeJson::toLab (argb (0xFFFFFFFF));
    EXPECT_NEAR (white.L, 100.0f, 0.01f);
    EXPECT_NEAR (white.a, 0.0f, 0.05f);
    EXPECT_NEAR (white.b, 0.0f, 0.05f);

    const auto black = MupThemeJson::toLab (argb (0xFF000000));
    EXPECT_NEAR (black.L, 0.0f, 0.01f);

    const auto red = MupThemeJson::toLab (argb (0xFFFF0000));
    EXPECT_NEAR (red.L, 53.24f, 0.05f);
    EXPECT_NEAR (red.a, 80.09f, 0.1f);
    EXPECT_NEAR (red.b, 67.20f, 0.1f);
}

} // namespace mup::ui::legacy
