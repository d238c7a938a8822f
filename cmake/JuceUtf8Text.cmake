# JUCE makes text from a zero-terminated UTF-8 pointer in two passes that disagree when the bytes are
# not UTF-8 (a Latin-1 file name, an environment variable): `String (CharPointer_UTF8)` sizes the new
# string by decoding it, and a lead byte that nothing continues (0x80, 0xC0, 0xE0 or 0xF0 before a
# space) decodes to 0 and ends the count there; the copy then takes the raw bytes up to the real zero,
# past what was allocated. The same pair sizes text in other places (a memory block of a string,
# the conversions between encodings). And stepping over such a byte at the very end of a string skips
# its terminating zero, so a walk over the text reads on past it.
#
# The module juce_core is therefore compiled from a copy, made here at configure time, in which the
# bytes that UTF-8 text needs are the bytes it holds (what the copy takes), and a step over a
# character moves over the bytes that continue it only, as reading a character already does. For
# UTF-8 the old and the new answers are the same. The copy's headers come before JUCE's own on every
# include path, so every file of ours compiles against what the library was compiled with.
#
# When the text to change is not found (another JUCE version), configuration warns and the module
# compiles unchanged; -DMUP_JUCE_UTF8_TEXT=OFF leaves it out too (to see the fault it mends).
option(MUP_JUCE_UTF8_TEXT "Compile JUCE's text classes so that text made of bytes that are not UTF-8 stays inside its buffer" ON)

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
endif()
include(JucePatch)

get_target_property(_mup_modules_dir juce_core INTERFACE_JUCE_MODULE_PATH)
set(_mup_core_dir "${_mup_modules_dir}/juce_core")
set(_mup_core_include_dir "${CMAKE_BINARY_DIR}/juce_utf8_text")
set(_mup_core_copy_dir "${_mup_core_include_dir}/juce_core")
set(_mup_utf8_file "text/juce_CharPointer_UTF8.h")

if(NOT MUP_JUCE_UTF8_TEXT)
    # A copy left from an earlier configuration must no longer come first on the include path.
    file(REMOVE_RECURSE "${_mup_core_include_dir}")
    message(STATUS "JUCE's text classes: unpatched (MUP_JUCE_UTF8_TEXT=OFF)")
    return()
endif()

set(_mup_failures)
mup_juce_read_module_file(_mup_utf8 _mup_failures "${_mup_core_dir}" ${_mup_utf8_file})

if(NOT _mup_failures)
    # A step over a lead byte skips only the bytes that continue it, as getAndAdvance() does, never
    # the terminating zero after a lead byte that ends the text.
    mup_juce_replace_once(_mup_utf8 _mup_failures ${_mup_utf8_file} [==[
            while ((static_cast<uint8> (n) & bit) != 0 && bit > 0x8)
            {
                ++data;
                bit = static_cast<uint8> (bit >> 1);
            }
]==] [==[
            // Patched: only the bytes that continue the character are stepped over, as reading it
            // takes them, so a lead byte at the end of the text never skips its terminating zero.
            while ((static_cast<uint8> (n) & bit) != 0 && bit > 0x8 && (static_cast<uint8> (*data) & 0xc0) == 0x80)
            {
                ++data;
                bit = static_cast<uint8> (bit >> 1);
            }
]==])
    # UTF-8 is copied into UTF-8 byte for byte (writeAll), so it needs the bytes it holds. Decoded,
    # bytes that are not UTF-8 may count for fewer, or end the count early.
    mup_juce_replace_once(_mup_utf8 _mup_failures ${_mup_utf8_file} [==[
    /** Returns a pointer to the null character that terminates this string. */
]==] [==[
    /** Patched: UTF-8 text is copied into UTF-8 as it stands (writeAll), so it needs exactly the bytes
        before its terminating null, whether or not they decode. For UTF-8 that is what decoding counts.
    */
    static size_t getBytesRequiredFor (CharPointer_UTF8 text) noexcept
    {
        return strlen (text.data);
    }

    /** Returns a pointer to the null character that terminates this string. */
]==])
endif()

if(_mup_failures)
    list(JOIN _mup_failures "\n  " _mup_failures_text)
    message(WARNING
        "JUCE's text classes are compiled unpatched: their change was written for JUCE 7.0.5 and this "
        "JUCE (${JUCE_VERSION}, ${_mup_core_dir}) lacks what it changes:\n"
        "  ${_mup_failures_text}\n"
        "Text made from names that are not UTF-8 may be written past its buffer. "
        "Update cmake/JuceUtf8Text.cmake.")
    file(REMOVE_RECURSE "${_mup_core_include_dir}")
    return()
endif()

mup_juce_use_patched_copy(juce_core "${_mup_core_dir}" "${_mup_core_copy_dir}" ${_mup_utf8_file} _mup_utf8)
# The copy's headers first, for JUCE's other modules and for every file of ours alike.
get_target_property(_mup_core_includes juce_core INTERFACE_INCLUDE_DIRECTORIES)
set_target_properties(juce_core PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_mup_core_include_dir};${_mup_core_includes}")
# Set only when the copy is in use: tests/scripts checks every compile command against it.
set(MUP_JUCE_UTF8_TEXT_INCLUDE_DIR "${_mup_core_include_dir}")
message(STATUS "JUCE's text classes: text that is not UTF-8 stays inside its buffer (patched copy in ${_mup_core_copy_dir})")
