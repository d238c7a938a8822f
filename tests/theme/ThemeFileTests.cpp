// Themes files: hex colour text, the version-6 reader with its repairs and warnings, damaged
// files, the byte-exact writer and lossless round trips, and the built-in text cache.
#include "TestHome.h"
#include "TextEncodings.h"
#include "ThemeTestSupport.h"
#include "theme/MupThemeJson.h"
#include "theme/MupThemeJsonRead.h"

#include "persistence/DataFileGuard.h"

#include <gtest/gtest.h>

#include <cstring>

namespace mup::ui
{
using mup::test::parseJson;
using mup::test::parseThemes;
using mup::test::themeFixture;

namespace
{

using mup::test::argb;

// Builds a path for a named file inside the scratch folder from makeScratchDir; the file itself is
// not created here, so each caller writes it before use.
juce::File scratchFile (const char* name)
{
    return juce::File (mup::test::makeScratchDir().string()).getChildFile (name);
}

// Loads the whole file into a memory block and hands it back as a std::string, so the writer's
// output on disk can be compared with the exact text expected of it.
std::string readBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block.toString().toStdString();
}

// Builds a complete definition on the default palette with five assignments. Alphas such as
// 140/255 and 56/255 have no short decimal form, which exercises the writer's number text. The
// 1.0f alpha on surface.window exercises the case where no alpha is written.
ThemeDefinition sampleDefinition (const std::string& id)
{
    ThemeDefinition definition;
    definition.id = id;
    definition.name = "Sample " + id;
    definition.description = "Described";
    definition.inspiration = "Things";
    definition.palette = defaultThemePalette();
    definition.assignments = {
        { "surface.window", { 0, PaletteVariant::Base, 1.0f } },
        { "shadow", { 0, PaletteVariant::Dark, 140.0f / 255.0f } },
        { "accent.majorSubtle", { 6, PaletteVariant::Base, 56.0f / 255.0f } },
        { "text.primary", { 4, PaletteVariant::Light, 0.5f } },
        { "cell.idle", { 1, PaletteVariant::Base, 77.0f / 255.0f } },
    };
    return definition;
}

// Wraps definitions in a file: the default theme is the first id, or "natural" when the list is
// empty. Each definition adds one row copied from its own fields and is then moved into the map
// under its id. With a repeated id the row list holds both entries, but emplace keeps only the
// first definition.
MupThemeJson::ThemeFile fileOf (std::vector<ThemeDefinition> definitions)
{
    MupThemeJson::ThemeFile file;
    file.defaultTheme = definitions.empty() ? "natural" : definitions.front().id;
    for (auto& d : definitions)
    {
        file.themes.push_back ({ d.id, d.name, d.description, d.inspiration });
        file.definitions.emplace (d.id, std::move (d));
    }
    return file;
}

} // namespace

