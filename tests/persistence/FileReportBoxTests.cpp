// The box that tells the user of a damaged file kept aside, as the system's message box shows it: the
// kept copy's path is the one thing they need from it to find the copy, so all of it is laid out
// inside the box, however long the home folder's name and whatever bytes it holds.
#include "NamesNotUtf8.h"
#include "persistence/DataFileGuard.h"
#include "persistence/Utf8.h"
#include "persistence/seams/FileReportDialogs.h"
#include "theme/MupDesign.h"
#include "ui/UiTestKit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// Keeps what the box's text was laid out as, and where it was drawn, at each paint.
class LayoutRecordingLook final : public MupLookAndFeel
{
public:
    void drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                       juce::TextLayout& layout) override
    {
        MupLookAndFeel::drawAlertBox (g, alert, textArea, layout);
        drawnIn = textArea.getIntersection (alert.getLocalBounds());
        laidOut = layout;
    }

    juce::Rectangle<int> drawnIn;
    juce::TextLayout laidOut;
};

// The glyphs of a layout, line after line, without those of spaces (laid out only at a line's start).
juce::Array<int> glyphsOf (const juce::TextLayout& layout, int space)
{
    juce::Array<int> glyphs;
    for (const auto& line : layout)
        for (const auto* run : line.runs)
            for (const auto& glyph : run->glyphs)
                if (glyph.glyphCode != space)
                    glyphs.add (glyph.glyphCode);
    return glyphs;
}

juce::Array<int> glyphsOf (const juce::String& text, const juce::Font& font)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    font.getGlyphPositions (text, glyphs, offsets);
    return glyphs;
}

bool containsInOrder (const juce::Array<int>& all, const juce::Array<int>& part)
{
    for (int start = 0; start + part.size() <= all.size(); ++start)
    {
        int n = 0;
        while (n < part.size() && all[start + n] == part[n])
            ++n;
        if (n == part.size())
            return true;
    }
    return false;
}

juce::AlertWindow* openBox()
{
    mup::test::ui::settleUntil ([] { return dynamic_cast<juce::AlertWindow*> (mup::test::ui::modalComponent()) != nullptr; });
    return dynamic_cast<juce::AlertWindow*> (mup::test::ui::modalComponent());
}

class FileReportBox : public mup::test::ui::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
    }

    void TearDown() override
    {
        if (auto* box = dynamic_cast<juce::AlertWindow*> (mup::test::ui::modalComponent()))
            box->exitModalState (0);
        mup::test::ui::settle (20);
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel());
        UiTest::TearDown();
    }

    void useThemeOnBoth (const char* theme)
    {
        useTheme (theme);
        MupDesign::setActiveTheme (theme, &look);
    }

    /** A damaged file in `folder`, written over through the guard: the box that tells of its copy. */
    juce::AlertWindow* boxForDamagedFileIn (const std::filesystem::path& folder)
    {
        std::filesystem::remove_all (folder);
        std::filesystem::create_directories (folder);
        const auto path = (folder / "preferences.json").string();
        std::ofstream (path) << "{\"volume\": 12,, }";
        mup::markDataFileDamaged (path);
        EXPECT_TRUE (mup::writeDataFile (path, "{}\n"));
        return openBox();
    }

    LayoutRecordingLook look;
};
} // namespace

