// Paths and other texts as the user reads them, and the user's home folder by its exact bytes.
#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>

namespace mup::update::detail
{
/** A text as the user reads it in a reason on the Updates card or in the log: each control character
    (C0, DEL and C1) shown as an escape, "\t", "\n" and "\r" for a tab, a line feed and a carriage
    return, "\x" and two hexadecimal digits for another C0 control or DEL, "\u" and four for a C1
    control, instead of breaking the line or showing nothing; and a backslash shown as two, so that
    a name holding a line feed and one holding a backslash and an "n" read differently. A name may
    hold any of them. */
juce::String readableText (const juce::String& text);

/** A line of the Updates card: its control characters shown as readableText shows them, and
    nothing else changed. For texts whose names were made readable already (a backslash in them is
    shown doubled), and for a reason read back from a file, which may hold any text at all. */
juce::String readableLine (const juce::String& text);

/** A path as the user reads it: its bytes read as UTF-8, where each byte that belongs to no UTF-8
    character shows as U+FFFD, and its control characters and backslashes shown as readableText
    shows them (on Windows, where the backslash parts a path and no name holds a control character,
    it stays as it is). A file system takes any bytes but '/' and NUL in a name, and the framework's
    text would read such a byte as part of a character that is not there. */
juce::String readablePath (const std::filesystem::path& path);

/** The framework's path of `file` shown as the path above is. */
juce::String readablePath (const juce::File& file);

/** The user's home folder by its exact bytes ($HOME); empty when that is unset, not a full path, or
    the root of the file system. */
std::filesystem::path homeFolderPath();
} // namespace mup::update::detail
