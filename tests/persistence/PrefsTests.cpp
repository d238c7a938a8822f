// The preference store: defaults, the exact file layout, how values are written and read back,
// damaged files, and the data folder.
#include "TestFiles.h"
#include "TestHome.h"
#include "TextEncodings.h"
#include "persistence/Prefs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using mup::PrefsMap;
using mup::PrefValue;
using mup::test::readFile;
using mup::test::utf16WithByteOrderMark;
using mup::test::widen;
using mup::test::writeFile;

namespace
{
// Test fixture that adds two helpers to the base fixture, which supplies home(), prefsFile() and
// dataFolder() to the tests below.
class Prefs : public mup::test::PrefsFixture
{
protected:
    // The flush between save and load makes the round trip pass through the file on disk, so the
    // result reflects both what the writer produced and what the reader accepts.
    PrefsMap saveFlushAndLoad (const PrefsMap& prefs)
    {
        mup::prefsSave (prefs);
        mup::prefsFlush();
        return mup::prefsLoad();
    }

    // Splits the preferences file into lines and strips one trailing comma from each, so an entry
    // line compares the same whether or not it is the last; for example `  "volume": 75,` becomes
    // `  "volume": 75`. The opening and closing brace lines are kept, which is why callers expect
    // two more lines than entries.
    std::vector<std::string> fileLines()
    {
        std::vector<std::string> lines;
        std::istringstream in (readFile (prefsFile()));
        for (std::string line; std::getline (in, line);)
        {
            // The emptiness check guards back(), which must not be called on an empty string, such
            // as a blank line.
            if (! line.empty() && line.back() == ',')
                line.pop_back();
            lines.push_back (line);
        }
        return lines;
    }
};

// Formats a value with its variant index for failure messages, so an int 1 and a double 1.0, which
// print alike, can still be told apart.
std::string describe (const PrefValue& value)
{
    return std::visit (
        [] (const auto& v) {
            std::ostringstream out;
            out << "alternative " << PrefValue (v).index() << ": " << v;
            return out.str();
        },
        value);
}
} // namespace

// Runs against a fresh home where nothing has been created yet. A first load must create the data
// folder but write no preferences file, and the defaults must match this table in both value and
// alternative.
TEST_F (Prefs, FirstLoadCreatesTheFolderAndGivesTheDefaults)
{
    ASSERT_FALSE (fs::exists (home() / ".config"));
    EXPECT_EQ (mup::prefsLoad(), mup::DEFAULTS);
    EXPECT_TRUE (fs::is_directory (dataFolder()));
    EXPECT_FALSE (fs::exists (prefsFile()));

    const PrefsMap expected {
        { "_version", 1 },
        { "sound_enabled", true },
        { "volume", 75 },
        { "wave", std::string ("triangle") },
        { "audio_quality", std::string ("legacy") },
        { "legato", true },
        { "playback_mode", std::string ("toggle") },
        { "random_velocity", true },
        { "vel_min", 80 },
        { "vel_max", 99 },
        { "base_octave", 3 },
        { "preferred_octave", 3 },
        { "octave_correction_speed", 0.25 },
        { "show_note_names", false },
        { "show_keybinds", true },
        { "animate_laser_graphs", true },
        { "use_jazz_symbols", false },
        { "sub_oscillator", true },
        { "wave_shape", 0.5 },
        { "osc1_wave", std::string ("triangle") },
        { "osc1_foot", 2 },
        { "osc1_level", 1.0 },
        { "osc1_shape", 0.5 },
        { "osc2_wave", std::string ("sawtooth") },
        { "osc2_foot", 2 },
        { "osc2_level", 0.35 },
        { "osc2_shape", 0.5 },
        { "osc2_detune", 4.0 },
        { "osc_slop", 0.0 },
        { "lfo_a_enabled", true },
        { "lfo_a_wave", 0 },
        { "lfo_a_rate", 1.0 },
        { "lfo_a_sync", false },
        { "lfo_a_division", 2 },
        { "lfo_a_depth", 1.0 },
        { "lfo_a_phase", 0.0 },
        { "lfo_a_retrigger", true },
        { "lfo_a_fade", 0.0 },
        { "lfo_b_enabled", true },
        { "lfo_b_wave", 0 },
        { "lfo_b_rate", 1.0 },
        { "lfo_b_sync", false },
        { "lfo_b_division", 2 },
        { "lfo_b_depth", 1.0 },
        { "lfo_b_phase", 0.0 },
        { "lfo_b_retrigger", true },
        { "lfo_b_fade", 0.0 },
        { "lfo_a_routes", 0 },
        { "lfo_b_routes", 0 },
        { "portamento_enabled", false },
        { "glide_time_ms", 150 },
        { "glide_proportional", false },
        { "audio_device", std::string ("system_default") },
        { "midi_auto_input", true },
        { "midi_auto_output", true },
        { "midi_input_channel", -1 },
        { "midi_output_channel", 0 },
        { "midi_virtual_port", std::string ("MUP_Chords") },
        { "midi_virtual_enabled", true },
        { "midi_output_port", std::string() },
        { "color_theme", std::string ("natural") },
        { "fret_orientation", std::string ("horizontal") },
        { "fret_handedness", std::string ("right") },
        { "keep_playing_on_scale_change", true },
        { "update_chord_on_scale_change", true },
        { "progression_pad1_note", 36 },
        { "app_font", std::string ("Lucida Grande") },
    };
    // Pins the count at 67, so a default that is added or removed without updating this table
    // fails here.
    EXPECT_EQ (expected.size(), 67u);
    // ASSERT rather than EXPECT, so the lookups below never run against a mismatched table.
    ASSERT_EQ (mup::DEFAULTS.size(), expected.size());
    for (const auto& [key, value] : expected)
    {
        const auto found = mup::DEFAULTS.find (key);
        ASSERT_NE (found, mup::DEFAULTS.end()) << key;
        // Alternatives matter: {"osc1_level", 1.0} holds a double, so a default stored as int 1
        // fails even though both print as 1.
        EXPECT_EQ (found->second, value) << key << " is " << describe (found->second);
    }
}

