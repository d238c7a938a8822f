// Saved interface settings applied at start, duplicated switches kept in step, glide from every
// source, and the page pictures.
#include "ShellTestSupport.h"

#include "JuceTestSupport.h"
#include "app/MainWindow.h"
#include "app/PalettePage.h"
#include "app/ScalePage.h"
#include "app/SettingsContent.h"
#include "persistence/Prefs.h"

using mup::SynthCore;

namespace mup::app::test
{

namespace
{
// Shell fixture that adds `seed`. Tests call `seed` before `shell()`, because the shell reads the
// preferences when it is built. To seed again, a test first destroys `content`.
class WiringTest : public ShellTest
{
protected:
    // Merges `values` into the stored preferences. Keys that are not named keep their stored
    // values, and each named key is overwritten with the type it is given.
    void seed (const mup::PrefsMap& values)
    {
        auto prefs = mup::prefsLoad();
        for (const auto& [k, v] : values)
            prefs[k] = v;
        mup::prefsSave (prefs);
    }
};
} // namespace

TEST_F (WiringTest, SavedStrumSettingsAreClampedOntoTheCardAndTheStrummer)
{
    // Every value is out of range: 900 ends as 250, −4 as 0, a direction of −2 as 0, a bass mode
    // of 7 as 2 and a scope of 7 as 1. Both the card and the strummer must show the clamped
    // values.
    seed ({ { "strum_enabled", true }, { "strum_time_ms", 900 }, { "strum_humanize_ms", -4 }, { "strum_direction", -2 }, { "strum_bass_mode", 7 }, { "strum_scope", 7 } });
    auto& c = shell();
    const auto& card = c.humanizePage().strumCard.settings;
    const auto& strummer = c.strummer().settings;
    // The same expectations are checked on both settings objects, so the card and the strummer
    // cannot disagree after start.
    for (const auto* s : { &card, &strummer })
    {
        EXPECT_TRUE (s->enabled);
        EXPECT_EQ (s->spreadMs, 250);
        EXPECT_EQ (s->jitterMs, 0);
        EXPECT_EQ (s->direction, 0);
        EXPECT_EQ (s->bassMode, 2);
        EXPECT_EQ (s->scope, 1);
    }
}

TEST_F (WiringTest, StrumSettingsOfTheWrongTypeKeepTheDefaults)
{
    // `strum_enabled` is stored as an int rather than a bool, and `strum_time_ms` as a string.
    // Both are ignored, so the defaults of false and 30 ms hold. The jitter is not stored at all
    // and stays at 15. The scope is an int and reads as 0.
    seed ({ { "strum_enabled", 1 }, { "strum_time_ms", std::string ("90") }, { "strum_scope", 0 } });
    const auto& s = shell().strummer().settings;
    EXPECT_FALSE (s.enabled);
    EXPECT_EQ (s.spreadMs, 30);
    EXPECT_EQ (s.jitterMs, 15);
    EXPECT_EQ (s.scope, 0);
}

TEST_F (WiringTest, StrumCardChangesReachTheStrummerAndThePreferences)
{
    auto& c = shell();
    // Takes a copy of the current settings so the fields that are not changed keep their values.
    auto s = c.strummer().settings;
    s.enabled = true;
    s.spreadMs = 120;
    c.humanizePage().onStrumSettingsChanged (s);
    EXPECT_EQ (c.strummer().settings.spreadMs, 120);
    const auto prefs = mup::prefsLoad();
    // `std::get` throws if the stored variant has another type. These checks therefore also prove
    // the card saves a bool and an int.
    EXPECT_EQ (std::get<bool> (prefs.at ("strum_enabled")), true);
    EXPECT_EQ (std::get<int> (prefs.at ("strum_time_ms")), 120);
}

TEST_F (WiringTest, RandomVelocityStaysInStepBetweenToolbarAndHumanizeTab)
{
    auto& c = shell();
    // Random velocity starts on. Each direction below flips it, so a change in the switch that was
    // not used becomes visible.
    ASSERT_TRUE (c.toolbar().randomVelocity());
    c.toolbar().setRandomVelocity (false, true);
    EXPECT_FALSE (std::get<bool> (mup::prefsLoad().at ("random_velocity")));

    // The Humanize tab's callback must update the toolbar and the preferences, just as the
    // toolbar's own setter does above.
    c.humanizePage().onRandomVelocityChanged (true);
    EXPECT_TRUE (c.toolbar().randomVelocity());
    EXPECT_TRUE (std::get<bool> (mup::prefsLoad().at ("random_velocity")));
}

TEST_F (WiringTest, SavedRandomVelocityOffReachesToolbarAndCard)
{
    seed ({ { "random_velocity", false } });
    auto& c = shell();
    EXPECT_FALSE (c.toolbar().randomVelocity());
    // A saved off value must reach both copies of the switch, the toolbar and the Humanize card,
    // when the shell starts.
    EXPECT_FALSE (c.humanizePage().velocityCard.randomSwitch.getToggleState());
}

TEST_F (WiringTest, GlideFromToolbarOrShortcutLeavesEverythingAgreeing)
{
    auto& c = shell();
    // The toolbar path sets the synthesizer and the preferences.
    c.toolbar().setPortamento (true, true);
    EXPECT_TRUE (synth->portamentoEnabled);
    EXPECT_TRUE (std::get<bool> (mup::prefsLoad().at ("portamento_enabled")));

    // The content's own setter, the shortcut path, must also move the toolbar switch so that all
    // three agree.
    c.setPortamento (false);
    EXPECT_FALSE (synth->portamentoEnabled);
    EXPECT_FALSE (c.toolbar().portamento());
    EXPECT_FALSE (std::get<bool> (mup::prefsLoad().at ("portamento_enabled")));
}

TEST_F (WiringTest, PlayModeAndRootBassOfTheToolbarDriveTheSynthesizer)
{
    auto& c = shell();
    c.toolbar().setPlayMode (SynthCore::PlaybackMode::Toggle, true);
    EXPECT_EQ (synth->playbackMode, SynthCore::PlaybackMode::Toggle);
    c.toolbar().setPlayMode (SynthCore::PlaybackMode::Hold, true);
    EXPECT_EQ (synth->playbackMode, SynthCore::PlaybackMode::Hold);

    // Turning off the root bass on the toolbar reaches the synthesizer and both chord pages.
    c.toolbar().setMidiBass (false, true);
    EXPECT_FALSE (synth->bassEnabled);
    EXPECT_FALSE (c.scalePage().midiBass());
    EXPECT_FALSE (c.palettePage().midiBass());
}

TEST_F (WiringTest, PagePicturesAreNamedAfterTheTabsAndFailuresAreNamed)
{
    auto& c = shell();
    c.setSize (c.naturalWidth(), c.naturalHeight());
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("shell-pictures");
    // Clears earlier runs so the file count at the end counts only the pictures written here.
    folder.deleteRecursively();

    const auto failed = c.writePageSnapshots (folder, nullptr);
    EXPECT_TRUE (failed.isEmpty()) << failed.joinIntoString (", ");
    // Each file name is the tab caption in lower case plus `.png`, in display order. There are
    // eight pictures, each the size of the content.
    const juce::StringArray names { "scale", "palette", "sound", "fx", "humanize", "midi", "settings", "about" };
    for (const auto& name : names)
    {
        const auto image = juce::ImageFileFormat::loadFrom (folder.getChildFile (name + ".png"));
        ASSERT_TRUE (image.isValid()) << name;
        EXPECT_EQ (image.getWidth(), c.getWidth());
        EXPECT_EQ (image.getHeight(), c.getHeight());
    }
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), names.size());
    // Writing the pictures visits every tab, and About, the last in display order, is left in
    // view.
    EXPECT_EQ (c.tabs().currentTabId(), mup::ui::MupTabbedComponent::About);

    // A folder that cannot exist (below a file): every picture is reported.
    const auto blocker = folder.getChildFile ("scale.png");
    // `scale.png` is a file, so no folder can be made under it. All eight names come back as
    // failures, `about.png` among them.
    const auto unwritable = c.writePageSnapshots (blocker.getChildFile ("sub"), nullptr);
    EXPECT_EQ (unwritable.size(), 8);
    EXPECT_TRUE (unwritable.contains ("about.png"));
}