// Six hex digits get an opaque alpha and eight keep the alpha given. One leading '#' and
// surrounding white space are accepted. Any other length, or a doubled '#', yields 0x00000000,
// which is the result that means no colour.
TEST (HexColour, FromAndToText)
{
    struct Case
    {
        const char* text;
        juce::uint32 expected;
    };
    const Case cases[] = {
        { "#1a2b3c", 0xFF1A2B3C },
        { "  1A2B3C \t", 0xFF1A2B3C },
        { "801A2B3C", 0x801A2B3C },
        { "#00FF0000", 0x00FF0000 },
        { "#abc", 0x00000000 },
        { "", 0x00000000 },
        { "#", 0x00000000 },
        { "1A2B3C4", 0x00000000 },
        { "##1A2B3C", 0x00000000 },
        // A stray character is skipped: the five remaining digits under an opaque alpha.
        { "1A2B3G", 0xFF01A2B3 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (MupThemeJson::colourFromHex (c.text).getARGB(), c.expected) << "'" << c.text << "'";

    // The writer drops the alpha byte and always gives six upper-case, zero-padded digits:
    // 0x801A2B3C becomes "1A2B3C" and 0xFF00000A becomes "00000A".
    EXPECT_EQ (MupThemeJson::colourToHex (argb (0x801A2B3C)), "1A2B3C");
    EXPECT_EQ (MupThemeJson::colourToHex (argb (0xFF00000A)), "00000A");
    EXPECT_EQ (MupThemeJson::colourToHex (argb (0xFFABCDEF)), "ABCDEF");
}

// readColour hands back the current colour unchanged whenever the member is missing, null, not
// valid colour text, or the container is no object. Only readable text replaces it.
TEST (HexColour, ColourFieldRuleKeepsTheCurrentColour)
{
    const auto object = parseJson (R"({ "short": "#abc", "null": null, "red": "00FF0000", "blue": " #0000FF ",
                                        "number": 123456, "long": "#1234567" })");
    const auto current = argb (0xFF445566);
    using MupThemeJson::detail::readColour;

    EXPECT_EQ (readColour (object, "short", current), current);
    EXPECT_EQ (readColour (object, "missing", current), current);
    EXPECT_EQ (readColour (object, "null", current), current);
    EXPECT_EQ (readColour (object, "long", current), current);
    EXPECT_EQ (readColour (object, "red", current), argb (0x00FF0000)) << "a transparent colour is taken as it is";
    EXPECT_EQ (readColour (object, "blue", current), argb (0xFF0000FF));
    // A number is read through its decimal text as hex digits: 123456 gives "123456", then
    // 0xFF123456, not the value 0x1E240.
    EXPECT_EQ (readColour (object, "number", current), argb (0xFF123456));
    // An array has no members to look up, so even an existing key name falls back to the current
    // colour.
    EXPECT_EQ (readColour (parseJson ("[1, 2]"), "short", current), current);
}

// Pins down which envelopes load and which version each reports. An accepted file always comes
// back with one row and, lacking defaultTheme, with "natural" as its default.
TEST (ThemeReader, FileEnvelopeAndVersions)
{
    const std::string theme = R"([ { "id": "t", "name": "T" } ])";
    struct Case
    {
        std::string text;
        std::optional<int> version;
    };
    // A numeric version is cut toward zero before the check, so 6.7 gives 6 and 5.9 gives 5, while
    // 1.9 gives 1 and is refused like 1 and 7. Only numeric text such as "6" counts. A missing
    // version reads as 3. The themes member must be an array holding at least one object with a
    // non-empty id, and the top level must be an object.
    const Case cases[] = {
        { R"({ "version": 7, "themes": )" + theme + "}", std::nullopt },
        { R"({ "version": 1, "themes": )" + theme + "}", std::nullopt },
        { R"({ "version": 1.9, "themes": )" + theme + "}", std::nullopt },
        { R"({ "version": "abc", "themes": )" + theme + "}", std::nullopt },
        { R"({ "version": "6x", "themes": )" + theme + "}", std::nullopt },
        { R"({ "version": "inf", "themes": )" + theme + "}", std::nullopt },
        { R"({ "version": true, "themes": )" + theme + "}", std::nullopt },
        { R"({ "version": 6.7, "themes": )" + theme + "}", 6 },
        { R"({ "version": "6", "themes": )" + theme + "}", 6 },
        { R"({ "version": 5.9, "themes": )" + theme + "}", 5 },
        { R"({ "version": 2, "themes": )" + theme + "}", 2 },
        { R"({ "themes": )" + theme + "}", 3 },
        { R"({ "version": 6, "themes": {} })", std::nullopt },
        { R"({ "version": 6 })", std::nullopt },
        { R"({ "version": 6, "themes": [] })", std::nullopt },
        { R"({ "version": 6, "themes": [ { "id": "" }, 5, { "name": "no id" } ] })", std::nullopt },
        { "[ 1, 2 ]", std::nullopt },
        { R"("text")", std::nullopt },
        { "not json at all", std::nullopt },
    };

    // The trace names the failing text, because every case shares these assertions.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto file = parseThemes (c.text);
        ASSERT_EQ (file.has_value(), c.version.has_value());
        if (file)
        {
            // Dereferencing the expected version is sound here because the ASSERT above has
            // matched both optionals as present.
            EXPECT_EQ (file->version, *c.version);
            EXPECT_EQ (file->defaultTheme, "natural");
            EXPECT_EQ (file->themes.size(), 1u);
        }
    }
}

// An empty path, a missing file, a cut-off file, an unsupported version and a folder each give no
// file at all, rather than a partial one.
TEST (ThemeReader, DamagedFilesOnDisk)
{
    EXPECT_FALSE (MupThemeJson::loadFromFile (juce::File()).has_value());
    EXPECT_FALSE (MupThemeJson::loadFromFile (themeFixture ("does_not_exist.json")).has_value());
    EXPECT_FALSE (MupThemeJson::loadFromFile (themeFixture ("truncated.json")).has_value());
    EXPECT_FALSE (MupThemeJson::loadFromFile (themeFixture ("version7.json")).has_value());
    EXPECT_FALSE (MupThemeJson::loadFromFile (juce::File (MUP_THEME_FIXTURES_DIR)).has_value()) << "a folder";
}