// The layout written for the defaults: keys in byte order ('_' sorts before the lowercase
// letters), two-space indent, whole doubles without a decimal point (1.0 is written as 1), the
// empty port as "", and a newline after the closing brace.
TEST_F (Prefs, DefaultFileLayoutIsByteExact)
{
    mup::prefsSave (mup::DEFAULTS);
    mup::prefsFlush();

    EXPECT_EQ (readFile (prefsFile()), R"({
  "_version": 1,
  "animate_laser_graphs": true,
  "app_font": "Lucida Grande",
  "audio_device": "system_default",
  "audio_quality": "legacy",
  "base_octave": 3,
  "color_theme": "natural",
  "fret_handedness": "right",
  "fret_orientation": "horizontal",
  "glide_proportional": false,
  "glide_time_ms": 150,
  "keep_playing_on_scale_change": true,
  "legato": true,
  "lfo_a_depth": 1,
  "lfo_a_division": 2,
  "lfo_a_enabled": true,
  "lfo_a_fade": 0,
  "lfo_a_phase": 0,
  "lfo_a_rate": 1,
  "lfo_a_retrigger": true,
  "lfo_a_routes": 0,
  "lfo_a_sync": false,
  "lfo_a_wave": 0,
  "lfo_b_depth": 1,
  "lfo_b_division": 2,
  "lfo_b_enabled": true,
  "lfo_b_fade": 0,
  "lfo_b_phase": 0,
  "lfo_b_rate": 1,
  "lfo_b_retrigger": true,
  "lfo_b_routes": 0,
  "lfo_b_sync": false,
  "lfo_b_wave": 0,
  "midi_auto_input": true,
  "midi_auto_output": true,
  "midi_input_channel": -1,
  "midi_output_channel": 0,
  "midi_output_port": "",
  "midi_virtual_enabled": true,
  "midi_virtual_port": "MUP_Chords",
  "octave_correction_speed": 0.25,
  "osc1_foot": 2,
  "osc1_level": 1,
  "osc1_shape": 0.5,
  "osc1_wave": "triangle",
  "osc2_detune": 4,
  "osc2_foot": 2,
  "osc2_level": 0.35,
  "osc2_shape": 0.5,
  "osc2_wave": "sawtooth",
  "osc_slop": 0,
  "playback_mode": "toggle",
  "portamento_enabled": false,
  "preferred_octave": 3,
  "progression_pad1_note": 36,
  "random_velocity": true,
  "show_keybinds": true,
  "show_note_names": false,
  "sound_enabled": true,
  "sub_oscillator": true,
  "update_chord_on_scale_change": true,
  "use_jazz_symbols": false,
  "vel_max": 99,
  "vel_min": 80,
  "volume": 75,
  "wave": "triangle",
  "wave_shape": 0.5
}
)");
}