TEST_F (FileReportBox, AKeptCopysPathLongerThanTheBoxIsWrappedAndAllOfItShows)
{
    // A home folder with a long name in another script, as a user's may be, and no space in it
    // where the box could break the line.
    const auto folder = std::filesystem::path (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName().toStdString())
                        / "Kullan\xc4\xb1"
                          "c\xc4\xb1_belgeleri_ve_payla\xc5\x9f\xc4\xb1lan_kay\xc4\xb1tlar\xc4\xb1n_uzun_ad\xc4\xb1"
                        / ".config" / "MUP_Chords";
    const mup::FileReportDialogs boxes;

    for (const auto* theme : mup::test::ui::kContrastingThemes)
    {
        SCOPED_TRACE (theme);
        useThemeOnBoth (theme);
        auto* box = boxForDamagedFileIn (folder);
        ASSERT_NE (box, nullptr);

        juce::String copy;
        for (const auto& entry : std::filesystem::directory_iterator (folder))
            if (entry.path().filename().string().rfind ("preferences.json.damaged-", 0) == 0)
                copy = juce::String::fromUTF8 (entry.path().c_str());
        ASSERT_TRUE (copy.isNotEmpty());
        const auto font = look.getAlertWindowMessageFont();
        ASSERT_GT (font.getStringWidthFloat (copy), (float) box->getWidth()) << "a path longer than the box";

        const auto picture = mup::test::ui::paint (*box);
        mup::test::ui::savePng (picture, juce::String ("damaged-file-box-long-path-") + theme);

        // Every glyph of the path is laid out, in order, within the area the text is drawn in.
        const auto space = glyphsOf (" ", font)[0];
        EXPECT_TRUE (containsInOrder (glyphsOf (look.laidOut, space), glyphsOf (copy, font))) << "the whole path is laid out";
        EXPECT_LE (look.laidOut.getWidth(), (float) look.drawnIn.getWidth()) << "no line runs past the box's edge";
        EXPECT_LE (look.laidOut.getHeight(), (float) look.drawnIn.getHeight());

        // Only the path was broken: the words and what is said stay as they were.
        const auto shown = box->getDescription();
        EXPECT_TRUE (shown.removeCharacters ("\n").contains (copy)) << shown;
        EXPECT_FALSE (shown.contains (copy)) << "the path is on more than one line";
        EXPECT_TRUE (shown.contains ("\nThe file as it was is kept, unchanged, as:\n")) << shown;

        box->exitModalState (0);
        mup::test::ui::settle (20);
    }
}

TEST_F (FileReportBox, AMessageWhoseWordsAllFitIsShownAsItIs)
{
    const auto folder = std::filesystem::path (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName().toStdString())
                        / "d";
    const mup::FileReportDialogs boxes;
    auto* box = boxForDamagedFileIn (folder);
    ASSERT_NE (box, nullptr);
    juce::String copy;
    for (const auto& entry : std::filesystem::directory_iterator (folder))
        if (entry.path().filename().string().rfind ("preferences.json.damaged-", 0) == 0)
            copy = juce::String::fromUTF8 (entry.path().c_str());
    EXPECT_TRUE (box->getDescription().contains ("\n" + copy + "\n")) << box->getDescription();
    mup::test::ui::paint (*box);
    EXPECT_LE (look.laidOut.getWidth(), (float) look.drawnIn.getWidth());
}

TEST_F (FileReportBox, AFolderNameThatIsNotUtf8ShowsAReplacementCharacterAndAllOfTheRest)
{
    const auto home = std::filesystem::path (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName().toStdString());
    const mup::FileReportDialogs boxes;
    for (const auto lead : mup::test::kLeadBytesThatDecodeToNothing)
    {
        SCOPED_TRACE (testing::Message() << "lead byte 0x" << std::hex << (int) lead);
        const auto name = mup::test::nameNotUtf8 (lead, "");
        auto* box = boxForDamagedFileIn (home / name / ".config" / "MUP_Chords");
        ASSERT_NE (box, nullptr);

        // The byte that is no text is shown as U+FFFD; every word after it is there.
        auto shownName = name;
        shownName.replace (4, 1, "\xef\xbf\xbd");
        const auto shown = box->getDescription().toStdString();
        EXPECT_TRUE (mup::isValidUtf8 (shown));
        auto unbroken = shown;
        std::erase (unbroken, '\n');
        EXPECT_NE (unbroken.find ("/" + shownName + "/.config/MUP_Chords/preferences.json.damaged-"), std::string::npos) << shown;
        EXPECT_NE (shown.find ("\nThe file as it was is kept, unchanged, as:\n"), std::string::npos) << shown;

        box->exitModalState (0);
        mup::test::ui::settle (20);
    }
}