TEST_F (WiringTest, TabChangesReachTheToolbarSelectorAfterTheSwitch)
{
    auto& c = shell();
    c.tabs().setCurrentTab (mup::ui::MupTabbedComponent::Humanize);
    // Right after the switch the selector still shows the old index, because the tab change
    // reaches it only once the message queue has run.
    EXPECT_NE (c.toolbar().tabSelector.getSelectedIndex(), c.tabs().getCurrentTabIndex()) << "reported through the message queue";
    ASSERT_TRUE (mup::test::pumpMessagesUntil ([&] { return c.toolbar().tabSelector.getSelectedIndex() == c.tabs().getCurrentTabIndex(); }));
    // The selector index names the same caption in the tab list, so the selector and the tabs
    // share display order.
    EXPECT_EQ (c.tabs().getTabNames()[c.toolbar().tabSelector.getSelectedIndex()], "Humanize");

    // The other direction is direct: selecting index 1 on the toolbar shows Palette at once,
    // without pumping messages.
    c.toolbar().onTabSelected (1);
    EXPECT_EQ (c.tabs().currentTabId(), mup::ui::MupTabbedComponent::Palette);
}

TEST_F (WiringTest, NaturalSizeCoversToolbarAndScaleTabAndAShortWindowGivesTheToolbarAll)
{
    auto& c = shell();
    // The natural height is the toolbar's natural height plus the Scale page's.
    EXPECT_EQ (c.naturalHeight(), mup::ui::AppToolbar::kNaturalHeight + c.scalePage().naturalHeight());
    EXPECT_GE (c.naturalWidth(), c.scalePage().naturalWidth());
    // A window 60 pixels high gives the toolbar the whole height and the tabs a height of 0.
    c.setSize (800, 60);
    EXPECT_EQ (c.toolbar().getHeight(), 60);
    EXPECT_EQ (c.tabs().getHeight(), 0);
}

