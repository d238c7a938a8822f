// The guitar shape model: fret strings both ways, sounded pitch classes and diagram dots, the
// shape file's small JSON reader, and the curated table loaded from the embedded shape file.
#include "core/GuitarShapeData.h"
#include "core/GuitarShapes.h"
#include "core/detail/GuitarShapeReader.h"

#include "CoreTestText.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using mup::ShapeCandidate;
using mup::ShapeJsonValue;
using mup::test::invalidArgumentMessage;
constexpr std::nullopt_t X = std::nullopt;

std::array<std::optional<int>, 6> frets (const mup::ShapeFrets& f)
{
    return mup::detail::fretArray (f);
}

std::string embeddedText()
{
    const auto file = mup::resources::guitarStandardJson();
    return std::string (reinterpret_cast<const char*> (file.data), file.size);
}

// ---- Fret strings ----------------------------------------------------------------------------

TEST (FretString, ReadsAndWritesBack)
{
    // Each case gives the input text, the frets it must parse to, and the text the writer gives
    // back. The written text differs from the input when the input uses uppercase letters or the
    // '-' mute mark, as in "X-0aB1".
    const struct
    {
        const char* text;
        std::array<std::optional<int>, 6> frets;
        const char* written;
    } cases[] = {
        { "x32010", { X, 3, 2, 0, 1, 0 }, "x32010" },
        { "X-0aB1", { X, X, 0, 10, 11, 1 }, "xx0ab1" },
        { "8aa988", { 8, 10, 10, 9, 8, 8 }, "8aa988" },
        { "xxxxxx", { X, X, X, X, X, X }, "xxxxxx" },
        { "09az00", { 0, 9, 10, 35, 0, 0 }, "09az00" },
    };
    // The cases cover letters as frets 10 and up ('a' is 10, 'z' is 35), a fully muted shape and
    // mixed case. Each case also checks that the written text parses back to the same frets.
    for (const auto& c : cases)
    {
        const mup::ShapeFrets parsed = mup::parseFretString (c.text);
        EXPECT_EQ (frets (parsed), c.frets) << c.text;
        // The writer is reached through a ShapeCandidate, so the parsed frets are first placed in
        // a default shape.
        ShapeCandidate shape;
        shape.frets = parsed;
        EXPECT_EQ (shape.fretString(), c.written) << c.text;
        // The writer's output always reads back to the same frets.
        EXPECT_EQ (frets (mup::parseFretString (shape.fretString())), c.frets) << c.text;
    }
}

// Frets above 9 are written as letters: 10 is 'a', 12 is 'c' and 35 is 'z'. A muted string is
// written as 'x'.
TEST (FretString, WritesHighFretsAsLetters)
{
    ShapeCandidate shape;
    shape.frets = mup::detail::shapeFrets ({ 10, 12, X, 0, 9, 35 });
    EXPECT_EQ (shape.fretString(), "acx09z");
}

TEST (FretString, MalformedTextThrowsWithTheOffendingText)
{
    // Each message is a fixed prefix followed by the offending token or the whole text, so a space
    // or tab shows up as the token at the end of the expected message. For "x 3 2" the bad token
    // is reported rather than the wrong length. "x320100" has only valid tokens, but seven of
    // them.
    const struct
    {
        std::string text;
        std::string message;
    } cases[] = {
        { "x 3 2", "Unsupported fret token:  " },
        { "x3201?", "Unsupported fret token: ?" },
        { "x3201\t", "Unsupported fret token: \t" },
        { "x320100", "Expected six strings, got x320100" },
        { "x3201", "Expected six strings, got x3201" },
        { "", "Expected six strings, got " },
    };
    // The text is printed in quotes so that empty or whitespace inputs stay visible in a failure.
    for (const auto& c : cases)
        EXPECT_EQ (invalidArgumentMessage ([&] { mup::parseFretString (c.text); }), c.message)
            << '"' << c.text << '"';
}

