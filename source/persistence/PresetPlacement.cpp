// Preset transposition, adaptation of the factory loadouts to the current key, and key placement.
#include "persistence/PresetPlacement.h"

#include "core/MusicTheory.h"
#include "core/mup_notes.h"

#include <algorithm>
#include <exception>

namespace mup
{
namespace
{
using Placement = std::vector<std::pair<std::int32_t, std::int32_t>>;

constexpr int kCellCount = ProgressionPreset::kCellCount;
// Repeats of the diatonic chords, once the scale's degrees run out, sit an octave above.
constexpr std::int32_t kRepeatOctave = 5;

int liftPc (long long value)
{
    // Brings any value, negative ones included, into 0..11: -1 gives ((-1 % 12) + 12) % 12 = 11,
    // and 14 gives 2.
    return (int) (((value % 12) + 12) % 12);
}

// Pitch class of a note name, -1 for a name that is not a note.
int pitchClassOf (const std::string& name)
{
    const auto pc = mup_note_to_pc (name.c_str());
    return pc == MUP_PC_NONE ? -1 : (int) pc;
}

// Rebuilds the first white_count cells (at most kCellCount) from the scale's diatonic chords,
// cycling through them. With 7 chords and white_count 10, cells 7, 8 and 9 take chords 0, 1 and 2,
// marked saved at octave kRepeatOctave.
void fillDiatonicCells (ProgressionPreset& preset, const std::string& key, const std::string& scale,
                        const std::string& accidentalStyle)
{
    std::vector<ChordInfo> chords;
    try
    {
        chords = getDiatonicChords (key, scale, preset.sevenths, accidentalStyle);
    }
    catch (const std::exception&)
    {
        chords.clear();
    }

    const auto n = (int) chords.size();
    const auto whites = std::min (preset.white_count, (std::int32_t) kCellCount);
    for (int i = 0; i < whites; ++i)
    {
        auto& cell = preset.cells[(std::size_t) i];
        // Each white cell starts from a blank slot, so nothing from the transposed preset
        // (voicing, lock, octave) survives.
        cell = PresetSlot {};
        if (n == 0)
            continue;
        const auto& chord = chords[(std::size_t) (i % n)];
        cell.root = chord.root;
        cell.quality = chord.quality;
        if (i >= n)
        {
            cell.saved = true;
            cell.base_octave = kRepeatOctave;
        }
    }
}

// Lays cells [firstCell, endCell) onto the keys of one role list.
void placeOnRole (const ProgressionPreset& preset, const std::vector<int>& roleKeys, int firstCell, int endCell,
                  int firstNote, bool byPitch, Placement& out)
{
    const auto cellCount = std::max (endCell - firstCell, 0);
    // Without pitch matching, keys and cells pair off in order until either list runs out.
    if (! byPitch)
    {
        const auto count = std::min ((int) roleKeys.size(), cellCount);
        for (int k = 0; k < count; ++k)
            out.emplace_back (roleKeys[(std::size_t) k], firstCell + k);
        return;
    }

    // The first pass puts each cell on the first free key whose pitch class, firstNote plus the
    // key's offset, equals the cell root's. With firstNote 60 and root D (2), offset 2 matches,
    // since 62 % 12 = 2. Empty cells are never placed. An unreadable root matches nothing.
    std::vector<bool> used (roleKeys.size(), false);
    std::vector<int> waiting;
    for (int c = firstCell; c < endCell; ++c)
    {
        const auto& cell = preset.cells[(std::size_t) c];
        if (cell.root.empty())
            continue;

        const int pc = pitchClassOf (cell.root);
        bool placed = false;
        for (std::size_t i = 0; pc >= 0 && i < roleKeys.size() && ! placed; ++i)
        {
            if (! used[i] && liftPc ((long long) firstNote + roleKeys[i]) == pc)
            {
                used[i] = true;
                out.emplace_back (roleKeys[i], c);
                placed = true;
            }
        }
        // A saved cell keeps its voicing for its own pitch; on another key it would sound wrong.
        if (! placed && ! cell.saved)
            waiting.push_back (c);
    }

    // The second pass gives the waiting cells, in cell order, the lowest free keys. Cells left
    // when keys run out stay unplaced.
    std::size_t next = 0;
    for (const int c : waiting)
    {
        while (next < roleKeys.size() && used[next])
            ++next;
        if (next == roleKeys.size())
            break;
        used[next] = true;
        out.emplace_back (roleKeys[next], c);
    }
}
} // namespace

int semitonesBetweenKeys (const std::string& fromKey, const std::string& toKey)
{
    const int from = pitchClassOf (fromKey);
    const int to = pitchClassOf (toKey);
    if (from < 0 || to < 0)
        return 0;
    // Upward distance 0..11, so from A (9) to C (0) is liftPc(-9) = 3. An unreadable name gives 0,
    // meaning no shift.
    return liftPc ((long long) to - from);
}

int transposePreset (ProgressionPreset& preset, int semitones, const std::string& newKey,
                     const std::string& newScale, bool includeLocked)
{
    const auto style = getAccidentalStyle (newKey);
    const int shift = liftPc (semitones);

    int lockedLeft = 0;
    for (auto& cell : preset.cells)
    {
        if (cell.root.empty())
            continue;
        if (! includeLocked && cell.locked)
        {
            ++lockedLeft;
            continue;
        }
        const int pc = pitchClassOf (cell.root);
        if (pc < 0)
            continue;
        cell.root = pcToNote (pc + shift, style);
        // The voicing index belongs to the old root's chord, so it restarts at 0.
        cell.voicing_idx = 0;
    }

    preset.key = newKey;
    preset.scale = newScale;
    return lockedLeft;
}

ProgressionPreset resolvePresetForKey (const ProgressionPreset& preset, const std::string& key,
                                       const std::string& scale, bool sevenths,
                                       const std::string& accidentalStyle)
{
    auto copy = preset;
    // Only factory presets adapt; a user preset comes back exactly as stored.
    if (! preset.factory)
        return copy;

    const auto targetScale = preset.scale.empty() ? scale : preset.scale;
    // Locked cells move too, since a factory loadout is written in its own key. An empty preset
    // scale takes the caller's.
    transposePreset (copy, semitonesBetweenKeys (preset.key, key), key, targetScale, true);

    if (preset.follow_sevenths)
        copy.sevenths = sevenths;

    // A given accidental style respells every readable root, overriding the spelling
    // transposePreset chose from the key.
    if (! accidentalStyle.empty())
    {
        for (auto& cell : copy.cells)
        {
            const int pc = cell.root.empty() ? -1 : pitchClassOf (cell.root);
            if (pc >= 0)
                cell.root = pcToNote (pc, accidentalStyle);
        }
    }

    if (preset.diatonic_whites)
        fillDiatonicCells (copy, key, targetScale, accidentalStyle);

    // Adaptation is done, so the returned copy carries neither request.
    copy.diatonic_whites = false;
    copy.follow_sevenths = false;
    return copy;
}

Placement presetKeyPlacement (const ProgressionPreset& preset, const std::vector<KeyboardKeyState>& keys,
                              int firstNote, const PaletteKeyRoles& roles, bool mappedToC)
{
    Placement placement;
    // Layouts other than 1 give cells in order to the keys flagged inLayout, up to kCellCount.
    // Pairs are (key index, cell index).
    if (preset.layout != 1)
    {
        int cell = 0;
        for (int k = 0; k < (int) keys.size() && cell < kCellCount; ++k)
            if (keys[(std::size_t) k].inLayout)
                placement.emplace_back (k, cell++);
        return placement;
    }

    const int whites = std::clamp (preset.white_count, (std::int32_t) 0, (std::int32_t) kCellCount);
    // Pitch matching needs a factory preset whose roots name real pitches. When the keys are
    // mapped to C, the roots no longer line up with key pitches.
    const bool byPitch = preset.factory && ! mappedToC;
    placeOnRole (preset, roles.inScale, 0, whites, firstNote, byPitch, placement);
    placeOnRole (preset, roles.outOfScale, whites, kCellCount, firstNote, byPitch, placement);
    return placement;
}

} // namespace mup
