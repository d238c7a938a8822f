# JUCE walks UTF-8 text in many ways (reading a character, stepping over it forwards and backwards,
# counting, sizing, writing), and each walk has its own idea of a byte that does not begin a
# well-formed character: a read takes a stray continuation byte alone and reads it as an ASCII
# character (0x89 is a tab, 0xAF a '/'), a lead byte before a space as the end of the text, an
# overlong C0 AF as '/'; a step back goes over up to four continuation bytes, a count takes a whole
# run of them as one. Text made of a name that is not UTF-8 (a Latin-1 file name from an old disk, a
# home folder named in Latin-1, a program's argument) was then sized by one walk and written by
# another, past its buffer, and everything that rebuilds text from what it read (`File`, which
# makes every path so, `substring`, `replace`, trimming) wrote other bytes than the name had.
#
# The module juce_core is therefore compiled from a copy, made here at configure time, with one
# reading of UTF-8 that every walk shares. A well-formed character (RFC 3629: shortest form, no
# surrogates, at most U+10FFFF) reads as itself. Every other byte is a character of its own, U+DC00
# plus the byte, as Python reads file names (PEP 383, "surrogateescape"): never ASCII, zero,
# whitespace or a separator, and written back as UTF-8 it is that byte again. So text keeps every
# byte it was made of, and valid UTF-8 reads, writes and compares as before. UTF-16 pairs only a
# high surrogate with a low one, so such a character survives UTF-16 as a lone low surrogate. The
# framework's algorithms that walk back from the end of a text (endsWith, trimming, a number at the
# end, the common end of two texts) step back within the text, never before it; the end of a token
# is the break character where it was read, a whole word looks at the character last stepped over,
# and lastIndexOf walks forwards. Bytes from elsewhere that are not UTF-8 (another program's output)
# are read so too, not taken for Windows-1252 text.
#
# The copy's headers come before JUCE's own on every include path, so every file of ours compiles
# against what the library was compiled with. When a text to change is not found (another JUCE
# version), configuration warns and the module compiles unchanged; -DMUP_JUCE_UTF8_TEXT=OFF leaves
# it out too (to see the faults it mends).
option(MUP_JUCE_UTF8_TEXT "Compile JUCE's text classes with one reading of UTF-8, which keeps every byte of text that is not UTF-8" ON)

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
endif()
include(JucePatch)

get_target_property(_mup_modules_dir juce_core INTERFACE_JUCE_MODULE_PATH)
set(_mup_core_dir "${_mup_modules_dir}/juce_core")
set(_mup_core_include_dir "${CMAKE_BINARY_DIR}/juce_utf8_text")
set(_mup_core_copy_dir "${_mup_core_include_dir}/juce_core")
set(_mup_utf8_file "text/juce_CharPointer_UTF8.h")
set(_mup_utf16_file "text/juce_CharPointer_UTF16.h")
set(_mup_functions_file "text/juce_CharacterFunctions.h")
set(_mup_string_file "text/juce_String.cpp")
set(_mup_diff_file "text/juce_TextDiff.cpp")

if(NOT MUP_JUCE_UTF8_TEXT)
    # A copy left from an earlier configuration must no longer come first on the include path.
    file(REMOVE_RECURSE "${_mup_core_include_dir}")
    message(STATUS "JUCE's text classes: unpatched (MUP_JUCE_UTF8_TEXT=OFF)")
    return()
endif()

set(_mup_failures)
mup_juce_read_module_file(_mup_utf8 _mup_failures "${_mup_core_dir}" ${_mup_utf8_file})
mup_juce_read_module_file(_mup_utf16 _mup_failures "${_mup_core_dir}" ${_mup_utf16_file})
mup_juce_read_module_file(_mup_functions _mup_failures "${_mup_core_dir}" ${_mup_functions_file})
mup_juce_read_module_file(_mup_string _mup_failures "${_mup_core_dir}" ${_mup_string_file})
mup_juce_read_module_file(_mup_diff _mup_failures "${_mup_core_dir}" ${_mup_diff_file})