// Open C x32010 sounds C, E, G, C and E on its five played strings, which are pitch classes 0, 4
// and 7.
TEST (ShapeModel, PitchClassesAndDiagramOfOpenC)
{
    ShapeCandidate c;
    c.frets = mup::parseFretString ("x32010");
    EXPECT_EQ (mup::shapePitchClasses (c.frets), (std::set<int> { 0, 4, 7 }));
    // Dots are (string, fret) pairs for played strings only, counting from 0 at the low E. The
    // muted string 0 gets no dot, and open strings appear with fret 0.
    const std::vector<std::pair<int, int>> dots = { { 1, 3 }, { 2, 2 }, { 3, 0 }, { 4, 1 }, { 5, 0 } };
    EXPECT_EQ (mup::shapeToDiagram (c), dots);

    // With all six strings muted, the shape has no pitch classes and no dots.
    c.frets = mup::parseFretString ("xxxxxx");
    EXPECT_TRUE (mup::shapePitchClasses (c.frets).empty());
    EXPECT_TRUE (mup::shapeToDiagram (c).empty());

    // Fret 12 sounds the open strings' pitch classes again.
    EXPECT_EQ (mup::shapePitchClasses (mup::parseFretString ("cccccc")), (std::set<int> { 2, 4, 7, 9, 11 }));
}

// ---- JSON reader -----------------------------------------------------------------------------

TEST (ShapeJson, ReadsValuesLeniently)
{
    // Blank input reads as type 0 and ends at index 2, the end of the text, without throwing.
    auto [blank, blankEnd] = mup::json::parseVal ("  ", 0);
    EXPECT_EQ (blank.type, 0);
    EXPECT_EQ (blankEnd, 2u);

    // A repeated key keeps its last value, so "a" reads 2, not 1.
    const ShapeJsonValue repeated = mup::json::parseVal (R"({"a": 1, "a": 2})", 0).first;
    ASSERT_EQ (repeated.type, 5);
    EXPECT_EQ (repeated.obj.at ("a").num, 2.0);

    // A key with no colon is dropped, which leaves an empty object rather than raising an error.
    const ShapeJsonValue noColon = mup::json::parseVal (R"({"a"})", 0).first;
    EXPECT_EQ (noColon.type, 5);
    EXPECT_TRUE (noColon.obj.empty());

    // Array elements need no commas: "[1 2,3]" reads as three numbers.
    const ShapeJsonValue list = mup::json::parseVal ("[1 2,3]", 0).first;
    ASSERT_EQ (list.arr.size(), 3u);
    EXPECT_EQ (list.arr[2].num, 3.0);

    // Object members need no commas either. true and false read as type 1 with boolVal set, and
    // null reads as type 0, the same type as blank input.
    const ShapeJsonValue noCommas = mup::json::parseVal (R"({"a":true "b":false "c":null})", 0).first;
    ASSERT_EQ (noCommas.obj.size(), 3u);
    EXPECT_EQ (noCommas.obj.at ("a").type, 1);
    EXPECT_TRUE (noCommas.obj.at ("a").boolVal);
    EXPECT_FALSE (noCommas.obj.at ("b").boolVal);
    EXPECT_EQ (noCommas.obj.at ("c").type, 0);
}

TEST (ShapeJson, NumbersHaveNoExponent)
{
    // Each case gives the text, the value read and the index just past the number. "1e5" stops at
    // index 1 because 'e' is not part of a number, so only the 1 is read.
    const struct
    {
        const char* text;
        double value;
        std::size_t end;
    } cases[] = {
        { "-1.5", -1.5, 4 },
        { "12", 12.0, 2 },
        { "1.", 1.0, 2 },
        { ".5", 0.5, 2 },
        { "1e5", 1.0, 1 },
    };
    for (const auto& c : cases)
    {
        const auto [value, end] = mup::json::parseVal (c.text, 0);
        EXPECT_EQ (value.type, 2) << c.text;
        EXPECT_EQ (value.num, c.value) << c.text;
        EXPECT_EQ (end, c.end) << c.text;
    }
    // A span without digits is the reader's only kind of failure, apart from a range error.
    for (const char* text : { "-", "-.", "[1e5]", "x", "[}" })
        EXPECT_THROW (mup::json::parseVal (text, 0), std::invalid_argument) << text;
    // A 1 followed by 400 zeros is past the largest double. That input raises std::out_of_range
    // instead of std::invalid_argument.
    EXPECT_THROW (mup::json::parseVal ("1" + std::string (400, '0'), 0), std::out_of_range);
}