TEST_F (Prefs, NumbersAndTextsAreWrittenAsTheReaderExpects)
{
    using namespace std::string_literals;
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();

    const std::vector<std::pair<PrefValue, std::string>> cases = {
        { 0.25, "0.25" },
        { 0.35, "0.35" },
        { 1.0, "1" },
        { 4.0, "4" },
        { 0.0, "0" },
        { -0.5, "-0.5" },
        { 123456.0, "123456" },
        { 1234567.0, "1.23457e+06" },
        { 0.00001, "1e-05" },
        { 0.0001, "0.0001" },
        { 0.123456789, "0.123457" },
        { nan, "null" },
        { inf, "null" },
        { -inf, "null" },
        { 0, "0" },
        { -1, "-1" },
        { std::numeric_limits<int>::max(), "2147483647" },
        { std::numeric_limits<int>::min(), "-2147483648" },
        { true, "true" },
        { false, "false" },
        { ""s, R"("")" },
        { "q\"b\\t\t1\x01\x1f\x7f\n\r"s, R"("q\"b\\t\t1\u0001\u001f)"
                                         "\x7f"
                                         R"(\n\r")" },
        { "\xe2\x99\xad"s, "\"\xe2\x99\xad\"" },
    };

    // Keys k100, k101, ... sort in the order of the cases.
    auto keyOf = [] (std::size_t i) { return std::to_string (100 + i).insert (0, 1, 'k'); };
    // Adding 100 keeps every key three digits long, so byte order matches case order: k109 sorts
    // before k110, whereas k9 would sort after k10.
    PrefsMap prefs;
    for (std::size_t i = 0; i < cases.size(); ++i)
        prefs[keyOf (i)] = cases[i].first;
    mup::prefsSave (prefs);
    mup::prefsFlush();

    const auto lines = fileLines();
    // One line per case plus the opening and closing braces.
    ASSERT_EQ (lines.size(), cases.size() + 2);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ (lines[i + 1], "  \"" + keyOf (i) + "\": " + cases[i].second);
}

// Saves once, then loads both while the save is still pending and after flushing. The two results
// must be equal, so the pending copy already shows the same rounding and skipping that the file
// imposes.
TEST_F (Prefs, ValuesReadBackTheSameWhetherWaitingOrWritten)
{
    using namespace std::string_literals;
    // A whole double comes back as an integer, and six significant digits survive.
    struct Case
    {
        std::string key;
        PrefValue saved;
        // NaN and infinity are written as null and so are dropped on read, leaving the default in
        // place; -0.0 comes back as int 0, and 1234567.0 comes back as 1234570.0 after rounding to
        // six digits.
        std::optional<PrefValue> loaded; // nothing: the key keeps its default
    };
    const Case cases[] = {
        { "osc1_level", 1.0, 1 },
        { "volume", 75.5, 75.5 },
        { "wave_shape", 0.123456789, 0.123457 },
        { "lfo_a_rate", 1234567.0, 1234570.0 },
        { "osc_slop", -0.0, 0 },
        { "vel_min", std::numeric_limits<int>::min(), std::numeric_limits<int>::min() },
        { "vel_max", std::numeric_limits<int>::max(), std::numeric_limits<int>::max() },
        { "legato", false, false },
        { "color_theme", "dark \"blue\" \xe2\x99\xad\t\x01"s, "dark \"blue\" \xe2\x99\xad\t\x01"s },
        { "osc2_level", std::numeric_limits<double>::quiet_NaN(), std::nullopt },
        { "osc2_shape", std::numeric_limits<double>::infinity(), std::nullopt },
        { "we\"ird\\key\n", 3, 3 },
        { "app_font", mup::test::awkwardText(), mup::test::awkwardText() },
        { "midi_output_port", std::string (100000, 'x') + "\xf0\x9f\x8e\xb9", std::string (100000, 'x') + "\xf0\x9f\x8e\xb9" },
        { "k \x01\x1f\xf0\x9f\x8e\xb9", "v"s, "v"s },
        { "octave_correction_speed", 1e300, 1e300 },
        { "lfo_b_rate", -1e-300, -1e-300 },
        { "lfo_b_depth", 1.5e-7, 1.5e-7 },
    };

    // Starting from DEFAULTS means every key is present, so the loads are compared against
    // complete maps. Keys that are not defaults, such as the one with a quote, a backslash and a
    // newline, must survive as well.
    PrefsMap saved = mup::DEFAULTS;
    for (const auto& c : cases)
        saved[c.key] = c.saved;

    mup::prefsSave (saved);
    const auto whileWaiting = mup::prefsLoad();
    mup::prefsFlush();
    // The file exists only after the flush; the first load served the pending values.
    ASSERT_TRUE (fs::exists (prefsFile()));
    const auto afterWriting = mup::prefsLoad();

    EXPECT_EQ (whileWaiting, afterWriting);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        const auto expected = c.loaded ? *c.loaded : mup::DEFAULTS.at (c.key);
        // Checking the count first turns a missing key into a plain failure instead of an
        // exception from at().
        ASSERT_EQ (afterWriting.count (c.key), 1u);
        EXPECT_EQ (afterWriting.at (c.key), expected) << describe (afterWriting.at (c.key));
    }
}

