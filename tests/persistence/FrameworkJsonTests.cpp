// The guard in front of the framework's JSON reader: what reaches the reader, and what it refuses
// because the reader would read it differently from the guard.
#include "TextEncodings.h"
#include "persistence/FrameworkJson.h"
#include "persistence/Utf8.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <system_error>

#include <sys/mman.h>
#include <unistd.h>

namespace
{
std::string utf16 (const std::u16string& text, bool bigEndian = false)
{
    return mup::test::utf16WithByteOrderMark (text, bigEndian);
}

std::u16string u16 (const std::string& ascii)
{
    return mup::test::widen (ascii);
}
} // namespace

TEST (GuardedJson, ReadsWhatTheFrameworkReads)
{
    struct Case
    {
        const char* name;
        std::string text;
        const char* json; // the document as the framework writes it
    };
    const Case cases[] = {
        { "an object", R"({"a": [1, -2, 3.5, "x"]})", R"({"a": [1, -2, 3.5, "x"]})" },
        { "white space after a minus", "[- 5, -\t6]", "[-5, -6]" },
        { "a minus in an exponent", "[1e-2]", "[0.01]" },
        { "a minus inside a text", R"(["-", "-]", '-"'])", R"(["-", "-]", "-\""])" },
        { "UTF-8 outside ASCII", "{\"a\": [-1, \"\xc3\xa9\"]}", "{\"a\": [-1, \"\xc3\xa9\"]}" },
        { "a UTF-8 byte-order mark", "\xef\xbb\xbf[1]", "[1]" },
        { "white space after the value", "{\"a\": 1} \t\r\n", R"({"a": 1})" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto parsed = mup::parseJsonGuarded (c.text);
        ASSERT_FALSE (parsed.isVoid());
        EXPECT_EQ (juce::JSON::toString (parsed, true).toStdString(),
                   juce::JSON::toString (juce::JSON::parse (juce::String::fromUTF8 (c.json)), true).toStdString());
    }
}

TEST (GuardedJson, RefusesWhatTheFrameworkWouldMisread)
{
    // After a minus the framework takes any character as the first digit: a quote then opens no
    // text, a bracket closes nothing, and letters count as huge digits.
    const std::string deep (100000, '[');
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        { "a letter as the first digit", "[-z999999999999999999]" },
        { "a quote after a minus", "[-\"," + deep },
        { "a single quote after a minus", "[-'," + deep },
        { "brackets closed only for the guard", "[-],-],-],-],-],-],-]," + deep },
        { "a minus at the end", "[-" },
        { "a minus and white space at the end", "[1, - \n" },
        { "UTF-16 whose characters hide a quote byte", utf16 (u"[\"\u2122\"," + u16 (deep)) },
        { "UTF-16 nested too deeply", utf16 (u16 (deep)) },
        { "nested too deeply", deep + std::string (100000, ']') },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_TRUE (mup::parseJsonGuarded (c.text).isVoid());
    }
}

