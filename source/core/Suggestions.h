// The class-layer face of the chord-suggestion engine: suggestions for one palette cell from its
// grid neighbours, with text fields, and the ids and display names of categories and algorithms.
#pragma once

#include "core/MusicTheory.h"

#include <map>
#include <string>
#include <vector>

namespace mup
{

struct Suggestion
{
    std::string root;      // spelled in the key's accidental style
    std::string quality;   // short code, "?" when the quality has none
    std::string category;  // "safe", "borrowed", "secondary_dominant", "chromatic_mediant", "advanced"
    std::string degree;    // functional rows: the engine's label; others: the root's roman degree
    int cost = 0;          // voice-leading cost against the context, 0..255
    std::string target;    // secondary dominants: what they lead to ("ii"), else empty
    bool special = false;  // Neapolitan and augmented-sixth chords
    std::string algorithm; // "functional", "voice_leading", "circle", ...
    int score = 0;         // 0..255, lower is better

    // "A 7 → ii", "C", "Eb min".
    std::string displayName() const;
};

// The four grid neighbours of a cell, pointing into the caller's vector, or null.
struct CellContext
{
    const ProgCell* left = nullptr;
    const ProgCell* right = nullptr;
    const ProgCell* above = nullptr;
    const ProgCell* below = nullptr;
};

// At most 192 suggestions for the cell at `index`, best first. `enabled` names the neighbours
// ("left", "right", "above", "below") that count as context; `columns` cells make one grid row.
// Empty for an index outside the cells, a scale name that is not known or a key that is not a
// note. A context cell whose root is not a note throws std::invalid_argument.
std::vector<Suggestion> getSuggestions (const std::vector<ProgCell>& cells, int index,
                                        const std::string& key, const std::string& scaleName,
                                        bool sevenths, const std::map<std::string, bool>& enabled,
                                        int columns);

// Neighbours of a cell whatever their content; columns below 1 count as 1.
CellContext getCellContext (const std::vector<ProgCell>& cells, int index, int columns);

// The engine's voice-leading cost of `chord` against every cell (0 without cells, 255 for a chord
// without notes). Chord notes that are not note names count as C.
int voiceLeadingCost (const ChordInfo& chord, const std::vector<ProgCell>& cells);

const std::vector<std::string>& suggestionCategories();
const std::vector<std::string>& suggestionAlgorithms();
// Display names of the ids above; any other text comes back unchanged.
std::string categoryDisplayName (const std::string& id);
std::string algorithmDisplayName (const std::string& id);

} // namespace mup
