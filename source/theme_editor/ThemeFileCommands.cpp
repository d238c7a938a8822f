// Save, Export and New Theme: definitions carrying the edited colours, written and read back.
#include "theme_editor/ThemeFileCommands.h"

#include "theme/MupThemeJson.h"
#include "theme/MupThemeLibrary.h"
#include "theme/MupTokens.h"

#include <algorithm>

namespace mup::theme_editor
{

namespace
{

// Upper bound on a generated id's length, suffix included; uniqueThemeId cuts the base to make
// room, so with "_12" at most 37 characters of base remain.
constexpr size_t kMaxIdLength = 40;

bool sameColour (juce::Colour a, juce::Colour b)
{
    // Two fully transparent colours count as equal whatever their RGB, so a transparent slot whose
    // hidden RGB changes in the round trip is not reported as changed.
    return a == b || (a.getAlpha() == 0 && b.getAlpha() == 0);
}

/** The theme as it stands in memory: the registry's working copy when it holds the id, else the
    stored one, else a new theme on the default palette. */
mup::ui::ThemeDefinition baseDefinition (const std::string& themeId)
{
    // The registry's current theme is preferred because it holds the in-memory palette and
    // assignments; the stored or default definition is used only when another theme is active.
    const auto& registry = mup::ui::ThemeRegistry::instance();
    if (registry.theme().id == themeId)
        return registry.theme();

    const mup::ui::ThemeLibrary library;
    if (auto stored = library.definitionFor (themeId))
        return *stored;

    // Fallback for an id neither the registry nor the library knows: default palette and
    // assignments, with every other field, name included, left as constructed.
    mup::ui::ThemeDefinition fresh;
    fresh.id = themeId;
    fresh.palette = mup::ui::defaultThemePalette();
    fresh.assignments = mup::ui::defaultThemeAssignments();
    return fresh;
}

mup::ui::ThemeDefinition carrying (const mup::ui::ThemeDefinition& base, const std::string& id, const std::string& name,
                                   const MupDesign::ThemeColors& colours)
{
    // Id and name are set after mapping the colours so that a copy under a new id, as createTheme
    // makes, does not keep the base's; the base's warnings are dropped so they are not written
    // with it.
    auto definition = MupDesign::definitionCarryingColors (base, colours);
    definition.id = id;
    definition.name = name;
    definition.warnings.clear();
    return definition;
}

/** Reads the file back and compares the theme's colours with the edit. */
void verify (WriteResult& result, const std::string& themeId, const MupDesign::ThemeColors& colours)
{
    // A file that does not parse, or lacks the id, turns a successful write into a failure; on
    // success version and changed come from the file as read back, not from what was sent.
    const auto file = MupThemeJson::loadFromFile (result.file);
    if (file)
        if (const auto it = file->colors.find (themeId); it != file->colors.end())
        {
            result.version = file->version;
            result.changed = differingSlots (colours, it->second);
            return;
        }
    result.written = false;
    result.error = "The written file does not hold the theme.";
}

} // namespace

std::vector<ChangedColour> differingSlots (const MupDesign::ThemeColors& edited, const MupDesign::ThemeColors& saved)
{
    std::vector<ChangedColour> changed;
    // Walks the slots in the order allColorSlots gives, so the result keeps that order and holds
    // the address of each slot as listed.
    for (const auto& slot : MupDesign::allColorSlots())
        if (! sameColour (slot.cref (edited), slot.cref (saved)))
            changed.push_back ({ &slot, slot.cref (edited), slot.cref (saved) });
    return changed;
}

WriteResult saveTheme (const std::string& themeId, const MupDesign::ThemeColors& colours)
{
    WriteResult result;
    // verify reads result.file back, so it is set before either branch writes.
    result.file = MupThemeJson::userThemesFile();

    const auto name = std::string (MupDesign::themeDisplayName (themeId));
    std::string error;
    if (mup::ui::ThemeLibrary::isValidThemeId (themeId))
    {
        mup::ui::ThemeLibrary library;
        result.written = library.save (carrying (baseDefinition (themeId), themeId, name, colours), error);
    }
    else
    {
        // A theme from an older editor may have an id the library refuses; it is still saved.
        result.written = MupDesign::exportThemeToJson (themeId, colours);
        if (! result.written)
            error = "Could not write " + result.file.getFileName().toStdString() + ".";
    }

    // The error is copied only on a failed write; a successful write can still be turned into a
    // failure by verify.
    if (! result.written)
    {
        result.error = error;
        return result;
    }
    verify (result, themeId, colours);
    return result;
}

WriteResult exportTheme (const std::string& themeId, const MupDesign::ThemeColors& colours, const juce::File& target)
{
    WriteResult result;
    result.file = target;

    const auto name = std::string (MupDesign::themeDisplayName (themeId));
    auto definition = carrying (baseDefinition (themeId), themeId, name, colours);

    MupThemeJson::ThemeFile file;
    // The exported file always declares version 6 and default theme "natural", whatever the user
    // themes file holds.
    file.version = 6;
    file.defaultTheme = "natural";
    // The theme goes in three ways: as a catalogue row, as the legacy colour record verify reads
    // back, and as the full definition.
    file.themes.push_back ({ themeId, name, definition.description, definition.inspiration });
    file.colors.emplace (themeId, colours);
    file.definitions.emplace (themeId, std::move (definition));

    std::string failure;
    result.written = MupThemeJson::saveToFile (file, target, &failure);
    if (! result.written)
    {
        // The failure text is read as UTF-8 with its explicit length, so it need not be
        // null-terminated.
        result.error = "Could not write " + target.getFullPathName() + ": " + juce::String::fromUTF8 (failure.data(), (int) failure.size()) + ".";
        return result;
    }
    verify (result, themeId, colours);
    return result;
}

juce::File exportTarget()
{
    return juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile ("mup-theme-export.json");
}

juce::String themeNameFrom (const juce::String& typed)
{
    const auto name = typed.trim();
    return name.isEmpty() ? juce::String ("Untitled") : name;
}

std::string uniqueThemeId (const juce::String& name, const std::vector<std::string>& takenIds)
{
    // An empty id becomes "untitled"; one starting with a digit gets "theme_" in front so it
    // begins with a letter, e.g. "80s" becomes "theme_80s".
    auto base = mup::ui::ThemeLibrary::idFromName (name.toStdString());
    if (base.empty())
        base = "untitled";
    else if (base.front() >= '0' && base.front() <= '9')
        base.insert (0, "theme_");

    // Cuts the id so id plus suffix fits in 40 characters, then strips trailing "_" so a cut does
    // not leave "abc__2"; e.g. a 40-character base with "_2" is cut to 38 before the suffix is
    // added.
    const auto fit = [] (std::string id, const std::string& suffix) {
        if (id.size() + suffix.size() > kMaxIdLength)
            id.resize (kMaxIdLength - suffix.size());
        while (! id.empty() && id.back() == '_')
            id.pop_back();
        return id + suffix;
    };
    const auto taken = [&takenIds] (const std::string& id) { return std::find (takenIds.begin(), takenIds.end(), id) != takenIds.end(); };

    auto candidate = fit (base, {});
    // Suffixes start at 2: a clash on "jazz" tries "jazz_2", then "jazz_3", and so on until one is
    // free, with a linear search of takenIds each time.
    for (int n = 2; taken (candidate); ++n)
        candidate = fit (base, std::string (1, '_').append (std::to_string (n)));
    return candidate;
}

CreateResult createTheme (const juce::String& typedName, const std::string& sourceId, const MupDesign::ThemeColors& colours)
{
    CreateResult result;
    result.name = themeNameFrom (typedName);

    // Ids from both the built-in catalogue and the user library count as taken; duplicates in the
    // list are harmless to the search.
    std::vector<std::string> taken;
    for (const auto& row : MupDesign::allThemes())
        taken.push_back (row.id);
    mup::ui::ThemeLibrary library;
    for (const auto& entry : library.entries())
        taken.push_back (entry.id);
    result.id = uniqueThemeId (result.name, taken);

    // The base is the source theme's definition, but the written copy gets the new id and name.
    auto definition = carrying (baseDefinition (sourceId), result.id, result.name.toStdString(), colours);
    // The copy starts with no description or inspiration rather than repeating the source's.
    definition.description.clear();
    definition.inspiration.clear();

    result.write.file = MupThemeJson::userThemesFile();
    std::string error;
    result.write.written = library.save (definition, error);
    if (! result.write.written)
    {
        result.write.error = error;
        return result;
    }
    verify (result.write, result.id, colours);
    return result;
}

} // namespace mup::theme_editor
