// Paths and other texts as the user reads them, and the user's home folder by its exact bytes.
#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>

namespace mup::update::detail
{
/** A text as the user reads it in a line of the Updates card or the log: each control character
    (C0, DEL and C1) shown as an escape, "\t", "\n" and "\r" for a tab, a line feed and a carriage
    return, "\x" and two hexadecimal digits for another C0 control or DEL, "\u" and four for a C1
    control, instead of breaking the line or showing nothing. A name may hold any of them. */
juce::String readableText (const juce::String& text);

/** A path as the user reads it: its bytes read as UTF-8, where each byte that belongs to no UTF-8
    character shows as U+FFFD, and its control characters shown as readableText shows them. A file
    system takes any bytes but '/' and NUL in a name, and the framework's text would read such a
    byte as part of a character that is not there. */
juce::String readablePath (const std::filesystem::path& path);

/** The framework's path of `file` with its control characters shown as readableText shows them. */
juce::String readablePath (const juce::File& file);

/** The user's home folder by its exact bytes ($HOME); empty when that is unset, not a full path, or
    the root of the file system. */
std::filesystem::path homeFolderPath();
} // namespace mup::update::detail
