// Keys in a real window: the shell keeps the focus, answers the global shortcuts and hands the rest
// to the chord tabs.
#include "DisplayKeyboard.h"
#include "ShellTestSupport.h"

#include "JuceTestSupport.h"
#include "app/PalettePage.h"
#include "app/ScalePage.h"
#include "persistence/KeybindMap.h"
#include "persistence/Prefs.h"
#include "platform/System.h"

#include <set>

using mup::SynthCore;

namespace mup::test::ui
{

namespace
{
// Each test runs against a real window that shows the shell and gives it the keyboard focus, so
// key presses take the same route they would take for a user.
class KeyRoutingTest : public mup::app::test::ShellTest
{
protected:
    // The base SetUp runs first because it creates the shell that `shell()` returns. The window
    // takes the shell's natural size. Focus is grabbed before settling, so the shell already holds
    // it when a test presses its first key.
    void SetUp() override
    {
        mup::app::test::ShellTest::SetUp();
        auto& c = shell();
        window = std::make_unique<TestWindow> (c, c.naturalWidth(), c.naturalHeight());
        c.grabKeyboardFocus();
        settle (20);
    }

    // The window is destroyed first, while the shell it displays still exists; the base TearDown
    // then clears the rest.
    void TearDown() override
    {
        window.reset();
        mup::app::test::ShellTest::TearDown();
    }