// An empty key is dropped, a NUL byte is removed from its string, and each invalid UTF-8 sequence
// in a key or value is replaced by U+FFFD. Unaffected entries such as volume must still be saved.
TEST_F (Prefs, EntriesTheFileCannotCarryDoNotCostTheOtherSettings)
{
    using namespace std::string_literals;
    // An empty key or a NUL byte would make the whole file unreadable for the framework's reader.
    PrefsMap prefs = mup::DEFAULTS;
    prefs[""] = 1;
    // The "s literal keeps the embedded NUL inside the std::string; a plain char pointer would end
    // the text at the NUL.
    prefs["midi_output_port"] = "Port\0 2"s;
    prefs["volume"] = 10;
    // Nor may a byte that is no UTF-8: the reader refuses such a file whole. It becomes U+FFFD.
    prefs["app_font"] = "caf\xe9 \xe2\x99"s;
    prefs["k\xff"] = true;

    const auto loaded = saveFlushAndLoad (prefs);
    EXPECT_EQ (loaded.count (""), 0u);
    EXPECT_EQ (loaded.at ("midi_output_port"), PrefValue ("Port 2"s));
    // A lone 0xe9 gives one replacement; the truncated sequence 0xe2 0x99 gives two in this
    // expectation.
    EXPECT_EQ (loaded.at ("app_font"), PrefValue ("caf\xef\xbf\xbd \xef\xbf\xbd\xef\xbf\xbd"s));
    EXPECT_EQ (loaded.at ("k\xef\xbf\xbd"), PrefValue (true));
    EXPECT_EQ (loaded.at ("volume"), PrefValue (10));
}

// A key that is not a default is loaded as it stands and written back on the next save. The
// expected size of DEFAULTS plus one shows that loading lays the file's entries over the defaults
// rather than replacing them.
TEST_F (Prefs, KeysUnknownToTheDefaultsSurviveLoadAndSave)
{
    using namespace std::string_literals;
    // The value of sound_state is JSON held inside a JSON string, so it must come back as one
    // string and not be parsed a second time.
    writeFile (prefsFile(), R"({"sound_state": "{\"version\":1}", "volume": 20})");

    auto prefs = mup::prefsLoad();
    EXPECT_EQ (prefs.at ("sound_state"), PrefValue (R"({"version":1})"s));
    prefs["volume"] = 30;
    const auto loaded = saveFlushAndLoad (prefs);

    EXPECT_EQ (loaded.at ("sound_state"), PrefValue (R"({"version":1})"s));
    EXPECT_EQ (loaded.at ("volume"), PrefValue (30));
    EXPECT_EQ (loaded.size(), mup::DEFAULTS.size() + 1);
}