TEST (ShapeJson, DecodesStrings)
{
    const struct
    {
        std::string text;
        std::string value;
        std::size_t end;
    } cases[] = {
        { R"("a\nb\tc\rd")", "a\nb\tc\rd", 12 },
        { R"("q\"s\\/\/")", "q\"s\\//", 11 },
        { R"("\u0041")", "u0041", 8 },
        { "\"open", "open", 5 },     // cut off: reads to the end
        { "\"tail\\", "tail\\", 6 }, // a backslash at the very end stays
    };
    for (const auto& c : cases)
    {
        const auto [value, end] = mup::json::parseStr (c.text, 0);
        EXPECT_EQ (value, c.value) << c.text;
        EXPECT_EQ (end, c.end) << c.text;
    }
}

TEST (ShapeJson, CutOffContainersHoldWhatWasRead)
{
    // The inner list runs to the end of the input and holds one element. The outer list keeps both
    // elements read so far, and the end index 6 is the input length.
    const auto [list, listEnd] = mup::json::parseVal ("[1, [2", 0);
    ASSERT_EQ (list.arr.size(), 2u);
    EXPECT_EQ (list.arr[1].arr.size(), 1u);
    EXPECT_EQ (listEnd, 6u);

    // The unterminated string "b" still becomes the value of "a". The end index 8 is the length of
    // the text.
    const auto [object, objectEnd] = mup::json::parseVal (R"({"a": "b)", 0);
    EXPECT_EQ (object.obj.at ("a").str, "b");
    EXPECT_EQ (objectEnd, 8u);
}

TEST (ShapeJson, NestingIsBoundedLikeThePresetReader)
{
    // Builds `levels` copies of open, then a 1, then `levels` copies of close. In the object case
    // each level is {"a": ... }.
    const auto nested = [] (int levels, const char* open, const char* close) {
        std::string text;
        for (int i = 0; i < levels; ++i)
            text += open;
        text += "1";
        for (int i = 0; i < levels; ++i)
            text += close;
        return text;
    };
    // 256 levels parse and 257 levels throw std::length_error, for lists and objects alike.
    constexpr int limit = mup::json::kMaxDepth;
    EXPECT_EQ (limit, 256);
    EXPECT_NO_THROW (mup::json::parseVal (nested (limit, "[", "]"), 0));
    EXPECT_NO_THROW (mup::json::parseVal (nested (limit, "{\"a\":", "}"), 0));
    EXPECT_THROW (mup::json::parseVal (nested (limit + 1, "[", "]"), 0), std::length_error);
    EXPECT_THROW (mup::json::parseVal (nested (limit + 1, "{\"a\":", "}"), 0), std::length_error);
    // 100000 unclosed brackets also throw length_error. Input that nests too deep is therefore
    // rejected by its depth instead of being read as a truncated container.
    EXPECT_THROW (mup::json::parseVal (std::string (100000, '['), 0), std::length_error);

    // The loader keeps what it had: nothing, for a file whose top level never ends.
    EXPECT_TRUE (mup::detail::buildShapeTable ("{\"chords\": " + std::string (100000, '[')).empty());
}

TEST (ShapeJson, MemberReadersFallBack)
{
    // getStr returns the fallback only when the key is missing. A key that is present but holds
    // another type gives the empty string, as "n" shows.
    const ShapeJsonValue v = mup::json::parseVal (R"({"n": 3, "s": "text", "l": [1, 2]})", 0).first;
    EXPECT_EQ (v.getStr ("s", "fallback"), "text");
    EXPECT_EQ (v.getStr ("n", "fallback"), ""); // present but not a string
    EXPECT_EQ (v.getStr ("missing", "fallback"), "fallback");
    EXPECT_EQ (v.getArr ("l").size(), 2u);
    EXPECT_TRUE (v.getArr ("s").empty());
    EXPECT_TRUE (v.getArr ("missing").empty());
    // The empty list returned for missing keys is one shared object: two unrelated values hand
    // back the same address. That is why a reference taken from a temporary value can still be
    // compared here.
    EXPECT_EQ (&v.getArr ("missing"), &ShapeJsonValue {}.getArr ("other")); // one shared empty list
}

