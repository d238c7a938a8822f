# On the usual X keyboard layouts the Alt key types Meta_L or Meta_R while Shift is held, and JUCE's
# Linux window peer takes only Alt_L and Alt_R for Alt: Shift, then Alt, then a key reaches the
# program as Shift and the key, while Alt first gives Shift, Alt and the key. JUCE already tells the
# Alt key's release by the key's symbol at the base level of the keyboard, where the Alt key is
# Alt_L or Alt_R whatever else is held. The copy of juce_gui_basics (JucePatch.cmake) tells its press
# the same way, so Shift and Alt are one pair of modifiers whichever goes down first. Other keys that
# type Meta (a Windows key made Meta by the layout) stay what they were: JUCE counts them as no
# modifier at all. AltGr, a key of its own on the layouts that have it, is not touched either.
#
# When the text to change is not found (another JUCE version) configuration warns and the file
# compiles unchanged: Shift pressed before Alt then loses the Alt again, and nothing else differs.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
endif()
include(JucePatch)

get_target_property(_mup_modules_dir juce_gui_basics INTERFACE_JUCE_MODULE_PATH)
set(_mup_alt_module_dir "${_mup_modules_dir}/juce_gui_basics")
set(_mup_x_windows_file "native/x11/juce_linux_XWindowSystem.cpp")

set(_mup_failures)
mup_juce_read_module_file(_mup_x_windows _mup_failures "${_mup_alt_module_dir}" ${_mup_x_windows_file})

if(NOT _mup_failures)
    mup_juce_replace_once(_mup_x_windows _mup_failures ${_mup_x_windows_file} [==[
        keyDownChange = (sym != NoSymbol) && ! updateKeyModifiersFromSym (sym, true);
]==] [==[
        // Patched: with Shift held the usual layouts make the Alt key type Meta_L or Meta_R, which
        // is no modifier here. The Alt key is told by its symbol at the base level, as at its
        // release, so Alt counts whichever of Shift and Alt went down first.
        const auto baseSym = X11Symbols::getInstance()->xkbKeycodeToKeysym (display, (::KeyCode) keyEvent.keycode, 0, 0);
        const auto modifierSym = (baseSym == XK_Alt_L || baseSym == XK_Alt_R) ? baseSym : sym;
        keyDownChange = (sym != NoSymbol) && ! updateKeyModifiersFromSym (modifierSym, true);
]==])
endif()

if(_mup_failures)
    list(JOIN _mup_failures "\n  " _mup_failures_text)
    message(WARNING
        "JUCE's Linux window peer reads the Alt key unpatched: its change was written for JUCE 7.0.5 "
        "and this JUCE (${JUCE_VERSION}, ${_mup_alt_module_dir}) lacks what it changes:\n"
        "  ${_mup_failures_text}\n"
        "Alt pressed after Shift will not count as Alt. Update cmake/JuceAltKey.cmake.")
    return()
endif()

mup_juce_add_patched_files(juce_gui_basics ${_mup_x_windows_file} _mup_x_windows)
message(STATUS "JUCE's Linux window peer: the Alt key counts as Alt with Shift held (in the patched copy of juce_gui_basics)")