// Entry types are not checked against the defaults: int 1 replaces the double default of
// osc1_level. Null, arrays and objects are skipped. Integers outside int are skipped as well:
// 2147483648 is one past the maximum, while -2147483648 is exactly the minimum and is kept.
TEST_F (Prefs, FileEntriesOfEveryKind)
{
    using namespace std::string_literals;
    writeFile (prefsFile(), R"({
  "osc1_level": 1,
  "volume": 75.5,
  "fret_orientation": null,
  "wave": [1, 2],
  "legato": {"a": 1},
  "vel_min": 922337203685477580,
  "base_octave": 2147483648,
  "vel_max": -2147483648,
  "sound_enabled": false,
  "color_theme": "dark",
  "preferred_octave": 5
})");

    auto expected = mup::DEFAULTS;
    expected["osc1_level"] = 1;
    expected["volume"] = 75.5;
    expected["vel_max"] = std::numeric_limits<int>::min();
    expected["sound_enabled"] = false;
    expected["color_theme"] = "dark"s;
    expected["preferred_octave"] = 5;
    EXPECT_EQ (mup::prefsLoad(), expected);
}

// Each case is written over the file and loaded on its own. A refused file yields exactly the
// defaults. A BOM-prefixed UTF-8 file and trailing whitespace are accepted, while UTF-16, text
// after the object and deep or unclosed nesting refuse the whole file.
TEST_F (Prefs, DamagedFilesFallBackToDefaults)
{
    using namespace std::string_literals;
    // Each file either gives the defaults as a whole, or skips its bad entry while
    // "preferred_octave": 5 still applies.
    struct Case
    {
        const char* name;
        std::string text;
        // True when the file as a whole is accepted and only its faulty entry is skipped, so
        // preferred_octave 5 applies.
        bool otherEntriesApply;
    };
    const Case cases[] = {
        { "empty file", "", false },
        { "only whitespace", " \n\t", false },
        { "an opening brace", "{", false },
        { "truncated inside a text", "{\n  \"preferred_octave\": 5,\n  \"wave\": \"sq", false },
        { "truncated after a comma", "{\n  \"preferred_octave\": 5,\n", false },
        { "top level array", R"([{"preferred_octave": 5}])", false },
        { "top level text", R"("preferred_octave")", false },
        { "plain words", "preferred_octave = 5", false },
        { "binary bytes", "\x00\xff\xfe{\x01\"\x80"s, false },
        { "deep nesting", R"({"preferred_octave": 5, "x": )" + std::string (200000, '[') + std::string (200000, ']') + "}", false },
        { "unclosed nesting", R"({"preferred_octave": 5, "x": )" + std::string (200000, '{'), false },
        // A number the reader cannot keep, or a run of digits that is no number, is damage: read
        // as absent, the next save would write the default in its place.
        { "a very long integer", R"({"preferred_octave": 5, "volume": 123456789012345678901234567890})", false },
        { "a long negative integer", R"({"volume": -99999999999999999999, "preferred_octave": 5})", false },
        { "a long integer part", R"({"volume": 1234567890123456789012.5, "preferred_octave": 5})", false },
        { "a huge exponent", R"({"wave_shape": 1e99999999999999, "preferred_octave": 5})", false },
        { "an exponent out of range", R"({"wave_shape": 1e999, "preferred_octave": 5})", false },
        { "an exponent alone", R"({"preferred_octave": 5, "volume": e1234567890})", false },
        { "two decimal points", R"({"preferred_octave": 5, "volume": 1.2.3e1234567890})", false },
        { "a plus sign", R"({"preferred_octave": 5, "volume": +1234567890123456789})", false },
        { "a 64-bit integer", R"({"volume": 4294967296, "preferred_octave": 5})", true },
        { "a byte-order mark", "\xef\xbb\xbf{\"preferred_octave\": 5}", true },
        { "UTF-16 with a byte-order mark", utf16WithByteOrderMark (u"{\"preferred_octave\": 5}"), false },
        { "a byte that is not UTF-8", "{\"preferred_octave\": 5, \"app_font\": \"caf\xe9\"}", false },
        { "text after the object", "{\"preferred_octave\": 5}, \"volume\": 3}", false },
        { "white space after the object", "{\"preferred_octave\": 5}\r\n\t ", true },
        { "a letter read as a digit", "[-z999999999999999999]", false },
        { "a quote read as a digit", "[-\"," + std::string (100000, '['), false },
        { "a minus before a text", R"({"preferred_octave": 5, "volume": -"0.5"})", false },
        { "UTF-16 hiding a quote byte",
          utf16WithByteOrderMark (u"{\"preferred_octave\": 5, \"x\": [\"\u2122\", " + widen (std::string (100000, '['))), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writeFile (prefsFile(), c.text);
        auto expected = mup::DEFAULTS;
        if (c.otherEntriesApply)
            expected["preferred_octave"] = 5;
        // A new load for each case, so one case's file never affects the next.
        EXPECT_EQ (mup::prefsLoad(), expected);
    }
}

// Long runs of digits with a huge exponent inside strings, including right after an escaped quote,
// must remain text and must not be taken as damaged numbers.
TEST_F (Prefs, DigitsInsideTextsAreLeftAlone)
{
    using namespace std::string_literals;
    const auto digits = "123456789012345678901234567890e9999999999"s;
    // In the file, app_font's value is written as "a\"" followed by the digits, so the digits
    // start just after an escaped quote.
    writeFile (prefsFile(), R"({"color_theme": ")" + digits + R"(", "app_font": "a\")" + digits + R"("})");

    const auto loaded = mup::prefsLoad();
    EXPECT_EQ (loaded.at ("color_theme"), PrefValue (digits));
    EXPECT_EQ (loaded.at ("app_font"), PrefValue ("a\"" + digits));
}

