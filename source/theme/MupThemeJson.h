// Themes files: the parsed-file record, hex colour text, the reader of file versions 2 to 6, the
// version-6 writer, and the locations of the built-in and user themes files.
#pragma once

#include "theme/MupDesign.h"
#include "theme/MupThemeLegacy.h"
#include "theme/MupTokens.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace MupThemeJson
{

/** A whole themes file in memory. Both maps keep the first theme of an id that occurs twice. */
struct ThemeFile
{
    int version = 6;
    std::string defaultTheme = "natural";
    std::vector<MupDesign::ThemeInfo> themes;
    std::map<std::string, MupDesign::ThemeColors, std::less<>> colors;
    std::map<std::string, mup::ui::ThemeDefinition, std::less<>> definitions;
};

/** Hex colour text: six digits RRGGBB (opaque) or eight AARRGGBB, "#" and blanks allowed around
    it; any other length gives transparent black. */
juce::Colour colourFromHex (std::string_view text);

/** Six upper-case hex digits RRGGBB; alpha is not written. */
juce::String colourToHex (juce::Colour colour);

void setBundledThemesFile (const juce::File& file);
void setUserThemesFile (const juce::File& file);
juce::File defaultThemesFile();
juce::File userThemesFile();

/** Reads a parsed themes file; empty when the file as a whole is unusable. Problems inside a
    theme are repaired and reported in that theme's warnings. */
std::optional<ThemeFile> fromParsedJson (const juce::var& json);

/** Reads and parses one themes file; empty for a missing or unusable file. An unusable file is
    kept aside before `saveToFile` replaces it. */
std::optional<ThemeFile> loadFromFile (const juce::File& file);

/** Parses the built-in themes text and caches it; false (cache unchanged) when it is unusable. */
bool loadBundledThemes (const char* data, std::size_t size);

/** The cached built-in themes, or else the default themes file read from disk. */
std::optional<ThemeFile> loadBundledThemes();

/** Drops the cached built-in themes, so the next read goes to the default themes file again. The
    applications cache them once for their whole run; test runs drop them before every test. */
void forgetBundledThemes();

/** The version-6 text of a themes file, exactly as `saveToFile` writes it. */
std::string toVersion6Text (const ThemeFile& file);

/** Writes a version-6 themes file (definitions only), replacing the target as a whole through a
    temporary file beside it. A target that `loadFromFile` could not use is kept aside first; a
    failure is the caller's to report (`failure`, when given, gets the reason for the user). */
bool saveToFile (const ThemeFile& file, const juce::File& target, std::string* failure = nullptr);

/** Replaces `target` with the bytes of `source` through a temporary file beside it; false when
    the source cannot be read or the target not written. */
bool copyFileReplacing (const juce::File& source, const juce::File& target);

/** Writes a version-6 themes file holding one theme; `failure` as for `saveToFile`. */
bool saveDefinitionToFile (const mup::ui::ThemeDefinition& definition, const juce::File& target,
                           std::string* failure = nullptr);

} // namespace MupThemeJson
