// The legacy base-palette model and its token rules, the readers of themes of file versions 2 to
// 5, their conversion into a version-6 palette, and the token <-> legacy colour bridge.
#include "theme/MupThemeLegacy.h"

#include "theme/MupThemeJson.h"
#include "theme/MupThemeJsonRead.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace mup::ui::legacy
{

namespace
{

// Enumerator order is the family index used by kFamilySeeds, paletteFamilies positions and the
// BasePalette slots, so these must change together.
enum Family
{
    Neutral,
    AccentMajor,
    AccentMinor,
    AccentWarm,
    AccentCool,
    AccentNeutral,
    Success,
    Warning,
    Danger,
    Info,
    Hue1,
    Hue2,
    Hue3,
    Hue4,
    Hue5,
    Hue6
};

// One ramp seed per Family, in enum order; defaultBasePalette turns each entry into a twelve-shade
// ramp.
constexpr std::uint32_t kFamilySeeds[16] = {
    0xFF4A4A5C,
    0xFFE0A830,
    0xFF3B92F0,
    0xFFE06030,
    0xFF10A5B4,
    0xFF8A8A9A,
    0xFF0F9D58,
    0xFFE0A020,
    0xFFE04038,
    0xFF3B92F0,
    0xFF7C4DFF,
    0xFFE0409A,
    0xFF8BC420,
    0xFF4A5AE0,
    0xFFE0355E,
    0xFFB08550,
};

// Saturation factor and brightness of each shade: f(i) = 0.92 − 0.6 (i/11)^1.6,
// v(i) = 0.08 + 0.92 (i/11)^0.9, kept as the exact single-precision constants.
constexpr float kSaturationFactor[12] = { 0.92f, 0.9070603f, 0.8807743f, 0.84495586f, 0.8010899f, 0.75006807f,
                                          0.69250864f, 0.62887484f, 0.5595318f, 0.48477787f, 0.40486273f, 0.32f };
// Both tables run from shade 0, the darkest (brightness 0.08), to shade 11, which has full
// brightness and the lowest saturation factor.
constexpr float kBrightness[12] = { 0.08f, 0.1863003f, 0.27836335f, 0.36572194f, 0.4501591f, 0.5324884f,
                                    0.6131759f, 0.69252336f, 0.7707413f, 0.84798485f, 0.92437315f, 1.0f };

// Opaque black is given for any id with no rule and is the base of the "shadow" token; magenta
// marks a cyclic or over-deep rule.
const juce::Colour kOpaqueBlack { 0xFF000000 };
const juce::Colour kOpaqueMagenta { 0xFFFF00FF };

// Resolves token colours on demand for one legacy theme, with overrides first, then the token's
// rule, and a memo so shared tokens are derived once. `base` is only referenced, so the definition
// must outlive the resolver.
class Resolver
{
public:
    explicit Resolver (const LegacyThemeDefinition& definition)
        : base (definition.base)
        , overrides (definition.overrides)
    {
    }

    juce::Colour colour (std::string_view id);

    // A shade with zero alpha, as in a ramp built from a transparent seed, comes back as default
    // transparent black. The index is used as given; the rules pass only 0 to 11.
    juce::Colour shade (Family family, int index) const
    {
        const auto c = base[(size_t) family].shades[(size_t) index];
        return c.getAlpha() == 0 ? juce::Colour() : c;
    }

private:
    const BasePalette& base;
    // Copied from the definition, and checked before any rule, so an override replaces the token's
    // derivation for every token that depends on it.
    std::map<std::string, juce::Colour, std::less<>> overrides;
    // Holds every colour resolved so far, overrides and cycle results included, so each id is
    // derived at most once per resolver.
    std::map<std::string, juce::Colour, std::less<>> memo;
    // The rule ids whose derivation is running now, used to catch a cycle and to cap chain depth
    // at 64.
    std::vector<std::string_view> stack;
};

using Derivation = juce::Colour (*) (Resolver&);

/** How one token's colour follows from the base palette and the other tokens of a legacy theme. */
struct LegacyRule
{
    std::string_view id;
    // Gets the resolver so a rule can ask for other tokens by id or read a base palette shade
    // directly.
    Derivation derive;
};

// Steps linearly from accent.major to accent.minor in sevenths: i = 0 gives major, i = 7 gives
// minor, and i = 4 mixes at 4/7.
juce::Colour series (Resolver& r, int i)
{
    return mix (r.colour ("accent.major"), r.colour ("accent.minor"), (float) i / 7.0f);
}

// Both macros make capture-free lambdas, which convert to the Derivation function pointer.
#define MUP_TOKEN(name) [] (Resolver& r) { return r.colour (name); }
#define MUP_SHADE(family, index) [] (Resolver& r) { return r.shade (family, index); }

// One derivation rule per catalogue token, in catalogue order.
const LegacyRule kLegacyRules[] = {
    { "surface.window", MUP_SHADE (Neutral, 0) },
    { "surface.card", MUP_SHADE (Neutral, 1) },
    { "surface.elevated", MUP_SHADE (Neutral, 2) },
    { "surface.sunken", [] (Resolver& r) { return darken (r.shade (Neutral, 0), 0.25f); } },
    { "surface.overlay", [] (Resolver& r) { return withAlpha (r.shade (Neutral, 0), 0.72f); } },
    { "border.default", MUP_SHADE (Neutral, 4) },
    { "border.strong", MUP_SHADE (Neutral, 6) },
    { "divider", MUP_SHADE (Neutral, 3) },
    { "shadow", [] (Resolver&) { return withAlpha (kOpaqueBlack, 0.55f); } },
    { "text.primary", [] (Resolver& r) { return contrastOn (r.colour ("surface.card"), r.shade (Neutral, 11), r.shade (Neutral, 0)); } },
    { "text.secondary", [] (Resolver& r) { return mix (r.colour ("text.primary"), r.colour ("surface.card"), 0.32f); } },
    { "text.dim", [] (Resolver& r) { return mix (r.colour ("text.primary"), r.colour ("surface.card"), 0.55f); } },
    { "text.disabled", [] (Resolver& r) { return mix (r.colour ("text.primary"), r.colour ("surface.card"), 0.76f); } },
    { "text.onAccent", [] (Resolver& r) { return contrastOn (r.colour ("accent.major"), r.shade (Neutral, 11), r.shade (Neutral, 0)); } },
    { "text.onActive", [] (Resolver& r) { return contrastOn (r.colour ("control.active"), r.shade (Neutral, 11), r.shade (Neutral, 0)); } },
    { "text.link", MUP_TOKEN ("accent.major") },
    { "accent.major", MUP_SHADE (AccentMajor, 6) },
    { "accent.majorHover", [] (Resolver& r) { return lighten (r.colour ("accent.major"), 0.14f); } },
    { "accent.majorPressed", [] (Resolver& r) { return darken (r.colour ("accent.major"), 0.2f); } },
    { "accent.majorSubtle", [] (Resolver& r) { return withAlpha (r.colour ("accent.major"), 0.22f); } },
    { "accent.minor", MUP_SHADE (AccentMinor, 6) },
    { "accent.minorHover", [] (Resolver& r) { return lighten (r.colour ("accent.minor"), 0.14f); } },
    { "accent.minorPressed", [] (Resolver& r) { return darken (r.colour ("accent.minor"), 0.2f); } },
    { "accent.minorSubtle", [] (Resolver& r) { return withAlpha (r.colour ("accent.minor"), 0.22f); } },
    { "accent.neutral", MUP_SHADE (AccentNeutral, 6) },
    { "accent.neutralHover", [] (Resolver& r) { return lighten (r.colour ("accent.neutral"), 0.14f); } },
    { "accent.neutralPressed", [] (Resolver& r) { return darken (r.colour ("accent.neutral"), 0.2f); } },
    { "accent.neutralSubtle", [] (Resolver& r) { return withAlpha (r.colour ("accent.neutral"), 0.22f); } },
    { "control.background", MUP_TOKEN ("surface.elevated") },
    { "control.border", MUP_TOKEN ("border.default") },
    { "control.active", MUP_TOKEN ("accent.major") },
    { "control.disabled", [] (Resolver& r) { return mix (r.colour ("control.background"), r.colour ("surface.window"), 0.55f); } },
    { "control.focus", MUP_TOKEN ("accent.major") },
    { "slider.track", MUP_TOKEN ("surface.sunken") },
    { "slider.fill", MUP_TOKEN ("accent.major") },
    { "slider.thumb", [] (Resolver& r) { return lighten (r.colour ("accent.major"), 0.08f); } },
    { "knob.fill", MUP_TOKEN ("accent.major") },
    { "knob.arc", MUP_TOKEN ("accent.major") },
    { "toggle.on", MUP_TOKEN ("accent.major") },
    { "toggle.off", MUP_TOKEN ("surface.elevated") },
    { "combo.background", MUP_TOKEN ("control.background") },
    { "combo.backgroundActive", MUP_TOKEN ("control.active") },
    { "textEditor.background", MUP_TOKEN ("control.background") },
    { "textEditor.outline", MUP_TOKEN ("control.border") },
    { "textEditor.backgroundActive", MUP_TOKEN ("control.active") },
    { "scrollbar.thumb", MUP_SHADE (Neutral, 5) },
    { "status.success", MUP_SHADE (Success, 4) },
    { "status.warning", MUP_SHADE (Warning, 4) },
    { "status.danger", MUP_SHADE (Danger, 4) },
    { "status.info", MUP_SHADE (Info, 4) },
    { "graph.grid", [] (Resolver& r) { return mix (r.colour ("border.default"), r.colour ("surface.card"), 0.55f); } },
    { "graph.curve", MUP_TOKEN ("accent.major") },
    { "filter.curve", MUP_TOKEN ("accent.major") },
    { "distortion.curve", MUP_TOKEN ("accent.major") },
    { "reverb.curve", MUP_TOKEN ("accent.minor") },
    { "delay.curve", MUP_TOKEN ("accent.major") },
    { "analogDelay.curve", MUP_TOKEN ("status.danger") },
    { "chorus.curve", MUP_TOKEN ("accent.minor") },
    { "comp.low", MUP_TOKEN ("accent.minor") },
    { "comp.mid", MUP_TOKEN ("accent.major") },
    { "comp.high", MUP_TOKEN ("status.danger") },
    { "comp.mono", MUP_TOKEN ("accent.minor") },
    { "envelope.1", MUP_TOKEN ("accent.major") },
    { "envelope.2", MUP_TOKEN ("accent.minor") },
    { "envelope.3", MUP_TOKEN ("status.success") },
    { "envelope.4", MUP_TOKEN ("status.danger") },
    { "meter", MUP_TOKEN ("status.success") },
    { "playhead", MUP_TOKEN ("accent.major") },
    { "piano.white", MUP_SHADE (Neutral, 10) },
    { "piano.black", MUP_SHADE (Neutral, 0) },
    { "piano.highlight", MUP_TOKEN ("accent.major") },
    { "fretboard.wood", MUP_SHADE (AccentWarm, 1) },
    { "fretboard.wire", MUP_SHADE (Neutral, 6) },
    { "fretboard.string", MUP_SHADE (AccentWarm, 7) },
    { "fretboard.marker", MUP_SHADE (Neutral, 5) },
    { "fretboard.scaleDot", MUP_TOKEN ("status.info") },
    { "fretboard.scaleDotRoot", MUP_TOKEN ("status.info") },
    { "note.active", MUP_TOKEN ("accent.major") },
    { "chord.cell", MUP_TOKEN ("surface.card") },
    { "chord.cellActive", MUP_TOKEN ("accent.major") },
    { "harmony.tonic", MUP_TOKEN ("accent.minor") },
    { "harmony.predominant", MUP_TOKEN ("status.warning") },
    { "harmony.dominant", MUP_TOKEN ("status.danger") },
    { "harmony.outside", MUP_TOKEN ("accent.major") },
    { "harmony.mediant", MUP_TOKEN ("status.info") },
    { "harmony.smooth", MUP_TOKEN ("accent.minor") },
    { "cell.idle", [] (Resolver& r) { return mix (r.colour ("surface.card"), r.colour ("border.default"), 0.3f); } },
    { "cell.beat", MUP_TOKEN ("accent.major") },
    { "cell.active", [] (Resolver& r) { return lighten (r.colour ("accent.major"), 0.18f); } },
    { "cell.hover", [] (Resolver& r) { return mix (r.colour ("surface.elevated"), r.colour ("accent.major"), 0.3f); } },
    { "pad.idle", MUP_TOKEN ("surface.card") },
    { "pad.active", MUP_TOKEN ("accent.major") },
    { "pad.triggered", [] (Resolver& r) { return lighten (r.colour ("accent.major"), 0.18f); } },
    { "pad.muted", MUP_TOKEN ("status.danger") },
    { "pad.solo", MUP_TOKEN ("status.warning") },
    { "mixer.channel", MUP_TOKEN ("surface.card") },
    { "mixer.strip", MUP_TOKEN ("surface.elevated") },
    { "mixer.fader", MUP_TOKEN ("accent.major") },
    { "series.0", [] (Resolver& r) { return series (r, 0); } },
    { "series.1", [] (Resolver& r) { return series (r, 1); } },
    { "series.2", [] (Resolver& r) { return series (r, 2); } },
    { "series.3", [] (Resolver& r) { return series (r, 3); } },
    { "series.4", [] (Resolver& r) { return series (r, 4); } },
    { "series.5", [] (Resolver& r) { return series (r, 5); } },
    { "series.6", [] (Resolver& r) { return series (r, 6); } },
    { "series.7", [] (Resolver& r) { return series (r, 7); } },
    { "mod.env.1", MUP_TOKEN ("status.danger") },
    { "mod.env.2", MUP_TOKEN ("status.success") },
    { "mod.env.3", MUP_TOKEN ("status.warning") },
    { "mod.env.4", MUP_TOKEN ("status.info") },
    { "mod.lfo.1", [] (Resolver& r) { return series (r, 4); } },
    { "mod.lfo.2", [] (Resolver& r) { return series (r, 5); } },
};

#undef MUP_TOKEN
#undef MUP_SHADE

// Pins the rule count, so adding or removing a token fails the build until this number is changed
// as well.
static_assert (std::size (kLegacyRules) == 112);

// A linear scan in table order; the first entry with the id wins, and an unknown id gives null.
const LegacyRule* findRule (std::string_view id)
{
    for (const auto& entry : kLegacyRules)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

// The memo is checked first, so once a cycle has stored magenta for an id, later lookups of it
// return magenta at once. Unknown ids give black without being stored.
juce::Colour Resolver::colour (std::string_view id)
{
    if (const auto it = memo.find (id); it != memo.end())
        return it->second;

    if (const auto it = overrides.find (id); it != overrides.end())
    {
        memo.emplace (std::string (id), it->second);
        return it->second;
    }

    const auto* entry = findRule (id);
    if (entry == nullptr)
        return kOpaqueBlack;

    // A rule that refers back to itself, or a chain deeper than any real table needs, gives a
    // colour nobody would choose, so the fault shows instead of recursing without end.
    if (std::find (stack.begin(), stack.end(), id) != stack.end() || stack.size() >= 64)
    {
        memo.emplace (std::string (id), kOpaqueMagenta);
        return kOpaqueMagenta;
    }

    stack.push_back (entry->id);
    // The rule may call back into colour() for other ids, which then sit above this one on the
    // stack.
    const auto result = entry->derive (*this);
    stack.pop_back();
    memo.emplace (std::string (id), result); // keeps an entry made while the rule ran
    return result;
}

} // namespace

// Clamps the index, so -3 reads shade 0 and 20 reads shade 11; a zero-alpha shade gives default
// transparent black.
juce::Colour ColourRamp::at (int index) const
{
    const auto c = shades[(size_t) std::clamp (index, 0, 11)];
    return c.getAlpha() == 0 ? juce::Colour() : c;
}

// Built once; `position` is the family's index into a BasePalette and matches the Family enum.
const std::array<PaletteFamily, 16>& paletteFamilies()
{
    static const std::array<PaletteFamily, 16> families { {
        { "neutral", "Neutral", 0 },
        { "accentMajor", "Accent major", 1 },
        { "accentMinor", "Accent minor", 2 },
        { "accentWarm", "Accent warm", 3 },
        { "accentCool", "Accent cool", 4 },
        { "accentNeutral", "Accent neutral", 5 },
        { "success", "Success", 6 },
        { "warning", "Warning", 7 },
        { "danger", "Danger", 8 },
        { "info", "Info", 9 },
        { "hue1", "Hue 1", 10 },
        { "hue2", "Hue 2", 11 },
        { "hue3", "Hue 3", 12 },
        { "hue4", "Hue 4", 13 },
        { "hue5", "Hue 5", 14 },
        { "hue6", "Hue 6", 15 },
    } };
    return families;
}

std::array<juce::Colour, 8> makeSeries (juce::Colour from, juce::Colour to, int count)
{
    std::array<juce::Colour, 8> places {};
    if (count <= 1)
    {
        places[0] = from;
        return places;
    }

    const int n = std::min (count, 8);
    for (int i = 0; i < n; ++i)
        places[(size_t) i] = mix (from, to, (float) i / (float) (n - 1));
    return places;
}

// Keeps the seed's hue and alpha, and sets saturation and brightness from the shade tables. A seed
// saturation of 0.08 or less becomes 0, so near-greys give pure grey ramps; a transparent seed
// gives an all-transparent ramp.
ColourRamp makeHueRamp (juce::Colour seed)
{
    ColourRamp ramp {};
    if (seed.getAlpha() == 0)
        return ramp;

    const float hue = seed.getHue();
    const float saturation = seed.getSaturation() <= 0.08f ? 0.0f : seed.getSaturation();
    for (size_t i = 0; i < 12; ++i)
        ramp.shades[i] = juce::Colour (hue, saturation * kSaturationFactor[i], kBrightness[i], seed.getAlpha());
    return ramp;
}

// Uses the most saturated opaque candidate, the brighter one on equal saturation and the earlier
// one on a full tie. With no opaque candidate, the ramp is all transparent.
ColourRamp makeHueRamp (const std::vector<juce::Colour>& candidates)
{
    const juce::Colour* best = nullptr;
    for (const auto& c : candidates)
    {
        if (c.getAlpha() == 0)
            continue;
        if (best == nullptr
            || c.getSaturation() > best->getSaturation()
            || (c.getSaturation() == best->getSaturation() && c.getBrightness() > best->getBrightness()))
            best = &c;
    }
    return best != nullptr ? makeHueRamp (*best) : ColourRamp {};
}

// One ramp per family, seeded in Family order from kFamilySeeds.
BasePalette defaultBasePalette()
{
    BasePalette palette;
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = makeHueRamp (juce::Colour (kFamilySeeds[i]));
    return palette;
}

// Each call builds a fresh resolver, so memoised colours are not shared between calls.
juce::Colour resolveLegacyToken (const LegacyThemeDefinition& definition, std::string_view id)
{
    Resolver resolver (definition);
    return resolver.colour (id);
}

// Built once from kLegacyRules in table order. convertLegacyToV6 and assignTokens rely on this
// order to pair token colours with ids by index.
const std::vector<std::string>& legacyTokenIds()
{
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> list;
        for (const auto& entry : kLegacyRules)
            list.emplace_back (entry.id);
        return list;
    }();
    return ids;
}

} // namespace mup::ui::legacy