// prefsAnimateLaserGraphs gives the stored value only when it holds the bool alternative; a
// missing key, 0, 0.0 or the text "false" all yield true. Each map holds volume, so the key under
// test is the only thing that varies.
TEST_F (Prefs, AnimateLaserGraphsTakesOnlyABool)
{
    using namespace std::string_literals;
    const std::pair<std::optional<PrefValue>, bool> cases[] = {
        { std::nullopt, true },
        { true, true },
        { false, false },
        { 0, true },
        { 0.0, true },
        { "false"s, true },
    };
    for (const auto& [stored, expected] : cases)
    {
        PrefsMap prefs { { "volume", 3 } };
        if (stored)
            prefs["animate_laser_graphs"] = *stored;
        EXPECT_EQ (mup::prefsAnimateLaserGraphs (prefs), expected);
    }
}

// The two fret options live under text keys: 1 means "vertical" and "left", 0 means "horizontal"
// and "right". The out-of-range pair {2, 7} reads back as {0, 0}.
TEST_F (Prefs, FretViewOptionsAreStoredAsText)
{
    EXPECT_EQ (mup::getFretViewOptions(), (mup::FretViewOptions { 0, 0 }));

    mup::setFretViewOptions ({ 1, 1 });
    EXPECT_EQ (mup::getFretViewOptions(), (mup::FretViewOptions { 1, 1 }));
    // Flushing writes the setting to the file so its text can be checked.
    mup::prefsFlush();
    const auto lines = fileLines();
    EXPECT_THAT (lines, testing::Contains ("  \"fret_orientation\": \"vertical\""));
    EXPECT_THAT (lines, testing::Contains ("  \"fret_handedness\": \"left\""));

    mup::setFretViewOptions ({ 0, 0 });
    EXPECT_EQ (mup::getFretViewOptions(), (mup::FretViewOptions { 0, 0 }));
    mup::setFretViewOptions ({ 2, 7 });
    EXPECT_EQ (mup::getFretViewOptions(), (mup::FretViewOptions { 0, 0 }));

    // Only the exact texts count; another alternative under the key reads as 0.
    const std::pair<std::string, mup::FretViewOptions> files[] = {
        { R"({"fret_orientation": "Vertical", "fret_handedness": "left "})", { 0, 0 } },
        { R"({"fret_orientation": 1, "fret_handedness": true})", { 0, 0 } },
        { R"({"fret_orientation": "vertical", "fret_handedness": "right"})", { 1, 0 } },
    };
    // Flushing first leaves no queued save that could replace the hand-written files below.
    mup::prefsFlush();
    for (const auto& [text, expected] : files)
    {
        writeFile (prefsFile(), text);
        // The result follows each rewritten file, so the options are read from the file on every
        // call.
        EXPECT_EQ (mup::getFretViewOptions(), expected) << text;
    }
}