TEST_F (WiringTest, SoundTabSwitchesGoThroughTheToolbarToTheSynthesizer)
{
    auto& c = shell();
    // Each Sound tab callback is checked on the toolbar as well as the synthesizer, because the
    // change goes through the toolbar.
    c.soundPage().onPlayModeChange (SynthCore::PlaybackMode::Toggle);
    EXPECT_EQ (c.toolbar().playMode(), SynthCore::PlaybackMode::Toggle);
    EXPECT_EQ (synth->playbackMode, SynthCore::PlaybackMode::Toggle);
    c.soundPage().onPlayModeChange (SynthCore::PlaybackMode::Hold);
    EXPECT_EQ (synth->playbackMode, SynthCore::PlaybackMode::Hold);

    c.soundPage().onRootBassChange (false);
    EXPECT_FALSE (c.toolbar().midiBass());
    EXPECT_FALSE (synth->bassEnabled);
    EXPECT_FALSE (c.scalePage().midiBass());

    c.soundPage().onPortamentoChange (true);
    EXPECT_TRUE (synth->portamentoEnabled);
    EXPECT_TRUE (c.toolbar().portamento());
    EXPECT_TRUE (std::get<bool> (mup::prefsLoad().at ("portamento_enabled")));
}

TEST_F (WiringTest, SavedGlideAndSoundReachTheSynthesizerBeforeTheToolbarReadsIt)
{
    seed ({ { "portamento_enabled", true } });
    // The synthesizer is put in the saved state before the shell is built, so the toolbar must
    // read it at start. The volume shows as a rounded percentage, for example 0.8 → 80.
    synth->setPortamentoEnabled (true);
    auto& c = shell();
    EXPECT_TRUE (c.toolbar().portamento());
    EXPECT_EQ (c.toolbar().volumePercent(), juce::roundToInt (synth->volume * 100.0f));
}

