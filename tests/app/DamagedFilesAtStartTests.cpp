// MUP Chords tells the user of each of their files it found damaged as soon as its window is up,
// before they do anything: what is in use now and where the file is kept, once per file, with
// nothing written until they act.
#include "ShellTestSupport.h"

#include "DamagedDataFiles.h"

#include "JuceTestSupport.h"
#include "app/MainWindow.h"
#include "persistence/KeybindMap.h"
#include "persistence/Prefs.h"
#include "persistence/seams/FileReportDialogs.h"
#include "platform/Dialogs.h"

#include <map>

namespace mup::app::test
{

namespace
{
class DamagedFilesAtStart : public ShellTest
{
protected:
    void TearDown() override
    {
        mup::KeybindMap::instance().resetAll();
        ShellTest::TearDown();
    }

    static juce::File dataFolder() { return juce::File (juce::String (mup::prefsDir())); }

    static juce::Array<juce::File> copiesOf (const juce::String& name)
    {
        return dataFolder().findChildFiles (juce::File::findFiles, false, name + ".damaged-*");
    }
};
} // namespace

TEST_F (DamagedFilesAtStart, EachDamagedFileIsToldOfOnceWhenTheWindowIsUpAndNothingIsWritten)
{
    const auto damaged = mup::test::damagedDataFileOfEachKind();
    for (const auto& [name, text] : damaged)
        ASSERT_TRUE (dataFolder().getChildFile (name).replaceWithText (text, false, false, "\n"));

    mup::platform::ScriptedDialogs dialogs;
    const mup::platform::ScopedDialogs scopedDialogs { dialogs };
    const mup::FileReportDialogs reportsInBoxes;
    // The key-binding table is built once per process; this is what its first use does at start.
    mup::KeybindMap::instance().resetAll();
    mup::KeybindMap::instance().loadFromFile();

    MainWindow window ("MUP Chords", std::make_unique<mup_chords::MidiEngine> (ports));
    mup::test::pumpMessagesFor (1200); // longer than the preference writer's countdown

    std::map<juce::String, int> told;
    for (const auto& shown : dialogs.shown)
    {
        ASSERT_EQ (shown.title, "Damaged File Kept") << shown.message;
        for (const auto& [name, text] : damaged)
        {
            const auto copies = copiesOf (name);
            if (copies.size() == 1 && shown.message.contains (copies[0].getFullPathName()))
                ++told[name];
        }
    }
    EXPECT_EQ (dialogs.shown.size(), damaged.size());
    for (const auto& [name, text] : damaged)
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (told[name], 1);
        ASSERT_EQ (copiesOf (name).size(), 1);
        EXPECT_EQ (copiesOf (name)[0].loadFileAsString(), text);
        EXPECT_EQ (dataFolder().getChildFile (name).loadFileAsString(), text) << "nothing is written before the user acts";
    }
    EXPECT_EQ (mup::KeybindMap::instance().get ("play"), juce::KeyPress ('P')) << "the pair before the damage is in use";

    // The first change (R cycles the theme) replaces the preferences without a second copy or a
    // second message.
    ASSERT_TRUE (window.content()->keyPressed (juce::KeyPress ('r')));
    mup::prefsFlush();
    EXPECT_NE (dataFolder().getChildFile ("preferences.json").loadFileAsString(), damaged.at ("preferences.json"));
    mup::test::pumpMessagesFor (50);
    EXPECT_EQ (copiesOf ("preferences.json").size(), 1);
    EXPECT_EQ (dialogs.shown.size(), damaged.size());
}

TEST_F (DamagedFilesAtStart, FilesThatReadSayNothing)
{
    mup::platform::ScriptedDialogs dialogs;
    const mup::platform::ScopedDialogs scopedDialogs { dialogs };
    const mup::FileReportDialogs reportsInBoxes;
    ASSERT_TRUE (dataFolder().getChildFile ("preferences.json").replaceWithText ("{\"volume\": 12}"));

    MainWindow window ("MUP Chords", std::make_unique<mup_chords::MidiEngine> (ports));
    mup::test::pumpMessagesFor (100);
    EXPECT_TRUE (dialogs.shown.empty());
    EXPECT_TRUE (dataFolder().findChildFiles (juce::File::findFiles, false, "*.damaged-*").isEmpty());
}

} // namespace mup::app::test