//==============================================================================
TEST_F (Prefs, DataFolderCreatesEveryMissingLevel)
{
    const auto deepHome = home() / "not" / "yet" / "there";
    mup::test::ScopedHome scoped (deepHome.c_str());

    const auto folder = deepHome / ".config" / "MUP_Chords";
    EXPECT_EQ (mup::prefsDir(), folder.string());
    EXPECT_TRUE (fs::is_directory (folder));
    EXPECT_EQ ((fs::status (folder).permissions() & fs::perms::others_write), fs::perms::none);
    EXPECT_EQ (mup::prefsPath(), (folder / "preferences.json").string());
    EXPECT_EQ (mup::themesPath(), (folder / "themes.json").string());
    EXPECT_EQ (mup::dataFilePath ("keybinds.json"), (folder / "keybinds.json").string());
    // Asking for the themes path must not create the themes file.
    EXPECT_FALSE (fs::exists (folder / "themes.json"));

    // A trailing slash on the home path must not change the resolved folder.
    const auto trailing = deepHome.string() + "/";
    mup::test::ScopedHome withSlash (trailing.c_str());
    EXPECT_EQ (mup::prefsDir(), folder.string());
}

// An absolute XDG_CONFIG_HOME replaces the .config folder under the home. A relative or empty one
// is ignored, so the folder falls back to dataFolder(). Each chosen folder must also be created.
TEST_F (Prefs, DataFolderFollowsAnAbsoluteXdgConfigHome)
{
    const auto config = home() / "elsewhere" / "config";
    const std::pair<std::string, fs::path> cases[] = {
        { config.string(), config / "MUP_Chords" },
        { "relative/config", dataFolder() },
        { "", dataFolder() },
    };
    // setenv's last argument of 1 overwrites the previous case's value; the unsetenv afterwards
    // keeps later tests from seeing it.
    for (const auto& [xdg, expected] : cases)
    {
        ::setenv ("XDG_CONFIG_HOME", xdg.c_str(), 1);
        EXPECT_EQ (mup::prefsDir(), expected.string()) << xdg;
        EXPECT_TRUE (fs::is_directory (expected));
    }
    ::unsetenv ("XDG_CONFIG_HOME");
}

// Home unset, empty, or relative gives empty paths everywhere. Loads return only the defaults, and
// a save is dropped both while pending and after the flush.
TEST_F (Prefs, WithoutAUsableHomeNothingIsWrittenAnywhere)
{
    // Run from an empty folder so that anything resolved against it would show up there.
    const auto workFolder = mup::test::makeScratchDir ("cwd");
    // The working directory moves to an empty folder, so any path resolved against a relative home
    // would appear there and fail the emptiness check.
    const auto previousFolder = fs::current_path();
    fs::current_path (workFolder);

    // Root-level folders are checked only if they were absent beforehand, since the machine may
    // already have them.
    const fs::path rootFolders[] = { "/.config/MUP_Chords", "/Library/Application Support/MUP_Chords", "/MUP_Chords" };
    std::vector<bool> existedBefore;
    for (const auto& folder : rootFolders)
        existedBefore.push_back (fs::exists (folder));

    const std::pair<const char*, const char*> homes[] = {
        { "unset", nullptr },
        { "empty", "" },
        { "relative", "relative/home" },
    };
    for (const auto& [name, value] : homes)
    {
        SCOPED_TRACE (name);
        mup::test::ScopedHome scoped (value);

        EXPECT_EQ (mup::prefsDir(), "");
        EXPECT_EQ (mup::prefsPath(), "");
        EXPECT_EQ (mup::themesPath(), "");
        EXPECT_EQ (mup::dataFilePath ("progressions.json"), "");

        auto prefs = mup::prefsLoad();
        EXPECT_EQ (prefs, mup::DEFAULTS);
        prefs["volume"] = 5;
        mup::prefsSave (prefs);
        EXPECT_EQ (mup::prefsLoad(), mup::DEFAULTS);
        mup::prefsFlush();
        EXPECT_EQ (mup::prefsLoad(), mup::DEFAULTS);
    }

    EXPECT_TRUE (fs::is_empty (workFolder));
    for (std::size_t i = 0; i < std::size (rootFolders); ++i)
    {
        if (! existedBefore[i])
        {
            EXPECT_FALSE (fs::exists (rootFolders[i])) << rootFolders[i];
        }
    }
    // Restores the previous working directory so later tests resolve paths as before.
    fs::current_path (previousFolder);
}