TEST_F (WiringTest, KeyBarsFollowEachOtherWithoutBouncingBack)
{
    auto& c = shell();
    auto& scaleBar = c.scalePage().keyBar();
    auto& paletteBar = c.palettePage().keyBar();
    int scaleReactions = 0, paletteReactions = 0;
    // The pages' own reactions sit under the links, as a page's callback does.
    const auto count = [] (mup::ui::KeyScaleToolbar& bar, int& counter) {
        bar.onSelectionChanged = [&counter, linked = std::move (bar.onSelectionChanged)] {
            ++counter;
            if (linked)
                linked();
        };
    };
    count (scaleBar, scaleReactions);
    count (paletteBar, paletteReactions);

    // Adding 2 modulo 12 keeps the key in 0..11, for example 11 → 1, and always changes it.
    scaleBar.setKeyPc ((scaleBar.keyPc() + 2) % 12, true);
    EXPECT_EQ (paletteBar.keyPc(), scaleBar.keyPc());
    EXPECT_EQ (paletteBar.scaleName(), scaleBar.scaleName());
    EXPECT_EQ (scaleReactions, 1) << "the change never bounces back";
    EXPECT_EQ (paletteReactions, 1) << "a changed key only: the follower reacts once";

    paletteBar.setKeyPc ((paletteBar.keyPc() + 5) % 12, true);
    EXPECT_EQ (scaleBar.keyPc(), paletteBar.keyPc());
    EXPECT_EQ (scaleReactions, 2);
    EXPECT_EQ (paletteReactions, 2);

    // Setting the key the bar already has must neither run the link nor count on the Scale bar.
    paletteBar.setKeyPc (paletteBar.keyPc(), true);
    EXPECT_EQ (scaleReactions, 2) << "an unchanged bar does not react";
}

TEST_F (WiringTest, TheToolbarShowsTheKeyBarOfTheChordTabOnScreen)
{
    auto& c = shell();
    // The Scale tab is in view at start, so its key bar is the one shown on the toolbar.
    EXPECT_EQ (c.toolbar().currentKeyToolbar(), &c.scalePage().keyBar());
    c.tabs().setCurrentTab (mup::ui::MupTabbedComponent::Palette);
    ASSERT_TRUE (mup::test::pumpMessagesUntil ([&] { return c.toolbar().currentKeyToolbar() == &c.palettePage().keyBar(); }));
    c.tabs().setCurrentTab (mup::ui::MupTabbedComponent::Sound);
    // Sound is not a chord tab, and the toolbar falls back to the Scale tab's key bar.
    ASSERT_TRUE (mup::test::pumpMessagesUntil ([&] { return c.toolbar().currentKeyToolbar() == &c.scalePage().keyBar(); }));
}

TEST_F (WiringTest, UndoTakesBackAPlayingSettingChangedJustBefore)
{
    auto& c = shell();
    const bool legato = c.toolbar().legato();
    // Flips legato on the toolbar. Undo and redo must then move both the toolbar and the
    // synthesizer.
    c.toolbar().setLegato (! legato, true);
    ASSERT_EQ (synth->legato, ! legato);
    // No poll has run yet: the undo itself must record the change before stepping back.
    c.undo();
    EXPECT_EQ (c.toolbar().legato(), legato);
    EXPECT_EQ (synth->legato, legato);
    c.redo();
    EXPECT_EQ (c.toolbar().legato(), ! legato);
}

TEST_F (WiringTest, UndoTakesBackAVelocityRangeTurnedOnTheHumanizeTab)
{
    auto& c = shell();
    auto& card = c.humanizePage().velocityCard;
    const int range = card.range;
    // `sendNotification` makes the knob update `card.range` as a turn by the user would, which is
    // what the undo history records.
    card.rangeKnob.setValue (range + 20, juce::sendNotification);
    ASSERT_EQ (card.range, range + 20);
    c.undo();
    EXPECT_EQ (card.range, range);
    // The knob value is a double, so it is rounded before comparing it with the integer range.
    EXPECT_EQ (juce::roundToInt (card.rangeKnob.getValue()), range);
    c.redo();
    EXPECT_EQ (card.range, range + 20);
}

