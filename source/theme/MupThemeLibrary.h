// The user theme library: built-in and user themes merged into one list, and the only way the theme
// studio changes the user themes file, with backup and original snapshots kept beside it.
#pragma once

#include "theme/MupTokens.h"

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace MupThemeJson
{
struct ThemeFile;
}

namespace mup::ui
{

/** One row of the merged list. */
struct ThemeEntry
{
    std::string id;
    std::string name;
    std::string description;
    bool userDefined = false; // the user themes file has this id
    bool builtIn = false;     // the built-in themes file lists this id
};

/** Message thread only. Operations that change files return false with a readable error text
    (files named by name only) and leave the lists as they were. */
class ThemeLibrary
{
public:
    struct CatalogEntry
    {
        std::string id;
        std::string name;
        std::string description;
    };

    ThemeLibrary();

    /** Uses this file instead of the configured user themes file; no reload. */
    void setUserFile (const juce::File& file);

    juce::File userFile() const;
    juce::File derivedFile (const char* suffix) const;

    /** The state just before the latest change. */
    juce::File backupFile() const;

    /** The state before the first change the library ever made; never overwritten. */
    juce::File originalFile() const;

    /** The state that the latest restore replaced. */
    juce::File beforeRestoreFile() const;

    bool reload();

    const std::vector<ThemeEntry>& entries() const { return mergedEntries; }
    bool contains (std::string_view id) const;
    bool isUserDefined (std::string_view id) const;

    /** The user's definition of a theme, else the built-in one. */
    std::optional<ThemeDefinition> definitionFor (std::string_view id) const;

    /** A copy of a theme under a new id and name, warnings cleared; nothing is stored. */
    std::optional<ThemeDefinition> duplicate (std::string_view sourceId, std::string_view newId,
                                              std::string_view newName) const;

    /** Copies the user themes file to the backup (and, the first time, to the original). */
    bool preserveCurrentState (std::string& error);

    /** Inserts or replaces one theme in the user themes file as it is now: every other theme stays
        as the file holds it, whatever this library read earlier. Texts the definition leaves empty
        keep the theme's own. */
    bool save (const ThemeDefinition& definition, std::string& error);

    /** Removes one user theme from the user themes file as it is now; the last one removed deletes
        the file. A theme that is no longer there counts as removed. */
    bool remove (std::string_view id, std::string& error);

    /** Puts the backup (or the original snapshot) back as the user themes file, keeping a copy
        of the file it replaces. */
    bool restore (bool original, std::string& error);

    /** 1 to 40 characters: a lower-case letter, then letters, digits, "_" or "-". */
    static bool isValidThemeId (std::string_view id);

    /** A theme id made from a display name; may be empty or start with a digit. */
    static std::string idFromName (std::string_view name);

private:
    bool hasUserEntry (std::string_view id) const;

    /** The user themes as this library read them last, as a themes file. */
    MupThemeJson::ThemeFile userThemesInMemory() const;

    juce::File userFileOverride;
    std::vector<CatalogEntry> builtInRows;
    std::vector<CatalogEntry> userRows;
    std::map<std::string, ThemeDefinition, std::less<>> builtInDefinitions;
    std::map<std::string, ThemeDefinition, std::less<>> userDefinitions;
    std::vector<ThemeEntry> mergedEntries;
};

} // namespace mup::ui
