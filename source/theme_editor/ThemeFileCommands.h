// What the theme editor's Save, Export and New Theme do to files, apart from their dialogs: each
// turns the edited legacy colours into a theme definition, writes it, reads the file back and
// reports which colours the file does not hold as edited.
#pragma once

#include "theme/MupDesign.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace mup::theme_editor
{

/** A colour the file holds differently from the edit: version-6 themes give several of the editor's
    colours one shared token, so two different edits of such colours cannot both be kept. */
struct ChangedColour
{
    const MupDesign::ThemeColorSlot* slot = nullptr;
    juce::Colour edited;
    juce::Colour saved;
};

struct WriteResult
{
    bool written = false;
    juce::File file;
    juce::String error;
    int version = 0; // of the file as read back
    std::vector<ChangedColour> changed;

    /** Written, and every colour is in the file as edited. */
    bool holdsEverything() const { return written && changed.empty(); }
};

/** Writes the theme with these colours into the user themes file (snapshots kept beside it). */
WriteResult saveTheme (const std::string& themeId, const MupDesign::ThemeColors& colours);

/** Writes one theme with these colours as a whole themes file at `target`; a failure's `error`
    names the file and says why ("its folder does not exist"). */
WriteResult exportTheme (const std::string& themeId, const MupDesign::ThemeColors& colours, const juce::File& target);

/** "mup-theme-export.json" on the user's desktop. */
juce::File exportTarget();

/** The typed name, trimmed; "Untitled" when nothing is left. */
juce::String themeNameFrom (const juce::String& typed);

/** A theme id for a name that no listed theme has and the theme library accepts: lower-case
    letters, digits and "_", a letter first, at most 40 characters; "_2", "_3", ... on a clash. */
std::string uniqueThemeId (const juce::String& name, const std::vector<std::string>& takenIds);

struct CreateResult
{
    WriteResult write;
    std::string id;
    juce::String name;
};

/** Writes a copy of the source theme carrying these colours under a new id and name into the user
    themes file; the theme catalogue holds it afterwards. */
CreateResult createTheme (const juce::String& typedName, const std::string& sourceId, const MupDesign::ThemeColors& colours);

/** The colour slots whose colour differs between two records. */
std::vector<ChangedColour> differingSlots (const MupDesign::ThemeColors& edited, const MupDesign::ThemeColors& saved);

} // namespace mup::theme_editor
