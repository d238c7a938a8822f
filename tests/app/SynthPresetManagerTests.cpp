// Synth presets from the toolbar's preset bar: the library loaded without "Init", sorted by bytes,
// applied to the sound page, saved and overwritten and deleted through the dialogs, and a failed
// write reported.
#include "app/SynthPresetManager.h"

#include "AppTestSupport.h"
#include "JuceTestSupport.h"
#include "app/AppToolbar.h"
#include "persistence/Prefs.h"
#include "persistence/SynthPresets.h"
#include "persistence/seams/FileReportDialogs.h"
#include "platform/Dialogs.h"
#include "ui/UiTestKit.h"

using mup::SynthCore;

namespace mup::test::ui
{
using mup::platform::ScriptedDialogs;
using mup::ui::SynthPresetManager;

namespace
{

mup::SynthPreset named (const std::string& name, float volume = 0.75f)
{
    auto preset = mup::makeInitPreset();
    preset.name = name;
    preset.volume = volume;
    return preset;
}

std::vector<std::string> namesOf (const std::vector<mup::SynthPreset>& presets)
{
    std::vector<std::string> names;
    for (const auto& p : presets)
        names.push_back (p.name);
    return names;
}

// Fixture whose ScopedDialogs routes every dialog to the scripted answers for its lifetime. The
// preset manager is declared last because it takes references to the toolbar, the synth and the
// sound page.
class SynthPresetTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Counts volume callbacks, so a test can check that applying a preset moves the knob
        // without firing it.
        toolbar.onVolumeChange = [this] (int) { ++volumeCallbacks; };
    }

    // Reads the preset select's items in order. Item 0 is always "Init".
    juce::StringArray selectItems()
    {
        juce::StringArray items;
        for (int i = 0; i < toolbar.presetCombo->getNumItems(); ++i)
            items.add (toolbar.presetCombo->getItemText (i));
        return items;
    }

    std::vector<std::string> libraryOnDisk() { return namesOf (mup::loadSynthPresets()); }

    ScriptedDialogs dialogs;
    mup::platform::ScopedDialogs scopedDialogs { dialogs };
    std::unique_ptr<SynthCore> synth = std::make_unique<SynthCore>();
    mup::ui::AppToolbar toolbar;
    mup::test::app::FakeSoundPage sound { *synth };
    SynthPresetManager presets { toolbar, *synth, sound };
    int volumeCallbacks = 0;
};

} // namespace

TEST_F (SynthPresetTest, LibraryLoadsWithoutInitInAnyCaseAndSortsByBytes)
{
    ASSERT_TRUE (mup::saveSynthPresets ({ named ("bass"), named ("Init"), named ("Bass"), named ("init"),
                                          named ("Ambient"), named ("INIT"), named ("Bass 2") }));
    presets.loadPresetLibrary();
    // All three spellings of Init are dropped. Byte order puts 'B' (0x42) before 'b' (0x62), and
    // "Bass" before "Bass 2" because it is a prefix of it.
    EXPECT_EQ (namesOf (presets.presets()), (std::vector<std::string> { "Ambient", "Bass", "Bass 2", "bass" }));
    // The select lists "Init" first and then the library in its sorted order.
    EXPECT_EQ (selectItems(), juce::StringArray ({ "Init", "Ambient", "Bass", "Bass 2", "bass" }));
    EXPECT_EQ (toolbar.selectedPresetName(), "Init");
    EXPECT_EQ (presets.currentPresetName(), "Init");
}

TEST_F (SynthPresetTest, MissingLibraryLeavesOnlyInit)
{
    // No library file gives an empty library, and the select holds only "Init".
    presets.loadPresetLibrary();
    EXPECT_TRUE (presets.presets().empty());
    EXPECT_EQ (selectItems(), juce::StringArray ({ "Init" }));
}