TEST (ThemeReader, HostileFilesOnDiskNeitherCrashNorOverflow)
{
    // The user themes file is read at every start: a damaged one must not take the program down.
    const auto theme = [] (const std::string& assignment) {
        // Every case that goes through this builder is a version-6 file with one theme "odd", an
        // empty palette and only the given accent.major assignment.
        return R"({"version": 6, "themes": [{"id": "odd", "palette": [], "assignments": {"accent.major": )"
               + assignment + "}}]}";
    };
    // This exact warning marks accent.major as dropped to its default. It is the only signal the
    // loop below checks for each loaded case.
    const auto slotOutOfRange = "theme 'odd': token 'accent.major' slot out of range; default used";

    struct Case
    {
        const char* name;
        std::string text;
        bool loads;
        // nullopt on a loading case means accent.major must be missing and warned about. A value
        // means it must be read exactly as given, with no warning.
        std::optional<TokenAssignment> assignment; // of accent.major, when the file loads
    };
    // Nesting 200000 levels deep, numbers that cannot be held, UTF-16, bytes that are not UTF-8,
    // bad escapes, raw control characters, a lone surrogate and trailing text must all refuse the
    // whole file. Trailing white space and a full surrogate pair must not. An assignment without a
    // slot still loads, with the warning.
    const Case cases[] {
        { "deep nesting", R"({"version": 6, "themes": )" + std::string (200000, '[') + std::string (200000, ']') + "}",
          false, std::nullopt },
        { "unclosed nesting", R"({"version": 6, "themes": [)" + std::string (200000, '{'), false, std::nullopt },
        // A number the reader cannot keep is damage, as a number it would misread is.
        { "a slot with thirty digits", theme (R"({"slot": 123456789012345678901234567890})"), false, std::nullopt },
        { "an alpha with a huge exponent", theme (R"({"slot": 2, "alpha": 1e99999999999999})"), false, std::nullopt },
        { "an alpha beyond any number", theme (R"({"slot": 2, "alpha": 1e999})"), false, std::nullopt },
        { "a slot that is no number", theme (R"({"slot": 1.2.3e1234567890})"), false, std::nullopt },
        { "an assignment without a slot", theme (R"({"variant": "dark"})"), true, std::nullopt },
        { "a letter read as a digit", "[-z999999999999999999]", false, std::nullopt },
        { "a quote read as a digit", R"({"version": 6, "themes": [-",)" + std::string (100000, '['), false, std::nullopt },
        { "UTF-16 with a byte-order mark", mup::test::utf16WithByteOrderMark (mup::test::widen (theme (R"({"slot": 2})"))),
          false, std::nullopt },
        { "a byte that is not UTF-8", theme (R"({"slot": 2, "note": "caf)"
                                             "\xe9"
                                             R"("})"),
          false, std::nullopt },
        { "text after the object", theme (R"({"slot": 2})") + R"(, "version": 5})", false, std::nullopt },
        // Texts the framework's reader would take for something else are damage.
        { "an escape JSON does not have", theme (R"({"slot": 2, "v\qariant": "dark"})"), false, std::nullopt },
        { "a raw control character", theme ("{\"slot\": 2, \"note\": \"a\x04z\"}"), false, std::nullopt },
        { "half of a surrogate pair", theme (R"({"slot": 2, "note": "\ud83c"})"), false, std::nullopt },
        { "a whole surrogate pair", theme (R"({"slot": 2, "note": "\ud83c\udfb9"})"), true,
          TokenAssignment { 2, PaletteVariant::Base, 1.0f } },
        { "white space after the object", theme (R"({"slot": 2})") + "\r\n\t ", true,
          TokenAssignment { 2, PaletteVariant::Base, 1.0f } },
        { "UTF-16 hiding a quote byte",
          mup::test::utf16WithByteOrderMark (u"{\"version\": 6, \"themes\": [\"\u2122\", "
                                             + mup::test::widen (std::string (100000, '['))),
          false, std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Every case reuses one scratch name, and replaceWithData overwrites what the previous
        // case left there.
        const auto path = scratchFile ("hostile.json");
        ASSERT_TRUE (path.replaceWithData (c.text.data(), c.text.size()));
        const auto file = MupThemeJson::loadFromFile (path);
        ASSERT_EQ (file.has_value(), c.loads);
        if (! file)
            continue;

        const auto& definition = file->definitions.at ("odd");
        // The test searches for the warning instead of comparing the whole list, because the empty
        // palette also adds a padding warning on every load.
        const bool slotWarned = std::find (definition.warnings.begin(), definition.warnings.end(), slotOutOfRange)
                                != definition.warnings.end();
        EXPECT_EQ (slotWarned, ! c.assignment.has_value());
        if (c.assignment)
        {
            EXPECT_EQ (definition.assignments.at ("accent.major"), *c.assignment);
        }
    }
}

