// The theme studio's whole-theme commands: choosing a theme, New, Save, Delete or Reset, Restore
// and Export, on the user theme library. Dialogs are the studio component's; these run the choice.
#pragma once

#include "theme/MupThemeLibrary.h"
#include "ui/studio/ThemeEditModel.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mup::ui
{

/** A theme id made from a display name that no library theme has yet: the base id, then "_2",
    "_3", ... A name without letters or digits gives "theme". */
std::string uniqueThemeId (const ThemeLibrary& library, const juce::String& name);

/** Message thread only. Every command reports its outcome in the model's status line. */
class ThemeCommands
{
public:
    explicit ThemeCommands (ThemeEditModel& model);

    ThemeLibrary& library() noexcept { return themes; }
    const ThemeLibrary& library() const noexcept { return themes; }

    bool selectTheme (std::string_view id);
    bool createTheme (std::string_view sourceId, std::string_view newId, std::string_view newName);
    bool saveCurrent (bool overwrite, std::string& error);
    bool renameAndSaveNew (const juce::String& name, const juce::String& id);
    bool deleteTheme (std::string_view id, std::string& error);
    bool restoreLibrary (bool original, std::string& error);

    /** Another part of the application (the Settings page) made another theme active while the
        studio was open: the studio edits that theme from now on. An open preview and the history
        belonged to the theme that left and are dropped; the theme on screen counts as unsaved when
        it differs from its saved version. False when the registry still holds the studio's theme. */
    bool followOutsideSwitch();

    /** Writes the working copy (an open preview included) as a one-theme themes file. */
    bool exportTo (const juce::File& file);

    /** A library entry's name, its id when the name is empty, the id itself when unknown. */
    juce::String libraryThemeName (std::string_view id) const;

    /** The theme that New copies, or nothing when the library has none. */
    std::optional<std::string> newThemeSource() const;

    /** The Save dialog offers "Overwrite" for a theme the library or the user file knows. */
    bool canOverwriteCurrent() const;

    /** The Delete/Reset button: its text and whether the current theme can be removed. */
    struct RemoveButton
    {
        juce::String text;
        bool enabled = false;
        bool resets = false; // a built-in version stays behind
    };
    RemoveButton removeButton() const;

    /** The combo's texts in library order and the index of the current theme (-1: none). Takes
        the registry's theme as the current one first when the studio has none and nothing is
        unsaved. */
    struct ComboContents
    {
        juce::StringArray texts;
        int selected = -1;
    };
    ComboContents comboContents();

private:
    void dropPreviewAndClearHistory();

    ThemeEditModel& model;
    ThemeLibrary themes;
};

} // namespace mup::ui
