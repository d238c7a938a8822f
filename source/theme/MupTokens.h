// Colour tokens: the version-6 theme record, the fixed catalogue of 112 tokens with their default
// assignments, and the process-wide registry that resolves a token id to the active theme's colour.
#pragma once

#include "theme/MupPalette.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace mup::ui
{

using AssignmentMap = std::map<std::string, TokenAssignment, std::less<>>;

/** A version-6 theme: catalogue texts, palette and the token assignments it makes itself. */
struct ThemeDefinition
{
    std::string id;
    std::string name;
    std::string description;
    std::string inspiration;
    ThemePalette palette;
    AssignmentMap assignments;
    std::vector<std::string> warnings;
};

enum class TokenGroup
{
    Surface,
    Text,
    Accent,
    Control,
    Status,
    Data,
    Musical,
    Instrument,
    Series,
    Modulation
};

/** Display names of the token groups, indexed by `TokenGroup`. */
inline constexpr std::array<std::string_view, 10> tokenGroupNames {
    "Surface", "Text", "Accent", "Control", "Status", "Data", "Musical", "Instrument", "Series", "Modulation"
};

struct TokenInfo
{
    std::string_view id;
    std::string_view label;
    TokenGroup group;
};

/** The 112 catalogue rows in catalogue order. */
const std::vector<TokenInfo>& tokenCatalogue();

/** True for the 112 catalogue ids (exact, case-sensitive). */
bool isCatalogueToken (std::string_view id);

/** The default assignment of every catalogue token, on the default palette. */
const AssignmentMap& defaultThemeAssignments();

/** The token's default assignment, or {−1, base, 1} for an id outside the catalogue. */
TokenAssignment defaultAssignment (std::string_view id);

/** The token's colour in a definition: its own assignment on its own palette, else the default
    assignment on the default palette; opaque black for unknown ids. */
juce::Colour resolveToken (const ThemeDefinition& definition, std::string_view id);

/** Holds the active theme and a cache of all 112 resolved colours. Message thread only. */
class ThemeRegistry
{
public:
    static ThemeRegistry& instance();

    ThemeRegistry (const ThemeRegistry&) = delete;
    ThemeRegistry& operator= (const ThemeRegistry&) = delete;

    void setTheme (const ThemeDefinition& definition);
    void setPalette (const ThemePalette& palette);
    void setAssignment (std::string_view id, const TokenAssignment& assignment);
    void clearAssignment (std::string_view id);

    bool isKnownToken (std::string_view id) const;
    const ThemeDefinition& theme() const { return active; }
    const ThemePalette& palette() const { return active.palette; }

    /** The cached colour of a token; opaque black for ids outside the catalogue. */
    juce::Colour resolve (std::string_view id) const;

    bool hasCustomAssignment (std::string_view id) const;
    TokenAssignment assignmentFor (std::string_view id) const;
    TokenAssignment defaultAssignmentFor (std::string_view id) const;
    const std::vector<TokenInfo>& tokenInfo() const;

    int addListener (std::function<void()> listener);
    void removeListener (int id);

    void rebuild();
    void notifyListeners();

private:
    ThemeRegistry();

    ThemeDefinition active;
    std::map<std::string, juce::Colour, std::less<>> cache;
    std::map<int, std::function<void()>> listeners;
    int nextListenerId = 1;
};

} // namespace mup::ui