TEST (ThemeReader, OutOfRangeSlotsAndOtherRepairs)
{
    // The fixture's contents are only known through what is expected of it below: one usable
    // theme, "broken", which is also the default.
    const auto file = MupThemeJson::loadFromFile (themeFixture ("slots_out_of_range.json"));
    ASSERT_TRUE (file.has_value());
    ASSERT_EQ (file->themes.size(), 1u) << "themes without an id and non-objects are skipped";
    EXPECT_EQ (file->defaultTheme, "broken");

    const auto& definition = file->definitions.at ("broken");
    // Warnings come in a fixed order, with the palette first and then the tokens. Reordering them
    // breaks this equality, since vectors compare element by element.
    const std::vector<std::string> expectedWarnings {
        "theme 'broken': palette has 3 slots; padded",
        "theme 'broken': token 'surface.window' slot out of range; default used",
        "theme 'broken': token 'surface.card' slot out of range; default used",
        "theme 'broken': token 'text.primary' has unknown variant 'bright'; base used",
        "theme 'broken': token 'text.dim' slot out of range; default used",
        "theme 'broken': unknown token 'shiny.thing' in assignments; skipped",
    };
    EXPECT_EQ (definition.warnings, expectedWarnings);

    // Tokens with out-of-range slots are absent from the map rather than stored with a slot. An
    // unknown variant is kept as Base with its slot, and an unknown token is dropped.
    const AssignmentMap expectedAssignments {
        { "text.primary", { 3, PaletteVariant::Base, 1.0f } },
        { "accent.major", { 2, PaletteVariant::Light, 1.0f } },
        { "accent.minor", { 0, PaletteVariant::Base, 0.0f } },
        { "border.default", { 2, PaletteVariant::Base, 1.0f } },
    };
    EXPECT_EQ (definition.assignments, expectedAssignments);

    const auto defaults = defaultThemePalette();
    // Slot 0 is read whole from the file. Slot 1 was not an object and keeps the default. Slot 2
    // keeps its name but takes the default base, because "#abc" is not colour text. Slots 3 to 15
    // are padding.
    EXPECT_EQ (definition.palette.slots[0], (PaletteSlot { "Ink", argb (0xFF000000), argb (0xFF111111), argb (0xFF222222) }));
    EXPECT_EQ (definition.palette.slots[1], defaults.slots[1]) << "a non-object element keeps the default";
    EXPECT_EQ (definition.palette.slots[2].name, "Slot");
    EXPECT_EQ (definition.palette.slots[2].base, defaults.slots[2].base) << "#abc is no colour text";
    for (size_t i = 3; i < 16; ++i)
        EXPECT_EQ (definition.palette.slots[i], defaults.slots[i]);
}

TEST (ThemeReader, PaletteSizes)
{
    // Slot i gets name "P<i>" and base "#0000" plus a pad digit plus the single hex digit of i%16.
    // For i=10 that is "#00000a", blue 10; from i=16 the pad is 'F', e.g. "#0000F1". So any slot
    // past 15 that were kept would break the blue check.
    const auto slotJson = [] (int count) {
        juce::String s = "[";
        for (int i = 0; i < count; ++i)
            s << (i > 0 ? "," : "") << "{ \"name\": \"P" << i << "\", \"base\": \"#0000"
              << (i < 16 ? "0" : "F") << juce::String::toHexString (i % 16) << "\" }";
        return (s + "]").toStdString();
    };
    struct Case
    {
        std::string palette;
        int fromFile;
        std::vector<std::string> warnings;
    };
    // Three or zero entries pad with a warning, and sixteen is exact. Twenty keeps the first
    // sixteen without any warning. A non-array palette counts as missing and uses the default.
    const Case cases[] = {
        { slotJson (3), 3, { "theme 't': palette has 3 slots; padded" } },
        { slotJson (0), 0, { "theme 't': palette has 0 slots; padded" } },
        { slotJson (16), 16, {} },
        { slotJson (20), 16, {} },
        { R"("a palette")", 0, { "theme 't': palette missing; default palette used" } },
    };

    const auto defaults = defaultThemePalette();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.palette);
        const auto file = parseThemes (R"({ "version": 6, "themes": [ { "id": "t", "palette": )" + c.palette + "} ] }");
        ASSERT_TRUE (file.has_value());
        const auto& definition = file->definitions.at ("t");
        EXPECT_EQ (definition.warnings, c.warnings);
        for (int i = 0; i < 16; ++i)
        {
            if (i < c.fromFile)
            {
                EXPECT_EQ (definition.palette.slots[(size_t) i].name, std::string ("P").append (std::to_string (i)));
                // Within the first sixteen, base blue equals the index, which proves each entry
                // landed in its own slot.
                EXPECT_EQ (definition.palette.slots[(size_t) i].base.getBlue(), i) << "slot " << i;
                // Only base is given, so dark still matching the default shows that fields left
                // out of a slot keep their defaults one by one.
                EXPECT_EQ (definition.palette.slots[(size_t) i].dark, defaults.slots[(size_t) i].dark);
            }
            else
            {
                EXPECT_EQ (definition.palette.slots[(size_t) i], defaults.slots[(size_t) i]) << "slot " << i;
            }
        }
    }
}

TEST (ThemeReader, RepeatedAndEmptyIds)
{
    // A theme with an empty id is skipped outright. Both rows with id "same" stay in the row list,
    // but the map keeps the first definition along with its warnings.
    const auto file = parseThemes (R"({ "version": 6, "themes": [
        { "id": "", "palette": "bad" },
        { "id": "same", "name": "First", "palette": "bad" },
        { "id": "same", "name": "Second" } ] })");
    ASSERT_TRUE (file.has_value());
    ASSERT_EQ (file->themes.size(), 2u);
    EXPECT_EQ (file->themes[0].name, "First");
    EXPECT_EQ (file->themes[1].name, "Second");
    ASSERT_EQ (file->definitions.size(), 1u);
    EXPECT_EQ (file->definitions.at ("same").name, "First");
    EXPECT_EQ (file->definitions.at ("same").warnings,
               std::vector<std::string> { "theme 'same': palette missing; default palette used" });

    // Writing it again writes that first definition twice.
    const auto text = MupThemeJson::toVersion6Text (*file);
    const auto again = parseThemes (text);
    ASSERT_TRUE (again.has_value());
    ASSERT_EQ (again->themes.size(), 2u);
    EXPECT_EQ (again->themes[1].name, "First");
}

