// What the user reads when a damaged file was kept aside: what is in use in its place, where the
// old file went (its path alone on a line) and what they can do, in the words of each kind of file.
#include "TestFiles.h"
#include "persistence/DataFileGuard.h"
#include "persistence/RecordedFileReports.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using mup::test::writeFile;

namespace
{
// Tests the report made when a damaged data file is kept aside, for each kind of data file. A file
// is written cut off and marked damaged, the next writeDataFile keeps the copy, and
// RecordedFileReports catches the one report. The checks cover order and layout: what is in use
// comes before the copy's path, the path stands alone on a line after one ending in as:, and what
// to do comes after it.
class DamagedFileMessage : public mup::test::PrefsFixture
{
};
} // namespace

TEST_F (DamagedFileMessage, SaysWhatIsInUseWhereTheOldFileIsAndWhatToDo)
{
    struct Case
    {
        const char* file;
        const char* inUse;
        const char* toDo;
    };
    // Each file name, with the phrase for what is in use and the phrase for what to do that its
    // message must contain.
    const Case cases[] {
        { "preferences.json", "the default settings are in use", "Set up again whatever you had changed" },
        { "keybinds.json", "key bindings that could not be read from it are back at their defaults",
          "Set those keys again under Keybinds on the Settings page" },
        { "progressions.json", "palette presets that could not be read from it are missing from the preset list",
          "Save those palettes again as presets" },
        { "synth_presets.json", "sound presets that could not be read from it are missing from the preset list",
          "Save those sounds again as presets" },
        { "themes.json", "The built-in themes are all there", "Make those themes again" },
        { "Updates.json", "settings that could not be read from it are back at their defaults", "Set them again" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        // The folder is emptied for each file, so the message's copy is the only one.
        fs::remove_all (dataFolder());
        const auto path = (dataFolder() / c.file).string();
        writeFile (path, "{ cut off");
        // Marking the file damaged is what makes the next write keep a copy of it.
        mup::markDataFileDamaged (path);

        mup::RecordedFileReports recorded;
        ASSERT_TRUE (mup::writeDataFile (path, "{}\n"));
        const auto reports = recorded.reports();
        ASSERT_EQ (reports.size(), 1u);
        EXPECT_EQ (reports[0].title, "Damaged File Kept");

        // Converted so the message can be split into lines and searched.
        const auto message = juce::String::fromUTF8 (reports[0].message.c_str());
        const auto lines = juce::StringArray::fromLines (message);
        int pathLine = -1;
        // The last line starting with the path and .damaged- is the copy's. It must come after the
        // first line, because the line before it has to end in as:.
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith (juce::String (path) + ".damaged-"))
                pathLine = i;
        ASSERT_GT (pathLine, 0) << message << "\n(the kept copy's path stands on a line of its own)";
        EXPECT_TRUE (fs::exists (lines[pathLine].toStdString())) << lines[pathLine];
        EXPECT_TRUE (lines[pathLine - 1].endsWith ("as:")) << message;

        const auto inUse = message.indexOf (c.inUse);
        const auto toDo = message.indexOf (c.toDo);
        // Positions in the whole message let the test compare the order of the three parts.
        const auto keptAt = message.indexOf (lines[pathLine]);
        EXPECT_GE (inUse, 0) << message;
        EXPECT_GE (toDo, 0) << message;
        EXPECT_LT (inUse, keptAt) << "what happened comes first";
        EXPECT_GT (toDo, keptAt) << "what to do comes last";
        EXPECT_TRUE (message.contains ("text editor")) << message;
    }
}
