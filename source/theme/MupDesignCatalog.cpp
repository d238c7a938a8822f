// The theme catalogue and the active theme: the merged catalogue of built-in and user themes, the
// theme change in its fixed order, the two theme preferences and the one-theme export.
#include "theme/MupDesign.h"

#include "theme/MupTheme.h"
#include "theme/MupThemeJson.h"
#include "theme/MupThemeLegacy.h"
#include "theme/MupThemesFileLock.h"
#include "theme/MupTokens.h"

#include <algorithm>

namespace MupDesign
{

namespace
{

using ColourMap = std::map<std::string, ThemeColors, std::less<>>;
using DefinitionMap = std::map<std::string, mup::ui::ThemeDefinition, std::less<>>;

// Holds the entire theme-system state in one object, so resetting it clears everything at once.
// The transparent `std::less<>` comparator lets both maps be searched with a `std::string_view`
// without building a string.
struct CatalogueState
{
    // Not required to name a catalogue row or a map entry; lookups that use it fall back when it
    // names neither.
    std::string activeId = "natural";
    ThemeColors editable;
    std::vector<ThemeInfo> catalogue;
    ColourMap colours;
    DefinitionMap definitions;
    Persistence persistence;
};

// A function-local static, built on first use; `forgetCatalogue` resets it by assigning a
// default-constructed state.
CatalogueState& state()
{
    static CatalogueState s;
    return s;
}

// A default-constructed record, so the dark defaults. It is static so that `colorsFor` can return
// a reference that outlives the call.
const ThemeColors& fallbackColours()
{
    static const ThemeColors colours;
    return colours;
}

// Linear search by exact id, with no alias resolution. The pointer goes into the catalogue vector
// and is invalidated when that vector is reassigned or grows.
const ThemeInfo* findRow (std::string_view id)
{
    const auto& rows = state().catalogue;
    const auto it = std::find_if (rows.begin(), rows.end(), [id] (const ThemeInfo& row) { return row.id == id; });
    return it != rows.end() ? &*it : nullptr;
}

/** Projects the registry's definition onto the legacy colours, the design constants and the
    look-and-feel, under the active id. */
void applyRegistryDefinition (MupLookAndFeel* lookAndFeel)
{
    auto& s = state();
    // The colours come from the registry's working definition, not from the colour map, so unsaved
    // edits held in the registry are what gets shown and edited.
    const auto colours = MupThemeJson::legacyColorsFromDefinition (mup::ui::ThemeRegistry::instance().theme());
    s.editable = colours;
    // Keeps the map entry of the active id equal to what is on screen, so `colorsFor
    // (activeThemeId())` matches the design constants.
    s.colours.insert_or_assign (s.activeId, colours);
    applyColorsToGlobals (colours);
    // A null look-and-feel skips only its colour table; the legacy colours and design constants
    // are still updated.
    if (lookAndFeel != nullptr)
        lookAndFeel->applyThemeColours();
}

bool sameColour (juce::Colour a, juce::Colour b)
{
    // Any two fully transparent colours count as equal whatever their RGB, so edits that only
    // change the hue of an invisible colour are ignored.
    return a == b || (a.getAlpha() == 0 && b.getAlpha() == 0);
}

/** Points a token at a palette colour equal to `wanted`: an existing shade, else a slot that no
    token uses, else a shade that no token uses. False when the palette has no room. */
bool placeColour (mup::ui::ThemeDefinition& definition, const std::string& token, juce::Colour wanted)
{
    using mup::ui::PaletteVariant;
    constexpr PaletteVariant kVariants[] = { PaletteVariant::Base, PaletteVariant::Dark, PaletteVariant::Light };
    // Palette shades are stored opaque; the wanted alpha travels in the assignment through
    // `pattern`'s alpha field.
    const auto opaque = wanted.withAlpha ((juce::uint8) 0xFF);
    const mup::ui::TokenAssignment pattern { 0, PaletteVariant::Base, wanted.getFloatAlpha() };
    auto& slots = definition.palette.slots;

    // Any variant other than Dark or Light selects the base shade.
    const auto shade = [&slots] (int slot, PaletteVariant variant) -> juce::Colour& {
        auto& s = slots[(size_t) slot];
        return variant == PaletteVariant::Dark ? s.dark : (variant == PaletteVariant::Light ? s.light : s.base);
    };
    const auto assign = [&definition, &token, &pattern] (int slot, PaletteVariant variant) {
        auto assignment = pattern;
        assignment.slot = slot;
        assignment.variant = variant;
        definition.assignments.insert_or_assign (token, assignment);
    };
    // With no variant given, a slot counts as used if any token points at any of its shades,
    // including the token being placed.
    const auto used = [&definition] (int slot, std::optional<PaletteVariant> variant) {
        for (const auto& [id, a] : definition.assignments)
            if (a.slot == slot && (! variant || a.variant == *variant))
                return true;
        return false;
    };

    // First pass: reuse an exact opaque match, searching each slot's Base, Dark, then Light shade
    // before moving to the next slot.
    for (int slot = 0; slot < (int) slots.size(); ++slot)
        for (const auto variant : kVariants)
            if (shade (slot, variant) == opaque)
            {
                assign (slot, variant);
                return true;
            }

    // Second pass: take over a whole slot that no token references, replacing all its shades with
    // a new slot named by its 1-based index, e.g. slot 3 becomes "Custom 4".
    for (int slot = 0; slot < (int) slots.size(); ++slot)
        if (! used (slot, std::nullopt))
        {
            slots[(size_t) slot] = mup::ui::makePaletteSlot ("Custom " + std::to_string (slot + 1), opaque);
            assign (slot, PaletteVariant::Base);
            return true;
        }

    // Third pass: overwrite just one unreferenced shade, leaving the slot's other shades and the
    // tokens using them intact.
    for (int slot = 0; slot < (int) slots.size(); ++slot)
        for (const auto variant : kVariants)
            if (! used (slot, variant))
            {
                shade (slot, variant) = opaque;
                assign (slot, variant);
                return true;
            }
    return false;
}

/** The theme with its tokens re-pointed so that it carries the given legacy colours. Tokens shared
    by several colours take the first edited one. Empty when the palette has no room for them. */
std::optional<mup::ui::ThemeDefinition> definitionCarrying (const mup::ui::ThemeDefinition& base, const ThemeColors& colours)
{
    // Only fields that differ from what the base definition already yields are placed. If nothing
    // differs, `wanted` is empty and the result is an unchanged copy of `base`.
    const auto current = MupThemeJson::legacyColorsFromDefinition (base);
    auto result = base;
    std::map<std::string, juce::Colour> wanted;
    // The first differing field in mapping order claims a token shared by several fields; later
    // fields on that token are dropped.
    for (const auto& row : MupThemeJson::legacyTokenMappings())
        if (! sameColour (colours.*row.field, current.*row.field) && wanted.find (row.token) == wanted.end())
            wanted.emplace (row.token, colours.*row.field);

    // Tokens are placed in key order, and one failed placement rejects the whole attempt rather
    // than leaving a half-re-pointed definition.
    for (const auto& [token, colour] : wanted)
        if (! placeColour (result, token, colour))
            return std::nullopt;

    // Confirms through `resolveToken` that every wanted token now yields its colour; any mismatch
    // also rejects the attempt.
    for (const auto& [token, colour] : wanted)
        if (! sameColour (mup::ui::resolveToken (result, token), colour))
            return std::nullopt;
    return result;
}
} // namespace

//==============================================================================
std::string_view resolveThemeAlias (std::string_view themeId)
{
    // Lookups are single-step, not chained. The result views either this static table or the
    // caller's own argument.
    static const std::map<std::string_view, std::string_view> aliases {
        { "fun_lab", "juicy" },
        { "taco_bell", "taco_hell" },
        { "vintage_computer", "granny" },
        { "thrasher", "sk8" },
        { "subway", "subway_map" },
    };
    const auto it = aliases.find (themeId);
    return it != aliases.end() ? it->second : themeId;
}

bool reloadThemesFromDisk()
{
    auto& s = state();
    const auto builtIn = MupThemeJson::loadBundledThemes();
    // Without the built-in themes the catalogue has two rows and no definitions, so a later
    // activation builds its definition from the default palette.
    if (! builtIn)
    {
        s.catalogue = { { "natural", "Natural", "Default theme", "MUP website" },
                        { "modern_lab", "Modern Lab", "Default theme", "Lab gear" } };
        s.colours = { { "natural", naturalThemeColors() }, { "modern_lab", defaultThemeColors() } };
        s.definitions.clear();
        return false;
    }

    // The built-in file replaces the entire catalogue state before the user file is merged onto
    // it.
    s.catalogue = builtIn->themes;
    s.colours = builtIn->colors;
    s.definitions = builtIn->definitions;

    if (const auto user = MupThemeJson::loadFromFile (MupThemeJson::userThemesFile()))
    {
        // User colours and definitions override built-in entries with the same id. A user row with
        // an existing id is skipped, so the built-in name and description stay, and a duplicate id
        // within the user file is added only once.
        for (const auto& [id, colours] : user->colors)
            s.colours.insert_or_assign (id, colours);
        for (const auto& [id, definition] : user->definitions)
            s.definitions.insert_or_assign (id, definition);
        for (const auto& row : user->themes)
            if (findRow (row.id) == nullptr)
                s.catalogue.push_back (row);
    }

    // The active id is kept while it has colours, else moved to the file's default theme. Nothing
    // is activated here.
    if (s.colours.find (s.activeId) == s.colours.end() && ! builtIn->defaultTheme.empty())
        s.activeId = builtIn->defaultTheme;
    return true;
}

void forgetCatalogue()
{
    state() = {};
}

const std::vector<ThemeInfo>& allThemes()
{
    return state().catalogue;
}

const ThemeColors& colorsFor (std::string_view themeId)
{
    const auto& colours = state().colours;
    // Fallback order is the alias-resolved id, then "natural", then "modern_lab", then the static
    // defaults.
    for (const auto id : { resolveThemeAlias (themeId), std::string_view ("natural"), std::string_view ("modern_lab") })
        if (const auto it = colours.find (id); it != colours.end())
            return it->second;
    return fallbackColours();
}

ThemeColors& editableColors()
{
    return state().editable;
}

std::string_view activeThemeId()
{
    return state().activeId;
}

void setActiveTheme (std::string_view themeId, MupLookAndFeel* lookAndFeel)
{
    auto& s = state();
    // Loads lazily on the first activation, or after `forgetCatalogue`, when both maps are empty.
    if (s.colours.empty() && s.definitions.empty())
        reloadThemesFromDisk();

    // An owned copy, used below both to compare with the registry id and as the id of a synthetic
    // theme.
    const std::string wanted (resolveThemeAlias (themeId));
    auto& registry = mup::ui::ThemeRegistry::instance();

    // Activating the theme the registry holds keeps the studio's unsaved edits in it.
    if (registry.theme().id == wanted && s.definitions.find (wanted) != s.definitions.end())
    {
        s.activeId = wanted;
        applyRegistryDefinition (lookAndFeel);
        return;
    }

    // The theme being left keeps its edits in memory; only the studio's save writes them.
    if (const auto& current = registry.theme(); ! current.id.empty())
        if (const auto it = s.definitions.find (current.id); it != s.definitions.end())
            it->second = current;

    mup::ui::ThemeDefinition chosen;
    // Copies the stored definition into `chosen`; false when the id has none.
    const auto pick = [&s, &chosen] (std::string_view id) {
        const auto it = s.definitions.find (id);
        if (it == s.definitions.end())
            return false;
        chosen = it->second;
        return true;
    };

    // Tries the wanted id, then "natural", then the first catalogue row. If none has a definition,
    // a bare theme with the default palette is made, and an empty id becomes "natural".
    if (! pick (wanted) && ! pick ("natural") && (s.catalogue.empty() || ! pick (s.catalogue.front().id)))
    {
        chosen.id = wanted.empty() ? "natural" : wanted;
        chosen.name = chosen.id;
        chosen.palette = mup::ui::defaultThemePalette();
    }

    // Follows the definition actually chosen, so an unknown id leaves "natural" or the first row
    // active, not the id asked for.
    s.activeId = chosen.id;
    registry.setTheme (chosen);
    applyRegistryDefinition (lookAndFeel);
}

void applyActiveTheme (MupLookAndFeel* lookAndFeel)
{
    applyRegistryDefinition (lookAndFeel);
}

void setPersistence (Persistence persistence)
{
    state().persistence = std::move (persistence);
}

void initFromPrefs (MupLookAndFeel* lookAndFeel)
{
    // Reloads on every call, so the saved id is resolved against a fresh catalogue.
    reloadThemesFromDisk();

    const auto& get = state().persistence.get;
    std::string themeId = "natural";
    // A missing getter, an absent value and an empty string all mean "natural".
    if (get)
        if (const auto saved = get ("color_theme"); saved && ! saved->empty())
            themeId = *saved;

    setActiveTheme (themeId, lookAndFeel);

    // Only the font name is set, after the theme is active; no fonts are rebuilt here.
    if (get)
        if (const auto font = get ("app_font"); font && ! font->empty())
            MUPColors::FONT_NAME_UI = *font;
}

void saveActiveThemeToPrefs()
{
    const auto& s = state();
    // With no setter, nothing is saved and nothing reports it.
    if (s.persistence.set)
        s.persistence.set ("color_theme", s.activeId);
}

void cycleActiveTheme (int delta, MupLookAndFeel* lookAndFeel)
{
    const auto& rows = state().catalogue;
    if (rows.empty())
        return;

    const auto n = (int) rows.size();
    const auto found = std::find_if (rows.begin(), rows.end(), [] (const ThemeInfo& row) { return row.id == state().activeId; });
    // An active id missing from the catalogue counts as index 0.
    const int index = found != rows.end() ? (int) (found - rows.begin()) : 0;
    // The outer modulo keeps negative steps in range. For example, index 0, delta -1 and n 5 give
    // (-1 + 5) % 5 = 4, the last row.
    const int next = ((index + delta) % n + n) % n;

    const auto id = rows[(size_t) next].id; // a copy: activation may rebuild the catalogue
    setActiveTheme (id, lookAndFeel);
    saveActiveThemeToPrefs();
}

std::string_view appFont()
{
    return MUPColors::FONT_NAME_UI;
}

void setAppFont (std::string_view family)
{
    MUPColors::FONT_NAME_UI = std::string (family);
    // The font changes in memory even when there is no setter.
    if (const auto& set = state().persistence.set)
        set ("app_font", MUPColors::FONT_NAME_UI);
}

std::string_view themeDisplayName (std::string_view themeId)
{
    // Returns a view into the catalogue row, valid until the catalogue is rebuilt; an unknown id
    // returns the caller's own view.
    if (const auto* row = findRow (resolveThemeAlias (themeId)))
        return row->name;
    return themeId;
}

mup::ui::ThemeDefinition definitionCarryingColors (const mup::ui::ThemeDefinition& base, const ThemeColors& colors)
{
    // Re-pointing tokens keeps the theme's palette; only when the palette is full is the whole
    // record distilled anew.
    if (auto carrying = definitionCarrying (base, colors))
        return std::move (*carrying);

    // The distilled definition keeps the base id and name and copies over the description and
    // inspiration.
    auto converted = MupThemeJson::definitionFromLegacyColors (base.id, base.name, colors);
    converted.description = base.description;
    converted.inspiration = base.inspiration;
    return converted;
}

bool exportThemeToJson (const std::string& themeId, const ThemeColors& colors)
{
    auto& s = state();
    const auto userFile = MupThemeJson::userThemesFile();

    // One theme changes in what the file holds now, under the lock the theme library takes too. A
    // file that holds something but cannot be read is kept aside when it is written over.
    const mup::ui::ThemesFileLock lock (userFile);
    auto record = MupThemeJson::loadFromFile (userFile);
    // An absent or unreadable file starts a fresh record; its version is overwritten with 6 before
    // saving anyway.
    if (! record)
    {
        record.emplace();
        record->version = 3;
        record->defaultTheme = "natural";
    }

    // The in-memory colour map changes before the write, so it holds the colours even if the save
    // then fails.
    s.colours.insert_or_assign (themeId, colors);
    record->colors.insert_or_assign (themeId, colors);

    // The catalogue row supplies the name and text when there is one; otherwise the id doubles as
    // the name.
    ThemeInfo info { themeId, themeId, {}, {} };
    if (const auto* row = findRow (themeId))
        info = *row;

    auto& rows = record->themes;
    // An existing row keeps its position and id and takes the name, description and inspiration
    // from `info`.
    if (auto it = std::find_if (rows.begin(), rows.end(), [&themeId] (const ThemeInfo& r) { return r.id == themeId; });
        it != rows.end())
    {
        it->name = info.name;
        it->description = info.description;
        it->inspiration = info.inspiration;
    }
    else
    {
        rows.push_back (info);
    }
    record->version = 6;

    const auto& registry = mup::ui::ThemeRegistry::instance();
    mup::ui::ThemeDefinition definition;
    // The registry's working theme wins for the active id, so unsaved studio edits are exported;
    // next comes the stored definition, then the default palette and assignments.
    if (registry.theme().id == themeId)
    {
        definition = registry.theme();
    }
    else if (const auto it = s.definitions.find (themeId); it != s.definitions.end())
    {
        definition = it->second;
    }
    else
    {
        definition.id = themeId;
        definition.name = info.name;
        definition.palette = mup::ui::defaultThemePalette();
        definition.assignments = mup::ui::defaultThemeAssignments();
    }
    if (definition.name.empty())
        definition.name = info.name;

    // A version-6 file keeps definitions only: colours edited away from the definition must
    // reach it, or they would be lost while the export reported success.
    definition = definitionCarryingColors (definition, colors);
    // Pins the id to the export key whatever id the source definition carried.
    definition.id = themeId;

    record->definitions.insert_or_assign (themeId, std::move (definition));
    // The result is the save's own result. The in-memory definitions map is not changed here; only
    // the colour map above was.
    return MupThemeJson::saveToFile (*record, userFile);
}

} // namespace MupDesign
