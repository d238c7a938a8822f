// A bound key is the same key on every surface that answers bindings (the shell's shortcuts, the
// Scale tab and the Palette tab): letters in either case, as Shift and Caps Lock report them, and
// exactly the bound modifiers.
#include "ShellTestSupport.h"

#include "persistence/KeybindMap.h"

namespace mup::app::test
{
using juce::KeyPress;
using juce::ModifierKeys;

namespace
{
class KeyBindingMatch : public ShellTest
{
protected:
    void TearDown() override
    {
        mup::KeybindMap::instance().resetAll();
        ShellTest::TearDown();
    }
};

struct Binding
{
    const char* name;
    KeyPress key;
};

/** What the system reports for a letter key (lower and upper case of its character) pressed
    plainly, with Caps Lock on, with Shift, and with Shift while Caps Lock is on. */
struct Press
{
    const char* name;
    bool upper;
    bool shift;
};

KeyPress pressOf (juce::juce_wchar lower, juce::juce_wchar upper, const Press& p)
{
    const auto c = p.upper ? upper : lower;
    return KeyPress ((int) c, p.shift ? ModifierKeys::shiftModifier : ModifierKeys::noModifiers, c);
}
} // namespace

TEST_F (KeyBindingMatch, LettersMatchInEitherCaseWithExactlyTheBoundModifiersOnEverySurface)
{
    auto& c = shell();
    struct Letter
    {
        juce::juce_wchar lower, upper;
    };
    // A Latin letter, one above the first 256 codes (Cyrillic zhe) and one below them (e acute).
    const Letter letters[] { { 'q', 'Q' }, { 0x436, 0x416 }, { 0xe9, 0xc9 } };
    const Press presses[] {
        { "plain", false, false },
        { "caps lock", true, false },
        { "shift", true, true },
        { "shift with caps lock", false, true },
    };

    for (const auto& letter : letters)
    {
        // As keybinds.json gives a key (upper case, no character) and as the key editor takes
        // one (the character typed, with or without Shift).
        const Binding bindings[] {
            { "from the file", KeyPress ((int) letter.upper, ModifierKeys::noModifiers, 0) },
            { "captured", KeyPress ((int) letter.lower, ModifierKeys::noModifiers, letter.lower) },
            { "captured with shift", KeyPress ((int) letter.upper, ModifierKeys::shiftModifier, letter.upper) },
        };
        for (const auto& binding : bindings)
            for (const auto& press : presses)
            {
                SCOPED_TRACE (juce::String::charToString (letter.lower) + ", bound " + binding.name + ", pressed " + press.name);
                const bool expected = press.shift == binding.key.getModifiers().isShiftDown();
                const auto key = pressOf (letter.lower, letter.upper, press);
                auto& keys = mup::KeybindMap::instance();
                keys.resetAll();
                keys.set ("portamento", KeyPress());

                keys.set ("legato", binding.key);
                const bool legato = c.toolbar().legato();
                c.processGlobalShortcut (key);
                EXPECT_EQ (c.toolbar().legato() != legato, expected) << "shell";

                keys.set ("next_key", binding.key);
                for (auto* page : { &c.scalePage(), &c.palettePage() })
                {
                    page->keyBar().setKeyPc (0, true);
                    page->keyPressed (key);
                    EXPECT_EQ (page->keyBar().keyPc() == 1, expected) << (page == &c.scalePage() ? "Scale tab" : "Palette tab");
                }
            }
    }
}

TEST_F (KeyBindingMatch, KeysWithoutACaseMatchOnlyThemselves)
{
    using mup::KeybindMap;
    EXPECT_TRUE (KeybindMap::sameKey (KeyPress (KeyPress::rightKey), KeyPress (KeyPress::rightKey)));
    EXPECT_FALSE (KeybindMap::sameKey (KeyPress (KeyPress::rightKey, ModifierKeys::shiftModifier, 0), KeyPress (KeyPress::rightKey)));
    EXPECT_FALSE (KeybindMap::sameKey (KeyPress ('['), KeyPress ('{')));
    EXPECT_FALSE (KeybindMap::sameKey (KeyPress (KeyPress::F1Key), KeyPress (KeyPress::F2Key)));
    EXPECT_TRUE (KeybindMap::sameKey (KeyPress (KeyPress::stopKey), KeyPress (KeyPress::stopKey)));
    EXPECT_FALSE (KeybindMap::sameKey (KeyPress(), KeyPress()));
    // A mouse button held while typing is not a modifier of the key.
    EXPECT_TRUE (KeybindMap::sameKey (KeyPress ('b', ModifierKeys::leftButtonModifier, 'b'), KeyPress ('B')));
}

} // namespace mup::app::test
