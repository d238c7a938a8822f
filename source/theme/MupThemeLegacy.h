// Older theme models kept alive for reading themes files of versions 2 to 5: the sixteen-family
// base palette with its token derivation rules, the readers of the old theme forms, the conversion
// of such a theme into a version-6 palette, and the bridge between tokens and the legacy colours.
#pragma once

#include "theme/MupDesign.h"
#include "theme/MupTokens.h"

#include <juce_core/juce_core.h>

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace mup::ui::legacy
{

/** Twelve shades of one hue, darkest first. */
struct ColourRamp
{
    std::array<juce::Colour, 12> shades;

    /** The shade at the index clamped to 0..11; a fully transparent shade reads as transparent black. */
    juce::Colour at (int index) const;
};

/** Sixteen families in the order of `paletteFamilies`. */
using BasePalette = std::array<ColourRamp, 16>;

struct LegacyThemeDefinition
{
    std::string id;
    std::string name;
    BasePalette base;
    std::map<std::string, juce::Colour, std::less<>> overrides;
    std::vector<std::string> warnings;
};

struct PaletteFamily
{
    std::string_view key;
    std::string_view label;
    int position;
};

/** The sixteen families: neutral, accentMajor, ... hue6. */
const std::array<PaletteFamily, 16>& paletteFamilies();

/** Eight colours evenly spaced from `from` to `to`; places past `count` are transparent black. */
std::array<juce::Colour, 8> makeSeries (juce::Colour from, juce::Colour to, int count);

/** Twelve shades of the seed's hue, darkest first. */
ColourRamp makeHueRamp (juce::Colour seed);

/** The ramp of the most saturated (then brightest) non-transparent candidate. */
ColourRamp makeHueRamp (const std::vector<juce::Colour>& candidates);

BasePalette defaultBasePalette();

/** The token's colour under a legacy definition: its override, else its derivation rule. */
juce::Colour resolveLegacyToken (const LegacyThemeDefinition& definition, std::string_view id);

/** The ids that have a derivation rule, in catalogue order. */
const std::vector<std::string>& legacyTokenIds();

} // namespace mup::ui::legacy

namespace MupThemeJson
{

/** One row of the fixed correspondence between a legacy colour field and a token. */
struct LegacyTokenMapping
{
    const char* legacyName;
    juce::Colour MupDesign::ThemeColors::*field;
    const char* token;
};

/** The 62 mapping rows in table order (the first row of a token wins where several share it). */
const std::vector<LegacyTokenMapping>& legacyTokenMappings();

/** The legacy record of a version-6 definition: each mapped field takes its token's colour. */
MupDesign::ThemeColors legacyColorsFromDefinition (const mup::ui::ThemeDefinition& definition);

/** A version-6 definition distilled from a legacy colour record. */
mup::ui::ThemeDefinition definitionFromLegacyColors (const std::string& id, const std::string& name,
                                                     const MupDesign::ThemeColors& colors);

/** A base palette whose first ten families follow the record's colours. */
mup::ui::legacy::BasePalette basePaletteFromColors (const MupDesign::ThemeColors& colors);

/** Reads one theme object of a file of version 2 to 5 into the intermediate legacy form. */
mup::ui::legacy::LegacyThemeDefinition readLegacyDefinition (const juce::var& theme, int version,
                                                             const std::string& id, const std::string& name);

/** Reads one theme object of a file of version 2 to 5 into a version-6 definition with the
    warnings met on the way. */
mup::ui::ThemeDefinition readLegacyTheme (const juce::var& theme, int version,
                                          const std::string& id, const std::string& name);

/** Clusters a legacy theme's colours into a sixteen-slot palette and assigns every token to it. */
mup::ui::ThemeDefinition convertLegacyToV6 (const mup::ui::legacy::LegacyThemeDefinition& legacy);

struct Lab
{
    float L = 0.0f;
    float a = 0.0f;
    float b = 0.0f;
};

/** CIE L*a*b* (D65) of an sRGB colour; alpha is ignored. */
Lab toLab (juce::Colour colour);

} // namespace MupThemeJson