// Fixes the exact bytes: CR LF line ends, two-space indent and fixed member order. Slot colours
// appear as dark, base, light, with alpha dropped. Alpha is left out at 1.0. The empty assignments
// object still spans two lines, and the text has no final line break.
TEST (ThemeWriter, ExactLayout)
{
    ThemeDefinition a;
    a.id = "a";
    a.name = "A \"quoted\" \\ name\t";
    a.inspiration = "Caf\xc3\xa9";
    for (auto& slot : a.palette.slots)
        slot = { "S", argb (0x80000000), argb (0xFF808080), argb (0xFFFFFFFF) };
    // Entered out of order on purpose: the expected text lists accent.major, shadow, text.primary,
    // i.e. in sorted key order.
    a.assignments = {
        { "text.primary", { 4, PaletteVariant::Light, 0.5f } },
        { "accent.major", { 6, PaletteVariant::Base, 1.0f } },
        { "shadow", { 0, PaletteVariant::Dark, 140.0f / 255.0f } },
    };
    ThemeDefinition b = a;
    b.id = "b";
    b.name.clear();
    b.description = "Described";
    b.assignments.clear();

    // Per the expected text, a field that is empty in the definition is filled from its row. That
    // is why a's description and b's name come from the row edits made below.
    auto file = fileOf ({ a, b });
    file.themes[0].description = "row description";
    file.themes[1].name = "Row B";

    std::string palette;
    for (int i = 0; i < 16; ++i)
        palette += std::string ("        {\r\n          \"name\": \"S\",\r\n          \"dark\": \"000000\",\r\n")
                   + "          \"base\": \"808080\",\r\n          \"light\": \"FFFFFF\"\r\n        }" + (i < 15 ? "," : "") + "\r\n";

    const std::string expected = std::string ("{\r\n")
                                 + "  \"version\": 6,\r\n"
                                 + "  \"defaultTheme\": \"a\",\r\n"
                                 + "  \"themes\": [\r\n"
                                 + "    {\r\n"
                                 + "      \"id\": \"a\",\r\n"
                                 + "      \"name\": \"A \\\"quoted\\\" \\\\ name\\t\",\r\n"
                                 + "      \"description\": \"row description\",\r\n"
                                 + "      \"inspiration\": \"Caf\xc3\xa9\",\r\n"
                                 + "      \"palette\": [\r\n" + palette + "      ],\r\n"
                                 + "      \"assignments\": {\r\n"
                                 + "        \"accent.major\": {\r\n"
                                 + "          \"slot\": 6,\r\n"
                                 + "          \"variant\": \"base\"\r\n"
                                 + "        },\r\n"
                                 + "        \"shadow\": {\r\n"
                                 + "          \"slot\": 0,\r\n"
                                 + "          \"variant\": \"dark\",\r\n"
                                 + "          \"alpha\": 0.549019634723663\r\n"
                                 + "        },\r\n"
                                 + "        \"text.primary\": {\r\n"
                                 + "          \"slot\": 4,\r\n"
                                 + "          \"variant\": \"light\",\r\n"
                                 + "          \"alpha\": 0.5\r\n"
                                 + "        }\r\n"
                                 + "      }\r\n"
                                 + "    },\r\n"
                                 + "    {\r\n"
                                 + "      \"id\": \"b\",\r\n"
                                 + "      \"name\": \"Row B\",\r\n"
                                 + "      \"description\": \"Described\",\r\n"
                                 + "      \"inspiration\": \"Caf\xc3\xa9\",\r\n"
                                 + "      \"palette\": [\r\n" + palette + "      ],\r\n"
                                 + "      \"assignments\": {\r\n"
                                 + "      }\r\n"
                                 + "    }\r\n"
                                 + "  ]\r\n"
                                 + "}";

    EXPECT_EQ (MupThemeJson::toVersion6Text (file), expected);

    const auto target = scratchFile ("layout.json");
    // saveToFile must put exactly the toVersion6Text bytes on disk, with no added byte-order mark
    // or line-end change.
    ASSERT_TRUE (MupThemeJson::saveToFile (file, target));
    EXPECT_EQ (readBytes (target), expected);
}

