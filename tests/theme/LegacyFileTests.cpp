// Themes files of versions 2 to 5: the flat, nested and family readers with their exact warnings,
// and the bridge from a version-6 definition back to legacy colours.
#include "ThemeTestSupport.h"
#include "theme/MupThemeJson.h"

#include <gtest/gtest.h>

namespace mup::ui
{
using mup::test::parseJson;
using mup::test::themeFixture;

namespace
{

using mup::test::argb;

// This is the closing text of the warning that the flat and nested readers add after "theme
// '<id>'". The family files of versions 4 and 5 below do not get it.
const std::string kBorderWidthWarning = ": no canonical token for chordCellBorderWidth (float, not a colour); left at defaults";

// Parses a fixture, takes its first theme and reads it with the fixture's own id and the fixed
// name "name". It returns the legacy definition before conversion, so tests can inspect its
// overrides and base ramps directly.
legacy::LegacyThemeDefinition readFixtureTheme (const char* file, int version)
{
    const auto json = juce::JSON::parse (themeFixture (file).loadFileAsString());
    const auto theme = json["themes"][0];
    return MupThemeJson::readLegacyDefinition (theme, version, theme["id"].toString().toStdString(), "name");
}

} // namespace

// Each fixture loads through the normal file path with its version detected, one theme and exactly
// the listed warnings; the vector comparison also fixes their order.
TEST (LegacyFiles, EveryOldVersionLoadsWithItsExactWarnings)
{
    struct Case
    {
        const char* file;
        int version;
        const char* id;
        std::vector<std::string> warnings;
    };
    // The v4 and v5 cases walk the family reader's outcomes: partial, overlong, non-array,
    // unusable, missing and unknown families, an invalid or unknown override, and an overrides
    // value that is not an object.
    const Case cases[] = {
        { "v2_flat.json", 2, "old", { "theme 'old'" + kBorderWidthWarning } },
        { "v3_flat.json", 3, "flat3", { "theme 'flat3'" + kBorderWidthWarning } },
        { "v3_nested.json", 3, "nested", { "theme 'nested': field 'shell.card' is not a valid colour; no override recorded", "theme 'nested'" + kBorderWidthWarning } },
        { "v4_families.json", 4, "fam4", { "theme 'fam4' base.neutral: partial ramp (2/12 entries); gaps interpolated", "theme 'fam4' base.accentMajor: value is not an array; keeping the derived ramp", "theme 'fam4' base.danger: no usable entries; keeping the derived ramp", "theme 'fam4': override 'status.info' is not a valid colour; skipped", "theme 'fam4': unknown override token 'no.such.token' skipped" } },
        { "v5_families.json", 5, "fam5", { "theme 'fam5' base.neutral: entry 1 is not a colour; interpolating over it", "theme 'fam5' base.neutral: partial ramp (2/12 entries); gaps interpolated", "theme 'fam5' base.accentMajor: more than 12 entries; using the first 12", "theme 'fam5' base.accentMinor: family missing; derived ramp used", "theme 'fam5' base.accentWarm: partial ramp (1/12 entries); gaps interpolated", "theme 'fam5' base.accentCool: partial ramp (1/12 entries); gaps interpolated", "theme 'fam5' base.accentNeutral: partial ramp (1/12 entries); gaps interpolated", "theme 'fam5' base.success: partial ramp (1/12 entries); gaps interpolated", "theme 'fam5' base.warning: partial ramp (1/12 entries); gaps interpolated", "theme 'fam5' base.danger: partial ramp (1/12 entries); gaps interpolated", "theme 'fam5' base.info: partial ramp (1/12 entries); gaps interpolated", "theme 'fam5' base.hue1: partial ramp (1/12 entries); gaps interpolated", "theme 'fam5' base.hue2: partial ramp (1/12 entries); gaps interpolated", "theme 'fam5' base.hue3: family missing; derived ramp used", "theme 'fam5' base.hue4: partial ramp (1/12 entries); gaps interpolated", "theme 'fam5' base.hue5: partial ramp (1/12 entries); gaps interpolated", "theme 'fam5' base.hue6: partial ramp (1/12 entries); gaps interpolated", "theme 'fam5' base.sparkle: unknown family ignored", "theme 'fam5': overrides is not an object; ignored" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto file = MupThemeJson::loadFromFile (themeFixture (c.file));
        ASSERT_TRUE (file.has_value());
        EXPECT_EQ (file->version, c.version);
        ASSERT_EQ (file->themes.size(), 1u);
        EXPECT_EQ (file->themes[0].id, c.id);

        const auto& definition = file->definitions.at (c.id);
        EXPECT_EQ (definition.id, c.id);
        EXPECT_EQ (definition.warnings, c.warnings);
        EXPECT_EQ (file->colors.count (c.id), 1u);

        // Every converted theme is a complete version-6 theme on its own sixteen slots.
        for (const auto& [token, assignment] : definition.assignments)
        {
            EXPECT_TRUE (isCatalogueToken (token)) << token;
            EXPECT_GE (assignment.slot, 0);
            EXPECT_LT (assignment.slot, 16);
        }
        for (const auto& slot : definition.palette.slots)
            EXPECT_FALSE (slot.name.empty());
    }
}

TEST (LegacyFiles, EnvelopeTextsOfAnOldTheme)
{
    const auto file = MupThemeJson::loadFromFile (themeFixture ("v2_flat.json"));
    ASSERT_TRUE (file.has_value());
    EXPECT_EQ (file->defaultTheme, "old");
    // A version-2 file's default id, name and description reach both the theme row and the
    // definition; the fourth ThemeInfo field, the inspiration, stays empty.
    EXPECT_EQ (file->themes[0], (MupDesign::ThemeInfo { "old", "Old One", "A version-2 theme", "" }));
    const auto& definition = file->definitions.at ("old");
    EXPECT_EQ (definition.name, "Old One");
    EXPECT_EQ (definition.description, "A version-2 theme");

    // The accent survives the round trip through the palette and back to legacy colours.
    EXPECT_EQ (file->colors.at ("old").accent, argb (0xFF11CC88));
}

TEST (LegacyFiles, FlatReaderCopiesAndOverrides)
{
    const auto v2 = readFixtureTheme ("v2_flat.json", 2);
    // 62 mapped fields over 47 distinct tokens: every mapped token has an override.
    EXPECT_EQ (v2.overrides.size(), 47u);
    EXPECT_EQ (v2.overrides.at ("accent.major"), argb (0xFF11CC88));
    EXPECT_EQ (v2.overrides.at ("chord.cellActive"), argb (0xFF11CC88)) << "chordCell.selected copies the accent";
    EXPECT_EQ (v2.overrides.at ("note.active"), argb (0xFF11CC88)) << "fretboard.chord copies the accent";
    EXPECT_EQ (v2.overrides.at ("piano.highlight"), argb (0xFF11CC88)) << "derived from the accent";
    EXPECT_EQ (v2.overrides.at ("status.success"), argb (0xFF00E050)) << "shell.accentBass is the first row";
    EXPECT_EQ (v2.overrides.at ("fretboard.wood"), argb (0xFF191924)) << "a dark theme's neck follows the card";

    const auto v3 = readFixtureTheme ("v3_flat.json", 3);
    EXPECT_EQ (v3.overrides.at ("surface.window"), argb (0xFFF4F1E8));
    EXPECT_EQ (v3.overrides.at ("piano.white"), argb (0xFFF0F0E0)) << "naturalKey beats whiteKey";
    EXPECT_EQ (v3.overrides.at ("piano.black"), argb (0xFF000000)) << "piano.gap is mapped before piano.blackKey";
    EXPECT_EQ (v3.overrides.at ("fretboard.wood"), argb (0xFFD8C8A8));
    EXPECT_EQ (v3.overrides.at ("fretboard.string"), argb (0xFF404040));
    // Unlike the nested reader, the flat reader still records an override for an unreadable field,
    // holding the default colour, and adds no warning for it.
    EXPECT_EQ (v3.overrides.at ("fretboard.wire"), argb (0xFF000000)) << "a bad text keeps the default";
    EXPECT_EQ (v3.overrides.at ("status.danger"), argb (0xFFC02020));
    // The v3 window 0xFFF4F1E8 is light, so idle controls come out white. Compare the dark v2
    // theme, whose neck follows the card.
    EXPECT_EQ (v3.overrides.at ("control.background"), argb (0xFFFFFFFF)) << "light theme: white idle controls";
}

TEST (LegacyFiles, NestedReaderSpellingsAndGivenNames)
{
    const auto nested = readFixtureTheme ("v3_nested.json", 3);
    // Only the four fields the fixture gives become overrides; the invalid shell.card adds a
    // warning and no entry, as the zero count below confirms.
    EXPECT_EQ (nested.overrides.size(), 4u);
    EXPECT_EQ (nested.overrides.at ("surface.window"), argb (0xFF101820));
    EXPECT_EQ (nested.overrides.at ("status.success"), argb (0xFF22AA44)) << "the newer spelling wins";
    EXPECT_EQ (nested.overrides.at ("status.info"), argb (0xFF3355EE)) << "the older spelling alone is used";
    EXPECT_EQ (nested.overrides.at ("text.primary"), argb (0xFFE8E8F2)) << "a null member counts as given";
    EXPECT_EQ (nested.overrides.count ("surface.card"), 0u);

    struct Case
    {
        const char* shell;
        juce::uint32 expected;
    };
    // Both spellings feed status.success, and key order decides: when accentBass is written before
    // accentGreen, its value is used; otherwise accentGreen's is.
    const Case cases[] = {
        { R"({ "accentGreen": "#123456" })", 0xFF123456 },
        { R"({ "accentGreen": "#123456", "accentBass": "#abc" })", 0xFF123456 },
        { R"({ "accentBass": "#654321", "accentGreen": "#123456" })", 0xFF654321 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shell);
        const auto theme = parseJson (std::string (R"({ "id": "x", "shell": )") + c.shell + "}");
        const auto definition = MupThemeJson::readLegacyDefinition (theme, 3, "x", "X");
        EXPECT_EQ (definition.overrides.at ("status.success"), argb (c.expected));
    }

    // "shell" of any type selects the nested reader: nothing is given, so no overrides at all.
    const auto odd = MupThemeJson::readLegacyDefinition (parseJson (R"({ "shell": 5, "colors": { "accentAmber": "#FF0000" } })"), 3, "x", "X");
    EXPECT_TRUE (odd.overrides.empty());
    EXPECT_EQ (odd.warnings, std::vector<std::string> { "theme 'x'" + kBorderWidthWarning });
}

// Family ramps have twelve shades. Given entries are placed and gaps filled, while unusable
// families fall back to the ramp derived from the colour record.
TEST (LegacyFiles, FamilyRampsAreRebuiltAroundGaps)
{
    const auto white = argb (0xFFFFFFFF);
    const auto black = argb (0xFF000000);

    const auto v4 = readFixtureTheme ("v4_families.json", 4);
    // The neutral family gives two of twelve entries: the first shade is black and every later
    // shade reads white.
    EXPECT_EQ (v4.base[0].shades[0], black);
    for (size_t i = 1; i < 12; ++i)
        EXPECT_EQ (v4.base[0].shades[i], white) << i;
    // Of the v4 overrides, only accent.minor is kept; the invalid status.info and the unknown
    // token are skipped with the warnings listed in the first test.
    EXPECT_EQ (v4.overrides.size(), 1u);
    EXPECT_EQ (v4.overrides.at ("accent.minor"), argb (0xFF2060E0));
    // Given but unusable families keep the ramp derived from the (completed) colour record.
    auto record = MupDesign::defaultThemeColors();
    MupDesign::finalizeThemeColors (record);
    // The reference ramps come from the default record after finalize. base[1] (accentMajor, not
    // an array) and base[8] (danger, no usable entries) must match them exactly.
    const auto derived = MupThemeJson::basePaletteFromColors (record);
    EXPECT_EQ (v4.base[1].shades, derived[1].shades);
    EXPECT_EQ (v4.base[8].shades, derived[8].shades);

    const auto v5 = readFixtureTheme ("v5_families.json", 5);
    EXPECT_EQ (v5.base[0].shades[0], black);
    // Entry 1 is not a colour, so it is interpolated between black and white: 0x00 and 0xFF
    // average to 127.5, stored as 0x80.
    EXPECT_EQ (v5.base[0].shades[1], argb (0xFF808080)) << "the even mix of its neighbours";
    for (size_t i = 2; i < 12; ++i)
        EXPECT_EQ (v5.base[0].shades[i], white) << i;
    EXPECT_EQ (v5.base[1].shades[0], argb (0xFF100800));
    // The accentMajor family has more than twelve entries, so shade 11 holds the twelfth.
    EXPECT_EQ (v5.base[1].shades[11], argb (0xFFC06000)) << "the thirteenth entry is dropped";
    // base[3] is accentWarm, given with a single entry, so all twelve shades take that one colour.
    for (const auto& shade : v5.base[3].shades)
        EXPECT_EQ (shade, argb (0xFF220000)) << "one entry fills the whole ramp";
}

TEST (LegacyFiles, OverridesReshapeFamiliesTheFileLeftOut)
{
    // A version-4 theme with a partial neutral family and one accent override.
    const auto theme = parseJson (R"({ "base": { "neutral": ["#000000", "#FFFFFF"] },
                                       "overrides": { "accent.major": "#20C040" } })");
    const auto definition = MupThemeJson::readLegacyDefinition (theme, 4, "x", "X");

    // The accentMajor family was not given, so it follows the overridden accent's hue.
    EXPECT_EQ (definition.base[1].shades, legacy::makeHueRamp (argb (0xFF20C040)).shades);
    EXPECT_EQ (legacy::resolveLegacyToken (definition, "accent.major"), argb (0xFF20C040));
    // The neutral family was given and stays as written.
    EXPECT_EQ (definition.base[0].shades[11], argb (0xFFFFFFFF));
    EXPECT_EQ (definition.warnings.size(), 1u) << "only the partial neutral ramp";

    // Without "base" or "overrides" at all nothing is said, in either version.
    EXPECT_TRUE (MupThemeJson::readLegacyDefinition (parseJson ("{}"), 5, "x", "X").warnings.empty());
    EXPECT_TRUE (MupThemeJson::readLegacyDefinition (parseJson ("{}"), 4, "x", "X").warnings.empty());
    EXPECT_EQ (MupThemeJson::readLegacyDefinition (parseJson (R"({ "base": [] })"), 4, "x", "X").warnings,
               std::vector<std::string> { "theme 'x': base is not an object; derived ramps used" });
}

TEST (LegacyFiles, LegacyColoursOfAVersion6Definition)
{
    // Without assignments every mapped field takes its token's default colour.
    ThemeDefinition definition;
    // With the default palette and no assignments, each legacy field takes its token's default
    // colour. Several fields share tokens, so checkboxMark (text.onAccent) and pianoGap
    // (piano.black) both come out 0xFF14141C here, the same as the window.
    definition.palette = defaultThemePalette();
    const auto colors = MupThemeJson::legacyColorsFromDefinition (definition);
    EXPECT_EQ (colors.window, argb (0xFF14141C));
    EXPECT_EQ (colors.text, argb (0xFFE8E8F2));
    EXPECT_EQ (colors.accent, argb (0xFFE0A830));
    EXPECT_EQ (colors.checkboxMark, argb (0xFF14141C)) << "from text.onAccent";
    EXPECT_EQ (colors.pianoGap, argb (0xFF14141C)) << "piano.gap and piano.blackKey share piano.black";
    EXPECT_EQ (colors.fretboardBackground, argb (0xFF7B351A));
    EXPECT_EQ (colors.chordDetailsHeaderBackground, argb (0xFF14141C));
    EXPECT_FLOAT_EQ (colors.chordCellBorderWidth, 1.0f);

    // A theme palette with no assignments still resolves on the default palette, so the legacy
    // colours agree with the registry's colours.
    ThemeDefinition other;
    // Slot 0 becomes green, but the window only turns green once surface.window is assigned to
    // slot 0's base.
    other.palette.slots[0] = makePaletteSlot ("Odd", argb (0xFF00FF00));
    EXPECT_EQ (MupThemeJson::legacyColorsFromDefinition (other).window, argb (0xFF14141C));

    other.assignments["surface.window"] = { 0, PaletteVariant::Base, 1.0f };
    EXPECT_EQ (MupThemeJson::legacyColorsFromDefinition (other).window, argb (0xFF00FF00));
}

TEST (LegacyFiles, DefinitionFromLegacyColoursRoundTripsTheMainColours)
{
    const auto natural = MupDesign::naturalThemeColors();
    // Converts the natural preset into a version-6 definition and back; the definition itself must
    // carry no warnings.
    const auto definition = MupThemeJson::definitionFromLegacyColors ("nat", "Nat", natural);
    EXPECT_EQ (definition.id, "nat");
    EXPECT_EQ (definition.name, "Nat");
    EXPECT_TRUE (definition.warnings.empty());

    const auto back = MupThemeJson::legacyColorsFromDefinition (definition);
    // Clustering may merge near colours, but the main surfaces and the accent stay close.
    const auto close = [] (juce::Colour a, juce::Colour b) {
        // The sum of absolute channel differences must stay under 40. Red, green and blue each off
        // by 10 gives 30 and passes; 20, 20 and 0 gives 40 and fails.
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) < 40;
    };
    EXPECT_TRUE (close (back.window, natural.window));
    EXPECT_TRUE (close (back.text, natural.text));
    EXPECT_TRUE (close (back.accent, natural.accent));
}

} // namespace mup::ui
