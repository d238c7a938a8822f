// Preset transposition, adaptation of the factory loadouts to the palette's key, and the placement
// of preset cells on the palette keys.
#include "persistence/FactoryPresets.h"
#include "persistence/PresetPlacement.h"

#include "core/MusicTheory.h"
#include "core/PaletteKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using mup::PresetSlot;
using mup::ProgressionPreset;
using Pairs = std::vector<std::pair<std::int32_t, std::int32_t>>;

namespace
{
// Searches factoryPresets() by name and returns a reference into that list. A name that matches no
// loadout throws, so the calling test fails rather than getting no preset back.
const ProgressionPreset& loadout (const std::string& name)
{
    for (const auto& p : mup::factoryPresets())
        if (p.name == name)
            return p;
    throw std::runtime_error ("no loadout " + name);
}

// Only root and quality are set. Every other field keeps its PresetSlot default, so comparing a
// cell against an untouched slot only differs in these two fields.
PresetSlot slot (const std::string& root, const std::string& quality = "M")
{
    PresetSlot cell;
    cell.root = root;
    cell.quality = quality;
    return cell;
}

// The palette the placement tests share, starting at pitch class 0 and note 60 with 17 keys. The
// consistency check below reads a key's pitch class as (60 + key index) % 12, so key i here sounds
// pitch class i: key 1 is C sharp, key 12 is C again.
std::vector<mup::KeyboardKeyState> paletteKeys()
{
    return mup::buildKeyboardSlots (0, 60, 17, "Major", false, "sharp");
}

//==============================================================================
TEST (SemitonesBetweenKeys, UpwardIntervalOrZeroForUnknownNames)
{
    // Each row is a from-name, a to-name and the expected upward distance. A to C wraps past the
    // octave to 3, enharmonic names give 0, and an unknown or empty name also gives 0.
    const struct
    {
        const char* from;
        const char* to;
        int semitones;
    } cases[] = {
        { "C", "A", 9 },
        { "A", "C", 3 },
        { "Bb", "A#", 0 },
        { "X", "C", 0 },
        { "C", "", 0 },
        { "B", "C", 1 },
        { "C", "B", 11 },
    };
    // The streamed names show which row failed.
    for (const auto& c : cases)
        EXPECT_EQ (mup::semitonesBetweenKeys (c.from, c.to), c.semitones) << c.from << " -> " << c.to;
}

// Each row gives the shift, the new key and the root before and after. Shifts of -13 and 14 act
// like -1 and 2. The same C moved up 1 comes out Db in F and C# in G, so the target key decides
// the accidental.
TEST (TransposePreset, MovesRootsBothWaysAndSpellsInTheNewKey)
{
    const struct
    {
        int semitones;
        const char* newKey;
        const char* from;
        const char* to;
    } cases[] = {
        { -1, "B", "C", "B" },
        { 14, "D", "C", "D" },
        { 1, "F", "C", "Db" },
        { 1, "G", "C", "C#" },
        { -13, "B", "C", "B" },
        { 12, "G", "F#", "F#" },
        { 3, "Eb", "A", "C" },
    };
    for (const auto& c : cases)
    {
        // Cell 0 gets non-default values in every field so the checks below can tell which fields
        // the transposition touches.
        ProgressionPreset preset;
        preset.cells[0] = slot (c.from, "m7");
        preset.cells[0].voicing_idx = 4;
        preset.cells[0].rotation = 2;
        preset.cells[0].base_octave = 5;
        preset.cells[0].function_label = "ii";
        preset.cells[0].saved = true;

        // Nothing is locked, so the returned count is 0.
        EXPECT_EQ (mup::transposePreset (preset, c.semitones, c.newKey, "Dorian", false), 0);
        const auto& cell = preset.cells[0];
        EXPECT_EQ (cell.root, c.to) << c.from << " by " << c.semitones << " into " << c.newKey;
        // Only the root and voicing_idx change: voicing_idx goes back to 0. Quality, rotation,
        // octave, label and the saved flag stay as they were.
        EXPECT_EQ (cell.voicing_idx, 0);
        EXPECT_EQ (cell.quality, "m7");
        EXPECT_EQ (cell.rotation, 2);
        EXPECT_EQ (cell.base_octave, 5);
        EXPECT_EQ (cell.function_label, "ii");
        EXPECT_TRUE (cell.saved);
        EXPECT_EQ (preset.key, c.newKey);
        EXPECT_EQ (preset.scale, "Dorian");
    }
}

TEST (TransposePreset, LeavesLockedUnknownAndEmptyCellsAlone)
{
    ProgressionPreset preset;
    preset.cells[0] = slot ("C");
    preset.cells[1] = slot ("E");
    preset.cells[1].locked = true;
    preset.cells[1].voicing_idx = 3;
    preset.cells[2] = slot ("Q");
    preset.cells[4] = slot ("G");
    preset.cells[4].locked = true;

    // The copy is transposed and the original is kept for comparison.
    auto copy = preset;
    // With the last argument false, the locked E and G stay where they are and the unknown root Q
    // is left unchanged. The return value is 2, the number of locked cells left in place; Q is not
    // counted.
    EXPECT_EQ (mup::transposePreset (copy, 2, "D", "Major", false), 2);
    EXPECT_EQ (copy.cells[0].root, "D");
    EXPECT_EQ (copy.cells[1], preset.cells[1]);
    EXPECT_EQ (copy.cells[2], preset.cells[2]);
    // An empty cell stays the default slot.
    EXPECT_EQ (copy.cells[3], PresetSlot {});
    EXPECT_EQ (copy.cells[4], preset.cells[4]);

    // With the last argument true, locked cells move too: E becomes F# and G becomes A. Their
    // voicing_idx is reset as in any moved cell, and the lock is kept.
    EXPECT_EQ (mup::transposePreset (preset, 2, "D", "Major", true), 0);
    EXPECT_EQ (preset.cells[1].root, "F#");
    EXPECT_EQ (preset.cells[1].voicing_idx, 0);
    EXPECT_TRUE (preset.cells[1].locked);
    EXPECT_EQ (preset.cells[4].root, "A");

    ProgressionPreset empty;
    // A preset with no cells still takes the new key and scale and returns 0.
    EXPECT_EQ (mup::transposePreset (empty, 5, "F", "Lydian", false), 0);
    EXPECT_EQ (empty.key, "F");
    EXPECT_EQ (empty.scale, "Lydian");
    EXPECT_EQ (empty.cells, ProgressionPreset {}.cells);
}

//==============================================================================
TEST (ResolvePresetForKey, BorrowedChordsAdaptedToD)
{
    const auto& source = loadout ("Borrowed Chords");
    // The arguments are the target key, the scale, whether to use sevenths and the accidental
    // spelling.
    const auto p = mup::resolvePresetForKey (source, "D", "Major", false, "sharp");

    EXPECT_EQ (p.key, "D");
    EXPECT_EQ (p.scale, "Major");
    // The loadout's diatonic_whites and follow_sevenths, true in every factory loadout, come back
    // false. Layout, white count, the factory flag and the name are carried over.
    EXPECT_FALSE (p.sevenths);
    EXPECT_FALSE (p.diatonic_whites);
    EXPECT_FALSE (p.follow_sevenths);
    EXPECT_TRUE (p.factory);
    EXPECT_EQ (p.layout, 1);
    EXPECT_EQ (p.white_count, 10);
    EXPECT_EQ (p.name, source.name);

    const struct
    {
        const char* root;
        const char* quality;
    } whites[] = { { "D", "M" }, { "E", "m" }, { "F#", "m" }, { "G", "M" }, { "A", "M" }, { "B", "m" }, { "C#", "dim" }, { "D", "M" }, { "E", "m" }, { "F#", "m" } };
    for (int i = 0; i < 10; ++i)
    {
        const auto& cell = p.cells[(std::size_t) i];
        SCOPED_TRACE ("cell " + std::to_string (i));
        EXPECT_EQ (cell.root, whites[i].root);
        EXPECT_EQ (cell.quality, whites[i].quality);
        // Only the repeated cells 7 to 9 are marked saved and sit at base octave 5; the first
        // seven stay at octave 3. No white cell gets a function label.
        const bool repeat = i >= 7;
        EXPECT_EQ (cell.saved, repeat);
        EXPECT_EQ (cell.base_octave, repeat ? 5 : 3);
        EXPECT_TRUE (cell.function_label.empty());
    }

    // Db Eb F Ab Bb C D up a whole tone, spelled with sharps; qualities and labels stay.
    const char* colours[] = { "D#", "F", "G", "A#", "C", "D", "E" };
    for (int i = 10; i < 17; ++i)
    {
        const auto& cell = p.cells[(std::size_t) i];
        // Colour cells are compared with the same cell of the unresolved loadout.
        const auto& original = source.cells[(std::size_t) i];
        EXPECT_EQ (cell.root, colours[i - 10]) << "cell " << i;
        EXPECT_EQ (cell.quality, original.quality);
        EXPECT_EQ (cell.function_label, original.function_label);
    }
}

TEST (ResolvePresetForKey, FollowsSeventhsAndTheRequestedSpelling)
{
    // Asking for sevenths turns the diatonic qualities into seventh chords: maj7 on the first
    // degree and m7b5 on the seventh. The "flat" spelling gives Bb.
    const auto p = mup::resolvePresetForKey (loadout ("Borrowed Chords"), "F", "Major", true, "flat");
    EXPECT_TRUE (p.sevenths);
    EXPECT_EQ (p.cells[0].root, "F");
    EXPECT_EQ (p.cells[0].quality, "maj7");
    EXPECT_EQ (p.cells[3].root, "Bb");
    EXPECT_EQ (p.cells[6].quality, "m7b5");
    EXPECT_EQ (p.cells[10].root, "Gb"); // Db up a fourth

    // The same pitch spelled with "sharp" is F# instead of Gb.
    const auto sharp = mup::resolvePresetForKey (loadout ("Borrowed Chords"), "F", "Major", false, "sharp");
    EXPECT_EQ (sharp.cells[10].root, "F#");
}

TEST (ResolvePresetForKey, DefaultLoadoutTakesTheCurrentScale)
{
    // Default has an empty scale, so it takes the requested Dorian. Its first seven cells match
    // getDiatonicChords for D Dorian. It has no colour chords, so cells 10 to 16 stay empty.
    const auto p = mup::resolvePresetForKey (loadout ("Default"), "D", "Dorian", false, "sharp");
    EXPECT_EQ (p.scale, "Dorian");
    const auto dorian = mup::getDiatonicChords ("D", "Dorian", false, "sharp");
    ASSERT_EQ (dorian.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ (p.cells[i].root, dorian[i].root);
        EXPECT_EQ (p.cells[i].quality, dorian[i].quality);
    }
    for (std::size_t i = 10; i < 17; ++i)
        EXPECT_TRUE (p.cells[i].root.empty());
}

TEST (ResolvePresetForKey, MinorColoursKeepTheirOwnScale)
{
    // Minor Colours carries its own Natural Minor scale, which wins over the requested Major. A to
    // E is 7 semitones up, so each colour root moves by a fifth.
    const auto p = mup::resolvePresetForKey (loadout ("Minor Colours"), "E", "Major", false, "sharp");
    EXPECT_EQ (p.scale, "Natural Minor");
    EXPECT_EQ (p.cells[0].root, "E");
    EXPECT_EQ (p.cells[0].quality, "m");
    EXPECT_EQ (p.cells[14].root, "D#"); // G# dim7 up a fifth
    EXPECT_EQ (p.cells[14].quality, "dim7");
}

TEST (ResolvePresetForKey, UnknownNamesNeitherThrowNorFill)
{
    // The unknown key H is stored as given and fills no diatonic cells. Because
    // semitonesBetweenKeys gives 0 for an unknown name, the colour roots do not move but are
    // respelled with sharps, so Db becomes C#.
    const auto badKey = mup::resolvePresetForKey (loadout ("Borrowed Chords"), "H", "Major", false, "sharp");
    EXPECT_EQ (badKey.key, "H");
    EXPECT_TRUE (badKey.cells[0].root.empty()) << "no diatonic chords for an unknown key";
    EXPECT_EQ (badKey.cells[10].root, "C#"); // not moved, respelled

    // An unknown scale leaves every cell empty instead of throwing.
    const auto badScale = mup::resolvePresetForKey (loadout ("Default"), "C", "Nonsense", false, "");
    for (const auto& cell : badScale.cells)
        EXPECT_TRUE (cell.root.empty());
}

TEST (ResolvePresetForKey, UserPresetsComeBackUnchanged)
{
    // Once factory is cleared, no argument changes anything: key, scale, sevenths and spelling are
    // all ignored.
    ProgressionPreset user = loadout ("Jazz Colours");
    user.factory = false;
    user.name = "mine";
    EXPECT_EQ (mup::resolvePresetForKey (user, "F#", "Locrian", true, "flat"), user);
}

//==============================================================================
TEST (PresetKeyPlacement, BorrowedChordsInCByPitch)
{
    const auto p = mup::resolvePresetForKey (loadout ("Borrowed Chords"), "C", "Major", false, "flat");
    const auto keys = paletteKeys();
    // In C major on this palette, the in-scale keys are the offsets of the seven scale notes
    // across 17 keys and the out-of-scale keys are the rest.
    const auto roles = mup::paletteKeyRoles (keys, 0, "Major", false);
    ASSERT_EQ (roles.inScale, (std::vector<int> { 0, 2, 4, 5, 7, 9, 11, 12, 14, 16 }));
    ASSERT_EQ (roles.outOfScale, (std::vector<int> { 1, 3, 6, 8, 10, 13, 15 }));

    // Each pair is a key index followed by a cell index. Cells 0 to 9 take the in-scale keys in
    // order.
    const Pairs expected {
        { 0, 0 },
        { 2, 1 },
        { 4, 2 },
        { 5, 3 },
        { 7, 4 },
        { 9, 5 },
        { 11, 6 },
        { 12, 7 },
        { 14, 8 },
        { 16, 9 },
        // Db, Eb, Ab and Bb find their own keys; F, C minor and D half-diminished wait for spare ones.
        { 1, 10 },
        { 3, 11 },
        { 8, 13 },
        { 10, 14 },
        { 6, 12 },
        { 13, 15 },
        { 15, 16 },
    };
    // The final false means the keys are not mapped to C, so colour cells are matched to keys by
    // pitch.
    EXPECT_EQ (mup::presetKeyPlacement (p, keys, 60, roles, false), expected);
}

TEST (PresetKeyPlacement, SavedCellWithoutItsPitchGetsNoKey)
{
    auto p = mup::resolvePresetForKey (loadout ("Borrowed Chords"), "C", "Major", false, "flat");
    p.cells[12].saved = true; // F minor: no out-of-scale key has F
    const auto keys = paletteKeys();
    // Same placement as above, except that the saved cell 12 may not fall back to a spare key.
    const auto placement = mup::presetKeyPlacement (p, keys, 60, mup::paletteKeyRoles (keys, 0, "Major", false), false);

    // Collects the placed cell indices so that a missing cell can be detected.
    std::set<int> cells;
    for (const auto& [key, cell] : placement)
        cells.insert (cell);
    EXPECT_FALSE (cells.count (12));
    EXPECT_TRUE (cells.count (15));
    // With cell 12 out, the spare keys go to cells 15 and 16 in order, so the last pair is key 13
    // with cell 16.
    EXPECT_EQ (placement.back(), std::make_pair (13, 16)) << "the spare keys go to the waiting cells in order";
}

TEST (PresetKeyPlacement, MappedToCAndUserPresetsGoInListOrder)
{
    const auto p = mup::resolvePresetForKey (loadout ("Borrowed Chords"), "D", "Major", false, "sharp");
    // Keys mapped to C for a D-major palette, with roles built for that mapping (last argument
    // true).
    const auto keys = mup::buildKeyboardSlotsMappedToC (2, "Major", false, "sharp");
    const auto roles = mup::paletteKeyRoles (keys, 2, "Major", true);

    // The expected result ignores pitch. In-scale keys go to cells 0 upward in list order, and
    // out-of-scale keys go to cells 10 upward.
    Pairs sequential;
    for (std::size_t k = 0; k < roles.inScale.size(); ++k)
        sequential.emplace_back (roles.inScale[k], (int) k);
    for (std::size_t k = 0; k < roles.outOfScale.size(); ++k)
        sequential.emplace_back (roles.outOfScale[k], 10 + (int) k);
    EXPECT_EQ (mup::presetKeyPlacement (p, keys, 60, roles, true), sequential);

    auto user = p;
    user.factory = false;
    // A user preset gets the same list-order placement whether or not the keys are mapped to C.
    EXPECT_EQ (mup::presetKeyPlacement (user, keys, 60, roles, true), sequential);
    EXPECT_EQ (mup::presetKeyPlacement (user, keys, 60, roles, false), sequential);
}

TEST (PresetKeyPlacement, RoleListsShorterThanTheirCells)
{
    auto p = loadout ("Jazz Colours");
    p.factory = false;
    // Two in-scale keys and one out-of-scale key. Jazz Colours has a white count of 10, so cell 10
    // is its first out-of-scale cell.
    mup::PaletteKeyRoles roles { { 4, 5 }, { 9 } };
    // Cells are placed only while their role list still has keys; the rest get none.
    const Pairs expected { { 4, 0 }, { 5, 1 }, { 9, 10 } };
    EXPECT_EQ (mup::presetKeyPlacement (p, paletteKeys(), 60, roles, false), expected);

    p.white_count = 99; // every cell counts as in-scale
    // A white count past the last cell puts every cell on the in-scale list, so out-of-scale key 9
    // goes unused.
    EXPECT_EQ (mup::presetKeyPlacement (p, paletteKeys(), 60, roles, false), (Pairs { { 4, 0 }, { 5, 1 } }));
    // Empty role lists place nothing.
    EXPECT_TRUE (mup::presetKeyPlacement (p, paletteKeys(), 60, {}, false).empty());
}

TEST (PresetKeyPlacement, KeysLayoutFollowsTheLaidOutKeys)
{
    // A default preset uses layout 0. Here the roles are ignored and cells go, in order, onto the
    // keys whose inLayout flag is set.
    ProgressionPreset p;
    auto keys = paletteKeys();
    keys[1].inLayout = false;
    keys[3].inLayout = false;

    // With keys 1 and 3 out of the layout, 15 keys remain for the 17 cells. Cell 1 lands on key 2,
    // cell 2 on key 4, and cell 14 takes the last key, 16.
    auto placement = mup::presetKeyPlacement (p, keys, 60, {}, false);
    ASSERT_EQ (placement.size(), 15u);
    EXPECT_EQ (placement[0], std::make_pair (0, 0));
    EXPECT_EQ (placement[1], std::make_pair (2, 1));
    EXPECT_EQ (placement[2], std::make_pair (4, 2));
    EXPECT_EQ (placement.back(), std::make_pair (16, 14));

    // The extra keys are default-constructed and then all marked in the layout. Placement still
    // stops at the 17 cells, ending at key 16 with cell 16.
    keys.resize (24); // more keys than cells
    for (auto& key : keys)
        key.inLayout = true;
    placement = mup::presetKeyPlacement (p, keys, 60, {}, false);
    ASSERT_EQ (placement.size(), 17u);
    EXPECT_EQ (placement.back(), std::make_pair (16, 16));
}

// Every loadout in every key, as the Palette applies it: no key gets two cells, no cell two keys,
// every key comes from its role list, and on the scale layout each scale degree sounds on a key of
// its own pitch class.
TEST (PresetKeyPlacement, EveryLoadoutInEveryKeyIsConsistent)
{
    // Every factory loadout, in all 12 keys, with and without mapping to C.
    for (const auto& source : mup::factoryPresets())
    {
        for (int keyPc = 0; keyPc < 12; ++keyPc)
        {
            for (const bool mappedToC : { false, true })
            {
                // Pitch classes 3, 5 and 10 are named with flats and all others with sharps.
                const auto keyName = mup::pcToNote (keyPc, keyPc == 5 || keyPc == 10 || keyPc == 3 ? "flat" : "sharp");
                // Mixolydian is requested, but p.scale is used afterwards, so loadouts that carry
                // their own scale build keys and roles in that scale.
                const auto p = mup::resolvePresetForKey (source, keyName, "Mixolydian", false, "");
                const auto keys = mappedToC ? mup::buildKeyboardSlotsMappedToC (keyPc, p.scale, false, "")
                                            : mup::buildKeyboardSlots (keyPc, 60, 17, p.scale, false, "");
                const auto roles = mup::paletteKeyRoles (keys, keyPc, p.scale, mappedToC);
                const auto placement = mup::presetKeyPlacement (p, keys, 60, roles, mappedToC);
                SCOPED_TRACE (source.name + " in " + keyName + (mappedToC ? " mapped to C" : ""));

                std::set<int> usedKeys, usedCells;
                for (const auto& [key, cell] : placement)
                {
                    EXPECT_TRUE (usedKeys.insert (key).second) << "key " << key;
                    EXPECT_TRUE (usedCells.insert (cell).second) << "cell " << cell;
                    // A cell below the white count must sit on an in-scale key; any other cell
                    // must sit on an out-of-scale key.
                    const auto& list = cell < p.white_count ? roles.inScale : roles.outOfScale;
                    EXPECT_NE (std::find (list.begin(), list.end(), key), list.end()) << "key " << key;
                    // Pitch is checked only on the unmapped layout and only for the seven diatonic
                    // degrees, where key index k sounds pitch class (60 + k) % 12.
                    if (! mappedToC && cell < 7)
                    {
                        EXPECT_EQ (mup::noteToPc (p.cells[(std::size_t) cell].root), (60 + key) % 12);
                    }
                }
                // Each of the first seven cells must have been given a key.
                for (int c = 0; c < 7; ++c)
                    EXPECT_TRUE (usedCells.count (c)) << "degree " << c << " has no key";
            }
        }
    }
}

} // namespace