// ---- The shipped shape file ------------------------------------------------------------------

struct ShippedShape
{
    // The key is root and quality joined by a colon, as the table stores them. fingers has one
    // digit per string, with 0 for open or muted strings, and barres lists barre frets.
    const char* key;
    const char* frets;
    const char* fingers;
    std::vector<int> barres;
    std::vector<std::string> sources;
    const char* name;
};

// Source lists appear in the order the loader keeps them from the file.
const std::vector<std::string> kAll = { "manual", "chords-db", "guitar-chords-db-json" };
const std::vector<std::string> kTwo = { "manual", "chords-db" };
const std::vector<std::string> kManual = { "manual" };

// Every position of the shipped file, in file order.
const ShippedShape kShipped[] = {
    { "C:M", "x32010", "032010", {}, kAll, "open C" },
    { "C:M", "x35553", "013331", { 3 }, kManual, "A-shape barre" },
    { "D:M", "xx0232", "000132", {}, kAll, "open D" },
    { "D:M", "x57775", "013331", { 5 }, kManual, "A-shape barre" },
    { "E:M", "022100", "023100", {}, kAll, "open E" },
    { "F:M", "133211", "134211", { 1 }, kAll, "E-shape barre" },
    { "F:M", "xx3211", "003211", { 1 }, kManual, "small F" },
    { "G:M", "320003", "210003", {}, kAll, "open G" },
    { "G:M", "320033", "210034", {}, kManual, "open G four-finger" },
    { "A:M", "x02220", "001230", {}, kAll, "open A" },
    { "A:M", "577655", "134211", { 5 }, kManual, "E-shape barre" },
    { "B:M", "x24442", "013331", { 2 }, kAll, "A-shape barre" },
    { "B:M", "799877", "134211", { 7 }, kManual, "E-shape barre" },
    { "C:m", "x35543", "013421", { 3 }, kAll, "A-shape barre" },
    { "D:m", "xx0231", "000231", {}, kAll, "open Dm" },
    { "D:m", "x57765", "013421", { 5 }, kManual, "A-shape barre" },
    { "E:m", "022000", "023000", {}, kAll, "open Em" },
    { "F:m", "133111", "134111", { 1 }, kAll, "E-shape barre" },
    { "G:m", "355333", "134111", { 3 }, kAll, "E-shape barre" },
    { "A:m", "x02210", "002310", {}, kAll, "open Am" },
    { "A:m", "577555", "134111", { 5 }, kManual, "E-shape barre" },
    { "B:m", "x24432", "013421", { 2 }, kAll, "A-shape barre" },
    { "C:7", "x32310", "032410", {}, kAll, "open C7" },
    { "C:7", "x35353", "013141", { 3 }, kManual, "A7-shape barre" },
    { "D:7", "xx0212", "000213", {}, kAll, "open D7" },
    { "E:7", "020100", "020100", {}, kAll, "open E7" },
    { "F:7", "131211", "131211", { 1 }, kTwo, "E7-shape barre" },
    { "G:7", "320001", "320001", {}, kAll, "open G7" },
    { "A:7", "x02020", "002030", {}, kAll, "open A7" },
    { "B:7", "x21202", "021304", {}, kTwo, "open-ish B7" },
    { "C:maj7", "x32000", "032000", {}, kAll, "open Cmaj7" },
    { "F:maj7", "xx3210", "003210", {}, kAll, "open Fmaj7" },
    { "A:maj7", "x02120", "002130", {}, kTwo, "open Amaj7" },
    { "C:m7", "x35343", "013121", { 3 }, kAll, "Am7-shape barre" },
    { "D:m7", "xx0211", "000211", {}, kAll, "open Dm7" },
    { "E:m7", "020000", "020000", {}, kAll, "open Em7" },
    { "A:m7", "x02010", "002010", {}, kAll, "open Am7" },
    { "B:m7b5", "x2323x", "013240", {}, kTwo, "Bm7b5" },
    { "B:dim", "x2343x", "012340", {}, kTwo, "Bdim" },
    { "C:dim", "x3454x", "013240", {}, kManual, "Cdim" },
};