    // Lives from SetUp to TearDown; the focus and key routing that every test depends on come from
    // this window.
    std::unique_ptr<TestWindow> window;
};
// Reduces MIDI note numbers to pitch classes (note mod 12), dropping octave and duplicates. For
// example, 62, 65, 69 and 72 give {0, 2, 5, 9}.
std::set<int> pitchClasses (const std::vector<int>& notes)
{
    std::set<int> pcs;
    for (int n : notes)
        pcs.insert (n % 12);
    return pcs;
}
} // namespace

// Toggle mode keeps the chord sounding after the digit is pressed, so the notes can be read back.
// The key is set to C (pitch class 0) with the Major scale before the digit is pressed.
TEST_F (KeyRoutingTest, DigitsPlayTheScaleTabAndArrowsReVoice)
{
    content->toolbar().setPlayMode (SynthCore::PlaybackMode::Toggle, true);
    content->scalePage().keyBar().setKeyPc (0, true);
    content->scalePage().keyBar().setScaleName ("Major", true);
    EXPECT_TRUE (pressKey ('2'));
    EXPECT_EQ (content->activeSurface(), mup::app::MainContent::ScaleSurface);
    // Degree 2 of C major with its seventh: D, F, A and C, the bass on D.
    const auto first = soundingMidiNotes();
    ASSERT_FALSE (first.empty());
    EXPECT_EQ (pitchClasses (first), (std::set<int> { 0, 2, 5, 9 }));
    EXPECT_EQ (first.front() % 12, 2);

    // The right arrow must be consumed and must change the voicing: the same pitch classes, in
    // different notes.
    EXPECT_TRUE (pressKey (juce::KeyPress::rightKey));
    const auto revoiced = soundingMidiNotes();
    EXPECT_EQ (pitchClasses (revoiced), (std::set<int> { 0, 2, 5, 9 }));
    EXPECT_NE (revoiced, first);
}

// A mouse click on a toolbar toggle must not move keyboard focus off the shell. Afterwards '1'
// must still play degree 1 of C major with its seventh: C, E, G and B, which is {0, 4, 7, 11}.
TEST_F (KeyRoutingTest, ClickingAControlLeavesTheKeysWithTheShell)
{
    content->toolbar().setPlayMode (SynthCore::PlaybackMode::Toggle, true);
    content->scalePage().keyBar().setKeyPc (0, true);
    content->scalePage().keyBar().setScaleName ("Major", true);
    click (content->toolbar().legatoToggle, centreOf (content->toolbar().legatoToggle));
    settle (20);
    EXPECT_EQ (focusedComponent(), content.get());
    EXPECT_TRUE (pressKey ('1'));
    EXPECT_EQ (pitchClasses (soundingMidiNotes()), (std::set<int> { 0, 4, 7, 11 }));
}

// The undo step does nothing, and its undo lambda counts calls. With a text editor focused, Cmd+Z
// must stay with the editor and leave the count at 0. Once the shell has focus again, the same
// keys must run the shared undo exactly once.
TEST_F (KeyRoutingTest, TextFieldsKeepTheirKeysAndTheirUndo)
{
    int undone = 0;
    content->undoManager().do_ ([] {}, [&] { ++undone; }, "Palette edit");
    juce::TextEditor field;
    content->scalePage().addAndMakeVisible (field);
    field.setBounds (10, 10, 200, 24);
    field.grabKeyboardFocus();
    settle (20);
    ASSERT_EQ (focusedComponent(), &field);

    // The return value is not checked here; the only point is that the shell's undo does not run.
    pressKey ('z', juce::ModifierKeys::commandModifier);
    EXPECT_EQ (undone, 0);
    content->grabKeyboardFocus();
    EXPECT_TRUE (pressKey ('z', juce::ModifierKeys::commandModifier));
    EXPECT_EQ (undone, 1);
}

// Traces `value` through the shared undo stack: the do gives 1, Ctrl+Z gives 0, Ctrl+Shift+Z
// redoes to 1, Ctrl+Z gives 0, and Ctrl+Y redoes to 1. Both redo chords therefore reach the same
// step. The final Ctrl+Y finds the redo stack empty.
TEST_F (KeyRoutingTest, UndoAndRedoWalkTheSharedSteps)
{
    int value = 0;
    content->undoManager().do_ ([&] { value = 1; }, [&] { value = 0; }, "Palette edit");
    EXPECT_TRUE (pressShortcut ("ctrl + Z"));
    EXPECT_EQ (value, 0);
    EXPECT_TRUE (pressShortcut ("ctrl + shift + Z"));
    EXPECT_EQ (value, 1);
    EXPECT_TRUE (pressShortcut ("ctrl + Z"));
    EXPECT_TRUE (pressShortcut ("ctrl + Y"));
    EXPECT_EQ (value, 1);
    EXPECT_TRUE (pressShortcut ("ctrl + Y")) << "nothing to redo still counts as handled";
}

// Each global key must change both the synth's state and the matching control on screen. Escape
// toggles mute on and off, 'q' turns portamento on, and 'b' flips legato from whatever it started
// as.
TEST_F (KeyRoutingTest, GlobalShortcutsActOnTheirTargets)
{
    pressKey (juce::KeyPress::escapeKey);
    EXPECT_TRUE (synth->muted);
    EXPECT_TRUE (content->toolbar().isMuted());
    pressKey (juce::KeyPress::escapeKey);
    EXPECT_FALSE (synth->muted);

    pressKey ('q');
    EXPECT_TRUE (synth->portamentoEnabled);
    EXPECT_TRUE (content->toolbar().portamento());

    const bool legato = content->toolbar().legato();
    pressKey ('b');
    EXPECT_NE (content->toolbar().legato(), legato);
    EXPECT_EQ (synth->legato, content->toolbar().legato());

    pressKey ('z');
    // `prefsLoad` reads the stored preferences, so the jazz-symbol toggle must be persisted as
    // well as shown on both pages.
    EXPECT_TRUE (std::get<bool> (mup::prefsLoad().at ("use_jazz_symbols")));
    EXPECT_TRUE (content->settingsPage().useJazzSymbols()) << "the Settings page's switch follows the shortcut";
    EXPECT_TRUE (dynamic_cast<mup::app::ScalePage&> (content->scalePage()).pane().chordDetails().useJazzSymbols());
    pressKey ('z');
    EXPECT_FALSE (std::get<bool> (mup::prefsLoad().at ("use_jazz_symbols")));
    EXPECT_FALSE (content->settingsPage().useJazzSymbols());

    // Ctrl with a digit selects a tab directly: 5 selects Humanize and 8 selects Fx.
    pressShortcut ("ctrl + 5");
    settle (20);
    EXPECT_EQ (content->tabs().currentTabId(), mup::ui::MupTabbedComponent::Humanize);
    pressShortcut ("ctrl + 8");
    EXPECT_EQ (content->tabs().currentTabId(), mup::ui::MupTabbedComponent::Fx);
}

TEST_F (KeyRoutingTest, TabShortcutsWorkAsTheX11ServerDeliversThem)
{
    // With Ctrl held the server turns the characters 2 to 7 into control characters, for which the
    // framework reports the digit as the key code, and 8 into DEL, which it reports as key 127.
    using Tab = mup::ui::MupTabbedComponent;
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    // Each entry holds the key code, the character and the tab it must select, in the shapes that
    // the comment above describes.
    const std::tuple<int, juce::juce_wchar, Tab::TabID> delivered[] {
        { '2', 0, Tab::Palette },
        { '3', 0x1b, Tab::Sound },
        { '4', 0x1c, Tab::Midi },
        { '5', 0x1d, Tab::Humanize },
        { '6', 0x1e, Tab::Settings },
        { '7', 0x1f, Tab::About },
        { 0x7f, 0x7f, Tab::Fx },
        { '1', '1', Tab::Scale },
    };
    // Each delivered press must be consumed and must switch the tab. The '1' entry comes last, so
    // the loop ends on the Scale tab, which the Delete check below relies on.
    for (const auto& [code, character, tab] : delivered)
    {
        SCOPED_TRACE (code);
        EXPECT_TRUE (pressKey (juce::KeyPress (code, ctrl, character)));
        EXPECT_EQ (content->tabs().currentTabId(), tab);
    }
    // Delete itself (its own key code) is no tab key.
    EXPECT_FALSE (pressKey (juce::KeyPress (juce::KeyPress::deleteKey, ctrl, 0x7f)));
    // The tab is still Scale, left there by the loop's last entry, so Delete changed nothing.
    EXPECT_EQ (content->tabs().currentTabId(), Tab::Scale);
}

// With the default binding, 'r' reports a delta of +1. Shift+R does not match that binding,
// because Shift only matches a binding that includes Shift.
TEST_F (KeyRoutingTest, CycleThemeMovesForwardAndShiftOnlyMatchesABindingWithShift)
{
    std::vector<int> deltas;
    content->setOnCycleTheme ([&] (int d) { deltas.push_back (d); });
    pressKey ('r');
    EXPECT_EQ (deltas, (std::vector<int> { 1 }));
    EXPECT_FALSE (content->processGlobalShortcut (juce::KeyPress ('R', juce::ModifierKeys::shiftModifier, 'R')));

    // The binding is stored with character 0, while the press below carries 'T'. The match
    // therefore does not depend on the character. This press reports -1.
    mup::KeybindMap::instance().set ("cycle_theme", juce::KeyPress ('T', juce::ModifierKeys::shiftModifier, 0));
    EXPECT_TRUE (content->processGlobalShortcut (juce::KeyPress ('T', juce::ModifierKeys::shiftModifier, 'T')));
    EXPECT_EQ (deltas, (std::vector<int> { 1, -1 }));
    // `KeybindMap` is a shared singleton, so the default bindings are restored for the tests that
    // follow.
    mup::KeybindMap::instance().resetAll();
}

// ']' raises the key by one semitone (0 to 1) and '[' lowers it (1 to 0). The palette page's key
// bar must follow each change made on the scale page.
TEST_F (KeyRoutingTest, BracketsChangeTheKeyAndThePaletteBarFollows)
{
    content->scalePage().keyBar().setKeyPc (0, true);
    EXPECT_TRUE (pressKey (']'));
    EXPECT_EQ (content->scalePage().keyBar().keyPc(), 1);
    EXPECT_EQ (content->palettePage().keyBar().keyPc(), 1);
    EXPECT_TRUE (pressKey ('['));
    EXPECT_EQ (content->palettePage().keyBar().keyPc(), 0);
}

TEST_F (KeyRoutingTest, HoldModeReleasesWhenTheKeyGoesUp)
{
    content->scalePage().keyBar().setKeyPc (0, true);
    content->scalePage().keyBar().setScaleName ("Major", true);
    // The key-down query is replaced with one that reads `down`, so the test decides whether the
    // digit key counts as still held.
    auto& scale = dynamic_cast<mup::app::ScalePage&> (content->scalePage());
    bool down = true;
    scale.pane().setKeyDownQuery ([&] (int) { return down; });
    content->toolbar().setPlayMode (SynthCore::PlaybackMode::Hold, true);

    // Degree 5 of C major: G, B and D sound (with the seventh, F).
    const auto isDominantOfC = [] (const std::vector<int>& notes) {
        std::set<int> pcs;
        for (int n : notes)
            pcs.insert (n % 12);
        return pcs.count (7) && pcs.count (11) && pcs.count (2) && ! pcs.count (0);
    };
    pressKey ('5');
    EXPECT_TRUE (isDominantOfC (soundingMidiNotes()));
    // After 100 ms of message pumping the chord must still sound, because the key still reads as
    // held.
    mup::test::pumpMessagesFor (100);
    EXPECT_TRUE (isDominantOfC (soundingMidiNotes()));
    down = false;
    // Once the key reads as released, the notes must stop within the pump's wait, and no surface
    // stays active.
    ASSERT_TRUE (mup::test::pumpMessagesUntil ([&] { return soundingMidiNotes().empty(); }));
    EXPECT_EQ (content->activeSurface(), mup::app::MainContent::None);
}

// Both print controls must show the same tooltip, built from the platform's name for the command
// key. Everywhere but macOS that name is Ctrl.
TEST_F (KeyRoutingTest, BothPrintButtonsNameTheCommandKeyAsItIsPressedHere)
{
    auto& scale = dynamic_cast<mup::app::ScalePage&> (content->scalePage()).pane();
    auto& palette = dynamic_cast<mup::app::PalettePage&> (content->palettePage()).pane();
    juce::Button* palettePrint = nullptr;
    // Finds the palette's print button by its text. If several children carry that text, the last
    // one found wins.
    for (auto* child : palette.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == "Print")
            palettePrint = button;
    ASSERT_NE (palettePrint, nullptr);

    const auto expected = "Save a chord sheet to print (" + mup::platform::commandKeyName() + "+P)";
    EXPECT_EQ (scale.printControl().getTooltip(), expected);
    EXPECT_EQ (palettePrint->getTooltip(), expected);
#if ! JUCE_MAC
    EXPECT_EQ (expected, "Save a chord sheet to print (Ctrl+P)");
#endif
}

/** Keys typed through the display server, the binding that must answer them, and the one that a
    modifier lost (or AltGr taken for Alt) would meet instead. */
struct TypedBinding
{
    // Label used in the failure trace.
    const char* what;
    // Layout name handed to `ScopedKeyboardLayout`.
    const char* layout;
    juce::StringArray typed; // xdotool's arguments
    // Description of the key that must toggle mute.
    const char* bound;
    // Key bound to portamento; if the modifiers are misread, this binding is the one that would
    // fire.
    const char* misread;
};

// For every case, the typed keys must toggle mute and leave portamento alone, whatever order the
// modifiers go down and come up in.
TEST_F (KeyRoutingTest, KeysWithAltRunTheActionBoundToThemWhateverTheOrderOfTheModifiers)
{
    const TypedBinding cases[] = {
        { "Shift, then Alt, A", "us", { "keydown", "shift", "keydown", "alt", "key", "a", "keyup", "alt", "keyup", "shift" }, "shift + alt + A", "shift + A" },
        { "Alt, then Shift, A", "us", { "keydown", "alt", "keydown", "shift", "key", "a", "keyup", "shift", "keyup", "alt" }, "shift + alt + A", "shift + A" },
        { "Shift, then Alt, /", "us", { "keydown", "shift", "keydown", "alt", "key", "slash", "keyup", "shift", "keyup", "alt" }, "shift + alt + ?", "shift + ?" },
        { "Alt, then Shift, /", "us", { "keydown", "alt", "keydown", "shift", "key", "slash", "keyup", "alt", "keyup", "shift" }, "shift + alt + ?", "shift + ?" },
        { "Shift, then Alt, F5", "us", { "keydown", "shift", "keydown", "alt", "key", "F5", "keyup", "alt", "keyup", "shift" }, "shift + alt + F5", "shift + F5" },
        { "Alt, then Shift, F5", "us", { "keydown", "alt", "keydown", "shift", "key", "F5", "keyup", "shift", "keyup", "alt" }, "shift + alt + F5", "shift + F5" },
        { "Alt, A", "us", { "keydown", "alt", "key", "a", "keyup", "alt" }, "alt + A", "A" },
        { "Ctrl, then Alt, A", "us", { "keydown", "ctrl", "keydown", "alt", "key", "a", "keyup", "alt", "keyup", "ctrl" }, "ctrl + alt + A", "ctrl + A" },
        { "Alt, then Ctrl, A", "us", { "keydown", "alt", "keydown", "ctrl", "key", "a", "keyup", "ctrl", "keyup", "alt" }, "ctrl + alt + A", "ctrl + A" },
        // AltGr types a character of its own on a German layout, without Alt.
        { "AltGr, Q", "de", { "keydown", "ISO_Level3_Shift", "key", "q", "keyup", "ISO_Level3_Shift" }, "@", "alt + @" },
    };
    auto& bindings = mup::KeybindMap::instance();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The layout applies only to this iteration and is restored when it goes out of scope.
        const mup::app::test::ScopedKeyboardLayout layout (c.layout);
        ASSERT_TRUE (layout.isSet()) << "setxkbmap and xkbcomp are needed";
        // Resetting first stops the previous case's two bindings from lingering.
        bindings.resetAll();
        bindings.set ("mute", juce::KeyPress::createFromDescription (c.bound));
        bindings.set ("portamento", juce::KeyPress::createFromDescription (c.misread));
        // The states are recorded beforehand because mute is a toggle: the check is for a change,
        // not for a particular value.
        const bool muted = synth->muted;
        const bool portamento = synth->portamentoEnabled;

        ASSERT_TRUE (mup::app::test::xdotool (c.typed)) << "xdotool is missing";
        // One key press runs one action at most: the bound one, or the one a misreading meets.
        EXPECT_TRUE (settleUntil ([&] { return synth->muted != muted; })) << "the action bound to " << c.bound;
        EXPECT_EQ (synth->portamentoEnabled, portamento) << "the action bound to " << c.misread;
        // No modifier key stays down for the framework once all are up.
        EXPECT_TRUE (settleUntil ([] { return ! juce::ModifierKeys::currentModifiers.isAnyModifierKeyDown(); }));
    }
    // Restores the singleton's default bindings after the loop.
    bindings.resetAll();
}

} // namespace mup::test::ui
