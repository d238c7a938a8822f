// The key-binding editor: title case, grouping, the one- and two-column layouts, capture by a click
// on a key box and the keys it accepts, refuses and cancels with, typed as events of the window or
// through the display server.
#include "DisplayKeyboard.h"
#include "app/KeybindEditorContent.h"
#include "app/MediaKeys.h"

#include "persistence/KeybindMap.h"
#include "theme/MupDesign.h"
#include "ui/UiTestKit.h"

#include <regex>

namespace mup::test::ui
{
using mup::KeybindMap;
using mup::app::test::ScopedKeyboardLayout;
using mup::ui::KeybindEditorContent;
using mup::ui::KeybindRow;

namespace
{

class KeybindEditorTest : public UiTest
{
protected:
    void TearDown() override
    {
        KeybindMap::instance().resetAll();
        UiTest::TearDown();
    }

    KeybindRow& row (KeybindEditorContent& editor, const std::string& id)
    {
        for (auto& r : editor.getRows())
            if (r->getActionId() == id)
                return *r;
        throw std::runtime_error ("no row " + id);
    }

    juce::Point<float> keyBoxCentre (KeybindRow& r) { return r.keyBoxBounds().getCentre().toFloat(); }

    /** The editor filled, 800 wide at its full height, in a window of its own. */
    static std::unique_ptr<TestWindow> show (KeybindEditorContent& editor)
    {
        editor.rebuild();
        editor.setSize (800, 10);
        editor.setSize (800, editor.contentHeight());
        return std::make_unique<TestWindow> (editor, 800, editor.getHeight());
    }
};

} // namespace

TEST (TitleCase, CapitalisesAllButJoiningWordsAfterTheFirst)
{
    const std::pair<const char*, const char*> table[] = {
        { "Switch to Scale tab", "Switch to Scale Tab" },
        { "Scale visible on fret 12", "Scale Visible on Fret 12" },
        { "the end of it", "The End of It" },
        { "a or an", "A or an" },
        { "Toggle fretboard handedness", "Toggle Fretboard Handedness" },
        { "two  blanks", "Two  Blanks" },
        { "keep ALL caps and mIxed", "Keep ALL Caps and MIxed" },
        { "To", "To" },
        { "on To", "On To" }, // the comparison is case-sensitive
        { "", "" },
    };
    for (const auto& [in, out] : table)
        EXPECT_EQ (mup::ui::titleCase (juce::String::fromUTF8 (in)), juce::String::fromUTF8 (out)) << in;
}

TEST_F (KeybindEditorTest, OneHeaderPerGroupAndOneRowPerActionInTableOrder)
{
    KeybindEditorContent editor;
    editor.rebuild();
    const auto& entries = KeybindMap::instance().entries();
    ASSERT_EQ (editor.getRows().size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ (editor.getRows()[i]->getActionId(), entries[i].id);

    ASSERT_EQ (editor.getHeaders().size(), 3u);
    EXPECT_EQ (editor.getHeaders()[0]->label().getText(), "Global");
    EXPECT_EQ (editor.getHeaders()[1]->label().getText(), "Chords");
    EXPECT_EQ (editor.getHeaders()[2]->label().getText(), "Synth");

    EXPECT_EQ (row (editor, "tab_chords").descriptionLabel().getText(), "Switch to Scale Tab");
    EXPECT_EQ (row (editor, "play").keyLabel().getText(), "Space");
    EXPECT_EQ (row (editor, "inversion_up").keyLabel().getText(), juce::String::fromUTF8 ("\xe2\x86\x92"));
}

TEST_F (KeybindEditorTest, MediaKeysShowTheirNames)
{
    KeybindMap::instance().set ("mute", juce::KeyPress (juce::KeyPress::stopKey));
    KeybindMap::instance().set ("legato", juce::KeyPress (juce::KeyPress::rewindKey));
    KeybindEditorContent editor;
    editor.rebuild();
    EXPECT_EQ (row (editor, "mute").keyLabel().getText(), "stop");
    EXPECT_EQ (row (editor, "legato").keyLabel().getText(), "rewind");
}

TEST_F (KeybindEditorTest, AMediaKeyTypedOnTheKeyboardIsCaptured)
{
    KeybindEditorContent editor;
    const auto window = show (editor);
    ASSERT_TRUE (window->hasFocus());
    const mup::app::MediaKeys mediaKeys (window->host());

    auto& legato = row (editor, "legato");
    click (legato, keyBoxCentre (legato));
    ASSERT_EQ (editor.capturingAction(), "legato");

    // Typed through the display server, where the framework alone drops it.
    juce::ChildProcess xdotool;
    ASSERT_TRUE (xdotool.start (juce::StringArray { "xdotool", "key", "XF86AudioPlay" })) << "xdotool is missing";
    xdotool.waitForProcessToFinish (10000);
    EXPECT_TRUE (settleUntil ([] { return KeybindMap::instance().get ("legato") == juce::KeyPress (juce::KeyPress::playKey); }));
    EXPECT_EQ (legato.keyLabel().getText(), "play");
    EXPECT_TRUE (editor.capturingAction().empty());
}

TEST (MediaKeySymbols, EachMediaKeyIsOneOfTheFrameworksFourAndNoOtherKeyIs)
{
    using K = juce::KeyPress;
    const std::pair<unsigned long, std::optional<int>> symbols[] {
        { 0x1008FF14, K::playKey },        // play
        { 0x1008FF31, K::playKey },        // pause
        { 0x1008FF15, K::stopKey },        // stop
        { 0x1008FF17, K::fastForwardKey }, // next
        { 0x1008FF97, K::fastForwardKey }, // forward
        { 0x1008FF16, K::rewindKey },      // previous
        { 0x1008FF3E, K::rewindKey },      // rewind
        { 0x1008FF12, std::nullopt },      // mute: the system's volume, not a key of ours
        { 0x0061, std::nullopt },          // a
        { 0xFFBE, std::nullopt },          // F1
    };
    for (const auto& [symbol, code] : symbols)
        EXPECT_EQ (mup::app::MediaKeys::keyCodeForSymbol (symbol), code) << std::hex << symbol;
}

TEST_F (KeybindEditorTest, GroupsStackBelow760AndSplitIntoTwoColumnsFrom760)
{
    KeybindEditorContent editor;
    editor.rebuild();

    const auto narrow = editor.layoutGroups (759);
    ASSERT_EQ (narrow.size(), 3u);
    EXPECT_EQ (narrow[0], juce::Rectangle<int> (0, 0, 759, 426));
    EXPECT_EQ (narrow[1], juce::Rectangle<int> (0, 438, 759, 486));
    EXPECT_EQ (narrow[2], juce::Rectangle<int> (0, 936, 759, 66));

    // Total 1014: the middle of "Chords" (438 + 243) lies past 507, so it opens the second column.
    const auto wide = editor.layoutGroups (760);
    ASSERT_EQ (wide.size(), 3u);
    EXPECT_EQ (wide[0], juce::Rectangle<int> (0, 0, 374, 426));
    EXPECT_EQ (wide[1], juce::Rectangle<int> (386, 0, 374, 486));
    EXPECT_EQ (wide[2], juce::Rectangle<int> (386, 498, 374, 66));

    editor.setSize (760, 10);
    EXPECT_EQ (editor.contentHeight(), 564);
    editor.resized();
    EXPECT_EQ (editor.getHeaders()[1]->getBounds(), juce::Rectangle<int> (396, 5, 354, 26));
    EXPECT_EQ (row (editor, "play").getBounds(), juce::Rectangle<int> (396, 31, 354, 30));
    EXPECT_EQ (row (editor, "play").keyBoxBounds(), juce::Rectangle<int> (234, 4, 120, 22));
}

TEST_F (KeybindEditorTest, ClickOnAKeyBoxCapturesTheNextKey)
{
    KeybindEditorContent editor;
    const auto window = show (editor);
    int changes = 0;
    editor.onChanged = [&] { ++changes; };

    auto& legato = row (editor, "legato");
    click (legato, keyBoxCentre (legato));
    EXPECT_EQ (editor.capturingAction(), "legato");
    EXPECT_EQ (legato.keyLabel().getText(), "[press key...]");
    EXPECT_TRUE (editor.hasKeyboardFocus (false));

    EXPECT_TRUE (pressKey ('A', juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (KeybindMap::instance().get ("legato"), juce::KeyPress ('A', juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ (legato.keyLabel().getText(),
               KeybindMap::keyDescription (juce::KeyPress ('A', juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (editor.capturingAction().empty());
    EXPECT_FALSE (legato.isCapturing());
    EXPECT_EQ (changes, 1);
}

TEST_F (KeybindEditorTest, ACapturedKeyShowsAsItWillAfterTheBindingsAreSavedAndReadBack)
{
    using K = juce::KeyPress;
    using M = juce::ModifierKeys;
    // Keys as the keyboard hands them over: with the character they type, letters in the case the
    // modifiers give them. The framework describes any key that types '/' as "/" alone, whatever
    // the modifiers (on many layouts '/' is typed with Shift).
    const struct
    {
        int code;
        int shiftedCode;
        bool types;
    } keys[] = {
        { '/', '/', true },
        { 'k', 'K', true },
        { K::spaceKey, K::spaceKey, true },
        { K::F5Key, K::F5Key, false },
        { K::upKey, K::upKey, false },
    };
    const int modifierSets[] = { 0, M::shiftModifier, M::altModifier, M::shiftModifier | M::altModifier };

    KeybindEditorContent editor;
    const auto window = show (editor);
    auto& bindings = KeybindMap::instance();
    for (const auto& k : keys)
        for (const int modifiers : modifierSets)
        {
            const auto code = (modifiers & M::shiftModifier) != 0 ? k.shiftedCode : k.code;
            const K pressed (code, M (modifiers), k.types ? (juce::juce_wchar) code : 0);
            SCOPED_TRACE (pressed.getTextDescription() + " with modifiers " + juce::String (modifiers));

            bindings.resetAll();
            editor.rebuild();
            auto& captureRow = row (editor, "legato");
            click (captureRow, keyBoxCentre (captureRow));
            ASSERT_TRUE (pressKey (pressed));
            const auto shownOnCapture = captureRow.keyLabel().getText();

            // What a save and the next start make of it.
            ASSERT_TRUE (bindings.saveToFile());
            bindings.resetAll();
            bindings.loadFromFile();
            bindings.migrateLegacyDefaults();
            ASSERT_TRUE (KeybindMap::sameKey (bindings.get ("legato"), pressed));
            editor.rebuild();
            EXPECT_EQ (shownOnCapture, row (editor, "legato").keyLabel().getText());
        }
}

/** Modifier keys typed with xdotool around a key: the order they go down in and the order they
    come up in. */
struct ModifierOrder
{
    const char* what;
    juce::StringArray down;
    juce::StringArray up;
};

const ModifierOrder kShiftAndAltOrders[] = {
    { "Shift, then Alt; Alt up first", { "keydown", "shift", "keydown", "alt" }, { "keyup", "alt", "keyup", "shift" } },
    { "Shift, then Alt; Shift up first", { "keydown", "shift", "keydown", "alt" }, { "keyup", "shift", "keyup", "alt" } },
    { "Alt, then Shift; Shift up first", { "keydown", "alt", "keydown", "shift" }, { "keyup", "shift", "keyup", "alt" } },
    { "Alt, then Shift; Alt up first", { "keydown", "alt", "keydown", "shift" }, { "keyup", "alt", "keyup", "shift" } },
};

/** A letter, a key whose character Shift changes, and a key that types nothing, each with Shift and
    Alt on the US layout (xdotool key name, the key bound). */
const std::pair<const char*, const char*> kShiftAltKeys[] = {
    { "a", "shift + alt + A" },
    { "slash", "shift + alt + ?" },
    { "F5", "shift + alt + F5" },
};

/** xdotool's arguments for a key typed inside the order's modifiers. */
juce::StringArray typedWithin (const ModifierOrder& order, const char* key)
{
    auto arguments = order.down;
    arguments.addArray (juce::StringArray { "key", key });
    arguments.addArray (order.up);
    return arguments;
}

bool noModifierKeyDown()
{
    return ! juce::ModifierKeys::currentModifiers.isAnyModifierKeyDown();
}

/** Whether the display's US layout gives the Alt key Meta_L at its Shift level, the case where the
    order of Shift and Alt mattered. */
bool altKeyTypesMetaWithShift()
{
    return std::regex_search (ScopedKeyboardLayout::currentKeymap().toStdString(),
                              std::regex (R"(key <LALT> \{\s*\[\s*Alt_L,\s*Meta_L\s*\])"));
}

TEST_F (KeybindEditorTest, ShiftAndAltAreOneBindingWhicheverGoesDownFirst)
{
    const ScopedKeyboardLayout layout ("us");
    ASSERT_TRUE (layout.isSet()) << "setxkbmap and xkbcomp are needed";
    ASSERT_TRUE (altKeyTypesMetaWithShift()) << ScopedKeyboardLayout::currentKeymap();

    KeybindEditorContent editor;
    const auto window = show (editor);
    ASSERT_TRUE (window->hasFocus());
    auto& bindings = KeybindMap::instance();
    for (const auto& [keyName, bound] : kShiftAltKeys)
        for (const auto& order : kShiftAndAltOrders)
        {
            SCOPED_TRACE (juce::String (keyName) + ", " + order.what);
            bindings.resetAll();
            editor.rebuild();
            auto& legato = row (editor, "legato");
            click (legato, keyBoxCentre (legato));
            ASSERT_EQ (editor.capturingAction(), "legato");

            ASSERT_TRUE (mup::app::test::xdotool (typedWithin (order, keyName))) << "xdotool is missing";
            ASSERT_TRUE (settleUntil ([&] { return editor.capturingAction().empty(); }));
            const auto expected = juce::KeyPress::createFromDescription (bound);
            EXPECT_EQ (bindings.get ("legato"), expected);
            EXPECT_EQ (row (editor, "legato").keyLabel().getText(), juce::String (bound));
            ASSERT_TRUE (bindings.saveToFile());
            EXPECT_TRUE (juce::File (KeybindMap::keybindsFilePath())
                             .loadFileAsString()
                             .contains (juce::String ("\"legato\": \"") + bound + "\""));
            // Neither key stays down for the framework once both are up.
            EXPECT_TRUE (settleUntil (noModifierKeyDown));
        }
}

TEST_F (KeybindEditorTest, AltAloneCtrlWithAltAndAltGrCharactersAreCapturedAsTheyAre)
{
    const auto capture = [this] (KeybindEditorContent& editor, const juce::StringArray& typed) {
        KeybindMap::instance().resetAll();
        editor.rebuild();
        auto& legato = row (editor, "legato");
        click (legato, keyBoxCentre (legato));
        EXPECT_EQ (editor.capturingAction(), "legato");
        // A key that is captured, typed after the keys under test, so that they were surely handled
        // when it is.
        auto arguments = typed;
        arguments.addArray (juce::StringArray { "key", "k" });
        EXPECT_TRUE (mup::app::test::xdotool (arguments)) << "xdotool is missing";
        EXPECT_TRUE (settleUntil ([&] { return editor.capturingAction().empty(); }));
        EXPECT_TRUE (settleUntil (noModifierKeyDown));
        return KeybindMap::instance().get ("legato");
    };

    KeybindEditorContent editor;
    const auto window = show (editor);
    ASSERT_TRUE (window->hasFocus());
    const auto keymapBefore = ScopedKeyboardLayout::currentKeymap();
    {
        const ScopedKeyboardLayout layout ("us");
        ASSERT_TRUE (layout.isSet()) << "setxkbmap and xkbcomp are needed";
        // Alt alone is captured with its key; the "k" after it then goes nowhere.
        EXPECT_EQ (capture (editor, { "keydown", "alt", "key", "a", "keyup", "alt" }), juce::KeyPress::createFromDescription ("alt + A"));
        // Ctrl with Alt stays an application shortcut in either order: the capture takes the "k".
        EXPECT_EQ (capture (editor, { "keydown", "ctrl", "keydown", "alt", "key", "a", "keyup", "alt", "keyup", "ctrl" }),
                   juce::KeyPress ('K', juce::ModifierKeys::noModifiers, 0));
        EXPECT_EQ (capture (editor, { "keydown", "alt", "keydown", "ctrl", "key", "a", "keyup", "ctrl", "keyup", "alt" }),
                   juce::KeyPress ('K', juce::ModifierKeys::noModifiers, 0));
    }
    {
        // A German layout types '@' with AltGr and Q: the character alone, no Alt.
        const ScopedKeyboardLayout layout ("de");
        ASSERT_TRUE (layout.isSet()) << "setxkbmap and xkbcomp are needed";
        EXPECT_EQ (capture (editor, { "keydown", "ISO_Level3_Shift", "key", "q", "keyup", "ISO_Level3_Shift" }),
                   juce::KeyPress ('@', juce::ModifierKeys::noModifiers, 0));
    }
    EXPECT_EQ (ScopedKeyboardLayout::currentKeymap(), keymapBefore) << "the display's own layout is back";
}

TEST_F (KeybindEditorTest, KeyOfAnotherActionIsBoundWithoutTouchingThatAction)
{
    KeybindEditorContent editor;
    editor.rebuild();
    editor.beginCapture ("legato");
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('R')));
    EXPECT_EQ (KeybindMap::instance().get ("legato"), juce::KeyPress ('R'));
    EXPECT_EQ (KeybindMap::instance().get ("cycle_theme"), juce::KeyPress ('R'));
    EXPECT_EQ (row (editor, "cycle_theme").keyLabel().getText(), "R");
    EXPECT_EQ (row (editor, "legato").keyLabel().getText(), "R");
}

TEST_F (KeybindEditorTest, EscapeCancelsCommandKeysAreRefusedAndIdleKeysPassThrough)
{
    KeybindEditorContent editor;
    editor.rebuild();
    int changes = 0;
    editor.onChanged = [&] { ++changes; };

    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))) << "idle: not used";

    editor.beginCapture ("mute");
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('Z', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('Z', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (editor.capturingAction(), "mute") << "the capture stays open";
    EXPECT_EQ (row (editor, "mute").keyLabel().getText(), "[press key...]");

    // A second click moves the capture; the first row shows its key again.
    editor.beginCapture ("legato");
    EXPECT_FALSE (row (editor, "mute").isCapturing());
    EXPECT_EQ (row (editor, "mute").keyLabel().getText(), KeybindMap::instance().keyDisplay ("mute"));

    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (editor.capturingAction().empty());
    EXPECT_EQ (row (editor, "legato").keyLabel().getText(), "B");
    EXPECT_EQ (KeybindMap::instance().get ("legato"), juce::KeyPress ('B'));
    EXPECT_EQ (changes, 0);
}

TEST_F (KeybindEditorTest, TabShortcutRowsAreDimmedAndIgnoreClicks)
{
    KeybindEditorContent editor;
    const auto window = show (editor);

    auto& tab = row (editor, "tab_fx");
    EXPECT_FALSE (tab.isEditable());
    EXPECT_EQ (tab.keyLabel().findColour (juce::Label::textColourId), MUPColors::COLOR_TEXT_DIM);
    click (tab, keyBoxCentre (tab));
    EXPECT_TRUE (editor.capturingAction().empty());

    // An editable row: a click on its description starts nothing, and neither does a press in the
    // key box released outside it.
    auto& legato = row (editor, "legato");
    click (legato, { 10.0f, 15.0f });
    EXPECT_TRUE (editor.capturingAction().empty());
    mouseDown (legato, keyBoxCentre (legato));
    mouseDragTo (legato, { 10.0f, 15.0f });
    mouseUp (legato, { 10.0f, 15.0f });
    EXPECT_TRUE (editor.capturingAction().empty());
}

TEST_F (KeybindEditorTest, PaintsGroupBoxesAndTheCapturingKeyBox)
{
    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        KeybindEditorContent editor;
        editor.rebuild();
        editor.setSize (800, 10);
        editor.setSize (800, editor.contentHeight());
        editor.beginCapture ("legato");
        const auto image = paint (editor);
        const auto box = editor.getGroupBoxes()[0];
        EXPECT_EQ (dominantColour (image, box.reduced (4)), MUPColors::COLOR_SURFACE_HIGHER) << theme;
        EXPECT_EQ (colourAt (image, box.getX(), box.getY() + 50), MUPColors::COLOR_BORDER) << theme;
        auto& legato = row (editor, "legato");
        const auto keyBox = legato.keyBoxBounds().translated (legato.getX(), legato.getY());
        EXPECT_EQ (dominantColour (image, keyBox.reduced (3)), MUPColors::COLOR_ACCENT) << theme;
        auto& play = row (editor, "play");
        const auto idleBox = play.keyBoxBounds().translated (play.getX(), play.getY());
        EXPECT_EQ (dominantColour (image, idleBox.reduced (3)), MUPColors::COLOR_SURFACE) << theme;
        savePng (image, juce::String ("keybind-editor-") + theme);
    }
}

} // namespace mup::test::ui