// table.size() counts chord keys (31), while total counts positions (40). The 40 rows of kShipped
// match that total.
TEST (CuratedShapes, ShippedFileHoldsEveryPositionInOrder)
{
    const mup::CuratedShapeTable table = mup::loadCuratedShapes();
    EXPECT_EQ (table.size(), 31u);
    std::size_t total = 0;
    for (const auto& [key, shapes] : table)
        total += shapes.size();
    EXPECT_EQ (total, 40u);

    // seen counts the rows already checked for each key, so the n-th row for a key is compared
    // with the n-th shape in that key's list. This pins the file order within each chord.
    std::map<std::string, std::size_t> seen;
    for (const ShippedShape& expected : kShipped)
    {
        const std::size_t at = seen[expected.key]++;
        ASSERT_TRUE (table.count (expected.key)) << expected.key;
        ASSERT_LT (at, table.at (expected.key).size()) << expected.key;
        const ShapeCandidate& shape = table.at (expected.key)[at];
        EXPECT_EQ (shape.fretString(), expected.frets) << expected.key << " " << at;
        EXPECT_EQ (shape.fingers, expected.fingers) << expected.key << " " << at;
        EXPECT_EQ (shape.barres, expected.barres) << expected.key << " " << at;
        EXPECT_EQ (shape.sources, expected.sources) << expected.key << " " << at;
        EXPECT_EQ (shape.name, expected.name) << expected.key << " " << at;
    }
    // Each list must hold exactly as many shapes as kShipped has rows for its key, so the table
    // holds no extra shapes.
    for (const auto& [key, count] : seen)
        EXPECT_EQ (table.at (key).size(), count) << key;
}

TEST (CuratedShapes, ShippedFileHeader)
{
    // The header is read from the raw text with the same JSON reader, not through
    // loadCuratedShapes.
    const std::string text = embeddedText();
    const ShapeJsonValue root = mup::json::parseVal (text, 0).first;
    ASSERT_EQ (root.type, 5);
    EXPECT_EQ (root.obj.at ("schema").num, 1.0);
    EXPECT_EQ (root.getStr ("instrument", ""), "guitar");
    std::vector<std::string> tuning;
    for (const ShapeJsonValue& s : root.getArr ("tuning"))
        tuning.push_back (s.str);
    EXPECT_EQ (tuning, (std::vector<std::string> { "E", "A", "D", "G", "B", "e" }));

    const ShapeJsonValue& sources = root.obj.at ("sources");
    EXPECT_EQ (sources.getStr ("manual", ""),
               "Hand-curated canonical shapes used as the final tiebreaker.");
    EXPECT_FALSE (sources.getStr ("chords-db", "").empty());
    EXPECT_FALSE (sources.getStr ("guitar-chords-db-json", "").empty());
    EXPECT_EQ (root.getArr ("chords").size(), 31u);

    // Members in their documented order, two-space indentation, LF line ends.
    std::size_t last = 0;
    // Each member name must first appear after the previous one's first appearance, which fixes
    // their order in the text.
    for (const char* member : { "\"schema\"", "\"instrument\"", "\"tuning\"", "\"sources\"", "\"chords\"" })
    {
        const std::size_t at = text.find (member);
        ASSERT_NE (at, std::string::npos) << member;
        EXPECT_GT (at, last) << member;
        last = at;
    }
    EXPECT_EQ (text.find ('\r'), std::string::npos);
    EXPECT_EQ (text.find ('\t'), std::string::npos);
    // One exact substring pins the two-space indent and a first chord object that begins with
    // "root".
    EXPECT_NE (text.find ("\n  \"chords\": [\n    {\n      \"root\""), std::string::npos);
}