TEST (ThemeWriter, AlphaTextAndThreshold)
{
    struct Case
    {
        float alpha;
        const char* written; // null: no "alpha" member
        float readBack;
    };
    // Alpha is written with 15 significant digits of the float's double value. 0.998 is still
    // written, while 0.999 and above are left out and read back as 1.0. Zero keeps its ".0", and
    // tiny values use exponent form.
    const Case cases[] = {
        { 56.0f / 255.0f, "0.219607844948769", 56.0f / 255.0f },
        { 140.0f / 255.0f, "0.549019634723663", 140.0f / 255.0f },
        { 0.5f, "0.5", 0.5f },
        { 0.998f, "0.998000025749207", 0.998f },
        { 0.999f, nullptr, 1.0f },
        { 0.9995f, nullptr, 1.0f },
        { 0.0f, "0.0", 0.0f },
        { 1.0e-7f, "1.00000001e-07", 1.0e-7f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.alpha);
        auto definition = sampleDefinition ("t");
        definition.assignments = { { "meter", { 10, PaletteVariant::Base, c.alpha } } };
        const auto text = MupThemeJson::toVersion6Text (fileOf ({ definition }));

        // Adding 9 skips the key text (quote, alpha, quote, colon, space). Taking the value's
        // length plus two and requiring CR LF there rejects any extra digits after it.
        const auto at = text.find ("\"alpha\": ");
        if (c.written == nullptr)
            EXPECT_EQ (at, std::string::npos);
        else
            EXPECT_EQ (text.substr (at + 9, std::strlen (c.written) + 2), std::string (c.written) + "\r\n");

        const auto back = parseThemes (text);
        ASSERT_TRUE (back.has_value());
        // Exact float equality: the written digits must read back to the very same float, not just
        // a close one.
        EXPECT_EQ (back->definitions.at ("t").assignments.at ("meter").alpha, c.readBack);
    }
}

TEST (ThemeWriter, LosslessRoundTrip)
{
    auto first = sampleDefinition ("first");
    auto second = sampleDefinition ("second");
    // A multi-byte UTF-8 slot name and colours differing in every channel check that the palette
    // survives whole.
    second.palette.slots[3] = { "Renamed \xe2\x99\xaf", argb (0xFF010203), argb (0xFFA0B0C0), argb (0xFFFEFDFC) };
    // Assigns every catalogue token a slot, variant and alpha derived from its id length: slot is
    // length mod 16, variant is length mod 3, and lengths divisible by 4 get 77/255. The result is
    // a spread of values without writing each one out.
    for (const auto& row : tokenCatalogue())
        second.assignments[std::string (row.id)] = { (int) (row.id.size() % 16), (PaletteVariant) (row.id.size() % 3),
                                                     row.id.size() % 4 == 0 ? 77.0f / 255.0f : 1.0f };

    const auto file = fileOf ({ first, second });
    const auto target = scratchFile ("roundtrip.json");
    ASSERT_TRUE (MupThemeJson::saveToFile (file, target));

    const auto back = MupThemeJson::loadFromFile (target);
    ASSERT_TRUE (back.has_value());
    EXPECT_EQ (back->version, 6);
    EXPECT_EQ (back->defaultTheme, "first");
    EXPECT_EQ (back->themes, file.themes);
    for (const auto* original : { &first, &second })
    {
        const auto& read = back->definitions.at (original->id);
        EXPECT_EQ (read.name, original->name);
        EXPECT_EQ (read.description, original->description);
        EXPECT_EQ (read.inspiration, original->inspiration);
        EXPECT_EQ (read.palette, original->palette);
        EXPECT_EQ (read.assignments, original->assignments);
        EXPECT_TRUE (read.warnings.empty());
        // Reading also fills the colour table for each id. It must match what
        // legacyColorsFromDefinition derives from the definition that was written.
        EXPECT_EQ (back->colors.at (original->id), MupThemeJson::legacyColorsFromDefinition (*original));
    }

    // Writing what was read gives the same bytes again.
    EXPECT_EQ (MupThemeJson::toVersion6Text (*back), readBytes (target));
}

TEST (ThemeWriter, AwkwardTextsReadBackAsWritten)
{
    // A byte that is no UTF-8 becomes U+FFFD and a NUL is left out: the framework's reader
    // refuses a whole file that holds either, and every user theme would be gone.
    const auto awkward = mup::test::awkwardText() + std::string (100000, 'n');
    auto definition = sampleDefinition ("awkward");
    definition.name = awkward + "caf\xe9";
    definition.description = awkward + std::string ("nul\0", 4);
    definition.inspiration = awkward;
    definition.palette.slots[0].name = awkward + "\xe2\x99";

    // The lone byte 0xE9 becomes one U+FFFD, and the cut-off sequence E2 99 becomes two. The NUL
    // is dropped from the description, and the inspiration is unchanged.
    auto expected = definition;
    expected.name = awkward + "caf\xef\xbf\xbd";
    expected.description = awkward + "nul";
    expected.palette.slots[0].name = awkward + "\xef\xbf\xbd\xef\xbf\xbd";

    const auto file = scratchFile ("awkward.json");
    const auto exported = scratchFile ("awkward-export.json");
    ASSERT_TRUE (MupThemeJson::saveToFile (fileOf ({ definition }), file));
    ASSERT_TRUE (MupThemeJson::saveDefinitionToFile (definition, exported));
    // The full file and the one-theme export go through the same text cleaning, so both must read
    // back alike.
    for (const auto& written : { file, exported })
    {
        SCOPED_TRACE (written.getFileName());
        const auto back = MupThemeJson::loadFromFile (written);
        ASSERT_TRUE (back.has_value());
        const auto& read = back->definitions.at ("awkward");
        EXPECT_EQ (read.name, expected.name);
        EXPECT_EQ (read.description, expected.description);
        EXPECT_EQ (read.inspiration, expected.inspiration);
        EXPECT_EQ (read.palette, expected.palette);
        EXPECT_EQ (read.assignments, expected.assignments);
    }
}

