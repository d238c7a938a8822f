// The theme studio's whole-theme commands on the user theme library.
#include "ui/studio/ThemeCommands.h"

#include "theme/MupDesign.h"
#include "theme/MupThemeJson.h"

#include <algorithm>

namespace mup::ui
{

namespace
{

constexpr const char* kInvalidId = "Invalid theme id; use lowercase letters, digits, '-' and '_'.";

ThemeRegistry& registry()
{
    return ThemeRegistry::instance();
}

juce::String fromUtf8 (std::string_view s)
{
    return juce::String (juce::CharPointer_UTF8 (s.data()), s.size());
}

} // namespace

std::string uniqueThemeId (const ThemeLibrary& library, const juce::String& name)
{
    constexpr std::size_t kMaxIdLength = 40;

    auto base = ThemeLibrary::idFromName (name.toStdString());
    if (base.empty())
        base = "theme";
    // An id must start with a letter; a name such as "80s Neon" still gets one.
    else if (base.front() < 'a' || base.front() > 'z')
        base = "theme_" + base;
    if (base.size() > kMaxIdLength)
        base.resize (kMaxIdLength);

    auto candidate = base;
    for (int n = 2; library.contains (candidate); ++n)
    {
        // The suffix must survive the 40-character limit, so a long base gives way to it.
        auto suffix = std::to_string (n);
        suffix.insert (suffix.begin(), '_');
        candidate = base.substr (0, std::min (base.size(), kMaxIdLength - suffix.size())) + suffix;
    }
    return candidate;
}

ThemeCommands::ThemeCommands (ThemeEditModel& editModel)
    : model (editModel)
{}

juce::String ThemeCommands::libraryThemeName (std::string_view id) const
{
    const auto& entries = themes.entries();
    const auto it = std::find_if (entries.begin(), entries.end(), [id] (const ThemeEntry& e) { return e.id == id; });
    if (it == entries.end() || it->name.empty())
        return fromUtf8 (id);
    return fromUtf8 (it->name);
}

std::optional<std::string> ThemeCommands::newThemeSource() const
{
    if (themes.contains (model.currentThemeId()))
        return model.currentThemeId();
    if (const auto& id = registry().theme().id; ! id.empty() && themes.contains (id))
        return id;
    if (! themes.entries().empty())
        return themes.entries().front().id;
    return std::nullopt;
}

bool ThemeCommands::canOverwriteCurrent() const
{
    const auto& id = model.currentThemeId();
    return ! id.empty() && (themes.contains (id) || themes.isUserDefined (id));
}

ThemeCommands::RemoveButton ThemeCommands::removeButton() const
{
    const auto& id = model.currentThemeId();
    if (id.empty())
        return { "Delete", false, false };

    const auto& entries = themes.entries();
    const auto it = std::find_if (entries.begin(), entries.end(), [&id] (const ThemeEntry& e) { return e.id == id; });
    const bool resets = it != entries.end() && it->builtIn;
    return { resets ? "Reset" : "Delete", themes.isUserDefined (id), resets };
}

ThemeCommands::ComboContents ThemeCommands::comboContents()
{
    if (model.currentThemeId().empty() && ! model.isDirty() && themes.contains (registry().theme().id))
        model.setCurrentThemeId (registry().theme().id);

    ComboContents contents;
    const auto& entries = themes.entries();
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const auto& e = entries[i];
        contents.texts.add (fromUtf8 (e.name.empty() ? e.id : e.name) + (e.userDefined ? " (User)" : ""));
        if (e.id == model.currentThemeId())
            contents.selected = (int) i;
    }
    return contents;
}

//==============================================================================
void ThemeCommands::dropPreviewAndClearHistory()
{
    model.dropPendingEdit (true);
    model.clearHistory();
}

bool ThemeCommands::selectTheme (std::string_view idToSelect)
{
    const std::string id (idToSelect);
    const auto definition = themes.definitionFor (id);
    if (! definition)
        return false;

    const bool leavingUnsavedTheme = model.currentThemeId().empty();
    dropPreviewAndClearHistory();
    registry().setTheme (*definition);

    // A never-saved copy was projected onto the colours of the theme it came from; reading the
    // files again gives that theme its own colours back.
    if (leavingUnsavedTheme)
        MupDesign::reloadThemesFromDisk();
    if (themes.contains (id))
        MupDesign::setActiveTheme (id, nullptr);

    model.setCurrentThemeId (id);
    model.setDirty (false);
    model.refreshFromRegistry();
    model.emit (ThemeEditModel::notifyEdited);
    return true;
}

bool ThemeCommands::createTheme (std::string_view sourceId, std::string_view newId, std::string_view newName)
{
    if (! ThemeLibrary::isValidThemeId (newId))
    {
        model.setStatus (kInvalidId);
        return false;
    }
    if (themes.contains (newId))
    {
        model.setStatus ("Theme id already exists: " + fromUtf8 (newId));
        return false;
    }
    const auto copy = themes.duplicate (sourceId, newId, newName);
    if (! copy)
    {
        model.setStatus ("Source theme not found: " + fromUtf8 (sourceId));
        return false;
    }

    dropPreviewAndClearHistory();
    registry().setTheme (*copy);
    model.setCurrentThemeId ({});
    model.setDirty (true);
    model.refreshFromRegistry();
    model.setStatus ("Editing new theme: " + fromUtf8 (newName) + " (unsaved)");
    model.emit (ThemeEditModel::notifyEdited);
    return true;
}

