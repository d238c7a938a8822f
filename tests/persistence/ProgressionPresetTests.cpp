// Progression presets: the JSON text of one preset, the reader's defaults and clamps, the library
// file, ".mupc" export and import with damaged and hostile files, and the factory loadouts.
#include "TestFiles.h"
#include "TestHome.h"
#include "TextEncodings.h"
#include "persistence/AtomicFile.h"
#include "persistence/FactoryPresets.h"
#include "persistence/Json.h"
#include "persistence/ProgressionPresets.h"
#include "persistence/Utf8.h"

#include "core/MusicTheory.h"
#include "core/mup_notes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using mup::PresetSlot;
using mup::PresetSurface;
using mup::ProgressionPreset;
using mup::test::readFile;
using mup::test::writeFile;

namespace
{
// Wraps a cell list in an object that holds nothing else, so every other field takes the reader's
// default.
std::string cellsText (const std::string& cells)
{
    return "{\"cells\":[" + cells + "]}";
}

// Expects the text to be accepted. On a refusal the text is reported and the preset stays at its
// defaults, which also fails the caller's comparison.
ProgressionPreset readProgression (const std::string& text)
{
    ProgressionPreset preset;
    EXPECT_TRUE (mup::deserializePreset (text, preset)) << text;
    return preset;
}

// A preset with every field away from its default, including texts that need escaping.
ProgressionPreset richProgression (const std::string& name)
{
    ProgressionPreset preset;
    preset.name = name;
    preset.factory = false;
    preset.surface = PresetSurface::Piano;
    preset.key = "Eb";
    preset.scale = "Dorian";
    preset.sevenths = true;
    preset.layout = 1;
    preset.white_count = 7;
    preset.diatonic_whites = true;
    preset.follow_sevenths = true;
    // Fills every cell slot the preset has.
    for (int i = 0; i < ProgressionPreset::kCellCount; ++i)
    {
        auto& cell = preset.cells[(std::size_t) i];
        if (i % 4 == 3)
            continue; // some empty cells between
        // Roots alternate between flat and sharp spellings by index parity.
        cell.root = mup::pcToNote (i, i % 2 == 0 ? "flat" : "sharp");
        cell.quality = i % 3 == 0 ? "m7b5" : "7#9";
        // Rotation runs from -1 to 1, base octave from 3 to 7 and voicing index from 0 to 9. All
        // of these lie inside the reader's clamps, so a round trip must not change them.
        cell.rotation = i % 3 - 1;
        cell.base_octave = 3 + i % 5;
        cell.voicing_idx = i % 10;
        // The label holds quotes, a backslash and a non-ASCII character, all of which the writer
        // has to escape or pass through.
        cell.function_label = "V/ii \"" + std::to_string (i) + "\" \\ \u00f8";
        // Even cells are saved and every fifth cell is locked, giving mixed flags across the list.
        cell.saved = i % 2 == 0;
        cell.locked = i % 5 == 0;
    }
    return preset;
}

// What a page can voice: every root a note, and the chord within octaves 2..7.
void expectPlayable (const ProgressionPreset& preset)
{
    for (const auto& cell : preset.cells)
    {
        // Empty cells are not voiced, so they are not checked.
        if (cell.root.empty())
            continue;
        // A non-empty root must be a note the C note parser knows.
        EXPECT_NE (mup_note_to_pc (cell.root.c_str()), MUP_PC_NONE) << cell.root;
        // The cell's voicing fields are copied into a ProgCell, whose effectiveOctave must stay
        // within octaves 2 to 7.
        mup::ProgCell voiced { cell.root, cell.quality, cell.rotation, cell.base_octave, cell.voicing_idx };
        EXPECT_GE (voiced.effectiveOctave(), 2);
        EXPECT_LE (voiced.effectiveOctave(), 7);
        EXPECT_GE (cell.voicing_idx, 0);
        EXPECT_LE (cell.voicing_idx, 9);
    }
}

//==============================================================================
TEST (PresetText, DefaultPresetWritesTheFixedLayoutWithoutOptionalKeys)
{
    // A default preset writes its keys in a fixed order followed by 17 default cells. It writes no
    // layout, white_count, diatonic_whites or follow_sevenths key.
    const auto text = mup::serializePreset (ProgressionPreset {});
    const std::string defaultCell =
        "{\"root\":\"\",\"quality\":\"M\",\"rotation\":0,\"base_octave\":3,\"voicing_idx\":0,"
        "\"function_label\":\"\",\"saved\":false,\"locked\":false}";
    std::string expected = "{\"version\":1,\"name\":\"\",\"factory\":false,\"surface\":\"grid\",\"key\":\"C\","
                           "\"scale\":\"Major\",\"sevenths\":false,\"cells\":[";
    for (int i = 0; i < 17; ++i)
        expected += (i == 0 ? "" : ",") + defaultCell;
    expected += "]}";
    EXPECT_EQ (text, expected);

    // Reading the written text gives the default preset back.
    EXPECT_EQ (readProgression (text), ProgressionPreset {});
}

TEST (PresetText, RolesLayoutAndFlagsAreWrittenOnlyWhenSet)
{
    ProgressionPreset preset;
    preset.layout = 1;
    preset.white_count = 10;
    const auto roles = mup::serializePreset (preset);
    // Layout 1 is written as the text "roles" between sevenths and cells, followed by the white
    // count. diatonic_whites is left out while false.
    EXPECT_NE (roles.find (",\"sevenths\":false,\"layout\":\"roles\",\"white_count\":10,\"cells\":["), std::string::npos);
    EXPECT_EQ (roles.find ("diatonic_whites"), std::string::npos);

    preset.diatonic_whites = true;
    preset.follow_sevenths = true;
    // Once set, both flags follow the white count in this order.
    EXPECT_NE (mup::serializePreset (preset).find (",\"white_count\":10,\"diatonic_whites\":true,\"follow_sevenths\":true,"),
               std::string::npos);
}

TEST (PresetText, EveryFieldSurvivesARoundTrip)
{
    // The name holds quotes, a backslash, a tab, a newline and a non-ASCII symbol.
    const auto preset = richProgression ("Mine \"quoted\" \\ back\tslash\n\u266d");
    const auto text = mup::serializePreset (preset);
    // Control characters are escaped, so the whole preset is written on one line.
    EXPECT_EQ (text.find ('\n'), std::string::npos) << "one line";
    EXPECT_EQ (readProgression (text), preset);
}

TEST (PresetText, AwkwardTextsReadBackAsWritten)
{
    // A byte that is no UTF-8 cannot be written as it is (the reader refuses a library that is no
    // UTF-8 whole): it becomes U+FFFD. A NUL, which the reader refuses too, is left out. Everything
    // else comes back unchanged.
    auto preset = richProgression (mup::test::awkwardText() + std::string (100000, 'n'));
    // The key ends in a byte that is not valid UTF-8 on its own.
    preset.key = "caf\xe9";
    // The scale has an embedded NUL, so it is built from an explicit length of 6.
    preset.scale = std::string ("Ma\0jor", 6);
    // The label ends in a cut-off multibyte sequence, which comes back as two replacement
    // characters, one per byte.
    preset.cells[0].function_label = mup::test::awkwardText() + "\xe2\x99";
    const auto text = mup::serializePreset (preset);
    // Whatever the input, the written text is valid UTF-8.
    EXPECT_TRUE (mup::isValidUtf8 (text));

    auto expected = preset;
    expected.key = "caf\xef\xbf\xbd";
    expected.scale = "Major";
    expected.cells[0].function_label = mup::test::awkwardText() + "\xef\xbf\xbd\xef\xbf\xbd";
    EXPECT_EQ (readProgression (text), expected);
}

TEST (PresetText, CharactersOtherWritersEscapeAreDecoded)
{
    // Escapes from another writer are decoded: a plain ASCII escape, a non-ASCII character and a
    // surrogate pair that forms one character.
    const auto preset = readProgression (
        R"({"name":"Caf\u00e9 bass \ud83c\udfb9","cells":[{"root":"B\u0062","function_label":"\u266DVI"}]})");
    EXPECT_EQ (preset.name, "Caf\xc3\xa9 bass \xf0\x9f\x8e\xb9");
    EXPECT_EQ (preset.cells[0].root, "Bb");
    EXPECT_EQ (preset.cells[0].function_label, "\xe2\x99\xadVI");

    // Half a character would be written back as a byte that is no UTF-8, and a NUL would cut the
    // name short: the text is refused.
    for (const std::string& broken : std::initializer_list<std::string> { "Caf\\u00e\xc3\xa9 bass", "Caf\\u00e", "\\ud83c bass", "\\udfb9\\ud83c", "Bass\\u0000Evil",
                                                                          std::string ("Bass\0Evil", 9) })
    {
        // The cases are a cut-off escape, a lone high or low surrogate, a pair in the wrong order,
        // an escaped NUL and a raw NUL. Each is refused, and the preset must keep every field it
        // had.
        SCOPED_TRACE (broken);
        auto untouched = richProgression ("untouched");
        EXPECT_FALSE (mup::deserializePreset ("{\"name\":\"" + broken + "\"}", untouched));
        EXPECT_EQ (untouched, richProgression ("untouched"));
    }
}

TEST (PresetText, ReaderDefaultsAndClamps)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::function<void (const ProgressionPreset&)> check;
    };
    // Each case is a label, a text to read and a check on the result; every text here has to be
    // accepted.
    const Case cases[] = {
        { "empty object is the default preset", "{}", [] (const ProgressionPreset& p) { EXPECT_EQ (p, ProgressionPreset {}); } },
        { "surface is case-sensitive", "{\"surface\":\"Piano\"}", [] (const ProgressionPreset& p) { EXPECT_EQ (p.surface, PresetSurface::Grid); } },
        { "piano surface", "{\"surface\":\"piano\"}", [] (const ProgressionPreset& p) { EXPECT_EQ (p.surface, PresetSurface::Piano); } },
        { "layout is case-sensitive", "{\"layout\":\"Roles\",\"white_count\":5}",
          [] (const ProgressionPreset& p) {
              EXPECT_EQ (p.layout, 0);
              EXPECT_EQ (p.white_count, 5);
          } },
        { "white count below range", "{\"white_count\":-3}", [] (const ProgressionPreset& p) { EXPECT_EQ (p.white_count, 0); } },
        { "white count above range", "{\"white_count\":40}", [] (const ProgressionPreset& p) { EXPECT_EQ (p.white_count, 17); } },
        { "first member of a name counts", "{\"name\":\"A\",\"name\":\"B\"}", [] (const ProgressionPreset& p) { EXPECT_EQ (p.name, "A"); } },
        { "wrong kinds fall back", "{\"name\":5,\"key\":true,\"scale\":null,\"sevenths\":\"yes\"}",
          [] (const ProgressionPreset& p) {
              EXPECT_EQ (p.name, "");
              EXPECT_EQ (p.key, "C");
              EXPECT_EQ (p.scale, "Major");
              EXPECT_FALSE (p.sevenths);
          } },
        { "cells that are not an array", "{\"cells\":{\"root\":\"D\"}}", [] (const ProgressionPreset& p) { EXPECT_EQ (p.cells, ProgressionPreset {}.cells); } },
        { "non-object elements keep their position", cellsText ("5,{\"root\":\"D\"}"),
          [] (const ProgressionPreset& p) {
              EXPECT_EQ (p.cells[0], PresetSlot {});
              EXPECT_EQ (p.cells[1].root, "D");
              EXPECT_EQ (p.cells[1].quality, "M");
              EXPECT_EQ (p.cells[1].base_octave, 3);
          } },
        { "rotation and octave in range are kept", cellsText ("{\"root\":\"C\",\"rotation\":-2,\"base_octave\":5}"),
          [] (const ProgressionPreset& p) {
              EXPECT_EQ (p.cells[0].rotation, -2);
              EXPECT_EQ (p.cells[0].base_octave, 5);
          } },
        { "octave clamped to the voiced octaves", cellsText ("{\"root\":\"C\",\"base_octave\":9},{\"root\":\"C\",\"base_octave\":-1}"),
          [] (const ProgressionPreset& p) {
              EXPECT_EQ (p.cells[0].base_octave, 7);
              EXPECT_EQ (p.cells[1].base_octave, 2);
          } },
        { "rotation limited by the octaves its whole turns climb",
          cellsText ("{\"root\":\"C\",\"rotation\":100,\"base_octave\":3},{\"root\":\"C\",\"quality\":\"7\",\"rotation\":-100,\"base_octave\":3}"),
          [] (const ProgressionPreset& p) {
              // The clamp depends on the quality: from octave 3, the triad may climb to 14 and the
              // seventh chord may only drop to -4.
              EXPECT_EQ (p.cells[0].rotation, 14); // a triad from octave 3 can climb to the last inversion of octave 7
              EXPECT_EQ (p.cells[1].rotation, -4); // a seventh chord can drop one octave, to octave 2
          } },
        { "voicing index within the ranked voicings", cellsText ("{\"root\":\"C\",\"voicing_idx\":-1},{\"root\":\"C\",\"voicing_idx\":12}"),
          [] (const ProgressionPreset& p) {
              EXPECT_EQ (p.cells[0].voicing_idx, 0);
              EXPECT_EQ (p.cells[1].voicing_idx, 9);
          } },
        { "a root that is not a note empties its cell", cellsText ("{\"root\":\"H\",\"function_label\":\"x\",\"locked\":true},{\"root\":\"Bb\"}"),
          [] (const ProgressionPreset& p) {
              EXPECT_EQ (p.cells[0], PresetSlot {});
              EXPECT_EQ (p.cells[1].root, "Bb");
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The label names the failing case.
        c.check (readProgression (c.text));
    }

    // Twenty cells, more than a preset holds. The reader keeps the first 17 and drops the rest.
    std::string twenty;
    for (int i = 0; i < 20; ++i)
        twenty += (i == 0 ? "{\"root\":\"" : ",{\"root\":\"") + mup::pcToNote (i, "sharp") + "\"}";
    const auto many = readProgression (cellsText (twenty));
    EXPECT_EQ (many.cells[0].root, "C");
    // Cell 16 is named from pitch index 16, which pcToNote gives back as E.
    EXPECT_EQ (many.cells[16].root, "E");
}

TEST (PresetText, RejectedTextLeavesThePresetUntouched)
{
    // The texts are a top-level array, non-JSON, an empty text, an object cut short, a bare string
    // and two objects in a row.
    for (const std::string text : { "[]", "not json", "", "{\"name\":", "\"text\"", "{} {}" })
    {
        SCOPED_TRACE (text);
        auto preset = richProgression ("kept");
        EXPECT_FALSE (mup::deserializePreset (text, preset));
        // A refused text must leave every field as it was.
        EXPECT_EQ (preset, richProgression ("kept"));
    }
}

TEST (PresetSurfaceText, MapsBothWays)
{
    EXPECT_EQ (mup::presetSurfaceToString (PresetSurface::Piano), "piano");
    EXPECT_EQ (mup::presetSurfaceToString (PresetSurface::Grid), "grid");
    // An out-of-range surface value is written as grid.
    EXPECT_EQ (mup::presetSurfaceToString ((PresetSurface) 7), "grid");
    EXPECT_EQ (mup::presetSurfaceFromString ("piano"), PresetSurface::Piano);
    // Reading is case-sensitive: anything but "piano" gives the grid surface.
    EXPECT_EQ (mup::presetSurfaceFromString ("PIANO"), PresetSurface::Grid);
    EXPECT_EQ (mup::presetSurfaceFromString (""), PresetSurface::Grid);
}

//==============================================================================
TEST (PresetLibraryText, RoundTripsAndSkipsNonObjects)
{
    // The same preset appears twice, showing that the library keeps duplicates.
    const std::vector<ProgressionPreset> presets { richProgression ("one"), ProgressionPreset {}, richProgression ("one") };
    const auto text = mup::serializeLibrary (presets);
    // The library is a version-1 object whose presets list starts straight away with the first
    // preset's own version key.
    EXPECT_EQ (text.rfind ("{\"version\":1,\"presets\":[{\"version\":1,", 0), 0u);

    std::vector<ProgressionPreset> back;
    ASSERT_TRUE (mup::deserializeLibrary (text, back));
    EXPECT_EQ (back, presets);

    // A non-object entry is skipped rather than failing the whole library.
    ASSERT_TRUE (mup::deserializeLibrary ("{\"presets\":[{\"name\":\"A\"},7]}", back));
    ASSERT_EQ (back.size(), 1u);
    EXPECT_EQ (back[0].name, "A");

    // An empty list round-trips to an empty list.
    ASSERT_TRUE (mup::deserializeLibrary (mup::serializeLibrary ({}), back));
    EXPECT_TRUE (back.empty());
}

TEST (PresetLibraryText, RejectedLibraryLeavesTheListUntouched)
{
    // The texts are presets given as an object, a trailing comma, no presets member, a top-level
    // array, a version alone and text that is not JSON. Each is refused and the caller's list is
    // kept.
    for (const std::string text : { "{\"presets\":{}}", "{\"presets\":[1,]}", "{}", "[]", "{\"version\":1}", "garbage" })
    {
        SCOPED_TRACE (text);
        std::vector<ProgressionPreset> list { richProgression ("kept") };
        EXPECT_FALSE (mup::deserializeLibrary (text, list));
        ASSERT_EQ (list.size(), 1u);
        EXPECT_EQ (list[0].name, "kept");
    }
}

//==============================================================================
class PresetLibraryFile : public mup::test::PrefsFixture
{
protected:
    // The library file sits in the fixture's data folder.
    fs::path libraryFile() const { return dataFolder() / "progressions.json"; }
};

TEST_F (PresetLibraryFile, SavesAndLoadsInTheDataFolder)
{
    EXPECT_EQ (mup::progressionsPath(), libraryFile().string());
    EXPECT_TRUE (mup::loadUserPresets().empty()) << "no file yet";

    const std::vector<ProgressionPreset> presets { richProgression ("A"), richProgression ("B") };
    // The saved file holds exactly the text serializeLibrary produces.
    ASSERT_TRUE (mup::saveUserPresets (presets));
    EXPECT_EQ (readFile (libraryFile()), mup::serializeLibrary (presets));
    EXPECT_EQ (mup::loadUserPresets(), presets);

    // Saving an empty list leaves a library that loads as empty.
    ASSERT_TRUE (mup::saveUserPresets ({}));
    EXPECT_TRUE (mup::loadUserPresets().empty());
}

TEST_F (PresetLibraryFile, ALibraryWrittenByAnotherProgramIsSavedBackAsUtf8)
{
    // Escapes written by another program are decoded on load.
    writeFile (libraryFile(), R"({"presets":[{"name":"Caf\u00e9 bass \ud83c\udfb9"}]})");
    auto presets = mup::loadUserPresets();
    ASSERT_EQ (presets.size(), 1u);
    EXPECT_EQ (presets[0].name, "Caf\xc3\xa9 bass \xf0\x9f\x8e\xb9");

    ASSERT_TRUE (mup::saveUserPresets (presets));
    // On saving back, the name appears as raw UTF-8 bytes rather than escapes.
    EXPECT_NE (readFile (libraryFile()).find ("\"Caf\xc3\xa9 bass \xf0\x9f\x8e\xb9\""), std::string::npos);
    EXPECT_EQ (mup::loadUserPresets(), presets) << "the next start reads the same library";
}

TEST_F (PresetLibraryFile, DamagedOrForeignFilesLoadNothing)
{
    // The texts are an empty file, a file cut off mid-name, leading bytes that are not UTF-8, a
    // null presets member and a broken escape. Each one loads as an empty list.
    for (const std::string text : { "", "{\"version\":1,\"presets\":[{\"name\":\"cut", "\xff\xfe{}", "{\"presets\":null}",
                                    "{\"presets\":[{\"name\":\"Caf\\u00e\xc3\xa9 bass\"}]}" })
    {
        writeFile (libraryFile(), text);
        EXPECT_TRUE (mup::loadUserPresets().empty()) << text;
    }
}

TEST_F (PresetLibraryFile, EntriesMarkedFactoryLoadAsUserPresets)
{
    // Otherwise the entry would be left out of the next save, which keeps only user presets.
    auto marked = richProgression ("hand-edited");
    marked.factory = true;
    // The file is written directly, bypassing the user-preset save.
    writeFile (libraryFile(), mup::serializeLibrary ({ marked }));

    const auto loaded = mup::loadUserPresets();
    ASSERT_EQ (loaded.size(), 1u);
    EXPECT_FALSE (loaded[0].factory);
    EXPECT_EQ (loaded[0].name, "hand-edited");
}

TEST_F (PresetLibraryFile, AFailedSaveKeepsTheOldLibraryAndReportsFailure)
{
    ASSERT_TRUE (mup::saveUserPresets ({ richProgression ("precious") }));
    const auto before = readFile (libraryFile());

    // A folder where the temporary file has to go makes the write fail before the old file is touched.
    fs::create_directory (mup::temporaryPathFor (libraryFile().string()));
    // saveUserPresets reports the failure by returning false.
    EXPECT_FALSE (mup::saveUserPresets ({}));
    EXPECT_EQ (readFile (libraryFile()), before);
    // The old library still loads with its one preset.
    ASSERT_EQ (mup::loadUserPresets().size(), 1u);
}

TEST_F (PresetLibraryFile, WithoutAHomeNothingIsReadOrWritten)
{
    // No home folder for the length of this scope.
    mup::test::ScopedHome noHome (nullptr);
    // Without a home the library path is empty, saving fails and loading gives nothing.
    EXPECT_EQ (mup::progressionsPath(), "");
    EXPECT_FALSE (mup::saveUserPresets ({ richProgression ("A") }));
    EXPECT_TRUE (mup::loadUserPresets().empty());
}

//==============================================================================
TEST (PresetFile, ExportAndImportRoundTrip)
{
    const auto folder = mup::test::makeScratchDir ("mupc");
    const auto path = (folder / "My Song.mupc").string();
    const auto preset = richProgression ("My Song");

    ASSERT_TRUE (mup::exportPresetFile (preset, path));
    // The exported file holds exactly the serialized preset, and no temporary file is left next to
    // it.
    EXPECT_EQ (readFile (path), mup::serializePreset (preset));
    EXPECT_FALSE (fs::exists (mup::temporaryPathFor (path)));

    ProgressionPreset back;
    ASSERT_TRUE (mup::importPresetFile (path, back));
    EXPECT_EQ (back, preset);

    // Exporting again replaces the file whole.
    ASSERT_TRUE (mup::exportPresetFile (ProgressionPreset {}, path));
    ASSERT_TRUE (mup::importPresetFile (path, back));
    EXPECT_EQ (back, ProgressionPreset {});
}

TEST (PresetFile, ImportedPresetsAreUserPresets)
{
    // An exported built-in preset says factory; imported as such it would vanish at the next save.
    const auto folder = mup::test::makeScratchDir ("mupc");
    const auto path = (folder / "Built in.mupc").string();
    auto builtIn = richProgression ("Built in");
    builtIn.factory = true;
    ASSERT_TRUE (mup::exportPresetFile (builtIn, path));
    // The exported text still says factory.
    ASSERT_NE (readFile (path).find ("\"factory\":true"), std::string::npos);

    ProgressionPreset back;
    ASSERT_TRUE (mup::importPresetFile (path, back));
    // Importing clears the factory flag; every other field matches the export.
    EXPECT_FALSE (back.factory);
    builtIn.factory = false;
    EXPECT_EQ (back, builtIn);
}

TEST (PresetFile, ExportFailuresAreReportedWithTheirReason)
{
    const auto folder = mup::test::makeScratchDir ("mupc");
    // Each path comes with the reason text expected from the optional failure output.
    const std::pair<std::string, const char*> cases[] = {
        { (folder / "missing" / "a.mupc").string(), "its folder does not exist" },
        { folder.string(), "a folder is in the file's place" },
    };
    for (const auto& [path, reason] : cases)
    {
        // Without the output pointer the export still fails, only silently.
        EXPECT_FALSE (mup::exportPresetFile (ProgressionPreset {}, path)) << path;
        std::string failure;
        EXPECT_FALSE (mup::exportPresetFile (ProgressionPreset {}, path, &failure)) << path;
        EXPECT_EQ (failure, reason) << path;
    }
    // An empty path also fails.
    EXPECT_FALSE (mup::exportPresetFile (ProgressionPreset {}, ""));
}

TEST (PresetFile, DamagedAndHostileFilesFailOrGiveAPlayablePreset)
{
    const auto folder = mup::test::makeScratchDir ("mupc");
    // Valid text for a preset with every field set, cut or padded by the cases below.
    const auto valid = mup::serializePreset (richProgression ("valid"));

    struct Case
    {
        const char* what;
        std::string bytes;
        bool accepted;
    };
    // Each case gives the file bytes and whether the import must accept them.
    const Case cases[] = {
        { "empty file", "", false },
        { "cut in half", valid.substr (0, valid.size() / 2), false },
        { "cut before the last brace", valid.substr (0, valid.size() - 1), false },
        { "an array", "[" + valid + "]", false },
        { "a bare text", "\"preset\"", false },
        { "binary noise", std::string ("\x00\x01\x7f\xff{", 5), false },
        { "two documents", valid + valid, false },
        { "nested past the depth limit", std::string (100000, '[') + std::string (100000, ']'), false },
        { "larger than any preset file", valid + std::string (2 << 20, ' '), false },
        { "a NUL in the name", R"({"version":1,"name":"Bass\u0000Evil","cells":[]})", false },
        { "a NUL in a cell's label", cellsText (R"({"root":"C","function_label":"I\u0000"})"), false },
        { "trailing whitespace", valid + "\n\n", true },
        { "extreme integers",
          cellsText ("{\"root\":\"C\",\"rotation\":2147483647,\"base_octave\":-2147483648,\"voicing_idx\":99999999},"
                     "{\"root\":\"F#\",\"quality\":\"13\",\"rotation\":-2147483648,\"base_octave\":2147483647},"
                     "{\"root\":\"G\",\"rotation\":1e300,\"base_octave\":-1e300,\"voicing_idx\":-5.5},"
                     "{\"root\":\"A\",\"rotation\":99999999999999999999}"),
          true },
        { "unknown roots and qualities", cellsText ("{\"root\":\"C##\"},{\"root\":\"\u266f\"},{\"root\":\"D\",\"quality\":\"xyz\",\"rotation\":-7}"), true },
        { "numbers as texts", cellsText ("{\"root\":\"C\",\"rotation\":\"5\",\"base_octave\":\"99\"}"), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto path = (folder / "case.mupc").string();
        writeFile (path, c.bytes);

        auto preset = richProgression ("untouched");
        EXPECT_EQ (mup::importPresetFile (path, preset), c.accepted);
        if (c.accepted)
            expectPlayable (preset);
        else
            EXPECT_EQ (preset, richProgression ("untouched"));
    }
}

TEST (PresetFile, PathsThatAreNotPresetFilesFail)
{
    const auto folder = mup::test::makeScratchDir ("mupc");
    ProgressionPreset preset;
    // A missing file, a folder and an empty path all fail without changing the preset.
    EXPECT_FALSE (mup::importPresetFile ((folder / "absent.mupc").string(), preset));
    EXPECT_FALSE (mup::importPresetFile (folder.string(), preset));
    EXPECT_FALSE (mup::importPresetFile ("", preset));
    EXPECT_EQ (preset, ProgressionPreset {});
}

//==============================================================================
TEST (FactoryPresets, SevenLoadoutsInOrderWithTheirSharedSettings)
{
    const auto& loadouts = mup::factoryPresets();
    ASSERT_EQ (loadouts.size(), 7u);
    // Each call returns the same list object.
    EXPECT_EQ (&loadouts, &mup::factoryPresets());

    const char* names[] = { "Default", "Borrowed Chords", "Secondary Dominants", "Jazz Colours",
                            "Blues And Rock", "Cinematic Mediants", "Minor Colours" };
    for (std::size_t i = 0; i < loadouts.size(); ++i)
    {
        const auto& p = loadouts[i];
        SCOPED_TRACE (p.name);
        EXPECT_EQ (p.name, names[i]);
        EXPECT_TRUE (p.factory);
        EXPECT_EQ (p.surface, PresetSurface::Piano);
        EXPECT_EQ (p.layout, 1);
        EXPECT_EQ (p.white_count, 10);
        EXPECT_TRUE (p.diatonic_whites);
        EXPECT_TRUE (p.follow_sevenths);
        EXPECT_FALSE (p.sevenths);
        // The first ten cells are empty in every loadout; resolvePresetForKey fills them for the
        // current key.
        for (int c = 0; c < 10; ++c)
            EXPECT_EQ (p.cells[(std::size_t) c], PresetSlot {}) << "cell " << c;

        // Colour cells: playable chords with a label, in the loadout's key, voiced at the defaults.
        for (int c = 10; c < 17 && i > 0; ++c)
        {
            const auto& cell = p.cells[(std::size_t) c];
            EXPECT_NE (mup_note_to_pc (cell.root.c_str()), MUP_PC_NONE) << "cell " << c;
            EXPECT_FALSE (cell.function_label.empty());
            EXPECT_EQ (cell.rotation, 0);
            EXPECT_EQ (cell.base_octave, 3);
            EXPECT_EQ (cell.voicing_idx, 0);
            EXPECT_FALSE (cell.saved || cell.locked);
        }
    }

    const auto& first = loadouts[0];
    EXPECT_EQ (first.key, "C");
    // Default has an empty scale, so resolving it takes the current scale.
    EXPECT_EQ (first.scale, "");
    for (const auto& cell : first.cells)
        EXPECT_TRUE (cell.root.empty());

    EXPECT_EQ (loadouts[6].key, "A");
    EXPECT_EQ (loadouts[6].scale, "Natural Minor");
}

TEST (FactoryPresets, ColourCellsHoldTheirChordsAndLabels)
{
    struct Case
    {
        std::size_t loadout;
        std::size_t cell;
        const char* root;
        const char* quality;
        const char* label;
    };
    // Each case gives a loadout index, a cell index and the root, quality and label that cell must
    // hold.
    const Case cases[] = {
        { 1, 10, "Db", "M", "bII" },
        { 1, 16, "D", "m7b5", "ii\u00f8" },
        { 2, 10, "A", "7", "V/ii" },
        { 2, 16, "D#", "dim7", "vii\u00b0/iii" },
        { 3, 12, "F#", "m7b5", "#iv\u00f8" },
        { 3, 15, "Db", "7", "subV" },
        { 4, 15, "C", "7#9", "I7#9" },
        { 4, 16, "G", "7", "V7" },
        { 5, 12, "E", "M", "III" },
        { 5, 16, "Eb", "m", "biii" },
        { 6, 10, "Bb", "M", "bII" },
        { 6, 14, "G#", "dim7", "vii\u00b07" },
    };
    for (const auto& c : cases)
    {
        const auto& cell = mup::factoryPresets()[c.loadout].cells[c.cell];
        SCOPED_TRACE (mup::factoryPresets()[c.loadout].name + " cell " + std::to_string (c.cell));
        EXPECT_EQ (cell.root, c.root);
        EXPECT_EQ (cell.quality, c.quality);
        EXPECT_EQ (cell.function_label, c.label);
    }
}

TEST (FactoryPresets, WrittenLoadoutsReadBackEqual)
{
    for (const auto& loadout : mup::factoryPresets())
    {
        SCOPED_TRACE (loadout.name);
        const auto text = mup::serializePreset (loadout);
        // Every loadout writes the roles layout, both flags and its factory mark, and reads back
        // equal.
        EXPECT_NE (text.find (",\"layout\":\"roles\",\"white_count\":10"), std::string::npos);
        EXPECT_NE (text.find (",\"diatonic_whites\":true"), std::string::npos);
        EXPECT_NE (text.find (",\"follow_sevenths\":true"), std::string::npos);
        EXPECT_NE (text.find ("\"factory\":true"), std::string::npos);
        EXPECT_EQ (readProgression (text), loadout);
    }
}

// Gives these tests their own data folder through the prefs fixture.
class AllPresets : public mup::test::PrefsFixture
{
};

TEST_F (AllPresets, LoadoutsComeFirstThenTheUserLibrary)
{
    // With no library file, the full list is just the factory loadouts.
    EXPECT_EQ (mup::allPresets(), mup::factoryPresets());

    ASSERT_TRUE (mup::saveUserPresets ({ richProgression ("A"), richProgression ("B") }));
    const auto all = mup::allPresets();
    // The seven loadouts come first, then the two saved presets in the order they were saved.
    ASSERT_EQ (all.size(), 9u);
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ (all[i], mup::factoryPresets()[i]);
    EXPECT_EQ (all[7].name, "A");
    EXPECT_EQ (all[8].name, "B");

    // The library is read again on every call.
    writeFile (dataFolder() / "progressions.json", "damaged");
    // A damaged library adds nothing, leaving only the seven loadouts.
    EXPECT_EQ (mup::allPresets().size(), 7u);
}

} // namespace
