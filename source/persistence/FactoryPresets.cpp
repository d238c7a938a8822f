// The built-in loadouts. Their labels name each chord's function in the loadout's own key and are
// kept as they are when a loadout is transposed.
#include "persistence/FactoryPresets.h"

#include <initializer_list>

namespace mup
{
namespace
{
// One colour chord as it is written in a loadout table below; colourCells copies its three texts
// into a PresetSlot's root, quality and function_label.
struct Colour
{
    const char* root;
    const char* quality;
    const char* label;
};

// Colour chords start at cell 10 and at most seven are stored, so they can only occupy cells 10 to
// 16. makeLoadout writes no cell below 10.
constexpr int kFirstColourCell = 10;
constexpr std::size_t kMaxColourCells = 7;

// Every loadout built here gets the same fixed settings: it is marked factory, uses the piano
// surface, layout 1, ten white keys, and has diatonic_whites and follow_sevenths set. Only the
// name, key, scale and colour cells differ between loadouts.
ProgressionPreset makeLoadout (std::string name, std::string key, std::string scale, std::vector<PresetSlot> slots)
{
    ProgressionPreset preset;
    preset.name = std::move (name);
    preset.factory = true;
    preset.surface = PresetSurface::Piano;
    preset.key = std::move (key);
    preset.scale = std::move (scale);
    preset.layout = 1;
    preset.white_count = 10;
    preset.diatonic_whites = true;
    preset.follow_sevenths = true;

    // Slot i goes to cell 10 + i. Slots past the seventh are dropped, so eight slots would fill
    // cells 10 to 16 and ignore the eighth. Fewer slots leave the later cells as the preset was
    // built.
    for (std::size_t i = 0; i < slots.size() && i < kMaxColourCells; ++i)
        preset.cells[kFirstColourCell + i] = std::move (slots[i]);
    return preset;
}

// Turns a brace list from buildLoadouts into slots in the same order, so a chord's position in the
// list decides its cell.
std::vector<PresetSlot> colourCells (std::initializer_list<Colour> colours)
{
    std::vector<PresetSlot> slots;
    for (const auto& colour : colours)
    {
        PresetSlot slot;
        slot.root = colour.root;
        slot.quality = colour.quality;
        slot.function_label = colour.label;
        slots.push_back (std::move (slot));
    }
    return slots;
}

// The order of the push_back calls is the order factoryPresets returns. Every loadout but
// "Default" lists exactly seven chords, so each fills cells 10 to 16 completely.
std::vector<ProgressionPreset> buildLoadouts()
{
    std::vector<ProgressionPreset> loadouts;
    // The empty scale string and empty slot list leave every cell of "Default" as
    // ProgressionPreset makes it.
    loadouts.push_back (makeLoadout ("Default", "C", {}, {}));

    // For example, the first entry here (Db, M, bII) lands in cell 10 and the seventh (D, m7b5) in
    // cell 16.
    loadouts.push_back (makeLoadout ("Borrowed Chords", "C", "Major",
                                     colourCells ({ { "Db", "M", "bII" },
                                                    { "Eb", "M", "bIII" },
                                                    { "F", "m", "iv" },
                                                    { "Ab", "M", "bVI" },
                                                    { "Bb", "M", "bVII" },
                                                    { "C", "m", "i" },
                                                    { "D", "m7b5", "ii\u00f8" } })));

    loadouts.push_back (makeLoadout ("Secondary Dominants", "C", "Major",
                                     colourCells ({ { "A", "7", "V/ii" },
                                                    { "B", "7", "V/iii" },
                                                    { "D", "7", "V/V" },
                                                    { "E", "7", "V/vi" },
                                                    { "C", "7", "V/IV" },
                                                    { "C#", "dim7", "vii\u00b0/ii" },
                                                    { "D#", "dim7", "vii\u00b0/iii" } })));

    loadouts.push_back (makeLoadout ("Jazz Colours", "C", "Major",
                                     colourCells ({ { "C#", "dim7", "#i\u00b07" },
                                                    { "D#", "dim7", "#ii\u00b07" },
                                                    { "F#", "m7b5", "#iv\u00f8" },
                                                    { "Ab", "7", "subV/V" },
                                                    { "Bb", "7", "bVII7" },
                                                    { "Db", "7", "subV" },
                                                    { "Eb", "7", "subV/ii" } })));

    loadouts.push_back (makeLoadout ("Blues And Rock", "C", "Major",
                                     colourCells ({ { "C", "7", "I7" },
                                                    { "Eb", "M", "bIII" },
                                                    { "F", "7", "IV7" },
                                                    { "Ab", "M", "bVI" },
                                                    { "Bb", "M", "bVII" },
                                                    { "C", "7#9", "I7#9" },
                                                    { "G", "7", "V7" } })));

    loadouts.push_back (makeLoadout ("Cinematic Mediants", "C", "Major",
                                     colourCells ({ { "Db", "M", "bII" },
                                                    { "Eb", "M", "bIII" },
                                                    { "E", "M", "III" },
                                                    { "Ab", "M", "bVI" },
                                                    { "A", "M", "VI" },
                                                    { "Ab", "m", "bvi" },
                                                    { "Eb", "m", "biii" } })));

    // The only loadout in A and with a scale other than Major. Its labels are read against A, so
    // the E 7 in cell 16 is labelled V7.
    loadouts.push_back (makeLoadout ("Minor Colours", "A", "Natural Minor",
                                     colourCells ({ { "Bb", "M", "bII" },
                                                    { "B", "m", "ii" },
                                                    { "D", "M", "IV" },
                                                    { "E", "M", "V" },
                                                    { "G#", "dim7", "vii\u00b07" },
                                                    { "A", "M", "I" },
                                                    { "E", "7", "V7" } })));
    return loadouts;
}
} // namespace

// The function-local static is built by buildLoadouts on the first call only; C++ makes that
// initialisation happen once even with concurrent callers. The returned reference stays valid for
// the rest of the program.
const std::vector<ProgressionPreset>& factoryPresets()
{
    static const std::vector<ProgressionPreset> loadouts = buildLoadouts();
    return loadouts;
}

// Copies the factory list and then moves the user's presets onto its end, so factory presets
// always come first. loadUserPresets runs on every call, so changes to the user's library show up
// without a restart.
std::vector<ProgressionPreset> allPresets()
{
    auto presets = factoryPresets();
    auto user = loadUserPresets();
    presets.insert (presets.end(), std::make_move_iterator (user.begin()), std::make_move_iterator (user.end()));
    return presets;
}

} // namespace mup