bool ThemeCommands::saveCurrent (bool overwrite, std::string& error)
{
    error.clear();
    const auto definition = registry().theme();
    const auto& current = model.currentThemeId();

    if (! ThemeLibrary::isValidThemeId (definition.id))
        error = kInvalidId;
    else if (overwrite && (current.empty() || current != definition.id))
        error = "No saved theme to overwrite; use Save as New.";
    else if (! overwrite && themes.contains (definition.id))
        error = "Theme id already exists; choose a new id.";
    else if (! themes.save (definition, error) && error.empty())
        error = "Save failed.";

    // A failed save changes nothing: the edits stay unsaved and an open preview stays open.
    if (! error.empty())
    {
        model.setStatus (fromUtf8 (error));
        return false;
    }

    MupDesign::reloadThemesFromDisk();
    MupDesign::setActiveTheme (definition.id, nullptr);

    // What was saved is what was on screen, so an open preview becomes an ordinary undo step.
    model.commitPendingSilently();
    model.setCurrentThemeId (definition.id);
    model.setDirty (false);
    model.refreshFromRegistry();
    model.setStatus ("Saved theme: " + fromUtf8 (definition.name.empty() ? definition.id : definition.name));
    model.emit (ThemeEditModel::notifyEdited);
    return true;
}

bool ThemeCommands::renameAndSaveNew (const juce::String& name, const juce::String& id)
{
    if (name.trim().isEmpty())
    {
        model.setStatus ("Theme name is required.");
        return false;
    }
    const auto newId = id.toStdString();
    if (! ThemeLibrary::isValidThemeId (newId))
    {
        model.setStatus (kInvalidId);
        return false;
    }
    if (themes.contains (newId))
    {
        model.setStatus ("Theme id already exists: " + id);
        return false;
    }

    const auto before = registry().theme();
    auto copy = before;
    copy.id = newId;
    copy.name = name.toStdString();
    registry().setTheme (copy);

    std::string error;
    if (saveCurrent (false, error))
    {
        model.retagHistory (copy.id, copy.name);
        return true;
    }

    // The working copy keeps its own id, so it can neither overwrite nor lose the theme it came
    // from; the edits stay unsaved and the error stays in the status line.
    registry().setTheme (before);
    model.noteShownTheme();
    return false;
}

bool ThemeCommands::followOutsideSwitch()
{
    const auto& shown = registry().theme();
    if (shown.id == model.shownThemeId())
        return false;

    // Restoring the pre-edit snapshot would switch the application back: the preview is dropped.
    model.dropPendingEdit (false);
    model.clearHistory();
    const auto saved = themes.definitionFor (shown.id);
    const bool listed = saved.has_value() && themes.contains (shown.id);
    model.setCurrentThemeId (listed ? shown.id : std::string());
    model.setDirty (! listed || saved->name != shown.name || saved->palette != shown.palette
                    || saved->assignments != shown.assignments);
    model.refreshFromRegistry();
    return true;
}

bool ThemeCommands::deleteTheme (std::string_view idToRemove, std::string& error)
{
    const std::string removedId (idToRemove); // the view may point into the entries the removal rebuilds
    const bool wasCurrent = removedId == model.currentThemeId();
    error.clear();
    if (! themes.remove (removedId, error))
    {
        if (error.empty())
            error = "Delete failed.";
        model.setStatus (fromUtf8 (error));
        return false;
    }

    MupDesign::reloadThemesFromDisk();
    if (wasCurrent)
    {
        model.setDirty (false);
        model.setCurrentThemeId ({});
        if (themes.contains (removedId))
            selectTheme (removedId);
        else if (! themes.entries().empty())
            selectTheme (std::string (themes.entries().front().id));
        else
        {
            dropPreviewAndClearHistory();
            model.refreshFromRegistry();
        }
    }
    else
    {
        // The theme on screen is another one: its preview is taken back, its unsaved edits and
        // their history stay.
        const bool hadPreview = model.hasPendingEdit();
        model.dropPendingEdit (true);
        model.refreshFromRegistry();
        if (hadPreview)
            model.emit (ThemeEditModel::notifyEdited);
    }

    model.setStatus ((themes.contains (removedId) ? "Reset theme: " : "Deleted theme: ") + fromUtf8 (removedId));
    return true;
}

bool ThemeCommands::restoreLibrary (bool original, std::string& error)
{
    const auto remembered = model.currentThemeId();
    error.clear();
    const bool ok = themes.restore (original, error);
    if (ok)
    {
        MupDesign::reloadThemesFromDisk();
        model.setDirty (false);
        // Whatever the working copy held was made from the files just replaced: it is dropped
        // together with its history, so none of it can be saved back over the restored themes.
        if (! remembered.empty() && themes.contains (remembered))
            selectTheme (remembered);
        else if (! themes.entries().empty())
            selectTheme (std::string (themes.entries().front().id));
        else
        {
            dropPreviewAndClearHistory();
            model.setCurrentThemeId ({});
            model.refreshFromRegistry();
        }
        model.setStatus (original ? "Restored original user themes." : "Restored last backup.");
    }
    else
    {
        if (error.empty())
            error = "Restore failed.";
        model.setStatus (fromUtf8 (error));
    }
    return ok;
}

bool ThemeCommands::exportTo (const juce::File& file)
{
    std::string failure;
    const bool ok = MupThemeJson::saveDefinitionToFile (registry().theme(), file, &failure);
    if (ok)
        model.setStatus ("Exported " + file.getFileName());
    else
        model.setStatus ("Export failed: " + file.getFileName() + " (" + fromUtf8 (failure) + ")");
    return ok;
}

} // namespace mup::ui
