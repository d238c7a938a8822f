// Suggestions for a palette cell: the grid neighbours become context chords for the flat engine,
// and its rows become spelled, labelled values.
#include "core/Suggestions.h"

#include "core/mup_core.h"
#include "core/mup_suggestions.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace mup
{

namespace
{

// A direction missing from the map counts as off.
bool isEnabled (const std::map<std::string, bool>& enabled, const char* direction)
{
    const auto found = enabled.find (direction);
    return found != enabled.end() && found->second;
}

// A record holding the cell's chord tones (at most seven, in rotation order) and nothing else.
// Throws for a root that is not a note.
mup_chord_info_t notesRecord (const ProgCell& cell)
{
    // Zero-initialising leaves root, quality and unused slots at 0. The tone names from getNotes
    // are parsed back to pitch classes, and an empty cell gives count 0.
    mup_chord_info_t record {};
    const std::vector<std::string> names = cell.getNotes();
    record.count = static_cast<std::uint8_t> (std::min<std::size_t> (names.size(), 7));
    for (std::uint8_t i = 0; i < record.count; ++i)
        record.notes[i] = static_cast<std::uint8_t> (noteToPc (names[i]));
    return record;
}

// One context record from a palette cell. Throws for a root that is not a note.
mup_chord_info_t contextRecord (const ProgCell& cell)
{
    // An unknown quality code becomes MUP_QUALITY_NONE, while notesRecord's tones have already
    // fallen back to a major triad through qualityIntervals.
    mup_chord_info_t record = notesRecord (cell);
    record.root = static_cast<std::uint8_t> (noteToPc (cell.root));
    const auto quality = mup_core::qualityShortToEnum().find (cell.quality);
    record.quality = quality != mup_core::qualityShortToEnum().end() ? quality->second
                                                                     : MUP_QUALITY_NONE;
    return record;
}

// Trims only spaces and tabs, so " min\t" gives "min" and all-blank text gives "".
std::string trimBlanks (const std::string& text)
{
    const auto first = text.find_first_not_of (" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of (" \t");
    return text.substr (first, last - first + 1);
}

// There is no bounds check; each caller tests the index against the cell count first.
const ProgCell* cellAt (const std::vector<ProgCell>& cells, int i)
{
    return &cells[static_cast<std::size_t> (i)];
}

} // namespace

// The symbol is trimmed and dropped when empty, so a major cell shows the bare root: root "D",
// quality "M", target "G" gives "D → G".
std::string Suggestion::displayName() const
{
    std::string text = root;
    const std::string symbol = trimBlanks (qualitySymbol (quality));
    if (! symbol.empty())
        text += " " + symbol;
    if (! target.empty())
        text += " \u2192 " + target;
    return text;
}

std::vector<Suggestion> getSuggestions (const std::vector<ProgCell>& cells, int index,
                                        const std::string& key, const std::string& scaleName,
                                        bool sevenths, const std::map<std::string, bool>& enabled,
                                        int columns)
{
    // A bad index, scale name or key returns an empty list rather than throwing; a neighbour whose
    // root is not a note still throws from contextRecord.
    const int n = static_cast<int> (cells.size());
    if (index < 0 || index >= n)
        return {};
    const auto scale = mup_core::scaleNameToEnum().find (scaleName);
    if (scale == mup_core::scaleNameToEnum().end())
        return {};
    int keyPc = 0;
    try
    {
        keyPc = noteToPc (key);
    }
    catch (const std::invalid_argument&)
    {
        return {};
    }

    const int cols = columns > 1 ? columns : 1;
    // Row and column come from the flat index: index 5 with 4 columns is row 1, column 1.
    const int row = index / cols;
    const int column = index % cols;
    const ProgCell* neighbours[4] = {};
    if (column > 0 && isEnabled (enabled, "left") && index > 0)
        neighbours[0] = cellAt (cells, index - 1);
    if (column < cols - 1 && isEnabled (enabled, "right") && index + 1 < n)
        neighbours[1] = cellAt (cells, index + 1);
    if (row >= 1 && isEnabled (enabled, "above") && index - cols >= 0)
        neighbours[2] = cellAt (cells, index - cols);
    // Only rows before n / cols - 1 look below, so with 8 cells and 4 columns row 0 looks below
    // and row 1 does not.
    if (row < n / cols - 1 && isEnabled (enabled, "below") && index + cols < n)
        neighbours[3] = cellAt (cells, index + cols);

    mup_chord_info_t context[4];
    std::uint8_t contextCount = 0;
    // Left, right, above and below are added in that fixed order, skipping missing and empty
    // cells, so at most four context records are passed.
    for (const ProgCell* cell : neighbours)
    {
        if (cell != nullptr && ! cell->isEmpty())
            context[contextCount++] = contextRecord (*cell);
    }

    mup_suggestion_t rows[MUP_SUGGESTIONS_MAX];
    std::uint8_t count = 0;
    mup_get_all_suggestions (static_cast<std::uint8_t> (keyPc), scale->second, context, contextCount,
                             sevenths ? 1 : 0, nullptr, 0, rows, MUP_SUGGESTIONS_MAX, &count);

    // Roots are spelled in the key's own accidental style, not by the letter count that
    // getScaleNotes uses.
    const mup_accidental_style_t style =
        getAccidentalStyle (key) == "flat" ? MUP_ACCIDENTAL_FLAT : MUP_ACCIDENTAL_SHARP;
    const std::vector<std::string>& categories = suggestionCategories();
    const std::vector<std::string>& algorithms = suggestionAlgorithms();
    std::vector<Suggestion> suggestions;
    suggestions.reserve (count);
    for (std::uint8_t i = 0; i < count; ++i)
    {
        const mup_suggestion_t& r = rows[i];
        Suggestion s;
        char rootName[4];
        mup_pc_to_note (r.root, style, rootName, sizeof rootName);
        s.root = rootName;
        const auto quality = mup_core::qualityEnumToShort().find (r.quality);
        s.quality = quality != mup_core::qualityEnumToShort().end() ? quality->second : "?";
        const std::size_t category = r.category;
        const std::size_t algorithm = r.algorithm;
        // An out-of-range category or algorithm number falls back to the first id, "safe" or
        // "functional".
        s.category = categories[category < categories.size() ? category : 0];
        s.algorithm = algorithms[algorithm < algorithms.size() ? algorithm : 0];
        s.cost = r.cost;
        s.score = r.score;
        s.special = r.special != 0;
        // Functional rows carry their own degree label. The others ask getDegreeForRoot, whose key
        // check cannot throw here because the key was already parsed above.
        if (s.algorithm == "functional")
            s.degree = r.label != nullptr ? r.label : "";
        else
            s.degree = getDegreeForRoot (s.root, key, scaleName);
        if (r.category == MUP_SUGGESTION_SECONDARY_DOMINANT && r.label != nullptr)
        {
            // The target is the text after the first '/', so "V/ii" gives "ii"; a label with no
            // slash, or one that ends in a slash, is used whole.
            const char* slash = std::strchr (r.label, '/');
            s.target = (slash != nullptr && slash[1] != '\0') ? slash + 1 : r.label;
        }
        suggestions.push_back (std::move (s));
    }
    return suggestions;
}

// Returns pointers into cells, valid only while the vector is not resized or destroyed. The same
// neighbour rules as getSuggestions apply, but with every direction on.
CellContext getCellContext (const std::vector<ProgCell>& cells, int index, int columns)
{
    // A grid needs at least one column; fewer would divide by zero.
    const int cols = columns > 1 ? columns : 1;
    const int n = static_cast<int> (cells.size());
    const int row = index / cols;
    const int column = index % cols;
    const auto inside = [n] (int i) { return i >= 0 && i < n; };

    CellContext context;
    if (column >= 1 && index >= 1 && index <= n)
        context.left = cellAt (cells, index - 1);
    if (column < cols - 1 && inside (index + 1))
        context.right = cellAt (cells, index + 1);
    if (row >= 1 && inside (index - cols))
        context.above = cellAt (cells, index - cols);
    if (row < n / cols - 1 && inside (index + cols))
        context.below = cellAt (cells, index + cols);
    return context;
}

int voiceLeadingCost (const ChordInfo& chord, const std::vector<ProgCell>& cells)
{
    // No cells gives 0 without calling the library. A chord note name that cannot be read counts
    // as pitch class 0, and notesRecord reduces each cell to its tones, throwing for a bad root.
    if (cells.empty())
        return 0;
    std::vector<mup_chord_info_t> records;
    records.reserve (cells.size());
    for (const ProgCell& cell : cells)
        records.push_back (notesRecord (cell));
    std::vector<std::uint8_t> pcs;
    pcs.reserve (chord.notes.size());
    for (const std::string& name : chord.notes)
    {
        const std::uint8_t pc = mup_note_to_pc (name.c_str());
        pcs.push_back (pc == MUP_PC_NONE ? 0 : pc);
    }
    return mup_voice_leading_cost (pcs.data(), pcs.size(), records.data(), records.size());
}

const std::vector<std::string>& suggestionCategories()
{
    // getSuggestions indexes this list by a row's category number, so position is the mapping and
    // entry 0 is the fallback.
    static const std::vector<std::string> ids = { "safe", "borrowed", "secondary_dominant",
                                                  "chromatic_mediant", "advanced" };
    return ids;
}

const std::vector<std::string>& suggestionAlgorithms()
{
    // getSuggestions uses the same positional mapping for a row's algorithm number.
    static const std::vector<std::string> ids = { "functional", "voice_leading", "circle",
                                                  "modal", "leading_tone", "relative",
                                                  "cadence", "extension" };
    return ids;
}

std::string categoryDisplayName (const std::string& id)
{
    static const std::map<std::string, std::string> names = {
        { "safe", "Safe" },
        { "borrowed", "Borrowed" },
        { "secondary_dominant", "Secondary Dominant" },
        { "chromatic_mediant", "Chromatic Mediant" },
        { "advanced", "Advanced" },
    };
    // Unknown ids are returned unchanged, so a non-empty id never displays as empty text.
    const auto found = names.find (id);
    return found != names.end() ? found->second : id;
}

std::string algorithmDisplayName (const std::string& id)
{
    static const std::map<std::string, std::string> names = {
        { "functional", "Functional" },
        { "voice_leading", "Voice-Leading" },
        { "circle", "Circle" },
        { "modal", "Modal" },
        { "leading_tone", "Leading-Tone" },
        { "relative", "Relative" },
        { "cadence", "Cadence" },
        { "extension", "Extension" },
    };
    // Unknown ids pass through unchanged.
    const auto found = names.find (id);
    return found != names.end() ? found->second : id;
}

} // namespace mup