TEST_F (SynthPresetTest, ApplyingMovesTheKnobSilentlyAndKeepsTheSelect)
{
    ASSERT_TRUE (mup::saveSynthPresets ({ named ("Quiet", 0.3f) }));
    presets.loadPresetLibrary();
    presets.attachToToolbar();

    // Id 2 is the first item after "Init", here "Quiet", picked with a synchronous notification as
    // a click would be.
    toolbar.presetCombo->setSelectedId (2, juce::sendNotificationSync); // as a user's pick
    ASSERT_EQ (sound.applied.size(), 1u);
    EXPECT_EQ (sound.applied[0].name, "Quiet");
    // The preset's 0.3 volume shows as 30 percent, and the count below confirms that no volume
    // callback fired.
    EXPECT_EQ (toolbar.volumePercent(), 30);
    EXPECT_EQ (volumeCallbacks, 0);
    EXPECT_EQ (presets.currentPresetName(), "Quiet");

    // Names are matched case-sensitively. "quiet" finds nothing, so no apply and the selection
    // stays.
    presets.applyPresetByName ("quiet"); // no such preset: nothing at all
    EXPECT_EQ (sound.applied.size(), 1u);
    EXPECT_EQ (toolbar.selectedPresetName(), "Quiet");

    // Applying a preset leaves the mute state as it was.
    synth->setMute (true);
    presets.applyPresetByName ("Init");
    ASSERT_EQ (sound.applied.size(), 2u);
    EXPECT_EQ (sound.applied[1].name, "Init");
    EXPECT_TRUE (toolbar.isMuted());
    EXPECT_EQ (toolbar.selectedPresetName(), "Init");
    EXPECT_EQ (presets.currentPresetName(), "Init");
}

TEST_F (SynthPresetTest, SavingUnderANewNameStoresTheCurrentSoundTrimmed)
{
    presets.loadPresetLibrary();
    synth->setVolume (0.5f);
    dialogs.answerText (juce::String ("  Warm Pad  "));
    presets.savePresetFromUi();
    // deliver() hands the queued answers to the dialogs that were shown.
    dialogs.deliver();

    ASSERT_EQ (dialogs.shown.size(), 1u);
    EXPECT_EQ (dialogs.shown[0].title, "Save Synth Preset");
    EXPECT_EQ (dialogs.shown[0].message, "Preset name:");
    // "My Preset" is proposed while the current preset is Init. Once a named preset is current,
    // its name is proposed instead.
    EXPECT_EQ (dialogs.shown[0].initial, "My Preset");
    EXPECT_EQ (libraryOnDisk(), (std::vector<std::string> { "Warm Pad" }));
    EXPECT_FLOAT_EQ (mup::loadSynthPresets()[0].volume, 0.5f);
    EXPECT_EQ (toolbar.selectedPresetName(), "Warm Pad");
    EXPECT_EQ (presets.currentPresetName(), "Warm Pad");
}

TEST_F (SynthPresetTest, InitAndEmptyNamesAreRefusedSilently)
{
    presets.loadPresetLibrary();
    // Init in any case after trimming, and blank names, are all refused. The cancelled prompt
    // after the loop makes six prompts in all.
    for (const auto* name : { "Init", " init ", "INIT", "   ", "" })
    {
        dialogs.answerText (juce::String (name));
        presets.savePresetFromUi();
        dialogs.deliver();
    }
    dialogs.answerText (std::nullopt); // cancelled
    presets.savePresetFromUi();
    dialogs.deliver();
    EXPECT_EQ (dialogs.shown.size(), 6u) << "no message box follows a refused name";
    EXPECT_TRUE (presets.presets().empty());
    EXPECT_TRUE (libraryOnDisk().empty());
}

