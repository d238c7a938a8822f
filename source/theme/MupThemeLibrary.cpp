// The user theme library: merging the two themes files, and saving, removing and restoring user
// themes with snapshots taken first. Both applications change the user themes file: a save or a
// removal reads it again, under the lock both take, and changes only its own theme in what it holds
// now. A user file that cannot be read is kept aside before it is written over, and never replaces
// a snapshot.
#include "theme/MupThemeLibrary.h"

#include "theme/MupDesign.h"
#include "theme/MupThemeJson.h"
#include "theme/MupThemeLegacy.h"
#include "theme/MupThemesFileLock.h"

#include "persistence/AtomicFile.h"
#include "persistence/DataFileGuard.h"

#include <algorithm>

namespace mup::ui
{

namespace
{

std::string fileName (const juce::File& file)
{
    return file.getFileName().toStdString();
}

bool createFolderOf (const juce::File& file)
{
    return file.getParentDirectory().createDirectory().wasOk();
}

MupThemeJson::ThemeFile emptyRecord()
{
    MupThemeJson::ThemeFile record;
    record.version = 3;
    record.defaultTheme = "natural";
    return record;
}

/** The file holds something that cannot be read (reading it just now said so). */
bool holdsUnreadableThemes (const juce::File& file)
{
    return file.existsAsFile() && mup::isDataFileMarkedDamaged (file.getFullPathName().toStdString());
}

} // namespace

ThemeLibrary::ThemeLibrary()
{
    reload();
}

void ThemeLibrary::setUserFile (const juce::File& file)
{
    userFileOverride = file;
}

juce::File ThemeLibrary::userFile() const
{
    return userFileOverride != juce::File() ? userFileOverride : MupThemeJson::userThemesFile();
}

juce::File ThemeLibrary::derivedFile (const char* suffix) const
{
    const auto file = userFile();
    if (file == juce::File())
        return {};
    return file.getSiblingFile (file.getFileNameWithoutExtension() + "-" + suffix + file.getFileExtension());
}

juce::File ThemeLibrary::backupFile() const
{
    return derivedFile ("backup");
}

juce::File ThemeLibrary::originalFile() const
{
    return derivedFile ("original");
}

juce::File ThemeLibrary::beforeRestoreFile() const
{
    return derivedFile ("before-restore");
}

bool ThemeLibrary::reload()
{
    builtInRows.clear();
    userRows.clear();
    builtInDefinitions.clear();
    userDefinitions.clear();
    mergedEntries.clear();

    if (const auto builtIn = MupThemeJson::loadBundledThemes())
    {
        for (const auto& row : builtIn->themes)
            builtInRows.push_back ({ row.id, row.name, row.description });
        builtInDefinitions = builtIn->definitions;
    }

    if (const auto user = MupThemeJson::loadFromFile (userFile()))
    {
        for (const auto& row : user->themes)
            userRows.push_back ({ row.id, row.name, row.description });
        userDefinitions = user->definitions;

        for (const auto& [id, definition] : userDefinitions)
            if (std::none_of (userRows.begin(), userRows.end(), [&wanted = id] (const CatalogEntry& row) { return row.id == wanted; }))
                userRows.push_back ({ id, definition.name, definition.description });
    }

    for (const auto& row : builtInRows)
        mergedEntries.push_back ({ row.id, row.name, row.description, hasUserEntry (row.id), true });

    for (const auto& row : userRows)
        if (! contains (row.id))
            mergedEntries.push_back ({ row.id, row.name, row.description, true, false });

    return true;
}

bool ThemeLibrary::contains (std::string_view id) const
{
    return std::any_of (mergedEntries.begin(), mergedEntries.end(), [id] (const ThemeEntry& e) { return e.id == id; });
}

bool ThemeLibrary::isUserDefined (std::string_view id) const
{
    return hasUserEntry (id);
}

bool ThemeLibrary::hasUserEntry (std::string_view id) const
{
    return userDefinitions.find (id) != userDefinitions.end()
           || std::any_of (userRows.begin(), userRows.end(), [id] (const CatalogEntry& row) { return row.id == id; });
}

std::optional<ThemeDefinition> ThemeLibrary::definitionFor (std::string_view id) const
{
    if (const auto it = userDefinitions.find (id); it != userDefinitions.end())
        return it->second;
    if (const auto it = builtInDefinitions.find (id); it != builtInDefinitions.end())
        return it->second;
    return std::nullopt;
}

std::optional<ThemeDefinition> ThemeLibrary::duplicate (std::string_view sourceId, std::string_view newId,
                                                        std::string_view newName) const
{
    auto definition = definitionFor (sourceId);
    if (! definition)
        return std::nullopt;
    definition->id = std::string (newId);
    definition->name = std::string (newName);
    definition->warnings.clear();
    return definition;
}

bool ThemeLibrary::preserveCurrentState (std::string& error)
{
    const auto file = userFile();
    if (file == juce::File())
    {
        error = "No user themes file is configured.";
        return false;
    }
    if (! createFolderOf (file))
    {
        error = "Could not create the themes directory.";
        return false;
    }

    const auto backup = backupFile();
    const auto original = originalFile();

    // A damaged file (one that holds something but cannot be read, or cannot be opened at all) is
    // kept aside by the write that replaces it. The backup keeps the last state that could be
    // read, and the original, when there is none yet, says there was no usable one. Reading marks
    // the file as damaged or not; a blank one holds nothing to keep.
    if (! MupThemeJson::loadFromFile (file) && file.existsAsFile()
        && mup::isDataFileMarkedDamaged (file.getFullPathName().toStdString()))
    {
        if (! original.existsAsFile() && ! original.create().wasOk())
        {
            error = "Could not write " + fileName (original) + ".";
            return false;
        }
        return true;
    }

    if (file.existsAsFile())
    {
        if (! MupThemeJson::copyFileReplacing (file, backup))
        {
            error = "Could not update " + fileName (backup) + ".";
            return false;
        }
        if (! original.existsAsFile() && ! MupThemeJson::copyFileReplacing (file, original))
        {
            error = "Could not write " + fileName (original) + ".";
            return false;
        }
        return true;
    }

    // No user file yet: empty snapshots stand for that state.
    if (! backup.create().wasOk() || ! original.create().wasOk())
    {
        error = "Could not write the theme snapshots.";
        return false;
    }
    return true;
}

bool ThemeLibrary::save (const ThemeDefinition& definition, std::string& error)
{
    error.clear();
    if (! isValidThemeId (definition.id))
    {
        error = "Invalid theme id; use lowercase letters, digits, '-' and '_'.";
        return false;
    }

    const auto file = userFile();
    const ThemesFileLock lock (file);
    if (! preserveCurrentState (error))
        return false;

    // The other application may have changed the file since this library read it: this save
    // replaces one theme in what the file holds now. When that can no longer be read (the write
    // keeps it aside), the themes this library read from it last are the ones kept.
    auto record = MupThemeJson::loadFromFile (file);
    if (! record && holdsUnreadableThemes (file))
        record = userThemesInMemory();
    if (! record)
        record = emptyRecord();
    record->version = 6;
    if (record->defaultTheme.empty())
        record->defaultTheme = "natural";

    // Texts left empty stay as the theme has them now.
    auto theme = definition;
    const auto stored = record->definitions.find (theme.id);
    if (const auto known = stored != record->definitions.end() ? std::optional (stored->second) : definitionFor (theme.id))
    {
        if (theme.name.empty())
            theme.name = known->name;
        if (theme.description.empty())
            theme.description = known->description;
        if (theme.inspiration.empty())
            theme.inspiration = known->inspiration;
    }

    auto& rows = record->themes;
    if (auto it = std::find_if (rows.begin(), rows.end(), [&theme] (const MupDesign::ThemeInfo& row) { return row.id == theme.id; });
        it != rows.end())
    {
        it->name = theme.name;
        it->description = theme.description;
        it->inspiration = theme.inspiration;
    }
    else
    {
        rows.push_back ({ theme.id, theme.name, theme.description, theme.inspiration });
    }

    record->colors.insert_or_assign (theme.id, MupThemeJson::legacyColorsFromDefinition (theme));
    record->definitions.insert_or_assign (theme.id, theme);

    if (! MupThemeJson::saveToFile (*record, file))
    {
        error = "Could not write " + fileName (file) + ".";
        return false;
    }

    MupDesign::reloadThemesFromDisk();
    reload();
    return true;
}

bool ThemeLibrary::remove (std::string_view id, std::string& error)
{
    error.clear();
    if (! hasUserEntry (id))
    {
        error = "Theme '" + std::string (id) + "' is bundled-only; nothing to remove.";
        return false;
    }

    // Read before the snapshots are refreshed, so an unreadable file never replaces the backup.
    const auto file = userFile();
    const ThemesFileLock lock (file);
    auto record = MupThemeJson::loadFromFile (file);
    if (! record && holdsUnreadableThemes (file))
    {
        error = "The user themes file could not be read.";
        return false;
    }
    if (! record)
    {
        // The file is gone or blank: the other application removed every user theme since this
        // library read it, this one too. There is nothing left to change.
        MupDesign::reloadThemesFromDisk();
        reload();
        return true;
    }
    if (! preserveCurrentState (error))
        return false;

    if (const auto it = record->definitions.find (id); it != record->definitions.end())
        record->definitions.erase (it);
    if (const auto it = record->colors.find (id); it != record->colors.end())
        record->colors.erase (it);
    std::erase_if (record->themes, [id] (const MupDesign::ThemeInfo& row) { return row.id == id; });
    record->version = 6;

    // Only rows with a definition are written: without one the file would hold no theme at all.
    const bool anyThemeLeft = std::any_of (record->themes.begin(), record->themes.end(),
                                           [&record] (const MupDesign::ThemeInfo& row) { return record->definitions.find (row.id) != record->definitions.end(); });
    if (anyThemeLeft)
    {
        if (! MupThemeJson::saveToFile (*record, file))
        {
            error = "Could not write " + fileName (file) + ".";
            return false;
        }
    }
    else if (! file.deleteFile())
    {
        error = "Could not remove " + fileName (file) + ".";
        return false;
    }

    MupDesign::reloadThemesFromDisk();
    reload();
    return true;
}

bool ThemeLibrary::restore (bool original, std::string& error)
{
    error.clear();
    const auto snapshot = original ? originalFile() : backupFile();
    if (snapshot == juce::File() || ! snapshot.existsAsFile())
    {
        error = original ? "No original snapshot available." : "No backup available.";
        return false;
    }

    const auto file = userFile();
    if (! createFolderOf (file))
    {
        error = "Could not create the themes directory.";
        return false;
    }
    const ThemesFileLock lock (file);

    // The state being replaced is kept, so a restore can itself be undone by hand.
    if (file.existsAsFile())
    {
        const auto keep = beforeRestoreFile();
        if (! MupThemeJson::copyFileReplacing (file, keep))
        {
            error = "Could not write " + fileName (keep) + ".";
            return false;
        }
    }

    // Written through the data-file guard, so a damaged user file is kept aside on the way.
    std::string bytes, failure;
    if (! mup::readWholeFile (snapshot.getFullPathName().toStdString(), bytes)
        || ! mup::writeDataFile (file.getFullPathName().toStdString(), bytes, &failure))
    {
        error = "Could not restore " + fileName (snapshot) + ".";
        return false;
    }

    MupDesign::reloadThemesFromDisk();
    reload();
    return true;
}

MupThemeJson::ThemeFile ThemeLibrary::userThemesInMemory() const
{
    auto record = emptyRecord();
    for (const auto& row : userRows)
        if (const auto it = userDefinitions.find (row.id); it != userDefinitions.end())
        {
            record.themes.push_back ({ row.id, row.name, row.description, it->second.inspiration });
            record.colors.emplace (row.id, MupThemeJson::legacyColorsFromDefinition (it->second));
            record.definitions.emplace (row.id, it->second);
        }
    return record;
}

bool ThemeLibrary::isValidThemeId (std::string_view id)
{
    if (id.empty() || id.size() > 40 || id.front() < 'a' || id.front() > 'z')
        return false;
    return std::all_of (id.begin() + 1, id.end(), [] (char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'; });
}

std::string ThemeLibrary::idFromName (std::string_view name)
{
    std::string id;
    bool afterSeparator = false;
    for (const char raw : name)
    {
        char c = raw;
        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');

        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        {
            if (afterSeparator && ! id.empty())
                id += '_';
            id += c;
            afterSeparator = false;
        }
        else
        {
            afterSeparator = true;
        }
    }

    if (id.size() > 40)
        id.resize (40);
    while (! id.empty() && id.back() == '_')
        id.pop_back();
    return id;
}

} // namespace mup::ui