//==============================================================================
namespace MupThemeJson
{

using mup::ui::legacy::BasePalette;
using mup::ui::legacy::LegacyThemeDefinition;
using MupDesign::ThemeColors;
namespace legacy = mup::ui::legacy;

namespace
{

// Only alpha is checked, so any colour with nonzero alpha counts, however faint.
bool isValid (juce::Colour c)
{
    return c.getAlpha() != 0;
}

// Goes through the pointer-to-member that MupDesign gives for the dotted legacy key.
juce::Colour& field (ThemeColors& colors, const char* legacyKey)
{
    return colors.*MupDesign::colorFieldForKey (legacyKey);
}

const char* const kUnmappedFields = "chordCellBorderWidth (float, not a colour)";

// The 62 legacy names in legacyTokenMappings order; passing them all as "given" marks every field
// as set.
std::vector<std::string> allMappedNames()
{
    std::vector<std::string> names;
    for (const auto& row : legacyTokenMappings())
        names.emplace_back (row.legacyName);
    return names;
}

// Only fields named in `given` become overrides, so fields left at the record's defaults still
// follow the derivation rules. The warning about the unmapped border width is added on every call.
void fillLegacyDefinitionFromV3 (const ThemeColors& colors, const std::set<std::string>& given,
                                 LegacyThemeDefinition& definition)
{
    definition.base = basePaletteFromColors (colors);

    for (const auto& row : legacyTokenMappings())
    {
        if (given.count (row.legacyName) == 0)
            continue;

        const auto colour = colors.*row.field;
        if (isValid (colour))
            definition.overrides.emplace (row.token, colour); // the first row of a token wins
        else
            definition.warnings.push_back ("theme '" + definition.id + "': field '" + row.legacyName
                                           + "' is not a valid colour; no override recorded");
    }

    definition.warnings.push_back ("theme '" + definition.id + "': no canonical token for "
                                   + std::string (kUnmappedFields) + "; left at defaults");
}

//------------------------------------------------------------------------------
// Version 2, and version 3 without a "shell" member: a flat record with a few named groups.
void readFlatTheme (const juce::var& theme, LegacyThemeDefinition& definition)
{
    using detail::member;
    using detail::readColour;

    // Starts from the default record, so every group or key the flat format lacks keeps its
    // default.
    ThemeColors c = MupDesign::defaultThemeColors();
    const ThemeColors defaults = c;

    const auto colors = member (theme, "colors");
    c.window = readColour (colors, "surfaceDarkest", c.window);
    c.card = readColour (colors, "surfaceCard", c.card);
    c.elevated = readColour (colors, "surfaceElevated", c.elevated);
    c.border = readColour (colors, "surfaceBorder", c.border);
    c.text = readColour (colors, "textPrimary", c.text);
    c.textDim = readColour (colors, "textDim", c.textDim);
    c.accent = readColour (colors, "accentAmber", c.accent);
    c.accentBass = readColour (colors, "accentGreen", c.accentBass);
    c.accentScale = readColour (colors, "accentBlue", c.accentScale);
    c.accentAlert = readColour (colors, "accentRed", c.accentAlert);

    const auto piano = member (theme, "piano");
    c.pianoGap = readColour (piano, "gap", c.pianoGap);
    c.pianoWhiteKey = readColour (piano, "naturalKey", c.pianoWhiteKey);
    // "whiteKey" is read only while the white key still equals the default, so "naturalKey" wins
    // when both are given with different colours.
    if (c.pianoWhiteKey == defaults.pianoWhiteKey)
        c.pianoWhiteKey = readColour (piano, "whiteKey", c.pianoWhiteKey);
    c.pianoBlackKey = readColour (piano, "blackKey", c.pianoBlackKey);
    c.pianoHighlightChord = readColour (piano, "highlightChord", c.pianoHighlightChord);
    c.pianoHighlightBass = readColour (piano, "highlightBass", c.pianoHighlightBass);
    c.pianoHighlightScale = readColour (piano, "highlightScale", c.pianoHighlightScale);
    c.pianoScaleTone = readColour (piano, "scaleTone", c.pianoScaleTone);

    const auto fretboard = member (theme, "fretboard");
    c.fretboardBackground = readColour (fretboard, "wood", c.fretboardBackground);
    c.fretboardString = readColour (fretboard, "string", c.fretboardString);
    c.fretboardFret = readColour (fretboard, "fret", c.fretboardFret);

    // The flat format has no keys for these fields, so they copy the group colours just read, for
    // example root, open and play bar all take accentBass.
    c.fretboardRoot = c.accentBass;
    c.fretboardOpen = c.accentBass;
    c.chordCellPlayBar = c.accentBass;
    c.fretboardMuted = c.accentAlert;
    c.chordCellFill = c.card;
    c.chordCellOutline = c.border;
    c.chordCellSelected = c.accent;
    c.fretboardChord = c.accent;
    c.fretboardMarker = c.textDim;

    MupDesign::finalizeThemeColors (c);

    // Every mapped name is passed as given, so every field of a flat theme, defaults included,
    // becomes an override.
    const auto names = allMappedNames();
    fillLegacyDefinitionFromV3 (c, std::set<std::string> (names.begin(), names.end()), definition);
}

//------------------------------------------------------------------------------
// Version 3 with "shell" (and the colour part of versions 4 and 5): a record nested by area.
struct NestedGroup
{
    const char* group;
    // Each key joins its group name as "group.key", which must match a name in legacyTokenMappings
    // for `field` to find it.
    std::vector<const char*> keys;
};

const std::vector<NestedGroup>& nestedGroups()
{
    static const std::vector<NestedGroup> groups {
        { "shell", { "window", "card", "elevated", "border", "text", "textDim", "accent", "accentBass", "accentScale", "accentAlert", "scrollbarBg", "scrollbarHandle", "controlActive", "controlInactive", "knobTrack", "knob", "filterCurve", "distortionCurve", "reverbCurve", "delayCurve", "analogDelayCurve", "chorusCurve", "compLow", "compMid", "compHigh", "compMono", "controlBorder", "checkboxFill", "checkboxMark", "sliderTrack", "sliderFill", "sliderThumb", "adsr1Curve", "adsr2Curve", "adsr3Curve", "adsr4Curve" } },
        { "piano", { "gap", "whiteKey", "blackKey", "highlightChord", "highlightBass", "highlightScale", "scaleTone" } },
        { "fretboard", { "background", "string", "fret", "label", "labelDim", "nut", "marker", "markerDouble", "chord", "root", "muted", "open", "scaleTone" } },
        { "chordCell", { "fill", "outline", "selected", "playBar", "keybindAccent" } },
        { "chordDetails", { "headerBackground" } },
    };
    return groups;
}

// Maps the three shell keys to their flat-format names, so a shell group may still use the older
// spelling.
const char* olderSpelling (std::string_view shellKey)
{
    if (shellKey == "accentBass")
        return "accentGreen";
    if (shellKey == "accentScale")
        return "accentBlue";
    if (shellKey == "accentAlert")
        return "accentRed";
    return nullptr;
}

// Reads only groups and keys that are present; `given` gets "group.key" for each key found in
// either spelling, even when its text was not a usable colour and the default stayed.
ThemeColors fromV3Theme (const juce::var& theme, std::set<std::string>& given)
{
    using detail::hasMember;
    using detail::member;
    using detail::readColour;

    ThemeColors c = MupDesign::defaultThemeColors();
    given.clear();

    for (const auto& group : nestedGroups())
    {
        if (! hasMember (theme, group.group))
            continue;
        const auto object = member (theme, group.group);

        for (const char* key : group.keys)
        {
            const std::string name = std::string (group.group) + "." + key;
            auto& target = field (c, name.c_str());
            const char* older = std::string_view (group.group) == "shell" ? olderSpelling (key) : nullptr;

            bool present = false;
            if (older != nullptr && hasMember (object, older))
            {
                present = true;
                target = readColour (object, older, target);
            }
            // The current spelling is read after the older one, so it wins when both are present.
            if (hasMember (object, key))
            {
                present = true;
                target = readColour (object, key, target);
            }
            if (present)
                given.insert (name);
        }
    }

    const auto chordCell = member (theme, "chordCell");
    // A width that is not a finite number keeps the existing width.
    if (hasMember (chordCell, "borderWidth"))
    {
        const double width = detail::readNumber (member (chordCell, "borderWidth"), c.chordCellBorderWidth);
        if (std::isfinite (width))
            c.chordCellBorderWidth = (float) width;
    }

    MupDesign::finalizeThemeColors (c, given);
    return c;
}

//------------------------------------------------------------------------------
// Versions 4 and 5: sixteen families of twelve shades plus per-token colour overrides.
void readFamilyTheme (const juce::var& theme, int version, LegacyThemeDefinition& definition)
{
    using detail::member;

    // Used only to seed the base palette; the names that were given are dropped, so in versions 4
    // and 5 the nested fields create no overrides.
    std::set<std::string> unusedNames;
    const ThemeColors colors = fromV3Theme (theme, unusedNames);
    definition.base = basePaletteFromColors (colors);

    // Marks families the file named, even with an unusable value, so the rebuild at the end leaves
    // them as they are.
    std::array<bool, 16> familyGiven {};
    const auto& id = definition.id;
    auto& warnings = definition.warnings;

    if (const auto base = member (theme, "base"); ! base.isVoid())
    {
        if (auto* object = base.getDynamicObject(); object != nullptr && ! base.isArray())
        {
            for (const auto& family : legacy::paletteFamilies())
            {
                const auto prefix = "theme '" + id + "' base." + std::string (family.key) + ": ";
                const juce::Identifier key (juce::String (std::string (family.key)));
                const auto value = object->getProperty (key);

                // A missing or null family keeps its derived ramp; only version 5 warns about it.
                if (! object->hasProperty (key) || value.isVoid())
                {
                    if (version == 5)
                        warnings.push_back (prefix + "family missing; derived ramp used");
                    continue;
                }

                familyGiven[(size_t) family.position] = true;
                if (! value.isArray())
                {
                    warnings.push_back (prefix + "value is not an array; keeping the derived ramp");
                    continue;
                }

                const auto& items = *value.getArray();
                if (items.size() > 12)
                    warnings.push_back (prefix + "more than 12 entries; using the first 12");

                std::array<juce::Colour, 12> entries {};
                std::array<bool, 12> valid {};
                int validCount = 0;
                // Entries past 12 are ignored, and any entry whose text is no colour or has zero
                // alpha counts as a gap.
                for (int i = 0; i < std::min (items.size(), 12); ++i)
                {
                    const auto c = colourFromHex (items.getReference (i).toString().toStdString());
                    if (c.getAlpha() != 0)
                    {
                        entries[(size_t) i] = c;
                        valid[(size_t) i] = true;
                        ++validCount;
                    }
                    else
                    {
                        warnings.push_back (prefix + "entry " + std::to_string (i) + " is not a colour; interpolating over it");
                    }
                }

                if (validCount == 0)
                {
                    warnings.push_back (prefix + "no usable entries; keeping the derived ramp");
                    continue;
                }
                if (validCount < 12)
                    warnings.push_back (prefix + "partial ramp (" + std::to_string (validCount) + "/12 entries); gaps interpolated");

                auto& ramp = definition.base[(size_t) family.position];
                for (int i = 0; i < 12; ++i)
                {
                    if (valid[(size_t) i])
                    {
                        ramp.shades[(size_t) i] = entries[(size_t) i];
                        continue;
                    }
                    // Looks for the nearest valid entries on both sides of a gap. With valid
                    // entries at 2 and 6, shade 4 mixes them at (4-2)/(6-2) = 0.5; shades before
                    // the first valid entry or after the last copy that entry.
                    int before = i - 1;
                    while (before >= 0 && ! valid[(size_t) before])
                        --before;
                    int after = i + 1;
                    while (after < 12 && ! valid[(size_t) after])
                        ++after;

                    if (before >= 0 && after < 12)
                        ramp.shades[(size_t) i] = mup::ui::mix (entries[(size_t) before], entries[(size_t) after],
                                                                (float) (i - before) / (float) (after - before));
                    else
                        ramp.shades[(size_t) i] = entries[(size_t) (before >= 0 ? before : after)];
                }
            }

            // Only version 5 warns about keys outside the sixteen families; version 4 ignores them
            // without a warning.
            if (version == 5)
            {
                const auto& properties = object->getProperties();
                for (int i = 0; i < properties.size(); ++i)
                {
                    const auto key = properties.getName (i).toString().toStdString();
                    const auto& families = legacy::paletteFamilies();
                    const bool known = std::any_of (families.begin(), families.end(),
                                                    [&] (const auto& f) { return f.key == key; });
                    if (! known)
                        warnings.push_back ("theme '" + id + "' base." + key + ": unknown family ignored");
                }
            }
        }
        else
        {
            warnings.push_back ("theme '" + id + "': base is not an object; derived ramps used");
        }
    }

    if (const auto overrides = member (theme, "overrides"); ! overrides.isVoid())
    {
        if (auto* object = overrides.getDynamicObject(); object != nullptr && ! overrides.isArray())
        {
            const auto& properties = object->getProperties();
            for (int i = 0; i < properties.size(); ++i)
            {
                const auto key = properties.getName (i).toString().toStdString();
                // Unknown tokens are refused here, so only catalogue tokens reach the resolver as
                // overrides.
                if (! mup::ui::isCatalogueToken (key))
                {
                    warnings.push_back ("theme '" + id + "': unknown override token '" + key + "' skipped");
                    continue;
                }
                const auto c = colourFromHex (properties.getValueAt (i).toString().toStdString());
                // Zero alpha marks an unusable colour, so a fully transparent override such as
                // "00000000" is skipped too.
                if (c.getAlpha() != 0)
                    definition.overrides[key] = c;
                else
                    warnings.push_back ("theme '" + id + "': override '" + key + "' is not a valid colour; skipped");
            }
        }
        else
        {
            warnings.push_back ("theme '" + id + "': overrides is not an object; ignored");
        }
    }

    // Families the file left out follow the overrides: rebuild them from the colours the tokens
    // now resolve to.
    ThemeColors refined;
    // Resolves every mapped token through the overrides and base ramps read so far, then derives a
    // palette from those colours.
    for (const auto& row : legacyTokenMappings())
        refined.*row.field = legacy::resolveLegacyToken (definition, row.token);
    const auto names = allMappedNames();
    MupDesign::finalizeThemeColors (refined, std::set<std::string> (names.begin(), names.end()));
    const auto refinedPalette = basePaletteFromColors (refined);
    // Only families the file did not name are replaced; basePaletteFromColors leaves families 10
    // to 15 at their default ramps.
    for (size_t f = 0; f < 16; ++f)
        if (! familyGiven[f])
            definition.base[f] = refinedPalette[f];
}

//------------------------------------------------------------------------------
struct WeightedColour
{
    // Always opaque once stored by weightedColours.
    juce::Colour colour;
    // The number of times the colour was added, counting 2 per override and 1 per token colour.
    int weight;
};

// Squared Euclidean distance in Lab, without the square root, which keeps the order of distances,
// the only thing the callers compare.
float labDistance (const Lab& x, const Lab& y)
{
    const float dL = x.L - y.L;
    const float da = x.a - y.a;
    const float db = x.b - y.b;
    return dL * dL + da * da + db * db;
}

// Below 0.12 saturation a colour is grey for naming, series spread and sorting; makeHueRamp uses
// its own 0.08 limit.
bool isNeutral (juce::Colour c)
{
    return c.getSaturation() < 0.12f;
}

std::string hueName (juce::Colour c)
{
    if (isNeutral (c))
        return "Neutral";
    // Hue comes in 0 to 1 and is scaled to degrees; 0.5 is 180 degrees, named "Teal", and red
    // wraps around 0.
    const float degrees = c.getHue() * 360.0f;
    if (degrees < 15.0f || degrees >= 345.0f)
        return "Red";
    if (degrees < 45.0f)
        return "Orange";
    if (degrees < 70.0f)
        return "Yellow";
    if (degrees < 165.0f)
        return "Green";
    if (degrees < 200.0f)
        return "Teal";
    if (degrees < 260.0f)
        return "Blue";
    if (degrees < 300.0f)
        return "Violet";
    return "Magenta";
}

// Neutrals first, darkest first; then by hue (hues within 0.0001 count as one), darkest first.
bool clusterBefore (juce::Colour x, juce::Colour y)
{
    // When exactly one is neutral, that one comes first.
    const bool nx = isNeutral (x);
    const bool ny = isNeutral (y);
    if (nx != ny)
        return nx;
    if (nx || std::abs (x.getHue() - y.getHue()) <= 0.0001f)
        return x.getBrightness() < y.getBrightness();
    return x.getHue() < y.getHue();
}

//------------------------------------------------------------------------------
// The steps of convertLegacyToV6.

struct Cluster
{
    // The medoid colour itself, which becomes the slot's base.
    juce::Colour centre;
    // The colours owned by the medoid, the centre included; clusters added only to reach sixteen
    // have none.
    std::vector<juce::Colour> members;
};

// The theme's distinct opaque colours in order of first appearance, overrides weighing 2 and, when
// the overrides give fewer than eight colours, every valid token colour weighing 1.
std::vector<WeightedColour> weightedColours (const LegacyThemeDefinition& legacyDefinition,
                                             const std::vector<juce::Colour>& tokenColours)
{
    std::vector<WeightedColour> colours;
    const auto add = [&colours] (juce::Colour c, int weight) {
        // Alpha is forced to full, so a token differing only in alpha, such as the overlay drawn
        // from the window shade, merges with its opaque colour.
        const auto opaque = c.withAlpha ((juce::uint8) 0xFF);
        for (auto& entry : colours)
            if (entry.colour == opaque)
            {
                entry.weight += weight;
                return;
            }
        colours.push_back ({ opaque, weight });
    };

    for (const auto& [token, colour] : legacyDefinition.overrides)
        if (isValid (colour))
            add (colour, 2);

    // Token colours that an override also set are added again and weigh 1 more.
    if (colours.size() < 8)
        for (const auto& c : tokenColours)
            if (isValid (c))
                add (c, 1);
    return colours;
}

// Up to sixteen medoids: the darkest colour, then each time the colour farthest from its nearest
// medoid (the earliest on ties).
std::vector<size_t> seedMedoids (const std::vector<Lab>& labs)
{
    const size_t n = labs.size();
    const size_t k = std::min<size_t> (n, 16);
    std::vector<size_t> medoids;

    // Strict comparison keeps the earliest colour among equally dark ones.
    size_t first = 0;
    for (size_t i = 1; i < n; ++i)
        if (labs[i].L < labs[first].L)
            first = i;
    medoids.push_back (first);

    // `k` is at most the colour count, so an unchosen colour is always left and `best` is always
    // set.
    while (medoids.size() < k)
    {
        size_t best = n;
        // Starting below zero means the first free colour is taken even when its distance is 0.
        float bestDistance = -1.0f;
        for (size_t i = 0; i < n; ++i)
        {
            if (std::find (medoids.begin(), medoids.end(), i) != medoids.end())
                continue;
            float nearest = std::numeric_limits<float>::max();
            for (const auto m : medoids)
                nearest = std::min (nearest, labDistance (labs[i], labs[m]));
            if (nearest > bestDistance)
            {
                bestDistance = nearest;
                best = i;
            }
        }
        medoids.push_back (best);
    }
    return medoids;
}

// The medoid each colour joins: the nearest, the earliest on ties.
std::vector<size_t> assignToMedoids (const std::vector<Lab>& labs, const std::vector<size_t>& medoids)
{
    // `owner` holds an index into `medoids`, not into the colour list.
    std::vector<size_t> owner (labs.size(), 0);
    for (size_t i = 0; i < labs.size(); ++i)
    {
        size_t nearest = 0;
        for (size_t m = 1; m < medoids.size(); ++m)
            if (labDistance (labs[i], labs[medoids[m]]) < labDistance (labs[i], labs[medoids[nearest]]))
                nearest = m;
        owner[i] = nearest;
    }
    return owner;
}

// Moves every medoid to the member of its cluster with the least weighted distance to the other
// members (the earliest on ties); true when any medoid moved.
bool updateMedoids (const std::vector<WeightedColour>& colours, const std::vector<Lab>& labs,
                    const std::vector<size_t>& owner, std::vector<size_t>& medoids)
{
    // The cost is the weighted sum of squared Lab distances from the candidate to every member of
    // its cluster, so heavier colours pull the medoid toward them.
    const size_t n = colours.size();
    bool changed = false;
    for (size_t m = 0; m < medoids.size(); ++m)
    {
        size_t best = medoids[m];
        double bestCost = std::numeric_limits<double>::max();
        bool any = false;
        for (size_t candidate = 0; candidate < n; ++candidate)
        {
            if (owner[candidate] != m)
                continue;
            any = true;
            double cost = 0.0;
            for (size_t q = 0; q < n; ++q)
                if (owner[q] == m)
                    cost += (double) colours[q].weight * (double) labDistance (labs[candidate], labs[q]);
            if (cost < bestCost)
            {
                bestCost = cost;
                best = candidate;
            }
        }
        // A medoid with no members stays where it is.
        if (any && best != medoids[m])
        {
            medoids[m] = best;
            changed = true;
        }
    }
    return changed;
}

// Weighted k-medoids in Lab space; no colours give no clusters.
std::vector<Cluster> clusterColours (const std::vector<WeightedColour>& colours)
{
    if (colours.empty())
        return {};

    std::vector<Lab> labs;
    for (const auto& entry : colours)
        labs.push_back (toLab (entry.colour));

    auto medoids = seedMedoids (labs);
    std::vector<size_t> owner;
    // Stops after at most 32 passes; the `pass > 0` test makes even an unchanged first pass be
    // followed by a second.
    for (int pass = 0; pass < 32; ++pass)
    {
        owner = assignToMedoids (labs, medoids);
        const bool changed = updateMedoids (colours, labs, owner, medoids);
        if (pass > 0 && ! changed)
            break;
    }

    std::vector<Cluster> clusters;
    for (size_t m = 0; m < medoids.size(); ++m)
    {
        // Clusters come out in medoid order, and the centre keeps the opacity set in
        // weightedColours.
        Cluster cluster { colours[medoids[m]].colour, {} };
        for (size_t i = 0; i < colours.size(); ++i)
            if (owner[i] == m)
                cluster.members.push_back (colours[i].colour);
        clusters.push_back (std::move (cluster));
    }
    return clusters;
}

// Always sixteen clusters: the default palette's bases when there are none, otherwise the missing
// ones lightened and darkened in turn from the existing centres.
void completeClusters (std::vector<Cluster>& clusters)
{
    if (clusters.empty())
    {
        const auto defaults = mup::ui::defaultThemePalette();
        for (const auto& slot : defaults.slots)
            clusters.push_back ({ slot.base, {} });
        return;
    }

    const size_t k = clusters.size();
    for (size_t j = k; j < 16; ++j)
    {
        // With k = 5, clusters 5 to 9 are lightened copies of clusters 0 to 4 and 10 to 14 are
        // darkened copies; cluster 15 lightens cluster 0 again.
        const auto source = clusters[j % k].centre;
        const auto centre = (j / k) % 2 == 1 ? mup::ui::lighten (source, 0.3f) : mup::ui::darken (source, 0.3f);
        clusters.push_back ({ centre, {} });
    }
}

// A plain insertion sort: the hue tolerance of clusterBefore is not a strict weak order.
void sortClusters (std::vector<Cluster>& clusters)
{
    // Equal items are never swapped, so ties keep their earlier order.
    for (size_t i = 1; i < clusters.size(); ++i)
        for (size_t j = i; j > 0 && clusterBefore (clusters[j].centre, clusters[j - 1].centre); --j)
            std::swap (clusters[j], clusters[j - 1]);
}

// One palette slot per cluster: the centre as base, a darker and a lighter member as variants, and
// a hue name numbered when it repeats.
void fillPaletteSlots (const std::vector<Cluster>& clusters, mup::ui::ThemeDefinition& result)
{
    std::map<std::string, int> nameCounts;
    for (size_t s = 0; s < 16; ++s)
    {
        const auto& cluster = clusters[s];
        auto& slot = result.palette.slots[s];
        slot.base = cluster.centre;

        // A cluster without members uses its centre alone, which makes dark and light equal to the
        // base before the checks below.
        auto members = cluster.members;
        if (members.empty())
            members.push_back (cluster.centre);
        std::stable_sort (members.begin(), members.end(),
                          [] (juce::Colour a, juce::Colour b) { return a.getBrightness() < b.getBrightness(); });

        // Members are sorted by brightness; dark takes about the 10% place and light about the 90%
        // place, rounded. With 11 members, last = 10, dark is index 1 and light index 9.
        const size_t last = members.size() - 1;
        slot.dark = members[std::min ((last + 5) / 10, last)];
        slot.light = members[std::min ((9 * last + 5) / 10, last)];

        const float baseBrightness = slot.base.getBrightness();
        // A variant within 0.08 brightness of the base, or on the wrong side of it, is replaced by
        // the base darkened or lightened by 0.3.
        if (slot.dark.getBrightness() > baseBrightness - 0.08f)
            slot.dark = mup::ui::darken (slot.base, 0.3f);
        if (slot.light.getBrightness() < baseBrightness + 0.08f)
            slot.light = mup::ui::lighten (slot.base, 0.3f);

        const auto name = hueName (slot.base);
        // The first slot of a hue keeps the bare name; later ones are numbered, so a second blue
        // slot is "Blue 2".
        const int count = ++nameCounts[name];
        slot.name = count == 1 ? name : name + " " + std::to_string (count);
    }
}

// Every token with a valid colour joins the slot whose base is nearest; its lightness picks the
// variant.
void assignTokens (const std::vector<juce::Colour>& tokenColours, mup::ui::ThemeDefinition& result)
{
    std::array<Lab, 16> slotLabs;
    for (size_t s = 0; s < 16; ++s)
        slotLabs[s] = toLab (result.palette.slots[s].base);

    // tokenColours holds one colour per id here, in the same order, so index t pairs them.
    const auto& ids = legacy::legacyTokenIds();
    for (size_t t = 0; t < ids.size(); ++t)
    {
        const auto colour = tokenColours[t];
        if (! isValid (colour))
            continue;

        const auto lab = toLab (colour);
        size_t nearest = 0;
        for (size_t s = 1; s < 16; ++s)
            if (labDistance (lab, slotLabs[s]) < labDistance (lab, slotLabs[nearest]))
                nearest = s;

        // The lightness gap picks the variant: with a base L of 50, L 55 gives Light, 46 gives
        // Base and 45 gives Dark.
        const float baseL = slotLabs[nearest].L;
        const auto variant = lab.L > baseL + 4.0f   ? mup::ui::PaletteVariant::Light
                             : lab.L < baseL - 4.0f ? mup::ui::PaletteVariant::Dark
                                                    : mup::ui::PaletteVariant::Base;
        // The token's alpha survives as the assignment alpha: the shadow token's 0.55 stays near
        // 0.55, and the writer keeps any alpha below 0.999.
        result.assignments[ids[t]] = { (std::int32_t) nearest, variant, (float) colour.getAlpha() / 255.0f };
    }
}

// The chart series spread over the chromatic slots, or on every other slot when there are fewer
// than eight.
void assignSeries (mup::ui::ThemeDefinition& result)
{
    // Slots whose base has saturation below 0.12 are left out.
    std::vector<int> chromatic;
    for (int s = 0; s < 16; ++s)
        if (! isNeutral (result.palette.slots[(size_t) s].base))
            chromatic.push_back (s);
    const int m = (int) chromatic.size();
    for (int i = 0; i < 8; ++i)
    {
        // Replaces the series assignments made by assignTokens. With 12 chromatic slots the series
        // take list places 0, 1, 3, 4, 6, 7, 9 and 10; with fewer than 8 they take slots 0, 2 up
        // to 14, neutral or not.
        const int slot = m < 8 ? 2 * i : chromatic[(size_t) (i * m / 8)];
        result.assignments["series." + std::to_string (i)] = { slot, mup::ui::PaletteVariant::Base, 1.0f };
    }
}

} // namespace

//==============================================================================
const std::vector<LegacyTokenMapping>& legacyTokenMappings()
{
    // Built once on first use; several legacy names share a token, for example three colours all
    // map to "status.success".
    static const std::vector<LegacyTokenMapping> rows = [] {
        static constexpr std::pair<const char*, const char*> kRows[] = {
            { "shell.window", "surface.window" },
            { "shell.card", "surface.card" },
            { "shell.elevated", "surface.elevated" },
            { "shell.border", "border.default" },
            { "shell.text", "text.primary" },
            { "shell.textDim", "text.dim" },
            { "shell.accent", "accent.major" },
            { "shell.accentBass", "status.success" },
            { "shell.accentScale", "status.info" },
            { "shell.accentAlert", "status.danger" },
            { "shell.scrollbarBg", "surface.sunken" },
            { "shell.scrollbarHandle", "scrollbar.thumb" },
            { "shell.controlActive", "control.active" },
            { "shell.controlInactive", "control.background" },
            { "shell.knobTrack", "border.default" },
            { "shell.knob", "knob.arc" },
            { "shell.filterCurve", "filter.curve" },
            { "shell.distortionCurve", "distortion.curve" },
            { "shell.reverbCurve", "reverb.curve" },
            { "shell.delayCurve", "delay.curve" },
            { "shell.analogDelayCurve", "analogDelay.curve" },
            { "shell.chorusCurve", "chorus.curve" },
            { "shell.compLow", "comp.low" },
            { "shell.compMid", "comp.mid" },
            { "shell.compHigh", "comp.high" },
            { "shell.compMono", "comp.mono" },
            { "shell.controlBorder", "control.border" },
            { "shell.checkboxFill", "toggle.on" },
            { "shell.checkboxMark", "text.onAccent" },
            { "shell.sliderTrack", "slider.track" },
            { "shell.sliderFill", "slider.fill" },
            { "shell.sliderThumb", "slider.thumb" },
            { "shell.adsr1Curve", "envelope.1" },
            { "shell.adsr2Curve", "envelope.2" },
            { "shell.adsr3Curve", "envelope.3" },
            { "shell.adsr4Curve", "envelope.4" },
            { "piano.gap", "piano.black" },
            { "piano.whiteKey", "piano.white" },
            { "piano.blackKey", "piano.black" },
            { "piano.highlightChord", "piano.highlight" },
            { "piano.highlightBass", "status.success" },
            { "piano.highlightScale", "status.info" },
            { "piano.scaleTone", "status.warning" },
            { "fretboard.background", "fretboard.wood" },
            { "fretboard.string", "fretboard.string" },
            { "fretboard.fret", "fretboard.wire" },
            { "fretboard.label", "text.primary" },
            { "fretboard.labelDim", "text.dim" },
            { "fretboard.nut", "border.strong" },
            { "fretboard.marker", "fretboard.marker" },
            { "fretboard.markerDouble", "fretboard.marker" },
            { "fretboard.chord", "note.active" },
            { "fretboard.root", "status.success" },
            { "fretboard.muted", "status.danger" },
            { "fretboard.open", "status.success" },
            { "fretboard.scaleTone", "status.info" },
            { "chordCell.fill", "chord.cell" },
            { "chordCell.outline", "border.default" },
            { "chordCell.selected", "chord.cellActive" },
            { "chordCell.playBar", "status.success" },
            { "chordCell.keybindAccent", "accent.major" },
            { "chordDetails.headerBackground", "surface.window" },
        };
        static_assert (std::size (kRows) == 62);

        std::vector<LegacyTokenMapping> list;
        // Each row keeps the name, the field pointer looked up for it and the token, so readers
        // can go from a name to its field and token.
        for (const auto& [name, token] : kRows)
            list.push_back ({ name, MupDesign::colorFieldForKey (name), token });
        return list;
    }();
    return rows;
}

// Each mapped field gets the colour its token resolves to in the version-6 definition, so fields
// sharing a token come out equal.
MupDesign::ThemeColors legacyColorsFromDefinition (const mup::ui::ThemeDefinition& definition)
{
    ThemeColors colors;
    for (const auto& row : legacyTokenMappings())
        colors.*row.field = mup::ui::resolveToken (definition, row.token);

    const auto names = allMappedNames();
    MupDesign::finalizeThemeColors (colors, std::set<std::string> (names.begin(), names.end()));
    return colors;
}

mup::ui::ThemeDefinition definitionFromLegacyColors (const std::string& id, const std::string& name,
                                                     const MupDesign::ThemeColors& colors)
{
    LegacyThemeDefinition definition;
    definition.id = id;
    definition.name = name;
    definition.base = basePaletteFromColors (colors);
    // emplace keeps the first row's colour when several fields map to one token.
    for (const auto& row : legacyTokenMappings())
        if (isValid (colors.*row.field))
            definition.overrides.emplace (row.token, colors.*row.field);

    auto result = convertLegacyToV6 (definition);
    result.id = id;
    result.name = name;
    return result;
}

// Families 0 to 9 each come from the most saturated of their listed candidates, and families 10 to
// 15 keep the default seeded ramps.
BasePalette basePaletteFromColors (const MupDesign::ThemeColors& c)
{
    auto palette = legacy::defaultBasePalette();
    // Candidate order settles ties between equally saturated colours.
    palette[0] = legacy::makeHueRamp ({ c.window, c.scrollbarBg, c.card, c.elevated, c.border, c.textDim, c.text });
    palette[1] = legacy::makeHueRamp ({ c.accent, c.controlActive, c.knob, c.sliderFill, c.checkboxFill, c.filterCurve });
    // The explicit vector picks the candidate-list overload; a lone braced colour could be read as
    // the single-seed call.
    palette[2] = legacy::makeHueRamp (std::vector<juce::Colour> { c.accentScale });
    palette[3] = legacy::makeHueRamp (std::vector<juce::Colour> { c.accentAlert });
    palette[4] = legacy::makeHueRamp ({ c.accentScale, c.pianoHighlightScale, c.fretboardScaleTone });
    palette[5] = legacy::makeHueRamp ({ c.textDim, c.scrollbarHandle, c.border });
    palette[6] = legacy::makeHueRamp ({ c.accentBass, c.fretboardOpen, c.pianoHighlightBass });
    palette[7] = legacy::makeHueRamp (std::vector<juce::Colour> { c.pianoScaleTone });
    palette[8] = legacy::makeHueRamp ({ c.accentAlert, c.pianoHighlightChord, c.fretboardChord, c.fretboardMuted });
    palette[9] = legacy::makeHueRamp ({ c.accentScale, c.pianoHighlightScale });
    return palette;
}

LegacyThemeDefinition readLegacyDefinition (const juce::var& theme, int version,
                                            const std::string& id, const std::string& name)
{
    LegacyThemeDefinition definition;
    definition.id = id;
    definition.name = name;

    // Version 3 takes the flat reader when there is no "shell" member; any other version, which is
    // 4 or 5 when called from fromParsedJson, takes the family reader.
    if (version == 2 || (version == 3 && ! detail::hasMember (theme, "shell")))
    {
        readFlatTheme (theme, definition);
    }
    else if (version == 3)
    {
        std::set<std::string> given;
        const auto colors = fromV3Theme (theme, given);
        fillLegacyDefinitionFromV3 (colors, given, definition);
    }
    else
    {
        readFamilyTheme (theme, version, definition);
    }
    return definition;
}

mup::ui::ThemeDefinition readLegacyTheme (const juce::var& theme, int version,
                                          const std::string& id, const std::string& name)
{
    return convertLegacyToV6 (readLegacyDefinition (theme, version, id, name));
}

// Standard sRGB to CIE Lab with the D65 white; alpha is ignored. Opaque white linearises to 1 in
// each channel, y becomes 1, and L becomes 116 - 16 = 100.
Lab toLab (juce::Colour colour)
{
    const auto linear = [] (std::uint8_t channel) {
        const float c = (float) channel / 255.0f;
        return c <= 0.04045f ? c / 12.92f : std::pow ((c + 0.055f) / 1.055f, 2.4f);
    };
    const float r = linear (colour.getRed());
    const float g = linear (colour.getGreen());
    const float b = linear (colour.getBlue());

    const float x = 0.4124f * r + 0.3576f * g + 0.1805f * b;
    const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    const float z = 0.0193f * r + 0.1192f * g + 0.9505f * b;

    // A cube root above 0.008856 and the linear segment below it.
    const auto f = [] (float t) { return t > 0.008856f ? std::cbrt (t) : 7.787f * t + 16.0f / 116.0f; };
    const float fy = f (y);
    return { 116.0f * fy - 16.0f, 500.0f * (f (x / 0.95047f) - fy), 200.0f * (fy - f (z / 1.08883f)) };
}

// Resolves every legacy token, clusters the weighted colours into up to sixteen medoids, pads to
// sixteen and sorts them into palette slots, then points each token at its nearest slot and
// variant. Series tokens are spread over the slots last.
mup::ui::ThemeDefinition convertLegacyToV6 (const LegacyThemeDefinition& legacyDefinition)
{
    mup::ui::ThemeDefinition result;
    result.id = legacyDefinition.id;
    result.name = legacyDefinition.name;

    std::vector<juce::Colour> tokenColours;
    for (const auto& id : legacy::legacyTokenIds())
        tokenColours.push_back (legacy::resolveLegacyToken (legacyDefinition, id));

    // The order matters: the slots must be complete and sorted before assignTokens, and
    // assignSeries must run after it to replace the series entries.
    auto clusters = clusterColours (weightedColours (legacyDefinition, tokenColours));
    completeClusters (clusters);
    sortClusters (clusters);
    fillPaletteSlots (clusters, result);
    assignTokens (tokenColours, result);
    assignSeries (result);

    // Warnings from reading the legacy theme come after any the conversion made, so they appear in
    // the theme's warnings.
    result.warnings.insert (result.warnings.end(), legacyDefinition.warnings.begin(), legacyDefinition.warnings.end());
    return result;
}

} // namespace MupThemeJson