TEST (ThemeReader, CharactersAnotherProgramEscapesReadAsThemselves)
{
    // Other JSON writers spell characters beyond U+FFFF as surrogate pairs; the framework's reader
    // would decode each half into bytes that are no UTF-8, and the next save would write them.
    const auto file = scratchFile ("other-writer.json");
    file.replaceWithText (R"({"version": 6, "themes": [{"id": "keys", "name": "\ud83c\udfb9 Keys", )"
                          R"("description": "Caf\u00e9 \u266d"}]})");
    const auto read = MupThemeJson::loadFromFile (file);
    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (read->definitions.at ("keys").name, "\xf0\x9f\x8e\xb9 Keys");
    EXPECT_EQ (read->themes[0].description, "Caf\xc3\xa9 \xe2\x99\xad");

    // Saving and reloading proves the decoded text writes out as something the reader accepts
    // again.
    ASSERT_TRUE (MupThemeJson::saveToFile (*read, file));
    const auto again = MupThemeJson::loadFromFile (file);
    ASSERT_TRUE (again.has_value()) << readBytes (file);
    EXPECT_EQ (again->themes, read->themes);
}

TEST (ThemeReader, AFileInTheFrameworksOwnJsonReadsWhole)
{
    // Other writers of the themes file hand it to the framework's JSON writer, which spells a bell
    // \a (an escape JSON lacks), characters outside ASCII as \u codes and line ends as CR LF. Such
    // a file set aside as damaged would cost the user every theme in it.
    const auto object = [] (std::initializer_list<std::pair<const char*, juce::var>> members) {
        auto* o = new juce::DynamicObject();
        for (const auto& [name, value] : members)
            o->setProperty (name, value);
        return juce::var (o);
    };
    // The name carries a bell, a quote, a tab, a backslash, two-, three- and four-byte UTF-8, DEL
    // and 0x01, covering every escape the framework writer might emit.
    const auto name = juce::String::fromUTF8 ("Bell \x07 \"Tab\"\t \\ caf\xc3\xa9 \xf0\x9f\x8e\xb9 \x7f\x01");
    juce::Array<juce::var> palette;
    for (int slot = 0; slot < 16; ++slot)
        palette.add (object ({ { "name", slot == 3 ? name : juce::String ("Slot") },
                               { "dark", "102030" },
                               { "base", "405060" },
                               { "light", "708090" } }));
    const auto theme = object ({ { "id", "bells" },
                                 { "name", name },
                                 { "description", name },
                                 { "inspiration", "" },
                                 { "palette", palette },
                                 { "assignments", object ({ { "shadow", object ({ { "slot", 3 },
                                                                                  { "variant", "dark" },
                                                                                  { "alpha", (double) (140.0f / 255.0f) } }) } }) } });
    // Multi-line output at 15 digits, with LF turned into CR LF, matches the layout described
    // above.
    const auto text = juce::JSON::toString (object ({ { "version", 6 }, { "defaultTheme", "bells" }, { "themes", juce::Array<juce::var> { theme } } }),
                                            false, 15)
                          .replace ("\n", "\r\n");
    // A precondition of the test: if the framework ever stopped writing \a, the test would no
    // longer cover the escape JSON lacks.
    ASSERT_TRUE (text.contains ("Bell \\a")) << text;

    const auto file = scratchFile ("framework-writer.json");
    // Plain text with no byte-order mark, and a null line-end setting, so the CR LF ends are left
    // as they are.
    ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
    const auto read = MupThemeJson::loadFromFile (file);
    ASSERT_TRUE (read.has_value()) << text;
    // Loading must not flag the file as damaged through the data-file guard, which would set it
    // aside.
    EXPECT_FALSE (mup::isDataFileMarkedDamaged (file.getFullPathName().toStdString()));
    const auto& definition = read->definitions.at ("bells");
    EXPECT_EQ (definition.name, name.toStdString());
    EXPECT_EQ (definition.description, name.toStdString());
    EXPECT_EQ (definition.palette.slots[3].name, name.toStdString());
    // Alpha went through the framework as a double of 140/255 and must still compare equal to that
    // float.
    EXPECT_EQ (definition.assignments.at ("shadow"), (TokenAssignment { 3, PaletteVariant::Dark, 140.0f / 255.0f }));
    EXPECT_TRUE (definition.warnings.empty());
}

TEST (ThemeWriter, OnlyRowsWithDefinitionsAreWritten)
{
    // Version 3 in memory and a colour table entry for the row. Only definitions decide what gets
    // written, and the header always says version 6.
    MupThemeJson::ThemeFile file;
    file.version = 3;
    file.defaultTheme = "";
    file.themes.push_back ({ "ghost", "Ghost", "", "" });
    file.colors["ghost"] = MupDesign::defaultThemeColors();
    // The "ghost" row has no definition, so it is left out and the themes array is written as
    // "[]". An empty default theme is still written as "".
    EXPECT_EQ (MupThemeJson::toVersion6Text (file), "{\r\n  \"version\": 6,\r\n  \"defaultTheme\": \"\",\r\n  \"themes\": []\r\n}");

    // A definition without a row is not written either.
    file.definitions["orphan"] = sampleDefinition ("orphan");
    EXPECT_EQ (MupThemeJson::toVersion6Text (file).find ("orphan"), std::string::npos);
}