// Small shape files that show how far a damaged file is read.
std::string shapeFile (const std::vector<std::string>& chords)
{
    // Wraps the chord objects in a minimal file with schema 1 and a comma-joined chords array.
    std::string text = R"({"schema": 1, "chords": [)";
    for (std::size_t i = 0; i < chords.size(); ++i)
        text += (i > 0 ? "," : "") + chords[i];
    return text + "]}";
}

// Builds one chord object whose positions array holds the given text, which may be several
// position objects separated by commas.
std::string chordObject (const std::string& root, const std::string& quality,
                         const std::string& positions)
{
    return R"({"root": ")" + root + R"(", "quality": ")" + quality + R"(", "positions": [)" + positions + "]}";
}

// A position with odd members: barres holds 3.9 and a string, and sources holds a number. The
// first test below shows how the loader coerces them.
const std::string kPosition =
    R"({"frets": "x32010", "fingers": "032010", "barres": [3.9, "no"], "sources": ["manual", 7], "name": "n"})";

TEST (CuratedShapes, DamageKeepsWhatWasReadBefore)
{
    using mup::detail::buildShapeTable;

    // 3.9 becomes 3 and "no" becomes 0, while the number 7 in sources becomes an empty string.
    const auto good = buildShapeTable (shapeFile ({ chordObject ("C", "M", kPosition) }));
    ASSERT_EQ (good.at ("C:M").size(), 1u);
    const ShapeCandidate& shape = good.at ("C:M")[0];
    EXPECT_EQ (shape.barres, (std::vector<int> { 3, 0 })); // truncated; a non-number is 0
    EXPECT_EQ (shape.sources, (std::vector<std::string> { "manual", "" }));

    // The flat root Bb is stored only under the sharp key A#:m7.
    const auto flatRoot = buildShapeTable (shapeFile ({ chordObject ("Bb", "m7", kPosition) }));
    EXPECT_EQ (flatRoot.count ("A#:m7"), 1u);
    EXPECT_EQ (flatRoot.count ("Bb:m7"), 0u);

    // Two objects for one chord share one list.
    const auto shared = buildShapeTable (
        shapeFile ({ chordObject ("C", "M", kPosition), chordObject ("C", "M", kPosition) }));
    EXPECT_EQ (shared.at ("C:M").size(), 2u);

    // Loading stops at the unknown root H. C and D, read before it, stay in the table, and E,
    // which comes after it, is lost.
    const auto unknownRoot = buildShapeTable (shapeFile ({ chordObject ("C", "M", kPosition),
                                                           chordObject ("D", "m", kPosition),
                                                           chordObject ("H", "M", kPosition),
                                                           chordObject ("E", "M", kPosition) }));
    EXPECT_EQ (unknownRoot.size(), 2u);
    EXPECT_EQ (unknownRoot.count ("C:M") + unknownRoot.count ("D:m"), 2u);

    // The second position of the first chord is bad: only the first shape stays.
    const auto badFrets = buildShapeTable (shapeFile (
        { chordObject ("C", "M", kPosition + R"(, {"frets": "x3201"})"), chordObject ("D", "M", kPosition) }));
    // The five-string frets "x3201" stop loading inside C:M. The first position of C:M stays, and
    // the D:M chord after it is never read.
    ASSERT_EQ (badFrets.size(), 1u);
    EXPECT_EQ (badFrets.at ("C:M").size(), 1u);

    // A position without frets also stops loading, and because it is the first position the table
    // stays empty.
    EXPECT_TRUE (buildShapeTable (shapeFile ({ chordObject ("C", "M", R"({"fingers": "032010"})") })).empty());
    // An unreadable number after the complete file does not undo the chord already loaded.
    EXPECT_EQ (buildShapeTable (shapeFile ({ chordObject ("C", "M", kPosition) }) + "[1e5]").size(), 1u);
    // An unreadable number inside chords leaves an empty table.
    EXPECT_TRUE (buildShapeTable (R"({"chords": [1e5]})").empty());
    EXPECT_TRUE (buildShapeTable ("").empty());
    EXPECT_TRUE (buildShapeTable ("not json").empty());
}

} // namespace
