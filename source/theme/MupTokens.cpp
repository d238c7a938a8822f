// The token catalogue, default assignments, token resolution and the process-wide registry.
#include "theme/MupTokens.h"

#include <algorithm>

namespace mup::ui
{

namespace
{

using G = TokenGroup;
// D, B and L alias the three palette variants, so that each catalogue row fits on one line.
constexpr auto D = PaletteVariant::Dark;
constexpr auto B = PaletteVariant::Base;
constexpr auto L = PaletteVariant::Light;

// One row of the built-in catalogue. It carries the token's id, label and group, plus its default
// assignment: a palette slot, a variant of that slot and an alpha. tokenCatalogue and
// defaultThemeAssignments each read a different half of the row.
struct CatalogueRow
{
    std::string_view id;
    std::string_view label;
    TokenGroup group;
    int slot;
    PaletteVariant variant;
    float alpha;
};

// Slot numbers refer to the default palette. The order is the catalogue order every consumer sees.
constexpr CatalogueRow kCatalogue[] = {
    { "surface.window", "Window", G::Surface, 0, B, 1.0f },
    { "surface.card", "Card", G::Surface, 1, B, 1.0f },
    { "surface.elevated", "Elevated", G::Surface, 2, B, 1.0f },
    { "surface.sunken", "Sunken", G::Surface, 0, D, 1.0f },
    { "surface.overlay", "Overlay scrim", G::Surface, 0, B, 0.72f },
    { "border.default", "Border", G::Surface, 3, B, 1.0f },
    { "border.strong", "Border strong", G::Surface, 3, L, 1.0f },
    { "divider", "Divider", G::Surface, 3, D, 1.0f },
    { "shadow", "Shadow", G::Surface, 0, D, 0.55f },
    { "text.primary", "Text", G::Text, 4, B, 1.0f },
    { "text.secondary", "Text secondary", G::Text, 4, D, 1.0f },
    { "text.dim", "Text dim", G::Text, 5, B, 1.0f },
    { "text.disabled", "Text disabled", G::Text, 5, D, 1.0f },
    { "text.onAccent", "Text on accent", G::Text, 0, B, 1.0f },
    { "text.onActive", "Text on active", G::Text, 0, B, 1.0f },
    { "text.link", "Link", G::Text, 6, B, 1.0f },
    { "accent.major", "Accent", G::Accent, 6, B, 1.0f },
    { "accent.majorHover", "Accent hover", G::Accent, 6, L, 1.0f },
    { "accent.majorPressed", "Accent pressed", G::Accent, 6, D, 1.0f },
    { "accent.majorSubtle", "Accent subtle", G::Accent, 6, B, 0.22f },
    { "accent.minor", "Accent minor", G::Accent, 7, B, 1.0f },
    { "accent.minorHover", "Accent minor hover", G::Accent, 7, L, 1.0f },
    { "accent.minorPressed", "Accent minor pressed", G::Accent, 7, D, 1.0f },
    { "accent.minorSubtle", "Accent minor subtle", G::Accent, 7, B, 0.22f },
    { "accent.neutral", "Accent neutral", G::Accent, 3, B, 1.0f },
    { "accent.neutralHover", "Accent neutral hover", G::Accent, 3, L, 1.0f },
    { "accent.neutralPressed", "Accent neutral pressed", G::Accent, 3, D, 1.0f },
    { "accent.neutralSubtle", "Accent neutral subtle", G::Accent, 3, B, 0.22f },
    { "control.background", "Control background", G::Control, 2, B, 1.0f },
    { "control.border", "Control border", G::Control, 3, B, 1.0f },
    { "control.active", "Control active", G::Control, 6, B, 1.0f },
    { "control.disabled", "Control disabled", G::Control, 1, B, 1.0f },
    { "control.focus", "Control focus", G::Control, 6, B, 1.0f },
    { "slider.track", "Slider track", G::Control, 0, B, 1.0f },
    { "slider.fill", "Slider fill", G::Control, 6, B, 1.0f },
    { "slider.thumb", "Slider thumb", G::Control, 6, L, 1.0f },
    { "knob.fill", "Knob fill", G::Control, 6, B, 1.0f },
    { "knob.arc", "Knob arc", G::Control, 6, B, 1.0f },
    { "toggle.on", "Toggle on", G::Control, 6, B, 1.0f },
    { "toggle.off", "Toggle off", G::Control, 2, B, 1.0f },
    { "combo.background", "Combo background", G::Control, 2, B, 1.0f },
    { "combo.backgroundActive", "Combo background active", G::Control, 6, B, 1.0f },
    { "textEditor.background", "Text editor background", G::Control, 2, B, 1.0f },
    { "textEditor.outline", "Text editor outline", G::Control, 3, B, 1.0f },
    { "textEditor.backgroundActive", "Text editor background active", G::Control, 6, B, 1.0f },
    { "scrollbar.thumb", "Scrollbar thumb", G::Control, 3, L, 1.0f },
    { "status.success", "Success", G::Status, 10, B, 1.0f },
    { "status.warning", "Warning", G::Status, 11, B, 1.0f },
    { "status.danger", "Danger", G::Status, 12, B, 1.0f },
    { "status.info", "Info", G::Status, 13, B, 1.0f },
    { "graph.grid", "Graph grid", G::Data, 3, D, 1.0f },
    { "graph.curve", "Graph curve", G::Data, 6, B, 1.0f },
    { "filter.curve", "Filter curve", G::Data, 6, B, 1.0f },
    { "distortion.curve", "Distortion curve", G::Data, 6, B, 1.0f },
    { "reverb.curve", "Reverb curve", G::Data, 14, B, 1.0f },
    { "delay.curve", "Delay curve", G::Data, 9, B, 1.0f },
    { "analogDelay.curve", "Analog delay curve", G::Data, 8, B, 1.0f },
    { "chorus.curve", "Chorus curve", G::Data, 13, B, 1.0f },
    { "comp.low", "Comp low band", G::Data, 14, B, 1.0f },
    { "comp.mid", "Comp mid band", G::Data, 9, B, 1.0f },
    { "comp.high", "Comp high band", G::Data, 2, B, 1.0f },
    { "comp.mono", "Comp bass mono", G::Data, 13, B, 1.0f },
    { "envelope.1", "Envelope 1", G::Data, 6, B, 1.0f },
    { "envelope.2", "Envelope 2", G::Data, 7, B, 1.0f },
    { "envelope.3", "Envelope 3", G::Data, 10, B, 1.0f },
    { "envelope.4", "Envelope 4", G::Data, 12, B, 1.0f },
    { "meter", "Meter", G::Data, 10, B, 1.0f },
    { "playhead", "Playhead", G::Data, 6, B, 1.0f },
    { "piano.white", "Piano white key", G::Musical, 4, L, 1.0f },
    { "piano.black", "Piano black key", G::Musical, 0, B, 1.0f },
    { "piano.highlight", "Piano highlight", G::Musical, 6, B, 1.0f },
    { "fretboard.wood", "Fretboard wood", G::Musical, 8, D, 1.0f },
    { "fretboard.wire", "Fretboard fret wire", G::Musical, 3, B, 1.0f },
    { "fretboard.string", "Fretboard string", G::Musical, 8, L, 1.0f },
    { "fretboard.marker", "Fretboard marker", G::Musical, 3, L, 1.0f },
    { "fretboard.scaleDot", "Fretboard scale dot", G::Musical, 13, B, 1.0f },
    { "fretboard.scaleDotRoot", "Fretboard root dot", G::Musical, 13, B, 1.0f },
    { "note.active", "Active note", G::Musical, 6, B, 1.0f },
    { "chord.cell", "Chord cell", G::Musical, 1, B, 1.0f },
    { "chord.cellActive", "Chord cell active", G::Musical, 6, B, 1.0f },
    { "harmony.tonic", "Harmony tonic", G::Musical, 9, B, 1.0f },
    { "harmony.predominant", "Harmony predominant", G::Musical, 11, B, 1.0f },
    { "harmony.dominant", "Harmony dominant", G::Musical, 12, B, 1.0f },
    { "harmony.outside", "Harmony outside key", G::Musical, 14, B, 1.0f },
    { "harmony.mediant", "Harmony mediant", G::Musical, 13, B, 1.0f },
    { "harmony.smooth", "Harmony smooth motion", G::Musical, 9, L, 1.0f },
    { "cell.idle", "Step cell idle", G::Instrument, 1, B, 1.0f },
    { "cell.beat", "Step cell beat", G::Instrument, 6, B, 1.0f },
    { "cell.active", "Step cell active", G::Instrument, 6, L, 1.0f },
    { "cell.hover", "Step cell hover", G::Instrument, 2, B, 1.0f },
    { "pad.idle", "Pad idle", G::Instrument, 1, B, 1.0f },
    { "pad.active", "Pad active", G::Instrument, 6, B, 1.0f },
    { "pad.triggered", "Pad triggered", G::Instrument, 6, L, 1.0f },
    { "pad.muted", "Pad muted", G::Instrument, 12, B, 1.0f },
    { "pad.solo", "Pad solo", G::Instrument, 11, B, 1.0f },
    { "mixer.channel", "Mixer channel", G::Instrument, 1, B, 1.0f },
    { "mixer.strip", "Mixer strip", G::Instrument, 2, B, 1.0f },
    { "mixer.fader", "Mixer fader", G::Instrument, 6, B, 1.0f },
    { "series.0", "Series 1", G::Series, 6, B, 1.0f },
    { "series.1", "Series 2", G::Series, 7, B, 1.0f },
    { "series.2", "Series 3", G::Series, 9, B, 1.0f },
    { "series.3", "Series 4", G::Series, 14, B, 1.0f },
    { "series.4", "Series 5", G::Series, 15, B, 1.0f },
    { "series.5", "Series 6", G::Series, 8, B, 1.0f },
    { "series.6", "Series 7", G::Series, 12, B, 1.0f },
    { "series.7", "Series 8", G::Series, 10, B, 1.0f },
    { "mod.env.1", "ADSR 1", G::Modulation, 15, B, 1.0f },
    { "mod.env.2", "ADSR 2", G::Modulation, 12, B, 1.0f },
    { "mod.env.3", "ADSR 3", G::Modulation, 10, B, 1.0f },
    { "mod.env.4", "ADSR 4", G::Modulation, 12, L, 1.0f },
    { "mod.lfo.1", "LFO A", G::Modulation, 6, D, 1.0f },
    { "mod.lfo.2", "LFO B", G::Modulation, 10, L, 1.0f },
};

// Pins the row count, so adding or removing a catalogue row means updating this number as well.
static_assert (std::size (kCatalogue) == 112);

} // namespace

// Built once, on first call, from kCatalogue in table order, and returned by reference for the
// life of the process. Function-local static initialisation makes that first build happen only
// once, even if several threads call at the same time.
const std::vector<TokenInfo>& tokenCatalogue()
{
    static const std::vector<TokenInfo> catalogue = [] {
        std::vector<TokenInfo> rows;
        rows.reserve (std::size (kCatalogue));
        for (const auto& row : kCatalogue)
            rows.push_back ({ row.id, row.label, row.group });
        return rows;
    }();
    return catalogue;
}

// Maps each catalogue id to its row's slot, variant and alpha. These are the defaults that every
// token without an explicit assignment falls back to. Like the catalogue, it is built once on
// first use.
const AssignmentMap& defaultThemeAssignments()
{
    static const AssignmentMap assignments = [] {
        AssignmentMap map;
        for (const auto& row : kCatalogue)
            map.emplace (std::string (row.id), TokenAssignment { row.slot, row.variant, row.alpha });
        return map;
    }();
    return assignments;
}

// A token is known only if the catalogue lists it. Both ThemeRegistry::isKnownToken and
// resolveToken go through the same default map.
bool isCatalogueToken (std::string_view id)
{
    const auto& defaults = defaultThemeAssignments();
    return defaults.find (id) != defaults.end();
}

// An id outside the catalogue gets slot -1, the Base variant and alpha 1. Slot -1 is also how
// resolveToken, hasCustomAssignment and assignmentFor recognise "no assignment".
TokenAssignment defaultAssignment (std::string_view id)
{
    const auto& defaults = defaultThemeAssignments();
    if (const auto it = defaults.find (id); it != defaults.end())
        return it->second;
    return { -1, PaletteVariant::Base, 1.0f };
}

// The colour of one token under one theme. An id outside the catalogue always gives opaque black,
// whatever the definition holds.
juce::Colour resolveToken (const ThemeDefinition& definition, std::string_view id)
{
    const auto& defaults = defaultThemeAssignments();
    const auto known = defaults.find (id);
    if (known == defaults.end())
        return juce::Colour (0xFF000000);

    juce::Colour colour;
    // The theme's own assignment is used only when its slot is 0 or above, and it is resolved
    // against the theme's own palette.
    if (const auto own = definition.assignments.find (id); own != definition.assignments.end() && own->second.slot >= 0)
    {
        colour = resolveAssignment (definition.palette, own->second);
    }
    else
    {
        // Without such an assignment, the catalogue default is resolved against the default
        // palette, not the theme's palette. For example, "text.link" with no entry, or with slot
        // -1, takes slot 6 (Base) of the default palette even when the theme's palette differs.
        // The default palette is copied once here and reused.
        static const ThemePalette defaultPalette = defaultThemePalette();
        colour = resolveAssignment (defaultPalette, known->second);
    }

    // Any fully transparent result becomes the default juce::Colour. So every zero-alpha colour,
    // whatever its RGB, compares equal.
    return colour.getAlpha() == 0 ? juce::Colour() : colour;
}

//==============================================================================
ThemeRegistry& ThemeRegistry::instance()
{
    // One registry per process, made on first use. Every consumer reads and changes the same
    // active theme.
    static ThemeRegistry registry;
    return registry;
}

// Starts with the "default" theme, the default palette and no assignments, so every token resolves
// to its catalogue default. The rebuild fills the cache before any listener exists.
ThemeRegistry::ThemeRegistry()
{
    active.id = "default";
    active.name = "Default";
    active.palette = defaultThemePalette();
    rebuild();
}

// Replaces the whole active definition, its assignments and warnings included. Every call rebuilds
// the cache and notifies all listeners, even when the definition is unchanged.
void ThemeRegistry::setTheme (const ThemeDefinition& definition)
{
    active = definition;
    rebuild();
}

// Only the palette changes; assignments stay. Tokens with their own assignment now resolve against
// the new palette, while tokens without one still use the default palette.
void ThemeRegistry::setPalette (const ThemePalette& newPalette)
{
    active.palette = newPalette;
    rebuild();
}

// An unknown id is not stored. A warning is appended to the active theme instead, and there is no
// rebuild, so listeners hear nothing.
void ThemeRegistry::setAssignment (std::string_view id, const TokenAssignment& assignment)
{
    if (! isKnownToken (id))
    {
        active.warnings.push_back ("setAssignment: unknown token '" + std::string (id) + "' ignored");
        return;
    }

    // An existing entry is overwritten in place, because emplace alone would leave an existing
    // value unchanged.
    if (const auto it = active.assignments.find (id); it != active.assignments.end())
        it->second = assignment;
    else
        active.assignments.emplace (std::string (id), assignment);
    rebuild();
}

// Removing an assignment makes the token fall back to its catalogue default. The rebuild and
// notification run even when the id had no assignment.
void ThemeRegistry::clearAssignment (std::string_view id)
{
    if (const auto it = active.assignments.find (id); it != active.assignments.end())
        active.assignments.erase (it);
    rebuild();
}

bool ThemeRegistry::isKnownToken (std::string_view id) const
{
    return isCatalogueToken (id);
}

// Reads only the cache that rebuild filled, so lookups are one map search. An id outside the
// catalogue gives opaque black, the same as resolveToken.
juce::Colour ThemeRegistry::resolve (std::string_view id) const
{
    if (const auto it = cache.find (id); it != cache.end())
        return it->second;
    return juce::Colour (0xFF000000);
}

// True only for a catalogue token whose explicit assignment has slot 0 or above and differs from
// the catalogue default. An assignment set equal to the default therefore does not count as
// custom.
bool ThemeRegistry::hasCustomAssignment (std::string_view id) const
{
    if (! isKnownToken (id))
        return false;
    const auto it = active.assignments.find (id);
    if (it == active.assignments.end() || it->second.slot < 0)
        return false;
    return ! (it->second == defaultAssignment (id));
}

// The assignment that resolveToken actually uses for the active theme: the explicit one when its
// slot is 0 or above, else the default. For an unknown id this is slot -1.
TokenAssignment ThemeRegistry::assignmentFor (std::string_view id) const
{
    if (const auto it = active.assignments.find (id); it != active.assignments.end() && it->second.slot >= 0)
        return it->second;
    return defaultAssignment (id);
}

// The catalogue default, ignoring whatever the active theme assigns.
TokenAssignment ThemeRegistry::defaultAssignmentFor (std::string_view id) const
{
    return defaultAssignment (id);
}

// The same shared vector as tokenCatalogue, in catalogue order.
const std::vector<TokenInfo>& ThemeRegistry::tokenInfo() const
{
    return tokenCatalogue();
}

// Ids come from a counter that only grows, so a removed listener's id is never handed out again.
// The caller keeps the id to pass to removeListener later.
int ThemeRegistry::addListener (std::function<void()> listener)
{
    const int id = nextListenerId++;
    listeners.emplace (id, std::move (listener));
    return id;
}

// Removing an id that is not registered changes nothing.
void ThemeRegistry::removeListener (int id)
{
    listeners.erase (id);
}

// The cache is cleared and then refilled with exactly one colour per catalogue token. Listeners
// are notified only after that, so when they are called every token already resolves under the new
// state.
void ThemeRegistry::rebuild()
{
    cache.clear();
    for (const auto& token : tokenCatalogue())
        cache.emplace (std::string (token.id), resolveToken (active, token.id));
    notifyListeners();
}

void ThemeRegistry::notifyListeners()
{
    // Listeners may add or remove listeners while being called: walk a snapshot of the ids and
    // look each one up again before calling it.
    std::vector<int> ids;
    ids.reserve (listeners.size());
    for (const auto& entry : listeners)
        ids.push_back (entry.first);

    // A listener added during this pass is missing from the snapshot, so it is first called on the
    // next notification. A listener removed before its turn is skipped, and so is any empty
    // callback.
    for (const int id : ids)
        if (const auto it = listeners.find (id); it != listeners.end() && it->second)
        {
            auto callback = it->second; // the listener may remove itself while running
            callback();
        }
}

} // namespace mup::ui
