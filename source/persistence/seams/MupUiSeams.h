// The start-up seam of MUP Chords: hands the theme system its embedded fonts and built-in themes,
// the user themes file, and the way to its two preferences in the preference store.
#pragma once

#include <optional>
#include <string>

namespace mup
{

/** Called once on the message thread by the main window, before the saved theme is activated. */
void installMupUiSeams();

namespace seams
{

/** The theme system's read of a preference: the value when it is text, otherwise nothing. */
std::optional<std::string> readThemePreference (const std::string& key);

/** The theme system's write of a preference: stored as text and the whole map saved. */
void writeThemePreference (const std::string& key, const std::string& value);

} // namespace seams
} // namespace mup