TEST (GuardedJson, TextsAreReadAsJsonMeansThemOrNotAtAll)
{
    // What the reader would take differently from JSON makes the file damaged, so it is kept
    // aside before a write; what it reads exactly (a trailing comma, single quotes, a leading
    // zero) loses nothing and is read.
    const struct
    {
        const char* name;
        std::string text;
        bool read;
    } cases[] = {
        { "an escape JSON does not have", R"({"app_font": "Noto\qSans"})", false },
        { "an unknown escape in a name", R"({"b\qse": "x"})", false },
        { "an unknown escape in single quotes", R"({"a": 'x\q'})", false },
        { "a raw control character", "{\"wave\": \"saw\x04tooth\"}", false },
        { "a raw tab", "{\"wave\": \"a\tb\"}", false },
        { "a raw line feed in a name", "{\"a\nb\": 1}", false },
        { "a raw control character in single quotes", "{\"a\": 'x\x1f'}", false },
        { "a lone high surrogate", R"({"a": "\ud83c"})", false },
        { "a lone low surrogate", R"({"a": "\udfb9 x"})", false },
        { "a high surrogate before a character", R"({"a": "\ud83c\u0041"})", false },
        // The updater's writer's form of a byte that belongs to no UTF-8 character (below); the
        // other files' writers never write it, and no other half of a pair stands for anything.
        { "a byte written on its own", R"({"a": "voil\udcf0 x", "b\udc80": 'x\udcFF'})", false },
        { "a low surrogate just below the bytes", R"({"a": "\udc7f"})", false },
        { "the first low surrogate", R"({"a": "\udc00"})", false },
        { "a low surrogate just above the bytes", R"({"a": "\udd00"})", false },
        { "a letter among the digits", "{\"a\": \"Caf\\u00e\xc3\xa9\"}", false },
        { "a backslash at the end", "{\"a\": \"x\\", false },
        { "the escapes JSON has", R"({"a": "\" \\ \/ \b \f \n \r \t \u0041 \u00e9 \u0007"})", true },
        { "the bell escape of the framework's writer", R"({"a": "bell \a", "b\a": 'x\a'})", true },
        { "a single-quote escape", R"({"a": 'it\'s', "b": "it\'s"})", true },
        { "a surrogate pair", R"({"a": "\ud83c\udfb9"})", true },
        { "control characters outside texts", "{\"a\":\t1,\r\n\"b\":\f2}", true },
        { "a trailing comma", R"({"volume": 12, "list": [1, 2,],})", true },
        { "single quotes", R"({"app_font": 'Noto Sans'})", true },
        { "a leading zero", R"({"volume": 012})", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (mup::parseJsonGuarded (c.text).isObject(), c.read);
    }

    // The reader decodes each half of a pair on its own, into bytes that are no UTF-8.
    const auto pair = mup::parseJsonGuarded (R"({"a": "x\ud83c\udfb9y", "b": '\uD83C\uDFB9'})");
    EXPECT_EQ (pair["a"].toString().toStdString(), "x\xf0\x9f\x8e\xb9y");
    EXPECT_EQ (pair["b"].toString().toStdString(), "\xf0\x9f\x8e\xb9");
    // Where bytes are kept, the writer's escapes of bytes read back as those bytes; every other
    // half of a pair is refused still.
    const auto bytes = mup::parseJsonGuarded (R"({"a": "voil\udcf0 x", "b\udc80": '\uDCE9\udcc3\udca9'})", mup::EscapedBytes::kept);
    for (const auto* half : { R"({"a": "\udc7f"})", R"({"a": "\udc00"})", R"({"a": "\udd00"})", R"({"a": "\udfb9 x"})", R"({"a": "\ud83c"})" })
        EXPECT_TRUE (mup::parseJsonGuarded (half, mup::EscapedBytes::kept).isVoid()) << half;
    EXPECT_EQ (bytes["a"].toString().toStdString(), "voil\xf0 x");
    EXPECT_EQ (bytes[juce::Identifier (juce::String::fromUTF8 ("b\x80", 2))].toString().toStdString(), "\xe9\xc3\xa9");
    EXPECT_EQ (mup::parseJsonGuarded (R"({"a": "it\'s"})")["a"].toString(), "it's");
    EXPECT_EQ ((int) mup::parseJsonGuarded (R"({"volume": 012})")["volume"], 12);
    EXPECT_EQ (mup::parseJsonGuarded (R"({"folder": "C:\apps"})")["folder"].toString(), "C:\x07pps");
}

TEST (GuardedJson, WhatTheFrameworkWritesReadsBack)
{
    // The framework's writer spells a bell \a and a character beyond U+FFFF as a surrogate pair.
    const auto text = juce::String::fromUTF8 ("bell \x07, emoji \xf0\x9f\x8e\xb9, \"quoted\" \\ C:\\apps \xc3\xa9\x01\x1f\x7f");
    juce::var settings (new juce::DynamicObject());
    settings.getDynamicObject()->setProperty ("text", text);
    settings.getDynamicObject()->setProperty (juce::String::fromUTF8 ("key \x07 \xf0\x9f\x8e\xb9"), 1);

    const auto written = mup::toJsonFileText (settings);
    EXPECT_NE (written.find ("bell \\u0007,"), std::string::npos) << written;
    const auto back = mup::parseJsonGuarded (written);
    ASSERT_TRUE (back.isObject()) << written;
    EXPECT_EQ (back["text"].toString().toStdString(), text.toStdString());
    EXPECT_EQ ((int) back[juce::Identifier (juce::String::fromUTF8 ("key \x07 \xf0\x9f\x8e\xb9"))], 1);

    // Files that other programs wrote with the framework's writer as it is, \a and all, read too.
    for (const bool oneLine : { false, true })
    {
        const auto framework = juce::JSON::toString (settings, oneLine).toStdString();
        ASSERT_NE (framework.find ("bell \\a,"), std::string::npos) << framework;
        const auto read = mup::parseJsonGuarded (framework);
        ASSERT_TRUE (read.isObject()) << framework;
        EXPECT_EQ (read["text"].toString().toStdString(), text.toStdString());
    }
}

// Whatever bytes a text holds (a path read from the disk need not be UTF-8), the file the writer
// makes of it is UTF-8 and reads back to those very bytes, as a value, as a name and nested.
TEST (GuardedJson, AnyBytesTheWriterWritesReadBackExactly)
{
    std::mt19937 random (20240611);
    const auto pick = [&random] (int lowest, int highest) { return std::uniform_int_distribution<int> (lowest, highest) (random); };
    // Bytes as paths hold them: ASCII with the characters JSON escapes, UTF-8 characters of every
    // length, and bytes that begin none (a Latin-1 letter, a lead byte alone or cut short, an
    // encoded surrogate, an overlong form), so that well-formed and stray bytes meet in every order.
    const auto someBytes = [&] {
        std::string bytes;
        for (int i = pick (0, 24); i > 0; --i)
        {
            switch (pick (0, 5))
            {
                case 0: bytes += (char) pick (1, 0x7f); break;
                case 1: bytes += (char) pick (0x80, 0xff); break;
                case 2: mup::appendUtf8 (bytes, (char32_t) pick (0x80, 0xd7ff)); break;
                case 3: mup::appendUtf8 (bytes, (char32_t) pick (0xe000, 0x10ffff)); break;
                case 4:
                {
                    std::string character;
                    mup::appendUtf8 (character, (char32_t) (pick (0, 1) == 0 ? pick (0x800, 0xd7ff) : pick (0x10000, 0x10ffff)));
                    bytes += character.substr (0, (std::size_t) pick (1, (int) character.size() - 1));
                    break;
                }
                default:
                {
                    const char* stray[] = { "\xed\xb3\xa9", "\xed\xa0\x80", "\xc0\xaf", "\xe0\x80\xaf", "\xf4\x90\x80\x80" };
                    bytes += stray[pick (0, 4)];
                    break;
                }
            }
        }
        return bytes;
    };
    const auto text = [] (const std::string& bytes) { return juce::String::fromUTF8 (bytes.data(), (int) bytes.size()); };
    const auto hex = [] (const std::string& bytes) {
        std::string shown;
        for (const auto c : bytes)
            shown += juce::String::toHexString ((int) (unsigned char) c).paddedLeft ('0', 2).toStdString() + " ";
        return shown;
    };

    for (int round = 0; round < 5000; ++round)
    {
        const auto value = someBytes();
        const auto name = "k" + someBytes();
        juce::var note (new juce::DynamicObject());
        note.getDynamicObject()->setProperty ("program", text (value));
        juce::var settings (new juce::DynamicObject());
        settings.getDynamicObject()->setProperty ("vst3_folder", text (value));
        settings.getDynamicObject()->setProperty (text (name), juce::Array<juce::var> { text (value), 1 });
        settings.getDynamicObject()->setProperty ("installing_chords", note);

        const auto written = mup::toJsonFileText (settings);
        ASSERT_TRUE (mup::isValidUtf8 (written)) << hex (value) << "\n"
                                                 << written;
        const auto back = mup::parseJsonGuarded (written, mup::EscapedBytes::kept);
        ASSERT_TRUE (back.isObject()) << hex (value) << "/ " << hex (name) << "\n"
                                      << written;
        EXPECT_EQ (back["vst3_folder"].toString().toStdString(), value) << hex (value);
        EXPECT_EQ (back["installing_chords"]["program"].toString().toStdString(), value) << hex (value);
        const auto& properties = back.getDynamicObject()->getProperties();
        ASSERT_EQ (properties.size(), 3);
        EXPECT_EQ (properties.getName (1).toString().toStdString(), name) << hex (name);
        EXPECT_EQ (properties.getValueAt (1)[0].toString().toStdString(), value) << hex (value);
        // Written again, it is the same file.
        EXPECT_EQ (mup::toJsonFileText (back), written);
        if (HasFailure())
            return;
    }
}

TEST (GuardedJson, ANumberIsReadAsWrittenOrTheFileIsDamaged)
{
    // The reader turns a run of number characters that is no number into something else or
    // accumulates it past its integers' range, and the next save would write what it made of it.
    const struct
    {
        const char* name;
        const char* number;
        bool read;
        double value = 0.0;
    } cases[] = {
        { "an exponent alone", "e1234567890", false },
        { "two decimal points", "1.2.3e1234567890", false },
        { "a plus sign", "+1234567890123456789", false },
        { "a plus sign before a small number", "+5", false },
        { "a minus between digits", "1-2", false },
        { "two exponents", "1e5e5", false },
        { "an exponent without digits", "1e+", false },
        { "a decimal point first", ".5", false },
        { "19 digits", "1234567890123456789", false },
        { "19 digits after a minus and a space", "- 1234567890123456789", false },
        { "a long integer part", "1234567890123456789012.5", false },
        { "an exponent of ten digits", "1e1234567890", false },
        { "zero with an exponent of ten digits", "0e-1234567890", false },
        { "beyond the largest number", "1e999", false },
        { "beyond the largest negative number", "-1.8e308", false },
        { "too small to be told from zero", "1e-999", false },
        // The framework's double reader makes an infinity of any exponent above 309 before it
        // looks at the mantissa, so a number that is zero or small enough to be finite is read as
        // infinite when its exponent carries it.
        { "zero with an exponent of 400", "0e400", false },
        { "zero with a signed capital exponent", "0E+401", false },
        { "negative zero with a large exponent", "-0.0e310", false },
        { "a small mantissa with an exponent of 310", "0.01e310", false },
        { "leading zeros and an exponent of 310", "00.000000001e310", false },
        { "zero with an exponent of 309", "0e309", true, 0.0 },
        { "a small mantissa with an exponent of 309", "0.01e309", true, 1e307 },
        { "the largest number with its exponent at 309", "0.17976931348623157e309", true, 1.7976931348623157e308 },
        { "the largest number as an integer and an exponent", "17976931348623157e292", true, 1.7976931348623157e308 },
        { "zero with a large negative exponent", "0e-999999999", true, 0.0 },
        { "18 digits", "-123456789012345678", true, -123456789012345678.0 },
        { "leading zeros", "0000000000000000000012", true, 12.0 },
        { "the largest number", "1.7976931348623157e308", true, 1.7976931348623157e308 },
        { "a long fraction", "0.1234567890123456789012", true, 0.1234567890123456789012 },
        { "an exponent with leading zeros", "25e-0000000000001", true, 2.5 },
        { "a minus and white space", "-\t2.5E+1", true, -25.0 },
        { "a decimal point last", "7.", true, 7.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto parsed = mup::parseJsonGuarded (std::string (R"({"volume": )") + c.number + R"(, "legato": false})");
        EXPECT_EQ (parsed.isObject(), c.read);
        if (c.read && parsed.isObject())
        {
            EXPECT_DOUBLE_EQ ((double) parsed["volume"], c.value);
        }
    }
}

TEST (GuardedJson, ANumberIsRefusedExactlyWhenTheFrameworkReadsItAsInfinite)
{
    // Every mantissa with every exponent near the framework's limits, each number in range for a
    // double: the guard refuses it exactly when the framework's own reader, unguarded, makes an
    // infinity of it.
    const char* const mantissas[] = { "0", "00", "0.", "0.0", "0.000", "1", "9.5", "0.01", "0.000000001",
                                      "123456789012345678", "0.17976931348623157", "1.7976931348623157",
                                      "1.7976931348623159", "0.0000000000000000001" };
    const char* const exponents[] = { "e-999999999", "e-400", "e-309", "e-308", "e-307", "e0", "e290", "e307",
                                      "e308", "E308", "e309", "E+309", "e310", "e+00000000310", "e311", "e400",
                                      "E999999999" };
    int refused = 0;
    for (const char* sign : { "", "-" })
        for (const char* mantissa : mantissas)
            for (const char* exponent : exponents)
            {
                const auto number = std::string (sign) + mantissa + exponent;
                double value = 0.0;
                if (std::from_chars (number.data(), number.data() + number.size(), value).ec != std::errc())
                    continue; // beyond what a double holds: refused whatever the framework makes of it
                SCOPED_TRACE (number);
                const auto framework = (double) juce::JSON::parse (juce::String ("[" + number + "]"))[0];
                const auto guarded = mup::parseJsonGuarded ("{\"volume\": " + number + "}");
                EXPECT_EQ (guarded.isObject(), std::isfinite (framework));
                refused += guarded.isObject() ? 0 : 1;
            }
    EXPECT_GT (refused, 0);
}

TEST (GuardedJson, ReadsAllOfTheTextOrNothing)
{
    // The framework's reader stops after the first value and decodes text that is not UTF-8 as
    // another encoding: either way the file as read differs from the file on disk.
    const struct
    {
        const char* name;
        std::string text;
        bool read;
    } cases[] = {
        { "text after the object", R"({"volume":12}, "legato":false})", false },
        { "a second object", R"({"volume":12} {"legato":false})", false },
        { "a closing brace too many", R"({"volume":12}})", false },
        { "text after an array", "[1] x", false },
        { "a NUL byte after the object", std::string ("{\"volume\":12}\0", 14), false },
        { "a NUL byte before the object", std::string ("\0{\"volume\":12}", 14), false },
        { "a byte that is not UTF-8", "{\"font\": \"Noto Sans \xe6\x97\xa5\xe6\x9c\xac\", \"x\": \"caf\xe9\"}", false },
        { "a truncated UTF-8 sequence", "{\"x\": \"\xe6\x97\"}", false },
        { "UTF-16, little-endian", utf16 (u"{\"a\": -1}"), false },
        { "UTF-16, big-endian", utf16 (u"{\"a\": -1}", true), false },
        { "the object alone", R"({"volume":12})", true },
        { "white space around the object", " \n{\"volume\":12}\r\n ", true },
        { "brackets and braces inside texts after it", R"({"a": "}]"} )", true },
        { "UTF-8 in another script", "{\"font\": \"Noto Sans \xe6\x97\xa5\xe6\x9c\xac\"}", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (mup::parseJsonGuarded (c.text).isObject(), c.read);
    }
}

TEST (GuardedJson, NeverReadsPastTheEndOfItsBytes)
{
    // Each text ends where a page ends and the next page cannot be read, so a reader that looks
    // one byte past the text stops the test.
    const auto pageSize = (std::size_t)::sysconf (_SC_PAGESIZE);
    auto* pages = static_cast<char*> (::mmap (nullptr, 2 * pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE (pages, MAP_FAILED);
    ASSERT_EQ (::mprotect (pages + pageSize, pageSize, PROT_NONE), 0);

    const struct
    {
        const char* name;
        std::string bytes;
        bool object;
    } cases[] = {
        { "only a UTF-8 byte-order mark", "\xef\xbb\xbf", false },
        { "a byte-order mark and a space", "\xef\xbb\xbf ", false },
        { "a byte-order mark and an object", "\xef\xbb\xbf{}", true },
        { "only a UTF-16 byte-order mark", "\xff\xfe", false },
        { "a UTF-16 byte-order mark and one byte", "\xfe\xff{", false },
        { "one byte", "{", false },
        { "an object", "{}", true },
        { "a lead byte at the end", "{\"a\":\"\xe6", false },
        { "a backslash at the end", "{\"a\":\"\\", false },
        { "an escape cut short", "{\"a\":\"\\u00", false },
        { "half a pair at the end", "{\"a\":\"\\ud83c", false },
        { "half a pair and a backslash", "{\"a\":\"\\ud83c\\", false },
        { "a pair cut short", "{\"a\":\"\\ud83c\\udf", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        char* start = pages + pageSize - c.bytes.size();
        std::memcpy (start, c.bytes.data(), c.bytes.size());
        EXPECT_EQ (mup::parseJsonGuarded (std::string_view (start, c.bytes.size())).isObject(), c.object);
    }
    ::munmap (pages, 2 * pageSize);
}
