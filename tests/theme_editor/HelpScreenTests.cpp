// The console protocol: help screen layout and shortcut lines.
#include "EditorTestSupport.h"

#include "theme/MupDesign.h"
#include "theme_editor/WidgetShell.h"

namespace mup::test
{

namespace
{

class HelpScreen : public EditorTest
{
};

// Splits printed text into lines and drops empty ones, so blank separators do not shift the
// indices. The false argument keeps lines that hold only spaces.
juce::StringArray linesOf (const std::string& text)
{
    juce::StringArray lines;
    lines.addLines (juce::String::fromUTF8 (text.data(), (int) text.size()));
    lines.removeEmptyStrings (false);
    return lines;
}

std::string help (const juce::String& title, const WidgetShell::Rows& rows)
{
    std::ostringstream out;
    WidgetShell::printHelp (title, rows, out);
    return out.str();
}

} // namespace

TEST_F (HelpScreen, RulesTitleAndPaddedKeys)
{
    // The title is 30 bytes (17, plus 3 for the dash, plus 10), so its indent is (55 - 30) / 2 =
    // 12, rounded down.
    const auto title = juce::String::fromUTF8 ("MUP Theme Editor \xE2\x80\x94 Shortcuts"); // 30 bytes
    const auto text = help (title, { { "C", "Clear highlights" }, { "Left / Right", "Shift piano octave" } });
    const auto lines = linesOf (text);
    const juce::String rule = juce::String::repeatedString ("=", 55);

    ASSERT_EQ (lines.size(), 10);
    EXPECT_EQ (lines[0], rule);
    EXPECT_EQ (lines[1], juce::String::repeatedString (" ", 12) + title);
    EXPECT_EQ (lines[2], rule);
    // Keys are padded to 16 columns after a two-space margin: "C" gets 15 spaces and "Left /
    // Right" gets 4.
    EXPECT_EQ (lines[3], "  C               Clear highlights");
    EXPECT_EQ (lines[4], "  Left / Right    Shift piano octave");
    // After the given rows come a separator row, the two theme keys and the active theme's name.
    EXPECT_EQ (lines[5], "  ---             ---");
    EXPECT_EQ (lines[6], "  [               Previous colour theme");
    EXPECT_EQ (lines[7], "  ]               Next colour theme");
    EXPECT_EQ (lines[8], "  theme           Active: " + juce::String (std::string (MupDesign::themeDisplayName (MupDesign::activeThemeId()))));
    EXPECT_EQ (lines[9], rule);
    EXPECT_EQ (text.back(), '\n');
}

TEST_F (HelpScreen, LongTitlesAndKeysAreNotPadded)
{
    struct Case
    {
        int titleBytes;
        int indent;
    };
    // The indent is half of what the title leaves of the 55-column rule, rounded down and never
    // below zero: 53 bytes gives 1, 54 gives 0, 60 gives 0 and 1 gives 27.
    for (const auto c : { Case { 53, 1 }, Case { 54, 0 }, Case { 60, 0 }, Case { 1, 27 } })
    {
        const auto title = juce::String::repeatedString ("T", c.titleBytes);
        const auto lines = linesOf (help (title, {}));
        EXPECT_EQ (lines[1], juce::String::repeatedString (" ", c.indent) + title) << c.titleBytes;
    }

    const auto lines = linesOf (help ("x", { { "ABCDEFGHIJKLMNOP", "sixteen" }, { "ABCDEFGHIJKLMNOPQ", "seventeen" } }));
    // A key of 16 or more characters gets no padding, so its description follows it directly.
    EXPECT_EQ (lines[3], "  ABCDEFGHIJKLMNOPsixteen");
    EXPECT_EQ (lines[4], "  ABCDEFGHIJKLMNOPQseventeen");
}

TEST_F (HelpScreen, ShortcutLinesNameTheKeyAndWhatItDid)
{
    std::ostringstream out;
    logShortcut (juce::KeyPress ('k', {}, 'k'), "Key: C# Major", out);
    logShortcut (juce::KeyPress (juce::KeyPress::leftKey), {}, out);
    const auto lines = linesOf (out.str());
    ASSERT_EQ (lines.size(), 2);
    // A letter key is shown in upper case. An empty message leaves out both the dash and the text.
    EXPECT_EQ (lines[0], juce::String::fromUTF8 ("Shortcut: K \xE2\x80\x94 Key: C# Major"));
    EXPECT_EQ (lines[1], "Shortcut: cursor left");
}

} // namespace mup::test
