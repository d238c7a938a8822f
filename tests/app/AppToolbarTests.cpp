// The application toolbar: setters and the callbacks they raise (or not), mute, the preset select
// and its Delete rules, hosted key bars, the layout of both cards, and the bar in two themes.
#include "app/AppToolbar.h"

#include "persistence/KeybindMap.h"
#include "theme/MupDesign.h"
#include "theme/MupTokens.h"
#include "ui/UiTestKit.h"
#include "ui/browser/KeyScaleToolbar.h"

namespace mup::test::ui
{
using mup::ui::AppToolbar;
using PlayMode = AppToolbar::PlayMode;
using mup::ui::KeyScaleToolbar;

namespace
{

class AppToolbarTest : public UiTest
{
protected:
    /** Every callback of the toolbar, recorded in order. */
    void record (AppToolbar& bar)
    {
        // Each boolean is logged as 0 or 1 through an int cast, so an entry reads "legato 0" or
        // "glide 1"; every expected array in these tests is written in that form.
        bar.onVolumeChange = [this] (int v) { log.add ("volume " + juce::String (v)); };
        bar.onLegatoChange = [this] (bool on) { log.add ("legato " + juce::String ((int) on)); };
        bar.onPortamentoChange = [this] (bool on) { log.add ("glide " + juce::String ((int) on)); };
        bar.onPresetSelected = [this] (const juce::String& name) { log.add ("preset " + name); };
        bar.onSavePreset = [this] { log.add ("save"); };
        bar.onDeletePreset = [this] (const juce::String& name) { log.add ("delete " + name); };
        bar.onRandomVelocityChange = [this] (bool on) { log.add ("randvel " + juce::String ((int) on)); };
        bar.onMidiBassChange = [this] (bool on) { log.add ("bass " + juce::String ((int) on)); };
        bar.onUseFlatsChange = [this] (bool on) { log.add ("flats " + juce::String ((int) on)); };
        // Only two words exist for modes: any mode other than Toggle logs "mode hold", which
        // agrees with OneShot being shown as Hold in PlayModesMapToTwoSegments.
        bar.onPlayModeChange = [this] (PlayMode m) { log.add (m == PlayMode::Toggle ? "mode toggle" : "mode hold"); };
        // "changed" is the summary: the expected logs show it right after each specific callback,
        // and only when a setter is asked to notify.
        bar.onToolbarChanged = [this] { log.add ("changed"); };
        // "playstate" is raised by setters that change how notes play (legato, root bass, play
        // mode), and the tables below expect it even when notify is false.
        bar.onPlayStateChanged = [this] { log.add ("playstate"); };
        bar.onTabSelected = [this] (int i) { log.add ("tab " + juce::String (i)); };
    }