TEST (ThemeWriter, FileReplacementAndFailures)
{
    const auto folder = juce::File (mup::test::makeScratchDir().string());
    // Neither "new" nor "deeper" exists yet, so saving must create both folders.
    const auto nested = folder.getChildFile ("new/deeper/themes.json");
    const auto file = fileOf ({ sampleDefinition ("one") });

    ASSERT_TRUE (MupThemeJson::saveToFile (file, nested)) << "missing parent folders are created";
    EXPECT_TRUE (MupThemeJson::loadFromFile (nested).has_value());

    // Replacing a longer file leaves nothing of the old content behind.
    nested.replaceWithText (juce::String::repeatedString ("x", 200000));
    ASSERT_TRUE (MupThemeJson::saveToFile (file, nested));
    EXPECT_EQ (readBytes (nested), MupThemeJson::toVersion6Text (file));
    // A non-recursive count of every file in "deeper" must be exactly one: the themes file itself.
    EXPECT_EQ (nested.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*").size(), 1)
        << "no temporary file is left beside it";

    // An empty path, an existing folder, and a path whose parent is a plain file all fail. The
    // folder must still exist afterwards.
    EXPECT_FALSE (MupThemeJson::saveToFile (file, juce::File()));
    EXPECT_FALSE (MupThemeJson::saveToFile (file, folder)) << "a folder cannot be replaced by a file";
    EXPECT_TRUE (folder.isDirectory());

    const auto blocker = folder.getChildFile ("plain");
    blocker.replaceWithText ("a file, not a folder");
    EXPECT_FALSE (MupThemeJson::saveToFile (file, blocker.getChildFile ("themes.json")));
}

TEST (ThemeWriter, OneThemeExport)
{
    const auto definition = sampleDefinition ("solo");
    const auto target = scratchFile ("solo.json");
    // saveDefinitionToFile writes a whole themes file: one row built from the definition's own
    // fields, with its id as the default.
    ASSERT_TRUE (MupThemeJson::saveDefinitionToFile (definition, target));

    const auto back = MupThemeJson::loadFromFile (target);
    ASSERT_TRUE (back.has_value());
    EXPECT_EQ (back->defaultTheme, "solo");
    ASSERT_EQ (back->themes.size(), 1u);
    EXPECT_EQ (back->themes[0], (MupDesign::ThemeInfo { "solo", "Sample solo", "Described", "Things" }));
    EXPECT_EQ (back->definitions.at ("solo").assignments, definition.assignments);
}

TEST (ThemeFiles, BundledTextCacheAndFileLocations)
{
    // These first three checks hold only while nothing earlier in the same process has set a
    // themes file or filled the bundled cache, since the setters below keep their state for later
    // calls.
    EXPECT_EQ (MupThemeJson::defaultThemesFile(), juce::File());
    EXPECT_EQ (MupThemeJson::userThemesFile(), juce::File());
    EXPECT_FALSE (MupThemeJson::loadBundledThemes().has_value()) << "nothing cached and no file set";

    MupThemeJson::setBundledThemesFile (themeFixture ("v2_flat.json"));
    MupThemeJson::setUserThemesFile (themeFixture ("user.json"));
    EXPECT_EQ (MupThemeJson::userThemesFile(), themeFixture ("user.json"));
    // With a file set but nothing cached, the call reads the set file. Its default theme is "old".
    ASSERT_TRUE (MupThemeJson::loadBundledThemes().has_value()) << "without a cache the default file is read";
    EXPECT_EQ (MupThemeJson::loadBundledThemes()->defaultTheme, "old");

    // A null pointer or a zero size is refused before any parse.
    EXPECT_FALSE (MupThemeJson::loadBundledThemes (nullptr, 10));
    const std::string good = MupThemeJson::toVersion6Text (fileOf ({ sampleDefinition ("cached") }));
    EXPECT_FALSE (MupThemeJson::loadBundledThemes (good.data(), 0));
    ASSERT_TRUE (MupThemeJson::loadBundledThemes (good.data(), good.size()));
    // Once text has been accepted it is cached, and the argument-less call then gives the cached
    // themes instead of reading the file.
    EXPECT_EQ (MupThemeJson::loadBundledThemes()->defaultTheme, "cached");

    const std::string bad = "{ \"version\": 9 }";
    // Version 9 is refused. The earlier cached result stays in place, as the next check shows.
    EXPECT_FALSE (MupThemeJson::loadBundledThemes (bad.data(), bad.size()));
    EXPECT_EQ (MupThemeJson::loadBundledThemes()->defaultTheme, "cached") << "a failed parse keeps the cache";

    // Only `size` bytes are read: a longer buffer with garbage after the text still parses.
    const std::string padded = good + "garbage";
    ASSERT_TRUE (MupThemeJson::loadBundledThemes (padded.data(), good.size()));
}

} // namespace mup::ui