TEST_F (WiringTest, SettingsPageReachesTheEnginesTheToolbarAndTheThemeHandler)
{
    auto& c = shell();
    ASSERT_NE (c.settingsPage().content().getUpdatesCard(), nullptr) << "the updater was handed to the page";

    // The two auto-connect callbacks reach the MIDI engine's flags.
    c.settingsPage().onMidiAutoConnectInputChanged (false);
    c.settingsPage().onMidiAutoConnectOutputChanged (false);
    EXPECT_FALSE (midi->autoConnectInput);
    EXPECT_FALSE (midi->autoConnectOutput);

    c.settingsPage().onShowKeybindsChanged (false);
    EXPECT_FALSE (c.toolbar().getShowKeybinds());

    juce::String chosen;
    // Replaces the theme handler with a recorder, so the check sees exactly the identifier the
    // Settings page passed on.
    c.setOnThemeSelected ([&] (const juce::String& id) { chosen = id; });
    c.settingsPage().onThemeSelected ("ocean");
    EXPECT_EQ (chosen, "ocean");
    // Only checks that the Settings page was given an action for opening the theme studio.
    EXPECT_TRUE (static_cast<bool> (c.settingsPage().openThemeStudio));
}

TEST_F (WiringTest, APaletteKeyPlaysThroughTheShellAndItsEditsShareTheUndoManager)
{
    auto& c = shell();
    c.setSize (1200, 900);
    c.switchToTab (mup::ui::MupTabbedComponent::Palette);
    ASSERT_TRUE (mup::test::pumpMessagesUntil ([&] { return c.toolbar().currentKeyToolbar() == &c.palettePage().keyBar(); }));

    c.toolbar().setPlayMode (SynthCore::PlaybackMode::Toggle, true);
    // In toggle mode the key `a` plays a Palette chord. The notes that sound must equal the
    // shell's last chord notes.
    ASSERT_TRUE (c.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (c.activeSurface(), MainContent::PaletteSurface);
    EXPECT_FALSE (c.lastChordNotes().empty());
    EXPECT_EQ (soundingMidiNotes(), c.lastChordNotes());

    auto& pane = dynamic_cast<PalettePage&> (c.palettePage()).pane();
    const auto before = pane.keyContents (0);
    pane.clearKey (0);
    ASSERT_NE (pane.keyContents (0), before);
    // The edit has not settled yet: the shell's undo records it first, then takes it back.
    c.undo();
    // After the undo, no edit is left pending, so it cannot be recorded a second time later.
    EXPECT_FALSE (c.palettePage().hasPendingEdit());
    EXPECT_EQ (pane.keyContents (0), before);
}

TEST_F (WiringTest, UndoTakesBackTheLaterOfAPaletteEditAndASettingsChangeBothStillSettling)
{
    auto& c = shell();
    auto& pane = dynamic_cast<PalettePage&> (c.palettePage()).pane();
    // Runs both orders of a palette edit and a Legato change. Each pass rebuilds the slots and
    // clears the undo history, so the second pass does not see the first one's steps.
    for (const bool paletteFirst : { true, false })
    {
        SCOPED_TRACE (paletteFirst ? "palette edit, then Legato" : "Legato, then palette edit");
        pane.rebuildSlots();
        c.settingsHistory().resetUndoHistory();
        const auto key = pane.keyContents (0);
        const bool legato = c.toolbar().legato();
        const std::function<void()> editPalette = [&] { pane.clearKey (0); };
        const std::function<void()> changeLegato = [&] { c.toolbar().setLegato (! legato, true); };
        const auto keyBack = [&] { return pane.keyContents (0) == key; };
        const auto legatoBack = [&] { return c.toolbar().legato() == legato; };

        (paletteFirst ? editPalette : changeLegato)();
        (paletteFirst ? changeLegato : editPalette)();
        // The palette edit must still be settling when the first undo runs.
        ASSERT_TRUE (c.palettePage().hasPendingEdit());

        c.undo();
        // When the palette edit came first, Legato came later and is undone first, so `legatoBack`
        // equals `paletteFirst` and the key is not yet back.
        EXPECT_EQ (legatoBack(), paletteFirst) << "the later edit is undone first";
        EXPECT_EQ (keyBack(), ! paletteFirst);
        c.undo();
        EXPECT_TRUE (legatoBack());
        EXPECT_TRUE (keyBack());
        // Redo replays in the original order, so the earlier change comes back first.
        c.redo();
        EXPECT_EQ (legatoBack(), paletteFirst);
        EXPECT_EQ (keyBack(), ! paletteFirst);
        c.redo();
        EXPECT_FALSE (legatoBack());
        EXPECT_FALSE (keyBack());
    }
}

TEST_F (WiringTest, TheWindowsLookIsTheDefaultWhileTheWindowLives)
{
    // Keeps the default look-and-feel from before the window, to check that it is restored after
    // the window is destroyed.
    auto* before = &juce::LookAndFeel::getDefaultLookAndFeel();
    {
        MainWindow window ("MUP Chords", std::make_unique<mup_chords::MidiEngine> (ports));
        auto& look = window.getLookAndFeel();
        EXPECT_NE (&look, before);
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &look) << "dialogs and fonts follow the theme";
    }
    // Destroying the window must hand the default back to the one that was in place before.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), before);
}

