// Keys typed through the display server, as a keyboard types them, and the test display's keyboard
// layout: what the framework makes of real key events (the order of modifier keys, the level a key
// types at) can only be seen there.
#pragma once

#include <juce_core/juce_core.h>

namespace mup::app::test
{

/** Runs xdotool with these arguments on the test display and waits for it; false when it could not
    run or failed. The events it sends go to the focused window. */
bool xdotool (const juce::StringArray& arguments);

/** Sets the test display's keyboard layout ("us", "de") for a scope, then puts back the rules,
    model, layout and variant it had, so the next test finds the display as it started. */
class ScopedKeyboardLayout
{
public:
    explicit ScopedKeyboardLayout (const juce::String& layout);
    ~ScopedKeyboardLayout();

    ScopedKeyboardLayout (const ScopedKeyboardLayout&) = delete;
    ScopedKeyboardLayout& operator= (const ScopedKeyboardLayout&) = delete;

    /** Whether the display took the layout. */
    bool isSet() const noexcept { return set; }

    /** The display's keymap as xkbcomp writes it. */
    static juce::String currentKeymap();

private:
    juce::StringArray previous; // setxkbmap's arguments for the keymap the display had
    bool set = false;
};

} // namespace mup::app::test