if(NOT _mup_failures)
    #-----------------------------------------------------------------------------------------------
    # UTF-8: what each byte begins, looked up rather than worked out byte by byte on the hot paths.
    mup_juce_replace_once(_mup_utf8 _mup_failures ${_mup_utf8_file} [==[
namespace juce
{

//==============================================================================
/**
    Wraps a pointer to a null-terminated UTF-8 character string, and provides
]==] [==[
namespace juce
{

/** Patched: for each byte, as the first byte of a character, the length of the well-formed
    character it begins (0 where it begins none: a continuation byte, a lead of an overlong form,
    a byte no character begins with) and the range the byte after it must be in to rule out
    overlong forms, surrogates and code points above U+10FFFF (RFC 3629).
*/
struct Utf8LeadBytes
{
    uint8 length[256] {}, lowest[256] {}, highest[256] {};

    static constexpr Utf8LeadBytes make() noexcept
    {
        Utf8LeadBytes table;

        for (int lead = 0; lead < 256; ++lead)
        {
            table.lowest[lead] = 0x80;
            table.highest[lead] = 0xbf;
            table.length[lead] = (uint8) (lead < 0x80 ? 1 : lead < 0xc2 ? 0 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : lead < 0xf5 ? 4 : 0);
        }

        table.lowest[0xe0] = 0xa0;
        table.highest[0xed] = 0x9f;
        table.lowest[0xf0] = 0x90;
        table.highest[0xf4] = 0x8f;
        return table;
    }
};

inline constexpr Utf8LeadBytes utf8LeadBytes = Utf8LeadBytes::make();

//==============================================================================
/**
    Wraps a pointer to a null-terminated UTF-8 character string, and provides
]==])

    #-----------------------------------------------------------------------------------------------
    # UTF-8: reading a character, stepping over it both ways.
    mup_juce_replace_once(_mup_utf8 _mup_failures ${_mup_utf8_file} [==[
    /** Returns the unicode character that this pointer is pointing to. */
    juce_wchar operator*() const noexcept
    {
        auto byte = (signed char) *data;

        if (byte >= 0)
            return (juce_wchar) (uint8) byte;

        uint32 n = (uint32) (uint8) byte;
        uint32 mask = 0x7f;
        uint32 bit = 0x40;
        int numExtraValues = 0;

        while ((n & bit) != 0 && bit > 0x8)
        {
            mask >>= 1;
            ++numExtraValues;
            bit >>= 1;
        }

        n &= mask;

        for (int i = 1; i <= numExtraValues; ++i)
        {
            auto nextByte = (uint32) (uint8) data[i];

            if ((nextByte & 0xc0) != 0x80)
                break;

            n <<= 6;
            n |= (nextByte & 0x3f);
        }

        return (juce_wchar) n;
    }

    /** Moves this pointer along to the next character in the string. */
    CharPointer_UTF8& operator++() noexcept
    {
        jassert (*data != 0); // trying to advance past the end of the string?
        auto n = (signed char) *data++;

        if (n < 0)
        {
            uint8 bit = 0x40;

            while ((static_cast<uint8> (n) & bit) != 0 && bit > 0x8)
            {
                ++data;
                bit = static_cast<uint8> (bit >> 1);
            }
        }

        return *this;
    }

    /** Moves this pointer back to the previous character in the string. */
    CharPointer_UTF8 operator--() noexcept
    {
        int count = 0;

        while ((*--data & 0xc0) == 0x80 && ++count < 4)
        {}

        return *this;
    }

    /** Returns the character that this pointer is currently pointing to, and then
        advances the pointer to point to the next character. */
    juce_wchar getAndAdvance() noexcept
    {
        auto byte = (signed char) *data++;

        if (byte >= 0)
            return (juce_wchar) (uint8) byte;

        uint32 n = (uint32) (uint8) byte;
        uint32 mask = 0x7f;
        uint32 bit = 0x40;
        int numExtraValues = 0;

        while ((n & bit) != 0 && bit > 0x8)
        {
            mask >>= 1;
            ++numExtraValues;
            bit >>= 1;
        }

        n &= mask;

        while (--numExtraValues >= 0)
        {
            auto nextByte = (uint32) (uint8) *data;

            if ((nextByte & 0xc0) != 0x80)
                break;

            ++data;
            n <<= 6;
            n |= (nextByte & 0x3f);
        }

        return (juce_wchar) n;
    }
]==] [==[
    /** Returns the unicode character that this pointer is pointing to.
        Patched: a byte that does not begin a well-formed character reads as U+DC00 plus the byte. */
    forcedinline juce_wchar operator*() const noexcept
    {
        const auto lead = (uint8) *data;

        if (lead < 0x80)
            return (juce_wchar) lead;

        auto* bytes = reinterpret_cast<const uint8*> (data);
        return readBeyondAscii (bytes);
    }

    /** Moves this pointer along to the next character in the string. */
    forcedinline CharPointer_UTF8& operator++() noexcept
    {
        jassert (*data != 0); // trying to advance past the end of the string?

        if ((uint8) *data < 0x80)
            ++data;
        else
            data += lengthBeyondAscii (reinterpret_cast<const uint8*> (data));

        return *this;
    }

    /** Moves this pointer back to the previous character in the string.
        Patched: the character before is the well-formed one that ends here, or else the byte just
        before, as reading forwards takes them. This looks back at most four bytes and never past
        a byte that does not continue a character; where the text may begin with bytes that
        continue nothing, moveBackWithin() keeps the step inside it.
    */
    forcedinline CharPointer_UTF8 operator--() noexcept
    {
        data -= lengthOfCharacterBefore (reinterpret_cast<const uint8*> (data), 4);
        return *this;
    }

    /** Patched: moves this pointer back to the previous character without looking at any byte
        before `start`, the start of the text; at `start` it stays where it is. */
    forcedinline void moveBackWithin (CharPointer_UTF8 start) noexcept
    {
        if (data > start.data)
            data -= lengthOfCharacterBefore (reinterpret_cast<const uint8*> (data), (int) jmin ((ptrdiff_t) 4, data - start.data));
    }

    /** Returns the character that this pointer is currently pointing to, and then
        advances the pointer to point to the next character. */
    forcedinline juce_wchar getAndAdvance() noexcept
    {
        const auto lead = (uint8) *data;

        if (lead < 0x80)
        {
            ++data;
            return (juce_wchar) lead;
        }

        auto* bytes = reinterpret_cast<const uint8*> (data);
        const auto c = readBeyondAscii (bytes);
        data = reinterpret_cast<CharType*> (const_cast<uint8*> (bytes));
        return c;
    }
]==])
    # Counting.
    mup_juce_replace_once(_mup_utf8 _mup_failures ${_mup_utf8_file} [==[
        auto* d = data;
        size_t count = 0;

        for (;;)
        {
            auto n = (uint32) (uint8) *d++;

            if ((n & 0x80) != 0)
            {
                while ((*d & 0xc0) == 0x80)
                    ++d;
            }
            else if (n == 0)
                break;

            ++count;
        }

        return count;
]==] [==[
        auto* d = reinterpret_cast<const uint8*> (data);
        size_t count = 0;

        while (const auto lead = *d)
        {
            d += lead < 0x80 ? 1 : jmax (1, wellFormedLengthAt (d, 4));
            ++count;
        }

        return count;
]==])
    # Sizing a character, and a text: UTF-8 is copied into UTF-8 as it stands (writeAll), so it
    # needs exactly the bytes before its terminating null.
    mup_juce_replace_once(_mup_utf8 _mup_failures ${_mup_utf8_file} [==[
    static size_t getBytesRequiredFor (const juce_wchar charToWrite) noexcept
    {
        size_t num = 1;
        auto c = (uint32) charToWrite;

        if (c >= 0x80)
]==] [==[
    static size_t getBytesRequiredFor (const juce_wchar charToWrite) noexcept
    {
        size_t num = 1;
        auto c = (uint32) charToWrite;

        if (c >= 0x80 && ! isEscapedByte (c))
]==])
    mup_juce_replace_once(_mup_utf8 _mup_failures ${_mup_utf8_file} [==[
    /** Returns a pointer to the null character that terminates this string. */
]==] [==[
    /** Patched: UTF-8 text is copied into UTF-8 as it stands (writeAll), so it needs exactly the bytes
        before its terminating null, which is what reading and writing it back gives too.
    */
    static size_t getBytesRequiredFor (CharPointer_UTF8 text) noexcept
    {
        return strlen (text.data);
    }

    /** Returns a pointer to the null character that terminates this string. */
]==])
    # Writing: a byte read on its own is written back as that byte.
    mup_juce_replace_once(_mup_utf8 _mup_failures ${_mup_utf8_file} [==[
    void write (const juce_wchar charToWrite) noexcept
    {
        auto c = (uint32) charToWrite;

        if (c >= 0x80)
        {
]==] [==[
    forcedinline void write (const juce_wchar charToWrite) noexcept
    {
        auto c = (uint32) charToWrite;

        if (isEscapedByte (c))
        {
            *data++ = (CharType) (c - escapedByteBase);
        }
        else if (c >= 0x80)
        {
]==])
    # Telling valid UTF-8: every character well-formed.
    mup_juce_replace_once(_mup_utf8 _mup_failures ${_mup_utf8_file} [==[
    static bool isValidString (const CharType* dataToTest, int maxBytesToRead)
    {
        while (--maxBytesToRead >= 0 && *dataToTest != 0)
        {
            auto byte = (signed char) *dataToTest++;

            if (byte < 0)
            {
                int bit = 0x40;
                int numExtraValues = 0;

                while ((byte & bit) != 0)
                {
                    if (bit < 8)
                        return false;

                    ++numExtraValues;
                    bit >>= 1;

                    if (bit == 8 && (numExtraValues > maxBytesToRead
                                       || *CharPointer_UTF8 (dataToTest - 1) > 0x10ffff))
                        return false;
                }

                if (numExtraValues == 0)
                    return false;

                maxBytesToRead -= numExtraValues;
                if (maxBytesToRead < 0)
                    return false;

                while (--numExtraValues >= 0)
                    if ((*dataToTest++ & 0xc0) != 0x80)
                        return false;
            }
        }

        return true;
    }
]==] [==[
    static bool isValidString (const CharType* dataToTest, int maxBytesToRead)
    {
        // Patched: valid when every character is well-formed, so that valid text reads as it is.
        auto* bytes = reinterpret_cast<const uint8*> (dataToTest);

        while (maxBytesToRead > 0 && *bytes != 0)
        {
            const auto length = wellFormedLengthAt (bytes, jmin (4, maxBytesToRead));

            if (length == 0)
                return false;

            bytes += length;
            maxBytesToRead -= length;
        }

        return true;
    }
]==])
    # The one reading that all of the above share.
    mup_juce_replace_once(_mup_utf8 _mup_failures ${_mup_utf8_file} [==[
private:
    CharType* data;
};
]==] [==[
private:
    CharType* data;

    // Patched: a byte that does not begin a well-formed character is a character of its own,
    // U+DC00 plus the byte (as Python reads file names, PEP 383), and is written back as that byte.
    static constexpr uint32 escapedByteBase = 0xdc00;

    static constexpr bool isEscapedByte (uint32 c) noexcept
    {
        return c >= escapedByteBase + 0x80 && c <= escapedByteBase + 0xff;
    }

    /** The number of bytes of the well-formed character (RFC 3629: shortest form, no surrogates,
        at most U+10FFFF) that begins at `bytes`, or 0 when the byte there begins none. Reads at
        most `limit` bytes, and none after a byte that does not continue the character, so never
        one after a terminating null.
    */
    static forcedinline int wellFormedLengthAt (const uint8* bytes, int limit) noexcept
    {
        const auto lead = bytes[0];
        const int length = utf8LeadBytes.length[lead];

        if (length <= 1 || length > limit)
            return length <= limit ? length : 0;

        const auto second = bytes[1];

        if (second < utf8LeadBytes.lowest[lead] || second > utf8LeadBytes.highest[lead])
            return 0;

        if (length > 2 && (bytes[2] & 0xc0) != 0x80)
            return 0;

        if (length > 3 && (bytes[3] & 0xc0) != 0x80)
            return 0;

        return length;
    }

    /** The character at `bytes`, which is not ASCII, with `bytes` moved past it. Kept out of line,
        so that the walks over ASCII stay as small as they were.
    */
    static inline juce_wchar readBeyondAscii (const uint8*& bytes) noexcept
    {
        const uint32 lead = *bytes;

        switch (wellFormedLengthAt (bytes, 4))
        {
            case 2:
                bytes += 2;
                return (juce_wchar) (((lead & 0x1fu) << 6) | (bytes[-1] & 0x3fu));
            case 3:
                bytes += 3;
                return (juce_wchar) (((lead & 0x0fu) << 12) | ((bytes[-2] & 0x3fu) << 6) | (bytes[-1] & 0x3fu));
            case 4:
                bytes += 4;
                return (juce_wchar) (((lead & 0x07u) << 18) | ((bytes[-3] & 0x3fu) << 12) | ((bytes[-2] & 0x3fu) << 6) | (bytes[-1] & 0x3fu));
            default:
                ++bytes;
                return (juce_wchar) (escapedByteBase + lead);
        }
    }

    /** The number of bytes of the character at `bytes`, which is not ASCII. */
    static __attribute__ ((noinline)) int lengthBeyondAscii (const uint8* bytes) noexcept
    {
        return jmax (1, wellFormedLengthAt (bytes, 4));
    }

    /** The number of bytes of the character that ends at `end`, looking at no more than `room`
        (at least one) bytes before it: the well-formed character whose lead is found over the
        continuation bytes just before, or else the one byte before.
    */
    static forcedinline int lengthOfCharacterBefore (const uint8* end, int room) noexcept
    {
        return (end[-1] & 0xc0) != 0x80 ? 1 : lengthOfCharacterEndingInContinuation (end, room);
    }

    static inline int lengthOfCharacterEndingInContinuation (const uint8* end, int room) noexcept
    {
        // Back over the continuation bytes to the first byte that is none: a character ends here
        // when that byte begins one of exactly this many bytes whose second byte is in its range.
        for (int back = 2; back <= room && back <= 4; ++back)
        {
            const auto lead = end[-back];

            if ((lead & 0xc0) != 0x80)
            {
                const auto second = end[1 - back];
                return utf8LeadBytes.length[lead] == back && second >= utf8LeadBytes.lowest[lead]
                         && second <= utf8LeadBytes.highest[lead] ? back : 1;
            }
        }

        return 1;
    }
};
]==])

    #-----------------------------------------------------------------------------------------------
    # UTF-16: only a high surrogate and a low one make a pair, so a lone low surrogate (a byte read
    # on its own above) is a character of its own in every walk.
    mup_juce_replace_once(_mup_utf16 _mup_failures ${_mup_utf16_file} [==[
    juce_wchar operator*() const noexcept
    {
        auto n = (uint32) (uint16) *data;

        if (n >= 0xd800 && n <= 0xdfff && ((uint32) (uint16) data[1]) >= 0xdc00)
            n = 0x10000 + (((n - 0xd800) << 10) | (((uint32) (uint16) data[1]) - 0xdc00));

        return (juce_wchar) n;
    }

    /** Moves this pointer along to the next character in the string. */
    CharPointer_UTF16 operator++() noexcept
    {
        auto n = (uint32) (uint16) *data++;

        if (n >= 0xd800 && n <= 0xdfff && ((uint32) (uint16) *data) >= 0xdc00)
            ++data;

        return *this;
    }

    /** Moves this pointer back to the previous character in the string. */
    CharPointer_UTF16 operator--() noexcept
    {
        auto n = (uint32) (uint16) (*--data);

        if (n >= 0xdc00 && n <= 0xdfff)
            --data;

        return *this;
    }

    /** Returns the character that this pointer is currently pointing to, and then
        advances the pointer to point to the next character. */
    juce_wchar getAndAdvance() noexcept
    {
        auto n = (uint32) (uint16) *data++;

        if (n >= 0xd800 && n <= 0xdfff && ((uint32) (uint16) *data) >= 0xdc00)
            n = 0x10000 + ((((n - 0xd800) << 10) | (((uint32) (uint16) *data++) - 0xdc00)));

        return (juce_wchar) n;
    }
]==] [==[
    juce_wchar operator*() const noexcept
    {
        auto n = (uint32) (uint16) *data;

        if (isSurrogatePair (data))
            n = 0x10000 + (((n - 0xd800) << 10) | (((uint32) (uint16) data[1]) - 0xdc00));

        return (juce_wchar) n;
    }

    /** Moves this pointer along to the next character in the string. */
    CharPointer_UTF16 operator++() noexcept
    {
        data += isSurrogatePair (data) ? 2 : 1;
        return *this;
    }

    /** Moves this pointer back to the previous character in the string.
        Patched: over a pair only when a high surrogate comes before the low one. */
    CharPointer_UTF16 operator--() noexcept
    {
        auto n = (uint32) (uint16) (*--data);

        if (n >= 0xdc00 && n <= 0xdfff && isSurrogatePair (data - 1))
            --data;

        return *this;
    }

    /** Returns the character that this pointer is currently pointing to, and then
        advances the pointer to point to the next character. */
    juce_wchar getAndAdvance() noexcept
    {
        auto c = operator*();
        operator++();
        return c;
    }

    /** Patched: a high surrogate followed by a low one. */
    static bool isSurrogatePair (const CharType* units) noexcept
    {
        const auto high = (uint32) (uint16) units[0];

        if (high < 0xd800 || high > 0xdbff)
            return false;

        const auto low = (uint32) (uint16) units[1];
        return low >= 0xdc00 && low <= 0xdfff;
    }
]==])
    mup_juce_replace_once(_mup_utf16 _mup_failures ${_mup_utf16_file} [==[
        for (;;)
        {
            auto n = (uint32) (uint16) *d++;

            if (n >= 0xd800 && n <= 0xdfff)
            {
                if (*d++ == 0)
                    break;
            }
            else if (n == 0)
                break;

            ++count;
        }
]==] [==[
        while (*d != 0)
        {
            d += isSurrogatePair (d) ? 2 : 1;
            ++count;
        }
]==])

    #-----------------------------------------------------------------------------------------------
    # The end of a token: the break character is found again where it was read, not by a step back.
    mup_juce_replace_once(_mup_functions _mup_failures ${_mup_functions_file} [==[
        while (! text.isEmpty())
        {
            auto c = text.getAndAdvance();

            if (currentQuoteChar == 0 && breakCharacters.indexOf (c) >= 0)
            {
                --text;
                break;
            }
]==] [==[
        while (! text.isEmpty())
        {
            auto characterStart = text;
            auto c = text.getAndAdvance();

            if (currentQuoteChar == 0 && breakCharacters.indexOf (c) >= 0)
            {
                text = characterStart;
                break;
            }
]==])

    #-----------------------------------------------------------------------------------------------
    # The string algorithms that walk back from the end step back within the text; the last occurrence
    # of a text is found walking forwards.
    foreach(_mup_compare compareUpTo compareIgnoreCaseUpTo)
        mup_juce_replace_once(_mup_string _mup_failures ${_mup_string_file} "
        auto len = other.length();
        int i = length() - len;

        if (i >= 0)
        {
            for (auto n = text + i; i >= 0; --i)
            {
                if (n.${_mup_compare} (other.text, len) == 0)
                    return i;

                --n;
            }
        }
" "
        // Forwards, over each character once, remembering the last match: a walk back would read
        // each character again to find where it begins.
        auto len = other.length();
        int last = -1;
        int i = 0;

        for (auto n = text; ! n.isEmpty(); ++n, ++i)
            if (n.${_mup_compare} (other.text, len) == 0)
                last = i;

        return last;
")
    endforeach()
    # A whole word: the character before it is the one last stepped over, not one stepped back to.
    foreach(_mup_compare compareUpTo compareIgnoreCaseUpTo)
        mup_juce_replace_once(_mup_string _mup_failures ${_mup_string_file} "
        auto t = text;
        auto wordLen = word.length();
        auto end = (int) t.length() - wordLen;

        for (int i = 0; i <= end; ++i)
        {
            if (t.${_mup_compare} (word.text, wordLen) == 0
                  && (i == 0 || ! (t - 1).isLetterOrDigit())
                  && ! (t + wordLen).isLetterOrDigit())
                return i;

            ++t;
        }
" "
        auto t = text;
        auto wordLen = word.length();
        auto end = (int) t.length() - wordLen;
        juce_wchar previous = 0;

        for (int i = 0; i <= end; ++i)
        {
            if (t.${_mup_compare} (word.text, wordLen) == 0
                  && (i == 0 || ! CharacterFunctions::isLetterOrDigit (previous))
                  && ! (t + wordLen).isLetterOrDigit())
                return i;

            previous = t.getAndAdvance();
        }
")
    endforeach()
    mup_juce_replace_once(_mup_string _mup_failures ${_mup_string_file} [==[
    auto t = text.findTerminatingNull();
    return *--t == character;
]==] [==[
    auto t = text.findTerminatingNull();
    t.moveBackWithin (text);
    return *t == character;
]==])
    foreach(_mup_compare "*end != *otherEnd" "end.toLowerCase() != otherEnd.toLowerCase()")
        mup_juce_replace_once(_mup_string _mup_failures ${_mup_string_file} "
    while (end > text && otherEnd > other.text)
    {
        --end;
        --otherEnd;

        if (${_mup_compare})
" "
    while (end > text && otherEnd > other.text)
    {
        end.moveBackWithin (text);
        otherEnd.moveBackWithin (other.text);

        if (${_mup_compare})
")
    endforeach()
    mup_juce_replace_once(_mup_string _mup_failures ${_mup_string_file} [==[
    while (end > start)
    {
        if (! (--end).isWhitespace())
        {
            ++end;
            break;
        }
    }
]==] [==[
    while (end > start)
    {
        auto previous = end;
        previous.moveBackWithin (start);

        if (! previous.isWhitespace())
            break;

        end = previous;
    }
]==])
    mup_juce_replace_once(_mup_string _mup_failures ${_mup_string_file} [==[
        while (trimmedEnd > text)
        {
            if (charactersToTrim.text.indexOf (*--trimmedEnd) < 0)
            {
                ++trimmedEnd;
                break;
            }
        }
]==] [==[
        while (trimmedEnd > text)
        {
            auto previous = trimmedEnd;
            previous.moveBackWithin (text);

            if (charactersToTrim.text.indexOf (*previous) < 0)
                break;

            trimmedEnd = previous;
        }
]==])
    mup_juce_replace_once(_mup_string _mup_failures ${_mup_string_file} [==[
    auto t = text.findTerminatingNull();

    while (--t >= text)
    {
]==] [==[
    for (auto t = text.findTerminatingNull(); t > text;)
    {
        t.moveBackWithin (text);

]==])

    # Bytes from elsewhere (another program's output, a file) that are not UTF-8 keep every byte, as
    # all other text does, rather than being taken for Windows-1252 and written as other bytes: a
    # path a file dialog program prints names that file.
    mup_juce_replace_once(_mup_string _mup_failures ${_mup_string_file} [==[
    if (size == 1)
        return charToString ((juce_wchar) data[0]);
]==] [==[
    if (size == 1)
        return String (CharPointer_UTF8 (reinterpret_cast<const char*> (data)),
                       CharPointer_UTF8 (reinterpret_cast<const char*> (data) + 1));
]==])
    mup_juce_replace_once(_mup_string _mup_failures ${_mup_string_file} [==[
    if (CharPointer_UTF8::isValidString (start, size))
        return String (CharPointer_UTF8 (start),
                       CharPointer_UTF8 (start + size));

    return getStringFromWindows1252Codepage (start, (size_t) size);
]==] [==[
    return String (CharPointer_UTF8 (start),
                   CharPointer_UTF8 (start + size));
]==])
    mup_juce_replace_once(_mup_string _mup_failures ${_mup_string_file} [==[
static String getStringFromWindows1252Codepage (const char* data, size_t num)
]==] [==[
[[maybe_unused]] static String getStringFromWindows1252Codepage (const char* data, size_t num)
]==])

    #-----------------------------------------------------------------------------------------------
    # The common end of two texts, found by stepping back within each.
    mup_juce_replace_once(_mup_diff _mup_failures ${_mup_diff_file} [==[
        int length = 0;
        a += lenA - 1;
        b += lenB - 1;

        while (length < lenA && length < lenB && *a == *b)
        {
            --a;
            --b;
            ++length;
        }
]==] [==[
        int length = 0;
        const auto startA = a, startB = b;
        a += jmax (0, lenA - 1);
        b += jmax (0, lenB - 1);

        while (length < lenA && length < lenB && *a == *b)
        {
            a.moveBackWithin (startA);
            b.moveBackWithin (startB);
            ++length;
        }
]==])
endif()

if(_mup_failures)
    list(JOIN _mup_failures "\n  " _mup_failures_text)
    message(WARNING
        "JUCE's text classes are compiled unpatched: their change was written for JUCE 7.0.5 and this "
        "JUCE (${JUCE_VERSION}, ${_mup_core_dir}) lacks what it changes:\n"
        "  ${_mup_failures_text}\n"
        "Text made from names that are not UTF-8 may be written past its buffer, and paths that are "
        "not UTF-8 name other files. Update cmake/JuceUtf8Text.cmake.")
    file(REMOVE_RECURSE "${_mup_core_include_dir}")
    return()
endif()

mup_juce_use_patched_copy(juce_core "${_mup_core_dir}" "${_mup_core_copy_dir}"
    ${_mup_utf8_file} _mup_utf8
    ${_mup_utf16_file} _mup_utf16
    ${_mup_functions_file} _mup_functions
    ${_mup_string_file} _mup_string
    ${_mup_diff_file} _mup_diff)
# The copy's headers first, for JUCE's other modules and for every file of ours alike.
get_target_property(_mup_core_includes juce_core INTERFACE_INCLUDE_DIRECTORIES)
set_target_properties(juce_core PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_mup_core_include_dir};${_mup_core_includes}")
# Set only when the copy is in use: tests/scripts checks every compile command against it.
set(MUP_JUCE_UTF8_TEXT_INCLUDE_DIR "${_mup_core_include_dir}")
message(STATUS "JUCE's text classes: one reading of UTF-8, which keeps every byte (patched copy in ${_mup_core_copy_dir})")