TEST_F (SynthPresetTest, ExistingNameAsksBeforeOverwritingInPlace)
{
    ASSERT_TRUE (mup::saveSynthPresets ({ named ("Keys", 0.2f), named ("Pad", 0.2f) }));
    presets.loadPresetLibrary();
    presets.applyPresetByName ("Keys");
    // The current sound now differs from the stored Keys volume of 0.2, so an overwrite can be
    // seen on disk.
    synth->setVolume (0.9f);

    // Answers are queued in the order the dialogs appear: the name first, then the overwrite
    // question's button.
    dialogs.answerText (juce::String ("Keys"));
    dialogs.answerButton (0); // Cancel
    presets.savePresetFromUi();
    dialogs.deliver();
    ASSERT_EQ (dialogs.shown.size(), 2u);
    EXPECT_EQ (dialogs.shown[0].initial, "Keys") << "the current preset's name is proposed";
    EXPECT_EQ (dialogs.shown[1].title, "Overwrite Preset");
    EXPECT_EQ (dialogs.shown[1].message, "A preset named \"Keys\" already exists. Overwrite it?");
    EXPECT_EQ (dialogs.shown[1].buttons, juce::StringArray ({ "Cancel", "Overwrite" }));
    EXPECT_FLOAT_EQ (mup::loadSynthPresets()[0].volume, 0.2f);

    dialogs.answerText (juce::String ("Keys"));
    dialogs.answerButton (1); // Overwrite
    presets.savePresetFromUi();
    dialogs.deliver();
    const auto onDisk = mup::loadSynthPresets();
    ASSERT_EQ (namesOf (onDisk), (std::vector<std::string> { "Keys", "Pad" }));
    // An overwrite replaces Keys in its place: it stays first and now holds 0.9, while Pad is
    // untouched.
    EXPECT_FLOAT_EQ (onDisk[0].volume, 0.9f);
    EXPECT_FLOAT_EQ (onDisk[1].volume, 0.2f);
}

TEST_F (SynthPresetTest, NameDifferingOnlyInCaseMakesASecondPreset)
{
    ASSERT_TRUE (mup::saveSynthPresets ({ named ("Keys") }));
    presets.loadPresetLibrary();
    dialogs.answerText (juce::String ("keys"));
    presets.savePresetFromUi();
    dialogs.deliver();
    EXPECT_EQ (dialogs.shown.size(), 1u) << "no overwrite question";
    // The case-sensitive match makes "keys" a new preset. Byte order puts it after "Keys".
    EXPECT_EQ (libraryOnDisk(), (std::vector<std::string> { "Keys", "keys" }));
}

TEST_F (SynthPresetTest, DeleteAsksThenRemovesAndLoadsInit)
{
    ASSERT_TRUE (mup::saveSynthPresets ({ named ("Keys", 0.4f), named ("Pad") }));
    presets.loadPresetLibrary();
    presets.applyPresetByName ("Keys");
    sound.applied.clear();

    // Init and unknown names return without any dialog.
    presets.deletePresetByName ("Init");
    presets.deletePresetByName ("Organ");
    EXPECT_TRUE (dialogs.shown.empty());

    dialogs.answerButton (0); // Cancel
    presets.deletePresetByName ("Keys");
    dialogs.deliver();
    ASSERT_EQ (dialogs.shown.size(), 1u);
    EXPECT_EQ (dialogs.shown[0].title, "Delete Preset");
    EXPECT_EQ (dialogs.shown[0].message, "Delete the preset \"Keys\"?");
    EXPECT_EQ (dialogs.shown[0].buttons, juce::StringArray ({ "Cancel", "Delete" }));
    EXPECT_EQ (libraryOnDisk(), (std::vector<std::string> { "Keys", "Pad" }));
    EXPECT_TRUE (sound.applied.empty());

    // Button 1 is "Delete". The preset is then removed from disk and Init is applied.
    dialogs.answerButton (1);
    presets.deletePresetByName ("Keys");
    dialogs.deliver();
    EXPECT_EQ (libraryOnDisk(), (std::vector<std::string> { "Pad" }));
    ASSERT_EQ (sound.applied.size(), 1u);
    EXPECT_EQ (sound.applied[0].name, "Init");
    EXPECT_EQ (toolbar.selectedPresetName(), "Init");
    // The knob follows the synth's volume after Init is applied, still without a volume callback.
    EXPECT_EQ (toolbar.volumePercent(), juce::roundToInt (synth->volume * 100.0f));
    EXPECT_EQ (volumeCallbacks, 0);
}