    // One log for the whole test, so a test that checks it more than once clears it between
    // checks.
    juce::StringArray log;
};

} // namespace

TEST_F (AppToolbarTest, StartsInItsInitialState)
{
    AppToolbar bar;
    EXPECT_EQ (bar.volumePercent(), 75);
    EXPECT_FALSE (bar.isMuted());
    EXPECT_TRUE (bar.legato());
    EXPECT_FALSE (bar.portamento());
    EXPECT_TRUE (bar.randomVelocity());
    EXPECT_TRUE (bar.midiBass());
    EXPECT_TRUE (bar.useFlats());
    EXPECT_EQ (bar.playMode(), PlayMode::Toggle);
    EXPECT_TRUE (bar.getShowKeybinds());
    EXPECT_FALSE (bar.presetDelete->isEnabled());
    EXPECT_FALSE (bar.randomVelocityToggle.isVisible());
    EXPECT_FALSE (bar.rootBassToggle.isVisible());
    EXPECT_EQ (bar.presetBar.getParentComponent(), nullptr) << "the Sound page lays the preset bar out";
    EXPECT_EQ (bar.legatoToggle.getKeyHint(), "B");
    EXPECT_EQ (bar.glideToggle.getKeyHint(), "Q");
    EXPECT_EQ (bar.accidentalToggle.getKeyHint(), "X");
    EXPECT_EQ (bar.volumeSlider.valueText(), "75%");
    EXPECT_EQ (bar.naturalHeight(), 148);
}

// Each setter runs on a fresh bar, once silently and once notifying, and the log must match the
// case's own list.
TEST_F (AppToolbarTest, SettersRaiseTheirCallbacksOnlyWhenAskedTo)
{
    struct Case
    {
        // Takes the bar and the notify flag; silent is the log expected without notify, notified
        // the log expected with it.
        std::function<void (AppToolbar&, bool)> set;
        juce::StringArray silent, notified;
    };
    const Case cases[] = {
        { [] (AppToolbar& b, bool n) { b.setVolumePercent (40, n); }, {}, { "volume 40", "changed" } },
        { [] (AppToolbar& b, bool n) { b.setLegato (false, n); }, { "playstate" }, { "playstate", "legato 0", "changed" } },
        { [] (AppToolbar& b, bool n) { b.setMidiBass (false, n); }, { "playstate" }, { "playstate", "bass 0", "changed" } },
        { [] (AppToolbar& b, bool n) { b.setPortamento (true, n); }, {}, { "glide 1", "changed" } },
        { [] (AppToolbar& b, bool n) { b.setRandomVelocity (false, n); }, {}, { "randvel 0", "changed" } },
        { [] (AppToolbar& b, bool n) { b.setUseFlats (false, n); }, {}, { "flats 0", "changed" } },
        { [] (AppToolbar& b, bool n) { b.setPlayMode (PlayMode::Hold, n); }, { "playstate" }, { "playstate", "mode hold", "changed" } },
        { [] (AppToolbar& b, bool n) { b.setShowKeybinds (false, n); }, {}, { "changed" } },
    };
    // A new bar for every run keeps one case's state from turning the next case's set into a
    // no-op. For example, after setLegato (false) a second setLegato (false) would change nothing.
    for (std::size_t i = 0; i < std::size (cases); ++i)
        for (const bool notify : { false, true })
        {
            AppToolbar bar;
            record (bar);
            cases[i].set (bar, notify);
            // Traced for the legato case with notify: "playstate" comes first, then "legato 0",
            // then "changed"; without notify only "playstate" is left.
            EXPECT_EQ (log, notify ? cases[i].notified : cases[i].silent) << "case " << i << " notify " << notify;
            log.clear();
        }
}

// Three modes but two segments: OneShot is shown and reported as Hold, Toggle takes segment 0 and
// Hold segment 1.
TEST_F (AppToolbarTest, PlayModesMapToTwoSegments)
{
    AppToolbar bar;
    const std::pair<PlayMode, PlayMode> table[] = { { PlayMode::Hold, PlayMode::Hold },
                                                    { PlayMode::Toggle, PlayMode::Toggle },
                                                    { PlayMode::OneShot, PlayMode::Hold } };
    for (const auto& [given, shown] : table)
    {
        bar.setPlayMode (given, false);
        EXPECT_EQ (bar.playMode(), shown) << static_cast<int> (given);
        EXPECT_EQ (bar.playModeControl.getSelectedIndex(), shown == PlayMode::Toggle ? 0 : 1);
    }
}

// Ids at or below 1 give Toggle and ids of 2 or more give Hold: 0 and -4 report 1, 3 and 99 report
// 2.
TEST_F (AppToolbarTest, PlayModeIdsAreOneForToggleAndTwoForHold)
{
    const std::pair<int, int> table[] = { { 0, 1 }, { 1, 1 }, { 2, 2 }, { 3, 2 }, { -4, 1 }, { 99, 2 } };
    for (const auto& [given, reported] : table)
        for (const bool notify : { false, true })
        {
            AppToolbar bar;
            // For given 0 and -4 this start already is Toggle, and the expected log is unchanged,
            // so the setter reports even when the mode stays the same.
            bar.setPlayModeId (given == 1 ? 2 : 1, false); // start from the other mode
            record (bar);
            bar.setPlayModeId (given, notify);
            EXPECT_EQ (bar.playModeId(), reported) << given;
            EXPECT_EQ (bar.playMode(), reported == 1 ? PlayMode::Toggle : PlayMode::Hold) << given;
            // The segment index is the id minus one: id 1 selects segment 0, id 2 selects segment
            // 1.
            EXPECT_EQ (bar.playModeControl.getSelectedIndex(), reported - 1) << given;
            juce::StringArray expected ("playstate");
            if (notify)
                expected.addArray ({ reported == 1 ? "mode toggle" : "mode hold", "changed" });
            EXPECT_EQ (log, expected) << given;
            log.clear();
        }
}

// The positional arguments are volume, legato, glide, root bass, show keybinds, flats, play mode
// id and notify, matching the named fields in the next test.
TEST_F (AppToolbarTest, SetStateTakesThePlayModeAsAnId)
{
    AppToolbar bar;
    record (bar);
    bar.setState (30, false, true, false, false, false, 2, false);
    // Three silent "playstate" entries, one each for legato, root bass and play mode.
    EXPECT_EQ (log, juce::StringArray ({ "playstate", "playstate", "playstate" }));
    EXPECT_EQ (bar.volumePercent(), 30);
    EXPECT_FALSE (bar.legato());
    EXPECT_TRUE (bar.portamento());
    EXPECT_FALSE (bar.midiBass());
    EXPECT_FALSE (bar.getShowKeybinds());
    EXPECT_FALSE (bar.useFlats());
    EXPECT_EQ (bar.playModeId(), 2);

    log.clear();
    bar.setState (60, true, false, true, true, true, 0, true);
    EXPECT_EQ (bar.playModeId(), 1);
    // With notify the three "playstate" entries come first, then volume, legato, glide, random
    // velocity, bass and mode, each followed by "changed", in that order.
    EXPECT_EQ (log, juce::StringArray ({ "playstate", "playstate", "playstate", "volume 60", "changed", "legato 1",
                                         "changed", "glide 0", "changed", "randvel 1", "changed", "bass 1", "changed",
                                         "mode toggle", "changed" }));
}

// The same two states as the test above, given as the named state struct with a PlayMode instead
// of an id, must produce the same logs.
TEST_F (AppToolbarTest, SetStateIsSilentWithoutNotifyAndReportsEverythingWithIt)
{
    AppToolbar bar;
    record (bar);
    bar.setState ({ .volume = 30,
                    .legato = false,
                    .glide = true,
                    .rootBass = false,
                    .showKeybinds = false,
                    .flats = false,
                    .playMode = PlayMode::Hold },
                  false);
    EXPECT_EQ (log, juce::StringArray ({ "playstate", "playstate", "playstate" }));
    EXPECT_EQ (bar.volumePercent(), 30);
    EXPECT_FALSE (bar.legato());
    EXPECT_TRUE (bar.portamento());
    EXPECT_FALSE (bar.midiBass());
    EXPECT_FALSE (bar.useFlats());
    EXPECT_EQ (bar.playMode(), PlayMode::Hold);
    EXPECT_EQ (bar.legatoToggle.getKeyHint(), "") << "key hints were turned off";

    log.clear();
    bar.setState ({ .volume = 60,
                    .legato = true,
                    .glide = false,
                    .rootBass = true,
                    .showKeybinds = true,
                    .flats = true,
                    .playMode = PlayMode::Toggle },
                  true);
    EXPECT_EQ (log, juce::StringArray ({ "playstate", "playstate", "playstate", "volume 60", "changed", "legato 1",
                                         "changed", "glide 0", "changed", "randvel 1", "changed", "bass 1", "changed",
                                         "mode toggle", "changed" }));
    // Key hints come back once showKeybinds is true again.
    EXPECT_EQ (bar.legatoToggle.getKeyHint(), "B");
}

TEST_F (AppToolbarTest, UserActionsRaiseCallbacksThenTheSummary)
{
    AppToolbar bar;
    // The bar needs a window of its natural height (148) for the simulated clicks to reach its
    // buttons.
    TestWindow window (bar, 1200, 148, false);
    record (bar);

    click (bar.legatoToggle, centreOf (bar.legatoToggle));
    click (bar.accidentalToggle, centreOf (bar.accidentalToggle));
    EXPECT_EQ (log, juce::StringArray ({ "legato 0", "changed", "flats 0", "changed" }));
    EXPECT_FALSE (bar.legatoToggle.hasKeyboardFocus (true)) << "shortcut keys keep reaching the owner";

    log.clear();
    bar.setTabs ({ "Scale", "Palette", "Sound" });
    // Tabs are numbered from zero, so the centre of the third segment ("Sound") logs "tab 2".
    const auto segment = bar.tabSelector.segmentBounds (2).getCentre();
    click (bar.tabSelector, segment);
    EXPECT_EQ (log, juce::StringArray ({ "tab 2" })) << "no summary for a page change";
}

// The saved volume is 60. A second setMuted (true), or setting 0 while muted, must not overwrite
// it with 0, and unmuting restores 60 without any callback.
TEST_F (AppToolbarTest, MutingKeepsTheFirstSavedVolumeAndUnmutesSilently)
{
    AppToolbar bar;
    record (bar);
    bar.setVolumePercent (60, false);
    bar.setMuted (true);
    EXPECT_EQ (bar.volumePercent(), 0);
    bar.setMuted (true);
    bar.setVolumePercent (0, false);
    bar.setMuted (false);
    EXPECT_EQ (bar.volumePercent(), 60);
    EXPECT_TRUE (log.isEmpty());
}

TEST_F (AppToolbarTest, PresetListSelectsSilentlyAndGuardsInit)
{
    AppToolbar bar;
    record (bar);
    // A name that appears in two cases ("Bass" and "bass") still selects the exact match, and
    // Delete is enabled for any preset other than Init.
    bar.setPresets ({ "Init", "Ambient", "Bass", "bass" }, "Bass");
    EXPECT_EQ (bar.selectedPresetName(), "Bass");
    EXPECT_TRUE (bar.presetDelete->isEnabled());
    // Lookup is case-sensitive, and a name that is not found falls back to "Init", which disables
    // Delete.
    bar.setPresets ({ "Init", "Ambient", "Bass" }, "ambient"); // case differs: not found
    EXPECT_EQ (bar.selectedPresetName(), "Init");
    EXPECT_FALSE (bar.presetDelete->isEnabled());
    // With an empty list nothing is selected and the name is empty.
    bar.setPresets ({}, "Init");
    EXPECT_EQ (bar.selectedPresetName(), "");
    EXPECT_TRUE (log.isEmpty()) << "setPresets never reports a selection";

    // A window is needed for the clicks. Button::triggerClick delivers its click asynchronously,
    // hence settle after each one.
    TestWindow window (bar, 1200, 148, false);
    bar.setPresets ({ "Init", "Ambient" }, "Init");
    bar.presetDelete->triggerClick();
    settle();
    // Right-click is called directly here; with Init selected it must log nothing, like Delete.
    bar.presetCombo->onRightClick();
    EXPECT_TRUE (log.isEmpty()) << "nothing to delete while Init is selected";

    // Combo ids start at 1, so id 2 is "Ambient". Choosing it by hand logs the selection and then
    // the summary.
    bar.presetCombo->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (log, juce::StringArray ({ "preset Ambient", "changed" }));
    EXPECT_TRUE (bar.presetDelete->isEnabled());
    log.clear();
    bar.presetDelete->triggerClick();
    settle();
    bar.presetSave->triggerClick();
    settle();
    EXPECT_EQ (log, juce::StringArray ({ "delete Ambient", "save" }));
}

// The preset bar has no parent in the toolbar, so it is hosted in a window of its own to be
// clicked.
TEST_F (AppToolbarTest, RightClickOnThePresetSelectDeletesWithoutOpeningTheList)
{
    AppToolbar bar;
    bar.presetBar.setSize (400, 28);
    TestWindow window (bar.presetBar, 400, 28, false);
    bar.setPresets ({ "Init", "Pad" }, "Pad");
    record (bar);
    rightClick (*bar.presetCombo, centreOf (*bar.presetCombo));
    EXPECT_EQ (log, juce::StringArray ({ "delete Pad" }));
    // The right-click deletes the selected preset and must leave no popup list open.
    EXPECT_EQ (openMenu(), nullptr);
}

TEST_F (AppToolbarTest, KeyHintsFollowTheKeyTableAndTheShowFlag)
{
    AppToolbar bar;
    bar.setSize (1400, 148);
    const auto wideLegato = bar.legatoToggle.getWidth();
    mup::KeybindMap::instance().set ("legato", juce::KeyPress ('L'));
    settle (20); // the table broadcasts asynchronously
    EXPECT_EQ (bar.legatoToggle.getKeyHint(), "L");

    bar.setShowKeybinds (false, false);
    EXPECT_EQ (bar.legatoToggle.getKeyHint(), "");
    EXPECT_EQ (bar.glideToggle.getKeyHint(), "");
    EXPECT_EQ (bar.accidentalToggle.getKeyHint(), "");
    // Hiding the hints also narrows the toggles, measured against the width the bar had with hints
    // shown.
    EXPECT_LT (bar.legatoToggle.getWidth(), wideLegato);
}

TEST_F (AppToolbarTest, LayoutWithoutAKeyBar)
{
    AppToolbar bar;
    bar.setTabs ({ "Scale", "Palette", "Sound", "FX", "Humanize", "MIDI", "Settings", "About" });
    bar.setSize (1400, 148);
    // The content spans 30 to 1370 in a 1400-wide bar: 30 pixels of margin each side. The cards
    // are inset 16 each side, giving 1400 - 32 = 1368.
    const auto right = 30 + (1400 - 60);
    EXPECT_EQ (bar.cardBounds(), juce::Rectangle<int> (16, 12, 1368, 52));
    EXPECT_EQ (bar.stripBounds(), juce::Rectangle<int> (16, 80, 1368, 52));
    EXPECT_EQ (bar.wordmarkBounds(), juce::Rectangle<int> (30, 18, bar.wordmarkWidth(), 40));
    // The volume slider ends at the right content edge: it spans 1266 to 1370. The beat dot lies
    // 22 pixels to its left, at 1244.
    EXPECT_EQ (bar.volumeSlider.getBounds(), juce::Rectangle<int> (right - 104, 21, 104, 34));
    EXPECT_EQ (bar.beatDotBounds(), juce::Rectangle<int> (right - 126, 33, 10, 10));
    EXPECT_EQ (bar.tabSelector.getBounds(),
               juce::Rectangle<int> (30 + bar.wordmarkWidth() + 12, 22, bar.tabSelector.naturalWidth(), 32));
    EXPECT_EQ (bar.accidentalToggle.getRight(), right);
    EXPECT_EQ (bar.accidentalToggle.getY(), 94);
    // The toggles are placed from the right, each 18 pixels left of the next; the divider sits 12
    // left of the mode control.
    EXPECT_EQ (bar.glideToggle.getRight(), bar.accidentalToggle.getX() - 18);
    EXPECT_EQ (bar.playModeControl.getBounds().getY(), 93);
    EXPECT_EQ (bar.dividerBounds().getRight(), bar.playModeControl.getX() - 12);
    EXPECT_EQ (bar.dividerBounds().getWidth(), 2);

    // The natural width is the wider of the two rows plus the 60 of margins. 80 is the strip's
    // fixed spacing, and 150 that of the top row.
    const auto strip = bar.playModeControl.naturalWidth() + bar.legatoToggle.naturalWidth()
                       + bar.glideToggle.naturalWidth() + bar.accidentalToggle.naturalWidth() + 80;
    const auto top = bar.wordmarkWidth() + bar.tabSelector.naturalWidth() + 150;
    EXPECT_EQ (bar.naturalWidth(), juce::jmax (top, strip) + 60);
}

TEST_F (AppToolbarTest, HostsTheCurrentKeyBarAndItsSelects)
{
    AppToolbar bar;
    KeyScaleToolbar scaleBar (KeyScaleToolbar::Style::Compact);
    KeyScaleToolbar paletteBar (KeyScaleToolbar::Style::Compact);
    bar.setSize (1600, 148);

    bar.addKeyToolbar (scaleBar);
    EXPECT_EQ (bar.currentKeyToolbar(), &scaleBar);
    EXPECT_EQ (scaleBar.keyCombo.getParentComponent(), &bar);
    EXPECT_TRUE (scaleBar.isVisible());
    EXPECT_TRUE (scaleBar.scaleCombo.isVisible());

    paletteBar.keyCombo.setVisible (true);
    bar.addKeyToolbar (paletteBar);
    // Adding a second bar leaves the first one current; nothing about the second changes until
    // showKeyToolbar picks it.
    EXPECT_EQ (bar.currentKeyToolbar(), &scaleBar);
    EXPECT_TRUE (paletteBar.keyCombo.isVisible()) << "left as it was until showKeyToolbar";

    // Switching hides the old bar and its selects, and shows the new bar's.
    bar.showKeyToolbar (&paletteBar);
    EXPECT_FALSE (scaleBar.isVisible());
    EXPECT_FALSE (scaleBar.keyCombo.isVisible());
    EXPECT_TRUE (paletteBar.isVisible());
    EXPECT_TRUE (paletteBar.scaleCombo.isVisible());

    const auto right = 30 + (1600 - 60);
    // At 1600 wide the right edge is 1570. The scale select spans 1282 to 1432, and the key select
    // spans 1210 to 1274, 8 pixels left of it.
    EXPECT_EQ (paletteBar.scaleCombo.getBounds(), juce::Rectangle<int> (right - 138 - 150, 24, 150, 28));
    EXPECT_EQ (paletteBar.keyCombo.getBounds(), juce::Rectangle<int> (right - 138 - 158 - 64, 24, 64, 28));
    // The hosted bar itself sits in the strip row at y 80, from the left content edge.
    EXPECT_EQ (paletteBar.getBounds(), juce::Rectangle<int> (30, 80, paletteBar.hostedWidth(), 52));
    // The top row must also make room for the hosted selects (234 more pixels).
    EXPECT_GE (bar.naturalWidth(), bar.wordmarkWidth() + bar.tabSelector.naturalWidth() + 150 + 234 + 60);
}

TEST_F (AppToolbarTest, NarrowBarShrinksThePiecesPlacedLast)
{
    AppToolbar bar;
    bar.setSize (200, 148); // 140 of content
    EXPECT_EQ (bar.wordmarkBounds().getWidth(), juce::jmin (140, bar.wordmarkWidth()));
    // At 140 of content only the wordmark gets space, clipped to 140; the tabs get width 0.
    EXPECT_EQ (bar.tabSelector.getWidth(), 0);
    bar.setSize (10, 148);
    EXPECT_EQ (bar.wordmarkBounds().getWidth(), 0);
    EXPECT_EQ (bar.accidentalToggle.getWidth(), 0);
    // At 10 pixels everything has width 0, and painting must still succeed.
    paint (bar);
}

TEST_F (AppToolbarTest, PaintedInTwoThemes)
{
    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        AppToolbar bar;
        KeyScaleToolbar keys (KeyScaleToolbar::Style::Compact);
        bar.setTabs ({ "Scale", "Palette", "Sound", "FX", "Humanize", "MIDI", "Settings", "About" });
        bar.addKeyToolbar (keys);
        // At least the natural width, so that no piece is shrunk and the pixels checked below are
        // at their full-size positions.
        bar.setSize (juce::jmax (1500, bar.naturalWidth()), 148);
        bar.setBeatPulse (true);
        const auto image = paint (bar);

        EXPECT_EQ (colourAt (image, 4, 4), MUPColors::COLOR_WINDOW) << theme;
        // The card ends at y 64 and 16 pixels from the right, so x = width - 13 and y = 66 fall
        // just outside it, on the shadow.
        EXPECT_EQ (colourAt (image, bar.getWidth() - 13, 66), MUPColors::COLOR_BORDER) << theme << ": shadow";
        const auto word = bar.wordmarkBounds();
        EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_ACCENT, 4, word)) << theme;
        EXPECT_TRUE (containsColourNear (image, mup::ui::ThemeRegistry::instance().resolve ("text.onActive"), 30, word))
            << theme;
        EXPECT_EQ (colourAt (image, bar.beatDotBounds().getCentreX(), bar.beatDotBounds().getCentreY()),
                   MUPColors::COLOR_ACCENT)
            << theme;
        // Each theme's image is saved so it can be compared by eye.
        savePng (image, juce::String ("toolbar-") + theme);

        // The preset bar is not a child of the toolbar, so it is sized and painted on its own.
        bar.presetBar.setSize (bar.presetBar.naturalWidth(), 28);
        bar.setPresets ({ "Init", "Warm Pad" }, "Warm Pad");
        savePng (paint (bar.presetBar), juce::String ("preset-bar-") + theme);
    }
}

} // namespace mup::test::ui
