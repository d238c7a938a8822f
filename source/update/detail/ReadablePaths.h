// Paths as the user reads them, and the user's home folder by its exact bytes.
#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>

namespace mup::update::detail
{
/** A path as the user reads it: its bytes read as UTF-8, where each byte that belongs to no UTF-8
    character shows as U+FFFD. A file system takes any bytes but '/' and NUL in a name, and the
    framework's text would read such a byte as part of a character that is not there. */
juce::String readablePath (const std::filesystem::path& path);

/** The user's home folder by its exact bytes ($HOME); empty when that is unset, not a full path, or
    the root of the file system. */
std::filesystem::path homeFolderPath();
} // namespace mup::update::detail
