// The built-in themes file: its eight themes, the given natural palette, its text layout, and a
// readability walk over every theme's text and glyph colours.
#include "ThemeTestSupport.h"
#include "theme/MupDesign.h"
#include "theme/MupThemeJson.h"

#include <gtest/gtest.h>

namespace mup::ui
{

namespace
{

using mup::test::argb;

// Returns the file's contents as one string, so the byte checks see the file as stored rather than
// as parsed.
std::string builtInBytes()
{
    juce::MemoryBlock block;
    mup::test::builtInThemesFile().loadFileAsData (block);
    return block.toString().toStdString();
}

// Parses the file once into a function-local static that every test here shares. If parsing fails,
// the static stays empty and each call throws, so every test that uses it fails instead of
// dereferencing an empty optional.
const MupThemeJson::ThemeFile& builtIn()
{
    static const auto file = MupThemeJson::loadFromFile (mup::test::builtInThemesFile());
    if (! file)
        throw std::runtime_error ("built-in themes file unreadable");
    return *file;
}

} // namespace

// Pins version 6 and "natural" as the default theme. For each theme it also pins the id and name
// in file order, non-empty texts, a warning-free definition of 112 assignments, opaque slots and
// exactly the expected translucent tokens.
TEST (BuiltInThemes, EightCompleteThemesInOrder)
{
    const auto& file = builtIn();
    EXPECT_EQ (file.version, 6);
    EXPECT_EQ (file.defaultTheme, "natural");

    const std::pair<const char*, const char*> expected[] = {
        { "natural", "Natural" },
        { "modern_lab", "Modern Lab" },
        { "subway_map", "Subway Map" },
        { "sk8", "Sk8" },
        { "taco_hell", "Taco Hell" },
        { "granny", "Granny" },
        { "google_splash", "Google Splash" },
        { "juicy", "Juicy" },
    };
    // This is an ASSERT, not an EXPECT, because the loop indexes file.themes by the expected table
    // and would read past the end of a shorter list.
    ASSERT_EQ (file.themes.size(), std::size (expected));

    for (size_t i = 0; i < std::size (expected); ++i)
    {
        const auto& row = file.themes[i];
        SCOPED_TRACE (row.id);
        EXPECT_EQ (row.id, expected[i].first);
        EXPECT_EQ (row.name, expected[i].second);
        EXPECT_FALSE (row.description.empty());
        EXPECT_FALSE (row.inspiration.empty());

        // at() throws if a listed theme has no parsed definition.
        const auto& definition = file.definitions.at (row.id);
        EXPECT_TRUE (definition.warnings.empty());
        // Every built-in theme has this same count, so a dropped or extra token fails here.
        EXPECT_EQ (definition.assignments.size(), 112u);
        for (const auto& slot : definition.palette.slots)
        {
            EXPECT_FALSE (slot.name.empty());
            EXPECT_EQ (slot.base.getAlpha(), 255);
        }

        // Only the subtle accents, the shadow and the scrim are translucent (and modern_lab's idle cells).
        std::map<std::string, float> alphas;
        // Keeps only alphas that are not exactly 1.0f, so the map lists just the translucent
        // tokens.
        for (const auto& [token, assignment] : definition.assignments)
            if (assignment.alpha != 1.0f)
                alphas[token] = assignment.alpha;
        // The alphas are written as byte fractions, e.g. 56/255 ≈ 0.2196. The map comparison is
        // exact, so each loaded alpha must equal this float division exactly.
        std::map<std::string, float> expectedAlphas {
            { "accent.majorSubtle", 56.0f / 255.0f },
            { "accent.minorSubtle", 56.0f / 255.0f },
            { "accent.neutralSubtle", 56.0f / 255.0f },
            { "shadow", 140.0f / 255.0f },
            { "surface.overlay", 184.0f / 255.0f },
        };
        // modern_lab alone adds one token: its idle cells at 77/255.
        if (row.id == "modern_lab")
            expectedAlphas["cell.idle"] = 77.0f / 255.0f;
        EXPECT_EQ (alphas, expectedAlphas);
    }
}

TEST (BuiltInThemes, NaturalKeepsItsGivenPaletteAndAnchors)
{
    const auto& natural = builtIn().definitions.at ("natural");
    const std::tuple<const char*, juce::uint32, juce::uint32, juce::uint32> slots[16] = {
        { "Neutral", 0xFFA29B90, 0xFFE8DECD, 0xFFFEFAF3 },
        { "Red", 0xFFAB4034, 0xFFF45C4B, 0xFFF78D81 },
        { "Orange", 0xFF7E7D78, 0xFF9C8261, 0xFFB19574 },
        { "Yellow", 0xFFB18D16, 0xFFFDC91F, 0xFFFED962 },
        { "Green", 0xFF82975A, 0xFFBAD881, 0xFFE7FFBB },
        { "Green 2", 0xFF23300B, 0xFF31472D, 0xFF5D4A32 },
        { "Green 3", 0xFF63885E, 0xFF6CA863, 0xFF98C292 },
        { "Teal", 0xFF0D8490, 0xFF10A5B4, 0xFF58C0CB },
        { "Blue", 0xFF8294A5, 0xFFBAD3EC, 0xFFCFE0F2 },
        { "Blue 2", 0xFF15575D, 0xFF536D88, 0xFF497D9F },
        { "Blue 3", 0xFF7A92AA, 0xFF7A9EC5, 0xFFBBA9EC },
        { "Blue 4", 0xFF080A0E, 0xFF0B0F14, 0xFF301122 },
        { "Blue 5", 0xFF131630, 0xFF1D2247, 0xFF443373 },
        { "Blue 6", 0xFF444B88, 0xFF666EB1, 0xFF949AC8 },
        { "Red 2", 0xFFC58078, 0xFFECA3B4, 0xFFF2BFCB },
        { "Red 3", 0xFF471A33, 0xFFCB3C5D, 0xFF9C4F7B },
    };
    for (size_t i = 0; i < 16; ++i)
    {
        const auto& [name, dark, base, light] = slots[i];
        // Compares the name and all three variants together; the streamed index names the failing
        // slot.
        EXPECT_EQ (natural.palette.slots[i], (PaletteSlot { name, argb (dark), argb (base), argb (light) })) << i;
    }

    // Each entry is a slot, a variant and an alpha. For example, text.primary takes slot 11, "Blue
    // 4", dark, which is 0xFF080A0E in the table above; accent.major takes slot 7, "Teal", base,
    // which is 0xFF10A5B4.
    const std::pair<const char*, TokenAssignment> anchors[] = {
        { "surface.window", { 0, PaletteVariant::Base, 1.0f } },
        { "surface.card", { 0, PaletteVariant::Base, 1.0f } },
        { "piano.white", { 0, PaletteVariant::Light, 1.0f } },
        { "text.primary", { 11, PaletteVariant::Dark, 1.0f } },
        { "accent.major", { 7, PaletteVariant::Base, 1.0f } },
        { "accent.minor", { 9, PaletteVariant::Base, 1.0f } },
        { "status.success", { 6, PaletteVariant::Base, 1.0f } },
        { "status.danger", { 1, PaletteVariant::Base, 1.0f } },
        { "piano.black", { 11, PaletteVariant::Base, 1.0f } },
    };
    for (const auto& [token, assignment] : anchors)
        EXPECT_EQ (natural.assignments.at (token), assignment) << token;
}

// The stored file must be pure ASCII with CRLF line ends. It must also equal the writer's output
// for its own parsed contents plus one CRLF, and load through the bundled-resource path.
TEST (BuiltInThemes, FileIsTheWritersOwnText)
{
    const auto bytes = builtInBytes();
    ASSERT_FALSE (bytes.empty());

    for (size_t i = 0; i < bytes.size(); ++i)
    {
        // The cast stops bytes of 0x80 and up from comparing as negative plain chars.
        ASSERT_LT ((unsigned char) bytes[i], 0x80u) << "pure ASCII, byte " << i;
        if (bytes[i] == '\n')
        {
            // The i > 0 test guards the look-back, so a line feed as the first byte fails instead
            // of reading before the string.
            ASSERT_TRUE (i > 0 && bytes[i - 1] == '\r') << "bare line feed at byte " << i;
        }
    }

    // Exactly what the writer produces for its own reading, plus one final line end.
    EXPECT_EQ (bytes, MupThemeJson::toVersion6Text (builtIn()) + "\r\n");

    // The same text as an embedded resource parses and is cached.
    ASSERT_TRUE (MupThemeJson::loadBundledThemes (bytes.data(), bytes.size()));
    // The no-argument call returns what the previous call cached; the ASSERT above ensures that
    // call succeeded before this result is dereferenced.
    EXPECT_EQ (MupThemeJson::loadBundledThemes()->themes, builtIn().themes);
}

// In each theme, every ink must reach its minimum contrast on its surface. The check runs first on
// the version-6 tokens, then on the legacy record derived from the same definition.
TEST (BuiltInThemes, TextAndGlyphsAreReadableInEveryTheme)
{
    // Body text 4.5:1, secondary text and glyphs 3:1 (WCAG 2).
    struct Pair
    {
        const char* ink;
        const char* surface;
        float minimum;
    };
    const Pair tokenPairs[] = {
        { "text.primary", "surface.window", 4.5f },
        { "text.primary", "surface.card", 4.5f },
        { "text.primary", "surface.elevated", 4.5f },
        { "text.primary", "control.background", 4.5f },
        { "text.primary", "combo.background", 4.5f },
        { "text.primary", "textEditor.background", 4.5f },
        { "text.primary", "textEditor.backgroundActive", 4.5f },
        { "text.primary", "chord.cell", 4.5f },
        { "text.primary", "fretboard.wood", 4.5f },
        { "text.onAccent", "accent.major", 4.5f },
        { "text.onActive", "control.active", 4.5f },
        { "text.onActive", "accent.major", 4.5f },
        { "text.secondary", "surface.window", 3.0f },
        { "text.secondary", "surface.card", 3.0f },
        { "text.secondary", "surface.elevated", 3.0f },
        { "text.dim", "surface.window", 3.0f },
        { "text.dim", "surface.card", 3.0f },
        { "text.dim", "surface.elevated", 3.0f },
        { "text.dim", "control.background", 3.0f },
        { "text.dim", "fretboard.wood", 3.0f },
        { "text.link", "surface.window", 3.0f },
        { "text.link", "surface.card", 3.0f },
        { "fretboard.string", "fretboard.wood", 3.0f },
        { "piano.black", "piano.white", 3.0f },
    };

    // The same on the legacy colours most widgets paint with.
    using MupDesign::ThemeColors;
    // Pointers to members let one table name any two ThemeColors fields; colors.*pair.ink reads
    // the chosen one.
    struct LegacyPair
    {
        const char* what;
        juce::Colour ThemeColors::*ink;
        juce::Colour ThemeColors::*surface;
        float minimum;
    };
    const LegacyPair legacyPairs[] = {
        { "text on window", &ThemeColors::text, &ThemeColors::window, 4.5f },
        { "text on card", &ThemeColors::text, &ThemeColors::card, 4.5f },
        { "text on elevated", &ThemeColors::text, &ThemeColors::elevated, 4.5f },
        { "text on idle control", &ThemeColors::text, &ThemeColors::controlInactive, 4.5f },
        { "text on chord cell", &ThemeColors::text, &ThemeColors::chordCellFill, 4.5f },
        { "dim text on card", &ThemeColors::textDim, &ThemeColors::card, 3.0f },
        { "fretboard label", &ThemeColors::fretboardLabel, &ThemeColors::fretboardBackground, 4.5f },
        { "fretboard dim label", &ThemeColors::fretboardLabelDim, &ThemeColors::fretboardBackground, 3.0f },
        { "fretboard string", &ThemeColors::fretboardString, &ThemeColors::fretboardBackground, 3.0f },
        { "checkbox tick", &ThemeColors::checkboxMark, &ThemeColors::checkboxFill, 3.0f },
    };

    for (const auto& row : builtIn().themes)
    {
        const auto& definition = builtIn().definitions.at (row.id);
        for (const auto& pair : tokenPairs)
        {
            // Both tokens resolve through this theme's own definition, and the failure message
            // names the theme.
            const auto ratio = MUPColors::contrastRatio (resolveToken (definition, pair.ink), resolveToken (definition, pair.surface));
            EXPECT_GE (ratio, pair.minimum) << row.id << ": " << pair.ink << " on " << pair.surface;
        }

        const auto colors = MupThemeJson::legacyColorsFromDefinition (definition);
        // A fresh conversion must equal the record the loader stored in file.colors, so the checks
        // below hold for that stored record too.
        EXPECT_EQ (colors, builtIn().colors.at (row.id));
        for (const auto& pair : legacyPairs)
            EXPECT_GE (MUPColors::contrastRatio (colors.*pair.ink, colors.*pair.surface), pair.minimum) << row.id << ": " << pair.what;
    }
}

TEST (BuiltInThemes, LightAndDarkThemesAreWhatTheyClaim)
{
    // The derivation rules decide light or dark from the window; the looks say which each is.
    const std::set<std::string> light { "natural", "subway_map", "granny", "juicy" };
    for (const auto& row : builtIn().themes)
    {
        const auto window = builtIn().colors.at (row.id).window;
        // The largest channel divided by 255 must exceed 0.52. A channel of 133 gives 0.5216,
        // which is light; 132 gives 0.5176, which is dark.
        const bool isLight = std::max ({ window.getRed(), window.getGreen(), window.getBlue() }) / 255.0f > 0.52f;
        EXPECT_EQ (isLight, light.count (row.id) == 1) << row.id;
    }
}

} // namespace mup::ui