TEST_F (SynthPresetTest, AnswerArrivingAfterTheManagerIsGoneDoesNothing)
{
    auto manager = std::make_unique<SynthPresetManager> (toolbar, *synth, sound);
    manager->loadPresetLibrary();
    dialogs.answerText (juce::String ("Late"));
    manager->savePresetFromUi();
    // The manager is destroyed before its answer is delivered, so the late answer writes nothing.
    manager.reset();
    dialogs.deliver();
    EXPECT_TRUE (libraryOnDisk().empty());
}

TEST_F (SynthPresetTest, FailedWriteIsReportedAndKeptInMemory)
{
    presets.loadPresetLibrary();
    // A folder where the library file should be: the write cannot replace it.
    const juce::File library (juce::String (mup::synthPresetsPath()));
    // A directory at the library's path makes the write fail.
    ASSERT_TRUE (library.createDirectory());

    dialogs.answerText (juce::String ("Lost"));
    presets.savePresetFromUi();
    dialogs.deliver();
    ASSERT_EQ (dialogs.shown.size(), 2u);
    EXPECT_EQ (dialogs.shown[1].kind, ScriptedDialogs::Kind::Message);
    EXPECT_EQ (dialogs.shown[1].title, "Synth Presets");
    EXPECT_TRUE (dialogs.shown[1].message.contains (library.getFullPathName()));
    EXPECT_TRUE (dialogs.shown[1].message.contains ("a folder is in the file's place")) << dialogs.shown[1].message;
    // The new preset stays in memory and selected even though the write failed.
    EXPECT_EQ (namesOf (presets.presets()), (std::vector<std::string> { "Lost" }));
    EXPECT_EQ (toolbar.selectedPresetName(), "Lost");

    ASSERT_TRUE (library.deleteRecursively());
    dialogs.answerText (juce::String ("Found"));
    presets.savePresetFromUi();
    dialogs.deliver();
    // Once the folder is gone, the next save writes both presets, sorted.
    EXPECT_EQ (libraryOnDisk(), (std::vector<std::string> { "Found", "Lost" }));
}

TEST_F (SynthPresetTest, ADamagedLibraryIsKeptAsideAtTheNextSaveAndTheUserIsToldWhere)
{
    const juce::File library (juce::String (mup::synthPresetsPath()));
    // The serialized library is cut to its first 500 characters, so loading it gives an empty
    // library.
    const auto damaged = mup::serializeSynthLibrary ({ named ("Pad"), named ("Lead") }).substr (0, 500);
    ASSERT_TRUE (library.replaceWithText (juce::String (damaged)));
    // Kept alive across the save so that the damaged-file report appears as a dialog in
    // dialogs.shown.
    const mup::FileReportDialogs reportsInBoxes;
    presets.loadPresetLibrary();
    EXPECT_TRUE (presets.presets().empty());

    dialogs.answerText (juce::String ("New"));
    presets.savePresetFromUi();
    dialogs.deliver();
    // Pumps the message loop for 50 ms so that a report posted asynchronously has arrived before
    // the checks.
    mup::test::pumpMessagesFor (50);

    // Exactly one kept copy, whose name starts with the library file's name plus ".damaged-". Its
    // content must match the damaged text byte for byte.
    const auto copies = library.getParentDirectory().findChildFiles (juce::File::findFiles, false, "synth_presets.json.damaged-*");
    ASSERT_EQ (copies.size(), 1);
    EXPECT_EQ (copies[0].loadFileAsString().toStdString(), damaged);
    EXPECT_EQ (libraryOnDisk(), std::vector<std::string> { "New" });

    ASSERT_EQ (dialogs.shown.size(), 2u);
    EXPECT_EQ (dialogs.shown[1].title, "Damaged File Kept");
    EXPECT_EQ (dialogs.shown[1].messageKind, mup::platform::MessageKind::Warning);
    EXPECT_TRUE (dialogs.shown[1].message.contains (copies[0].getFullPathName())) << dialogs.shown[1].message;
}

} // namespace mup::test::ui