TEST_F (WiringTest, TheFigureAnimationSettingReachesBothChordTabs)
{
    // With figure animation saved as off, both chord tabs start with it off. One Settings change
    // must then turn both on.
    seed ({ { "animate_laser_graphs", false } });
    auto& c = shell();
    auto& scaleDetails = dynamic_cast<ScalePage&> (c.scalePage()).pane().chordDetails();
    auto& paletteStrip = dynamic_cast<PalettePage&> (c.palettePage()).pane().strip();
    EXPECT_FALSE (scaleDetails.figureAnimationEnabled());
    EXPECT_FALSE (paletteStrip.figureAnimationEnabled());

    c.settingsPage().onAnimateFiguresChanged (true);
    EXPECT_TRUE (scaleDetails.figureAnimationEnabled());
    EXPECT_TRUE (paletteStrip.figureAnimationEnabled());
}

TEST_F (WiringTest, AScaleChordIsMirroredOnThePaletteStripOnlyWhileThePaletteIsShown)
{
    auto& c = shell();
    c.setSize (1200, 900);
    c.toolbar().setPlayMode (SynthCore::PlaybackMode::Toggle, true);
    auto& scale = dynamic_cast<ScalePage&> (c.scalePage()).pane();

    scale.playDegree (0);
    ASSERT_EQ (c.activeSurface(), MainContent::ScaleSurface);
    // The Scale tab is in view, so the Palette strip does not take over the chord.
    EXPECT_FALSE (c.palettePage().showsHandedOverChord()) << "the Scale tab is on screen";
    // Stops the Scale tab's chord before the switch, so the next chord is a fresh start.
    scale.releasePlayback();

    c.switchToTab (mup::ui::MupTabbedComponent::Palette);
    ASSERT_TRUE (mup::test::pumpMessagesUntil ([&] { return c.toolbar().currentKeyToolbar() == &c.palettePage().keyBar(); }));
    // The strip shows the chord once it sounds, not before.
    bool mirroredBeforeSound = true;
    // Reads the strip at the moment the chord activity is reported, before the mirroring has to be
    // done.
    c.onChordActivity = [&] { mirroredBeforeSound = c.palettePage().showsHandedOverChord(); };
    scale.playDegree (4);
    c.onChordActivity = nullptr;
    ASSERT_EQ (c.activeSurface(), MainContent::ScaleSurface);
    EXPECT_FALSE (mirroredBeforeSound);
    EXPECT_TRUE (c.palettePage().showsHandedOverChord());
    auto& strip = dynamic_cast<PalettePage&> (c.palettePage()).pane().strip();
    // The mirrored chord has the same root pitch class as the chord on the Scale tab.
    EXPECT_EQ (strip.chordRootPc(), scale.chordDetails().chordRootPc());

    // The strip's arrows now step the Scale tab's chord, which sounds again in its new inversion.
    const int before = scale.chordDetails().inversion();
    const auto notesBefore = c.lastChordNotes();
    // The right arrow on the Palette page steps the Scale tab's chord to another inversion, and
    // that chord sounds again with other notes.
    ASSERT_TRUE (c.palettePage().keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_NE (scale.chordDetails().inversion(), before);
    EXPECT_NE (c.lastChordNotes(), notesBefore);
}

TEST_F (WiringTest, ThePaletteChordNotesAreMarkedOnTheScaleTabsKeyBar)
{
    auto& c = shell();
    c.setSize (1200, 900);
    c.switchToTab (mup::ui::MupTabbedComponent::Palette);
    ASSERT_TRUE (mup::test::pumpMessagesUntil ([&] { return c.toolbar().currentKeyToolbar() == &c.palettePage().keyBar(); }));
    c.toolbar().setPlayMode (SynthCore::PlaybackMode::Toggle, true);
    ASSERT_TRUE (c.keyPressed (juce::KeyPress ('a')));

    const auto& paletteField = c.palettePage().keyBar().scaleNotesField;
    const auto& scaleField = c.scalePage().keyBar().scaleNotesField;
    ASSERT_FALSE (paletteField.getHighlightNotes().isEmpty());
    // The Scale tab's key bar marks the same notes as the Palette key bar, in the same colour.
    EXPECT_EQ (scaleField.getHighlightNotes(), paletteField.getHighlightNotes());
    EXPECT_EQ (scaleField.getHighlightColour(), paletteField.getHighlightColour());
}

TEST_F (WiringTest, SavedScaleChangeAndBassLockSettingsReachTheScaleTabAtStart)
{
    {
        // Nothing stored: the Settings page's fallbacks (keep playing, bass octave free) hold.
        auto& c = shell();
        auto& pane = dynamic_cast<ScalePage&> (c.scalePage()).pane();
        EXPECT_FALSE (pane.bassOctaveLocked());
        c.toolbar().setPlayMode (SynthCore::PlaybackMode::Toggle, true);
        c.scalePage().keyBar().setKeyPc (0, true);
        pane.playDegree (0);
        ASSERT_TRUE (pane.isPlaying());
        const auto before = pane.playingNotes();
        c.scalePage().keyBar().setKeyPc (2, true);
        EXPECT_TRUE (pane.isPlaying()) << "a key change keeps the chord sounding";
        ASSERT_EQ (pane.playingNotes().size(), before.size());
        // The key moved from 0 to 2, and the chord follows: for example 60 → 62 gives 2. Adding 12
        // keeps the result at 2 when the chord moves down, as in 60 → 50, which gives (−10 + 12) %
        // 12 = 2.
        EXPECT_EQ ((pane.playingNotes().front() - before.front() + 12) % 12, 2);
    }
    // Destroys the shell so the next `shell()` builds a new one that reads the seeded preferences.
    content.reset();

    seed ({ { "keep_playing_on_scale_change", false }, { "bass_octave_lock", true }, { "bass_lock_octave", 4 } });
    auto& c = shell();
    auto& pane = dynamic_cast<ScalePage&> (c.scalePage()).pane();
    EXPECT_TRUE (pane.bassOctaveLocked());
    EXPECT_EQ (pane.bassLockedOctave(), 4);
    c.toolbar().setPlayMode (SynthCore::PlaybackMode::Toggle, true);
    pane.playDegree (1);
    ASSERT_TRUE (pane.isPlaying());
    c.scalePage().keyBar().setKeyPc (3, true);
    // With keep-playing turned off, changing the key stops the chord.
    EXPECT_FALSE (pane.isPlaying()) << "a key change stops the chord when the setting is off";
}

TEST_F (WiringTest, SavedKeyHintsOffReachTheTabsAndTheToolbarAtStart)
{
    for (const bool shown : { false, true })
    {
        SCOPED_TRACE (shown ? "shown" : "hidden");
        // Each pass builds a new shell after seeding, so every start reads only that pass's value.
        content.reset();
        seed ({ { "show_keybinds", shown } });
        auto& c = shell();
        EXPECT_EQ (dynamic_cast<ScalePage&> (c.scalePage()).pane().chordDetails().showsKeybinds(), shown);
        EXPECT_EQ (dynamic_cast<PalettePage&> (c.palettePage()).pane().showKeybinds(), shown);
        EXPECT_EQ (c.toolbar().getShowKeybinds(), shown);
    }
}

TEST_F (WiringTest, AChordPlayedOnOneTabIsTheNextTabsVoiceLeadingReference)
{
    auto& c = shell();
    c.toolbar().setPlayMode (SynthCore::PlaybackMode::Toggle, true);
    auto& scale = dynamic_cast<ScalePage&> (c.scalePage()).pane();
    auto& palette = dynamic_cast<PalettePage&> (c.palettePage()).pane();

    // Selecting Palette key 4 makes its strip's voicing the shared reference, with root pitch
    // class 4, on the Scale tab.
    palette.selectKey (4, true);
    ASSERT_EQ (c.activeSurface(), MainContent::PaletteSurface);
    const auto paletteChord = palette.strip().voicingMidiNotes();
    EXPECT_EQ (scale.chordDetails().autoInversionState().referenceNotes, paletteChord);
    EXPECT_EQ (scale.chordDetails().autoInversionState().rootPc, 4);

    scale.playDegree (3);
    ASSERT_EQ (c.activeSurface(), MainContent::ScaleSurface);
    const auto& details = scale.chordDetails();
    // The reverse: after a Scale chord, the Palette strip's reference is that chord's voicing and
    // root.
    EXPECT_EQ (palette.strip().autoInversionState().referenceNotes, details.voicingMidiNotes())
        << "the palette's next chord leads from the Scale tab's";
    EXPECT_EQ (palette.strip().autoInversionState().rootPc, details.chordRootPc());
}

TEST_F (WiringTest, OnlyAChordPlayedOrShownInViewBecomesTheVoiceLeadingReference)
{
    auto& c = shell();
    c.toolbar().setPlayMode (SynthCore::PlaybackMode::Toggle, true);
    auto& scale = dynamic_cast<ScalePage&> (c.scalePage()).pane();
    auto& palette = dynamic_cast<PalettePage&> (c.palettePage()).pane();
    const auto& reference = scale.chordDetails().autoInversionState();
    ASSERT_EQ (&reference, &palette.strip().autoInversionState()) << "one reference for both tabs";
    palette.selectKey (0, false); // the Palette strip shows a chord of its own

    // G7 on the Scale tab, then D as the key: the hidden Palette strip shows its chord in D again,
    // but the reference stays with the Scale tab, the tab in view.
    scale.keyBar.setIncludeSevenths (true, true);
    scale.playDegree (4);
    ASSERT_EQ (scale.chordDetails().root(), "G");
    EXPECT_EQ (reference.referenceNotes, scale.chordDetails().voicingMidiNotes());
    scale.keyBar.setKeyPc (2, true);
    ASSERT_EQ (palette.keyBar().keyPc(), 2);
    ASSERT_EQ (palette.strip().root(), "D");
    EXPECT_EQ (reference.referenceNotes, scale.chordDetails().voicingMidiNotes());
    EXPECT_EQ (reference.rootPc, scale.chordDetails().chordRootPc()) << "not the hidden strip's D";

    // On the Palette tab it is the other way round, once the Scale tab's chord has stopped (a
    // sounding chord follows the key, and that plays it).
    scale.playDegree (4);
    // In toggle mode, playing the same degree again stops it.
    ASSERT_FALSE (scale.isPlaying());
    c.switchToTab (MainContent::TabID::Palette);
    // Waits until the strip reports itself in view, because the tab switch reaches the pages only
    // through the message loop.
    ASSERT_TRUE (mup::test::ui::settleUntil ([&] { return palette.strip().isInView(); }));
    palette.keyBar().setKeyPc (7, true);
    ASSERT_EQ (scale.keyBar.keyPc(), 7);
    EXPECT_EQ (reference.referenceNotes, palette.strip().voicingMidiNotes());
    EXPECT_EQ (reference.rootPc, palette.strip().chordRootPc());

    // A chord played on a tab out of view (here a MIDI note on the Palette tab while the Scale tab
    // is in view) still leads the next one.
    c.switchToTab (MainContent::TabID::Scale);
    ASSERT_TRUE (mup::test::ui::settleUntil ([&] { return ! palette.strip().isInView(); }));
    // Note 64 at velocity 100 plays on the Palette surface while the Scale tab is in view.
    c.handleMidiNote (64, 100, true);
    ASSERT_EQ (c.activeSurface(), MainContent::PaletteSurface);
    EXPECT_EQ (reference.referenceNotes, palette.strip().voicingMidiNotes());
    EXPECT_EQ (reference.rootPc, palette.strip().chordRootPc());
    // Releases the note so nothing is left sounding after the test.
    c.handleMidiNote (64, 0, false);
}

} // namespace mup::app::test
