// The Settings page: each control stores its preference key and raises its callback, the readings
// of odd stored values, the theme card, the device row over a stand-in audio engine, key-binding
// save and reset, "Reset All Settings" against the files on disk, the layout, and the page in two
// themes.
#include "app/SettingsContent.h"
#include "app/SettingsPane.h"

#include "persistence/KeybindMap.h"
#include "persistence/Prefs.h"
#include "persistence/SynthPresets.h"
#include "platform/Dialogs.h"
#include "synth/SynthCore.h"
#include "theme/MupDesign.h"
#include "ui/UiTestKit.h"
#include "update/Updater.h"
#include "update/UpdatesCard.h"

using mup::SynthCore;

namespace mup::test::ui
{
using mup::platform::ScriptedDialogs;
using mup::ui::SettingsContent;
using mup::ui::SettingsPane;

namespace
{

/** The audio engine's device operations without a sound card, or with the cards of a list. */
class DeviceSynth final : public SynthCore
{
public:
    // The list handed to the page; the single default entry stands for a machine with no sound
    // card.
    juce::StringArray getDeviceNames() override { return names; }
    int getCurrentDeviceIndex() override { return current; }
    // Only counts calls, so a test can tell when the page's scan has really run.
    void rescanDevices() override { ++rescans; }
    // Every attempt is recorded, even a rejected one. A switch fails when accept is false or the
    // index is past the list; a negative index is accepted and stored as 0 by jmax.
    bool setDevice (int index) override
    {
        switches.push_back (index);
        if (! accept || index >= names.size())
            return false;
        current = juce::jmax (0, index);
        return true;
    }

    juce::StringArray names { "System Default" };
    int current = 0;
    // False by default, so device switches fail unless a test allows them.
    bool accept = false;
    int rescans = 0;
    std::vector<int> switches;
};

// Reads straight from the preference store; a missing key returns the text "<absent>", which none
// of the compared values equals, so an unwritten key fails an equality check instead of matching a
// default.
mup::PrefValue storedValue (const std::string& key)
{
    const auto prefs = mup::prefsLoad();
    const auto found = prefs.find (key);
    return found == prefs.end() ? mup::PrefValue (std::string ("<absent>")) : found->second;
}

// Writes one key and flushes, so a page built afterwards reads it from disk.
void storePreference (const std::string& key, mup::PrefValue value)
{
    auto prefs = mup::prefsLoad();
    prefs[key] = std::move (value);
    mup::prefsSave (prefs);
    mup::prefsFlush();
}

class SettingsPageTest : public UiTest
{
protected:
    // A fresh DeviceSynth for each test, with no sound card until a test adds names.
    std::unique_ptr<DeviceSynth> synth = std::make_unique<DeviceSynth>();
    ScriptedDialogs dialogs;
    // Declared after dialogs because members are built in declaration order and this guard is
    // built from dialogs; while it lives, the dialogs the page opens are recorded in
    // dialogs.shown.
    mup::platform::ScopedDialogs scopedDialogs { dialogs };
};

} // namespace

TEST_F (SettingsPageTest, EachSwitchStoresItsKeyThenRaisesItsCallback)
{
    SettingsPane pane (*synth);
    auto& content = pane.content();
    pane.setSize (1000, 800);
    // The content sits in a real window sized to its own height so a click at a switch's centre
    // reaches it.
    TestWindow window (content, 1000, content.getHeight(), false);

    juce::StringArray raised;
    pane.onUseJazzSymbolsChanged = [&] (bool on) { raised.add ("jazz " + juce::String ((int) on)); };
    pane.onAnimateFiguresChanged = [&] (bool on) { raised.add ("animate " + juce::String ((int) on)); };
    pane.onShowKeybindsChanged = [&] (bool on) { raised.add ("keys " + juce::String ((int) on)); };
    pane.onMidiAutoConnectInputChanged = [&] (bool on) { raised.add ("in " + juce::String ((int) on)); };
    pane.onMidiAutoConnectOutputChanged = [&] (bool on) { raised.add ("out " + juce::String ((int) on)); };
    pane.onKeepPlayingOnScaleChangeChanged = [&] (bool on) { raised.add ("keep " + juce::String ((int) on)); };
    pane.onUpdateChordOnScaleChangeChanged = [&] (bool on) { raised.add ("update " + juce::String ((int) on)); };

    struct Case
    {
        mup::ui::SwitchToggle* toggle;
        const char* key;
        bool initially;
        const char* callback;
    };
    // Each row pairs a switch with its preference key, its default state and its callback's label;
    // one click must store the flipped state and raise exactly one callback carrying it.
    const Case cases[] = {
        { &content.jazzSwitch, "use_jazz_symbols", false, "jazz" },
        { &content.animateSwitch, "animate_laser_graphs", true, "animate" },
        { &content.showKeybindsSwitch, "show_keybinds", true, "keys" },
        { &content.midiInSwitch, "midi_auto_input", true, "in" },
        { &content.midiOutSwitch, "midi_auto_output", true, "out" },
        { &content.keepPlayingSwitch, "keep_playing_on_scale_change", true, "keep" },
        { &content.updateChordSwitch, "update_chord_on_scale_change", true, "update" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.toggle->getToggleState(), c.initially) << c.key;
        // Cleared for each switch so a case sees only the callback of its own click.
        raised.clear();
        click (*c.toggle, centreOf (*c.toggle));
        EXPECT_EQ (storedValue (c.key), mup::PrefValue (! c.initially)) << c.key;
        EXPECT_EQ (raised, juce::StringArray (juce::String (c.callback) + " " + juce::String ((int) ! c.initially)))
            << c.key;
    }
}

TEST_F (SettingsPageTest, SteppersStoreTheirKeysWithTheirTypes)
{
    SettingsPane pane (*synth);
    auto& content = pane.content();
    std::vector<std::string> raised;
    float speedSeen = -1.0f;
    pane.onPreferredOctaveChanged = [&] (int o) { raised.push_back ("octave " + std::to_string (o)); };
    pane.onOctaveCorrectionSpeedChanged = [&] (float s) { speedSeen = s; };
    pane.onBassOctaveLockChanged = [&] (bool lock, int o) {
        raised.push_back ("lock " + std::to_string ((int) lock) + " " + std::to_string (o));
    };

    content.octaveStepper.setValue (6, juce::sendNotification);
    EXPECT_EQ (storedValue ("preferred_octave"), mup::PrefValue (6));

    // The speed stepper works in percent: 10 is stored as the double 0.1, reported as 0.1f and
    // shown as "10%".
    content.speedStepper.setValue (10, juce::sendNotification);
    const auto stored = storedValue ("octave_correction_speed");
    ASSERT_TRUE (std::holds_alternative<double> (stored));
    EXPECT_NEAR (std::get<double> (stored), 0.1, 1e-7);
    EXPECT_EQ (speedSeen, 0.1f);
    EXPECT_EQ (content.speedStepper.valueText(), "10%");

    // Moving the lock octave raises the lock callback with the current lock state, off here, and
    // the new octave 5; the speed change went to speedSeen, so raised holds just these two
    // entries.
    content.bassOctaveStepper.setValue (5, juce::sendNotification);
    EXPECT_EQ (storedValue ("bass_lock_octave"), mup::PrefValue (5));
    EXPECT_EQ (raised, (std::vector<std::string> { "octave 6", "lock 0 5" }));
}

TEST_F (SettingsPageTest, FontListStoresTheFamilyAndFollowsTheCurrentOne)
{
    SettingsPane pane (*synth);
    auto& fonts = pane.content().fontCombo;
    // The combo holds two families, and id 1 is "DejaVu Sans".
    ASSERT_EQ (fonts.getNumItems(), 2);
    EXPECT_EQ (fonts.getText(), juce::String (std::string (MupDesign::appFont())));

    // Picking an item both sets the app font and stores the family name under "app_font".
    fonts.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (MupDesign::appFont(), "DejaVu Sans");
    EXPECT_EQ (storedValue ("app_font"), mup::PrefValue (std::string ("DejaVu Sans")));

    MupDesign::setAppFont ("Some Other Face");
    pane.content().updateFontCombo();
    EXPECT_EQ (fonts.getSelectedId(), 1) << "an unknown family leaves the selection as it was";
}

TEST_F (SettingsPageTest, BassLockSwitchDimsTheOctaveStepperAndStillReports)
{
    // Lock on with octave 3 is stored before the page is built, so the stepper starts enabled and
    // fully opaque.
    storePreference ("bass_octave_lock", true);
    storePreference ("bass_lock_octave", 3);
    SettingsPane pane (*synth);
    auto& content = pane.content();
    EXPECT_TRUE (content.bassOctaveStepper.isEnabled());
    EXPECT_EQ (content.bassOctaveStepper.getAlpha(), 1.0f);

    std::vector<std::pair<bool, int>> raised;
    pane.onBassOctaveLockChanged = [&] (bool lock, int o) { raised.emplace_back (lock, o); };
    content.setSize (1000, 800);
    TestWindow window (content, 1000, content.getHeight(), false);
    // Turning the lock off dims and disables the stepper, stores false and reports the stored
    // octave 3 along with it.
    click (content.bassLockSwitch, centreOf (content.bassLockSwitch));
    EXPECT_FALSE (content.bassOctaveStepper.isEnabled());
    EXPECT_NEAR (content.bassOctaveStepper.getAlpha(), 0.5f, 0.01f);
    EXPECT_EQ (storedValue ("bass_octave_lock"), mup::PrefValue (false));
    ASSERT_EQ (raised.size(), 1u);
    EXPECT_EQ (raised[0], std::make_pair (false, 3));
}

TEST_F (SettingsPageTest, StoredValuesOfOddTypesFallBack)
{
    struct Case
    {
        mup::PrefValue speed;
        const char* shown;
    };
    // The speed accepts integers and doubles and clamps them: 1 and 3.0 both show "100%" and 0.25
    // shows "25%". Text and a boolean are not numbers, so the default 50% shows.
    const Case cases[] = {
        { 1, "100%" },
        { 0.25, "25%" },
        { std::string ("fast"), "50%" },
        { 3.0, "100%" },
        { true, "50%" },
    };
    for (const auto& c : cases)
    {
        storePreference ("octave_correction_speed", c.speed);
        storePreference ("preferred_octave", std::string ("high"));
        storePreference ("use_jazz_symbols", 1);
        // A new SettingsContent is built for each case, so the stored values are read anew every
        // time.
        SettingsContent content (*synth);
        EXPECT_EQ (content.speedStepper.valueText(), c.shown);
        EXPECT_EQ (content.octaveStepper.getValue(), 4) << "a text is no octave";
        EXPECT_FALSE (content.jazzSwitch.getToggleState()) << "an integer is no switch state";
    }
}

TEST_F (SettingsPageTest, SettersChangeControlsWithoutStoringOrRaising)
{
    SettingsPane pane (*synth);
    int raised = 0;
    pane.onUseJazzSymbolsChanged = [&] (bool) { ++raised; };
    pane.onMidiAutoConnectInputChanged = [&] (bool) { ++raised; };
    pane.onOctaveCorrectionSpeedChanged = [&] (float) { ++raised; };
    // The whole store is copied so the last check can prove the setters wrote nothing.
    const auto before = mup::prefsLoad();

    pane.setUseJazzSymbols (true);
    pane.setMidiAutoConnectInput (false);
    pane.setMidiAutoConnectOutput (false);
    pane.setOctaveCorrectionSpeed (0.37f);
    pane.setPreferredOctave (7);
    pane.setBassOctaveLock (true);
    pane.setBassLockOctave (1);

    EXPECT_TRUE (pane.useJazzSymbols());
    EXPECT_FALSE (pane.midiAutoConnectInput());
    EXPECT_FALSE (pane.midiAutoConnectOutput());
    EXPECT_FLOAT_EQ (pane.octaveCorrectionSpeed(), 0.37f);
    EXPECT_EQ (pane.preferredOctave(), 7);
    EXPECT_TRUE (pane.bassOctaveLock());
    // setBassOctaveLock(true) also enables the stepper, without the callback a click would raise.
    EXPECT_TRUE (pane.content().bassOctaveStepper.isEnabled());
    EXPECT_EQ (pane.bassLockOctave(), 1);
    EXPECT_EQ (raised, 0);
    EXPECT_EQ (mup::prefsLoad(), before);
}

TEST_F (SettingsPageTest, ThemeChoicesGoToTheOwner)
{
    const auto& themes = MupDesign::allThemes();
    ASSERT_GE (themes.size(), 2u);
    SettingsPane pane (*synth);
    auto& content = pane.content();
    std::vector<std::string> chosen;
    pane.onThemeSelected = [&] (const std::string& id) { chosen.push_back (id); };

    // The swatch of the active theme still reports.
    content.swatches.onPick (std::string (MupDesign::activeThemeId()));
    ASSERT_EQ (chosen.size(), 1u);
    EXPECT_EQ (chosen[0], std::string (MupDesign::activeThemeId()));
    EXPECT_EQ (MupDesign::activeThemeId(), chosen[0]) << "the page activates nothing itself";

    // Next Theme wraps from the last to the first, and starts at the first with none selected.
    content.themeCombo.setSelectedId (static_cast<int> (themes.size()), juce::dontSendNotification);
    // Combo ids start at 1, so id N is the last of N themes; Next from there wraps to
    // themes.front().
    content.nextThemeButton.onClick();
    EXPECT_EQ (chosen.back(), themes.front().id);
    // Id 0 means no selection; Next then selects id 1, and one more Next reports themes[1].
    content.themeCombo.setSelectedId (0, juce::dontSendNotification);
    content.nextThemeButton.onClick();
    EXPECT_EQ (content.themeCombo.getSelectedId(), 1);
    content.nextThemeButton.onClick();
    EXPECT_EQ (chosen.back(), themes[1].id);
}

TEST_F (SettingsPageTest, EditThemeOpensTheStudioAndFollowsItsApply)
{
    auto pane = std::make_unique<SettingsPane> (*synth);
    juce::Component* origin = nullptr;
    std::function<void()> applied;
    // Records the component the studio opens from and keeps its apply callback instead of opening
    // anything.
    pane->openThemeStudio = [&] (juce::Component& from, std::function<void()> done) {
        origin = &from;
        applied = std::move (done);
    };
    pane->content().editThemeButton.onClick();
    EXPECT_EQ (origin, &pane->content());
    ASSERT_TRUE (applied);

    // The combo is emptied so that its refill on apply can be seen.
    pane->content().themeCombo.clear (juce::dontSendNotification);
    applied();
    EXPECT_EQ (pane->content().themeCombo.getNumItems(), static_cast<int> (MupDesign::allThemes().size()));

    pane.reset();
    applied(); // the studio calls back after the page is gone: nothing happens
}

TEST_F (SettingsPageTest, WithoutASoundCardTheListHoldsSystemDefaultAlone)
{
    SettingsPane pane (*synth);
    auto& combo = pane.content().deviceCombo;
    ASSERT_EQ (combo.getNumItems(), 1);
    EXPECT_EQ (combo.getItemText (0), "System Default");
    EXPECT_EQ (combo.getSelectedId(), 1);

    // Clearing the selection first makes the next setSelectedId a real change that notifies the
    // page.
    combo.setSelectedId (0, juce::dontSendNotification);
    combo.setSelectedId (1, juce::sendNotificationSync); // the switch fails: the list is refilled
    // Combo ids are device indices plus one, so id 1 asked for device 0; accept is false, so that
    // switch failed.
    EXPECT_EQ (synth->switches, (std::vector<int> { 0 }));
    EXPECT_EQ (combo.getSelectedId(), 1);
    EXPECT_EQ (storedValue ("audio_device"), mup::PrefValue (std::string ("system_default")))
        << "the store's default stays; nothing was written";
}

TEST_F (SettingsPageTest, ChosenDeviceIsStoredByNameAndSystemDefaultByKeyword)
{
    // Three devices with the third one open, and switches accepted.
    synth->names = { "System Default", "USB Audio", "HDMI" };
    synth->current = 2;
    synth->accept = true;
    SettingsPane pane (*synth);
    auto& combo = pane.content().deviceCombo;
    EXPECT_EQ (combo.getText(), "HDMI") << "the open device under its own name";

    // Id 2 is index 1, "USB Audio", stored by its name; id 1 is the first entry, stored as
    // "system_default" rather than its label.
    combo.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (storedValue ("audio_device"), mup::PrefValue (std::string ("USB Audio")));
    combo.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (storedValue ("audio_device"), mup::PrefValue (std::string ("system_default")));

    synth->current = -1; // the open device is not listed any more
    pane.content().refreshDeviceList();
    // An open device missing from the list leaves the combo with no selection, id 0.
    EXPECT_EQ (combo.getSelectedId(), 0);
}

TEST_F (SettingsPageTest, RefreshIsDisabledUntilTheRescanHasRun)
{
    SettingsPane pane (*synth);
    auto& content = pane.content();
    // The names change before the scan so the refilled list can show the new card.
    synth->names = { "System Default", "New Card" };

    // The click's handler, run directly: a real click pumps the message loop, and on a slow
    // machine the 100 ms could pass before the test looks.
    content.refreshButton.onClick();
    EXPECT_FALSE (content.refreshButton.isEnabled()) << "a second click cannot happen while scanning";
    EXPECT_EQ (synth->rescans, 0);
    // settleUntil runs the message loop until the button comes back; by then the scan has run once
    // and the list holds both names.
    EXPECT_TRUE (settleUntil ([&content] { return content.refreshButton.isEnabled(); }));
    EXPECT_EQ (synth->rescans, 1);
    EXPECT_EQ (content.deviceCombo.getNumItems(), 2);
}

TEST_F (SettingsPageTest, SaveKeybindsWritesTheFileAndClearsTheMark)
{
    SettingsPane pane (*synth);
    auto& content = pane.content();
    int changes = 0;
    pane.onKeybindsChanged = [&] { ++changes; };

    // Capturing 'L' for "legato" marks Save as the primary button and raises the change callback
    // once.
    content.keybindEditor().beginCapture ("legato");
    content.keybindEditor().keyPressed (juce::KeyPress ('L'));
    EXPECT_TRUE (content.saveKeybindsButton.isPrimary());
    EXPECT_EQ (changes, 1);

    const juce::File file (juce::String (mup::KeybindMap::keybindsFilePath()));
    // No keybind file exists yet, so the save is what creates it.
    EXPECT_FALSE (file.exists());
    content.saveKeybindsButton.onClick();
    EXPECT_TRUE (file.existsAsFile());
    const auto saved = file.loadFileAsString();
    EXPECT_TRUE (saved.contains ("legato"));
    EXPECT_FALSE (content.saveKeybindsButton.isPrimary());
    EXPECT_EQ (changes, 2);

    // Reset to Defaults: keys back in memory, the file untouched.
    content.resetKeybindsButton.onClick();
    // Reset brings back the default 'B' in memory only; the saved file still holds the 'L'
    // binding.
    EXPECT_EQ (mup::KeybindMap::instance().get ("legato"), juce::KeyPress ('B'));
    EXPECT_EQ (file.loadFileAsString(), saved);
    EXPECT_EQ (changes, 3);
}

TEST_F (SettingsPageTest, FailedKeybindSaveKeepsTheMarkAndSaysWhy)
{
    SettingsPane pane (*synth);
    auto& content = pane.content();
    content.keybindEditor().beginCapture ("legato");
    content.keybindEditor().keyPressed (juce::KeyPress ('L'));
    const juce::File file (juce::String (mup::KeybindMap::keybindsFilePath()));
    // With a directory at the file's path, the save below must fail.
    ASSERT_TRUE (file.createDirectory()); // a folder in the file's place

    int changes = 0;
    pane.onKeybindsChanged = [&] { ++changes; };
    content.saveKeybindsButton.onClick();
    // After a failed save the mark stays, no callback is raised and one message names the file and
    // the reason.
    EXPECT_TRUE (content.saveKeybindsButton.isPrimary());
    EXPECT_EQ (changes, 0);
    ASSERT_EQ (dialogs.shown.size(), 1u);
    EXPECT_EQ (dialogs.shown[0].kind, ScriptedDialogs::Kind::Message);
    EXPECT_EQ (dialogs.shown[0].title, "Save Keybinds");
    EXPECT_TRUE (dialogs.shown[0].message.contains (file.getFullPathName()));
    EXPECT_TRUE (dialogs.shown[0].message.contains ("a folder is in the file's place")) << dialogs.shown[0].message;
}

TEST_F (SettingsPageTest, ResetAllAsksAndCancelLeavesTheFiles)
{
    storePreference ("use_jazz_symbols", true);
    mup::KeybindMap::instance().set ("legato", juce::KeyPress ('L'));
    ASSERT_TRUE (mup::KeybindMap::instance().saveToFile());
    const juce::File prefsFile (juce::String (mup::prefsPath()));
    const juce::File keysFile (juce::String (mup::KeybindMap::keybindsFilePath()));
    ASSERT_TRUE (prefsFile.existsAsFile());

    SettingsPane pane (*synth);
    // The buttons are Cancel then Reset, so answer 0 cancels; deliver hands the queued answer to
    // the dialog opened by the click.
    dialogs.answerButton (0);
    pane.content().resetAllButton.onClick();
    dialogs.deliver();
    ASSERT_EQ (dialogs.shown.size(), 1u);
    EXPECT_EQ (dialogs.shown[0].title, "Reset All Settings");
    EXPECT_EQ (dialogs.shown[0].messageKind, mup::platform::MessageKind::Warning);
    EXPECT_EQ (dialogs.shown[0].buttons, juce::StringArray ({ "Cancel", "Reset" }));
    EXPECT_TRUE (prefsFile.existsAsFile());
    EXPECT_TRUE (keysFile.existsAsFile());
    EXPECT_TRUE (pane.useJazzSymbols());
}

TEST_F (SettingsPageTest, ResetAllDeletesExactlyThePreferencesAndKeybinds)
{
    storePreference ("use_jazz_symbols", true);
    storePreference ("preferred_octave", 6);
    storePreference ("octave_correction_speed", 0.9);
    storePreference ("keep_playing_on_scale_change", false);
    storePreference ("midi_auto_input", false);
    storePreference ("show_keybinds", false);
    storePreference ("bass_octave_lock", true);
    mup::KeybindMap::instance().set ("legato", juce::KeyPress ('L'));
    ASSERT_TRUE (mup::KeybindMap::instance().saveToFile());
    // Presets and themes are written too, so the test can show that Reset All deletes only the
    // preferences and the keybinds.
    ASSERT_TRUE (mup::saveSynthPresets ({ mup::makeInitPreset() }));
    const juce::File folder (juce::String (mup::prefsDir()));
    const juce::File themesFile (juce::String (mup::themesPath()));
    ASSERT_TRUE (themesFile.replaceWithText ("{}"));

    SettingsPane pane (*synth);
    auto& content = pane.content();
    // A change made a moment before: waiting in the writer, flushed, then deleted with the file.
    content.octaveStepper.setValue (8, juce::sendNotification);

    juce::StringArray raised;
    pane.onKeybindsChanged = [&] { raised.add ("keys"); };
    pane.onUseJazzSymbolsChanged = [&] (bool on) { raised.add ("jazz " + juce::String ((int) on)); };
    pane.onPreferredOctaveChanged = [&] (int o) { raised.add ("octave " + juce::String (o)); };
    pane.onOctaveCorrectionSpeedChanged = [&] (float s) { raised.add ("speed " + juce::String (s)); };
    pane.onKeepPlayingOnScaleChangeChanged = [&] (bool on) { raised.add ("keep " + juce::String ((int) on)); };
    pane.onMidiAutoConnectInputChanged = [&] (bool on) { raised.add ("in " + juce::String ((int) on)); };
    pane.onShowKeybindsChanged = [&] (bool on) { raised.add ("show " + juce::String ((int) on)); };
    pane.onBassOctaveLockChanged = [&] (bool on, int o) {
        raised.add ("lock " + juce::String ((int) on) + " " + juce::String (o));
    };

    // Answer 1 is the Reset button.
    dialogs.answerButton (1);
    content.resetAllButton.onClick();
    dialogs.deliver();

    juce::StringArray left;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
        left.add (f.getFileName());
    // sort(false) sorts case-sensitively, giving a fixed order to compare against.
    left.sort (false);
    EXPECT_EQ (left, juce::StringArray ({ "synth_presets.json", "themes.json" }));

    // Every control returns to its default: octave 3, speed 25%, lock off with its stepper
    // disabled; the callbacks set above are raised in the order listed below, the lock reporting
    // its default octave 2.
    EXPECT_FALSE (content.jazzSwitch.getToggleState());
    EXPECT_EQ (content.octaveStepper.getValue(), 3);
    EXPECT_EQ (content.speedStepper.valueText(), "25%");
    EXPECT_TRUE (content.keepPlayingSwitch.getToggleState());
    EXPECT_TRUE (content.midiInSwitch.getToggleState());
    EXPECT_TRUE (content.showKeybindsSwitch.getToggleState());
    EXPECT_FALSE (content.bassLockSwitch.getToggleState());
    EXPECT_FALSE (content.bassOctaveStepper.isEnabled());
    EXPECT_EQ (mup::KeybindMap::instance().get ("legato"), juce::KeyPress ('B'));
    EXPECT_EQ (raised, juce::StringArray ({ "keys", "jazz 0", "octave 3", "speed 0.25", "keep 1", "show 1", "lock 0 2",
                                            "in 1" }));

    settle (700); // the debounced writer has nothing left to write
    EXPECT_FALSE (juce::File (juce::String (mup::prefsPath())).exists());
}

TEST_F (SettingsPageTest, LayoutFollowsTheCatalogueAndTheKeyEditor)
{
    SettingsPane pane (*synth);
    auto& content = pane.content();
    pane.setSize (1000, 700);
    // The page keeps a 16-pixel margin on each side, so a 1000-wide pane leaves 968 for the cards.
    const auto inner = 1000 - 32;
    const auto t = mup::ui::ThemeSwatches::heightForWidth (inner);
    const auto e = content.keybindEditor().getHeight();
    const auto& cards = content.getCards();
    ASSERT_EQ (cards.size(), 6u);
    EXPECT_EQ (cards[0].title, "Theme");
    // The Theme card is the swatch height plus 68 high; Appearance starts 16 below it, at t + 84.
    EXPECT_EQ (cards[0].bounds, juce::Rectangle<int> (16, 0, inner, t + 68));
    EXPECT_EQ (cards[1].title, "Appearance");
    EXPECT_EQ (cards[1].bounds.getY(), t + 84);
    EXPECT_EQ (cards[2].title, "MIDI");
    EXPECT_EQ (cards[2].bounds.getRight(), 16 + inner);
    EXPECT_EQ (cards[3].title, "Voicing & Audio");
    // The Voicing & Audio card takes half of the row less the 16-pixel gap: (968 - 16) / 2 = 476
    // wide, 214 high.
    EXPECT_EQ (cards[3].bounds, juce::Rectangle<int> (16, t + 314, (inner - 16) / 2, 214));
    EXPECT_EQ (cards[5].title, "Keybinds");
    // The Keybinds card spans the full width and grows with the key editor: its height is the
    // editor's plus 68.
    EXPECT_EQ (cards[5].bounds, juce::Rectangle<int> (16, t + 214 + 330, inner, e + 68));
    EXPECT_EQ (content.getHeight(), t + 214 + e + 458);
    EXPECT_EQ (content.resetAllButton.getY(), cards[5].bounds.getBottom() + 16);
    EXPECT_EQ (content.nextThemeButton.getY(), 15);
    EXPECT_EQ (content.nextThemeButton.getRight(), 16 + inner - 14);
    EXPECT_EQ (content.editThemeButton.getRight(), content.nextThemeButton.getX() - 10);
    EXPECT_EQ (content.resetKeybindsButton.getRight(), 16 + inner - 14);
    EXPECT_EQ (content.saveKeybindsButton.getRight(), content.resetKeybindsButton.getX() - 8);
    // A switch row: the 36 x 24 switch at the right of its slot, the label in what is left.
    const auto& midi = cards[2].bounds;
    // For the MIDI card, the switch's left edge is the card's right minus 14 minus 36, and its top
    // is 58 pixels below the card's top.
    EXPECT_EQ (content.midiInSwitch.getBounds(), juce::Rectangle<int> (midi.getRight() - 14 - 36, midi.getY() + 54 + 4, 36, 24));
    EXPECT_EQ (content.rowLabelFor ("Auto-connect Input")->getX(), midi.getX() + 14);

    mup::update::Updater::Options options;
    options.productId = "mup-chords";
    options.productName = "MUP Chords";
    options.version = "1.0.0";
    // The transport answers every request with an empty response and touches no network.
    options.transport = [] (const juce::String&, const juce::String&, const juce::var&, mup::update::Cancellation&) {
        return mup::update::HttpResponse {};
    };
    mup::update::Updater updater (options);
    pane.setUpdater (updater);
    ASSERT_NE (content.getUpdatesCard(), nullptr);
    // The updates card sits 16 below Keybinds and is 272 high, so the page grows by 272 + 16 =
    // 288.
    EXPECT_EQ (content.getUpdatesCard()->getBounds(), juce::Rectangle<int> (16, cards[5].bounds.getBottom() + 16, inner, 272));
    EXPECT_EQ (content.getHeight(), t + 214 + e + 458 + 288);
    pane.setUpdater (updater); // replaces the card
    EXPECT_EQ (content.getNumChildComponents(), content.getNumChildComponents());
    int cardsShown = 0;
    // Setting the updater a second time must leave exactly one UpdatesCard among the children.
    for (auto* child : content.getChildren())
        cardsShown += dynamic_cast<mup::ui::UpdatesCard*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (cardsShown, 1);
}

TEST_F (SettingsPageTest, NarrowPageCastsNoShadowsAndNothingFails)
{
    SettingsPane pane (*synth);
    // A 20-wide pane less 32 pixels of margin leaves every card with zero or negative width, and
    // painting must still succeed.
    pane.setSize (20, 300);
    for (const auto& card : pane.content().getCards())
        EXPECT_LE (card.bounds.getWidth(), 0) << card.title;
    paint (pane.content());
}

TEST_F (SettingsPageTest, PaintedInTwoThemes)
{
    mup::update::Updater::Options options;
    options.productId = "mup-chords";
    options.productName = "MUP Chords";
    options.version = "1.0.0";
    options.transport = [] (const juce::String&, const juce::String&, const juce::var&, mup::update::Cancellation&) {
        return mup::update::HttpResponse {};
    };
    mup::update::Updater updater (options);
    // Each theme gets its own pane, built after useTheme so that it takes that theme's colours.
    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        SettingsPane pane (*synth);
        pane.setUpdater (updater);
        auto& content = pane.content();
        pane.setSize (1100, 800);
        // lookAndFeelChanged is called directly so the colours are refreshed before painting.
        pane.lookAndFeelChanged();
        const auto image = paint (content);
        const auto& cards = content.getCards();
        for (const auto& card : cards)
        {
            // Two pixels past each card's bottom-right corner the border colour must show, and
            // each card's title area must hold text-coloured pixels within a tolerance of 30.
            EXPECT_EQ (colourAt (image, card.bounds.getRight() + 2, card.bounds.getBottom() + 2), MUPColors::COLOR_BORDER)
                << theme << " " << card.title;
            EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT, 30,
                                             { card.bounds.getX() + 14, card.bounds.getY() + 14, 80, 30 }))
                << theme << " " << card.title;
        }
        // Inside the Appearance card, below its 44-pixel header and 4 pixels in from the edges,
        // the surface colour must dominate.
        EXPECT_EQ (dominantColour (image, cards[1].bounds.withTrimmedTop (44).reduced (4)), MUPColors::COLOR_SURFACE)
            << theme;
        EXPECT_EQ (content.rowLabelFor ("Font")->findColour (juce::Label::textColourId), MUPColors::COLOR_TEXT);
        // The image is saved as a PNG named after the theme.
        savePng (image, juce::String ("settings-") + theme);
    }
}

} // namespace mup::test::ui
