// Palette key layouts and key roles over the theory core.
#include "core/PaletteKeys.h"

#include "core/MusicTheory.h"
#include "core/mup_core.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <exception>
#include <optional>

namespace mup
{

namespace
{

constexpr int kFirstNote = 60;
constexpr int kKeyCount = 17;
// Only the first octave of keys starts with the layout's chords; the keys above are free.
constexpr int kLayoutKeys = 12;
// Bit n stands for pitch class n; both the mapped layout and paletteKeyRoles test it with (mask >>
// pc) & 1.
constexpr int kWhiteKeyMask = 0xAB5; // pitch classes 0, 2, 4, 5, 7, 9, 11

// Negatives wrap too: -1 gives 11 and 13 gives 1.
int pitchClassOf (int value)
{
    return ((value % 12) + 12) % 12;
}

// The scale's pitch classes on the root, as the core gives them; empty for an unknown scale or a
// root outside 0..11.
std::vector<int> scalePitches (int rootPc, const std::string& scaleName)
{
    const auto found = mup_core::scaleNameToEnum().find (scaleName);
    if (found == mup_core::scaleNameToEnum().end() || rootPc < 0 || rootPc > 11)
        return {};
    std::uint8_t pitches[7];
    std::uint8_t count = 0;
    mup_scale_get_pitches (found->second, static_cast<std::uint8_t> (rootPc), pitches, 7, &count);
    return std::vector<int> (pitches, pitches + count);
}

struct Degrees
{
    std::vector<int> pitches;      // the seven scale pitch classes
    std::vector<ChordInfo> chords; // one per degree
};

// The seven degrees with their chords, or nothing when the layouts have no chords to place.
std::optional<Degrees> heptatonicDegrees (int rootPc, const std::string& scaleName, bool sevenths,
                                          const std::string& accidentalStyle)
{
    // Anything but seven pitches gives nothing, and so does a throw from getDiatonicChords, such
    // as an unreadable key name. The size check on chords lets callers index them by every degree
    // 0..6.
    Degrees degrees;
    degrees.pitches = scalePitches (rootPc, scaleName);
    if (degrees.pitches.size() != 7)
        return std::nullopt;
    try
    {
        // The tonic is spelled from rootPc in the same style that is also passed as the override,
        // which then breaks spelling ties.
        degrees.chords = getDiatonicChords (pcToNote (rootPc, accidentalStyle), scaleName, sevenths,
                                            accidentalStyle);
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
    if (degrees.chords.size() != 7)
        return std::nullopt;
    return degrees;
}

void placeDegree (KeyboardKeyState& key, int degree, const ChordInfo& chord)
{
    key.scaleChord = true;
    key.degree = degree;
    key.root = chord.root;
    key.quality = chord.quality;
}

// paletteKeyCodeForIndex reads row pc for the lower row and row 12 + pc for the upper one, so rows
// 0..11 must hold pitch classes 0..11 in order and rows 12..16 must hold classes 0..4.
constexpr std::array<PaletteComputerKey, 17> kComputerKeys { {
    { 'a', 0, 60 },
    { 'w', 1, 61 },
    { 's', 2, 62 },
    { 'e', 3, 63 },
    { 'd', 4, 64 },
    { 'f', 5, 65 },
    { 't', 6, 66 },
    { 'g', 7, 67 },
    { 'y', 8, 68 },
    { 'h', 9, 69 },
    { 'u', 10, 70 },
    { 'j', 11, 71 },
    { 'k', 0, 72 },
    { 'o', 1, 73 },
    { 'l', 2, 74 },
    { 'p', 3, 75 },
    { ';', 4, 76 },
} };

// The last note of the lower row: above it only C..E have computer keys (the upper row).
constexpr int kLowerRowTop = 71;

} // namespace

std::pair<int, int> keyboardSpanForCScale()
{
    return { kFirstNote, kKeyCount };
}

std::vector<KeyboardKeyState> buildKeyboardSlots (int rootPc, int firstNote, int count,
                                                  const std::string& scaleName, bool sevenths,
                                                  const std::string& accidentalStyle)
{
    // A negative count gives no keys; on an early return every key keeps its default fields.
    std::vector<KeyboardKeyState> keys (static_cast<std::size_t> (std::max (count, 0)));
    const auto degrees = heptatonicDegrees (rootPc, scaleName, sevenths, accidentalStyle);
    if (! degrees)
        return keys;

    // Holds the degree of each pitch class, or -1 outside the scale. For D major (2, 4, 6, 7, 9,
    // 11, 1) from note 60, key 0 (C) gets no chord, key 1 (C#) gets degree 6 and key 2 (D) gets
    // degree 0.
    std::array<int, 12> degreeOfPc;
    degreeOfPc.fill (-1);
    for (int i = 0; i < 7; ++i)
        degreeOfPc[static_cast<std::size_t> (pitchClassOf (degrees->pitches[static_cast<std::size_t> (i)]))] = i;

    for (int k = 0; k < static_cast<int> (keys.size()); ++k)
    {
        auto& key = keys[static_cast<std::size_t> (k)];
        key.pitchClass = pitchClassOf (firstNote + k);
        key.inLayout = true;
        const int degree = degreeOfPc[static_cast<std::size_t> (key.pitchClass)];
        if (k < kLayoutKeys && degree >= 0)
            placeDegree (key, degree, degrees->chords[static_cast<std::size_t> (degree)]);
    }
    return keys;
}

std::vector<KeyboardKeyState> buildKeyboardSlotsMappedToC (int rootPc, const std::string& scaleName,
                                                           bool sevenths,
                                                           const std::string& accidentalStyle)
{
    std::vector<KeyboardKeyState> keys (kKeyCount);
    const auto degrees = heptatonicDegrees (rootPc, scaleName, sevenths, accidentalStyle);
    if (! degrees)
        return keys;

    // Indices 0..11 contain exactly seven white keys, so nextDegree runs 0..6 and never indexes
    // past the chords. For A minor, key 0 (C4) takes degree 0, the chord on A.
    int nextDegree = 0;
    for (int j = 0; j < kKeyCount; ++j)
    {
        auto& key = keys[static_cast<std::size_t> (j)];
        key.pitchClass = (kFirstNote + j) % 12;
        key.inLayout = true;
        const bool white = ((kWhiteKeyMask >> key.pitchClass) & 1) != 0;
        if (j < kLayoutKeys && white)
        {
            placeDegree (key, nextDegree, degrees->chords[static_cast<std::size_t> (nextDegree)]);
            ++nextDegree;
        }
    }
    return keys;
}

// Keys are scanned upward, and only a strictly smaller distance replaces the best. With 17 keys
// from 60, note 48 matches keys 0 (distance 12) and 12 (distance 24) and gives 0; a count of 0 or
// less gives -1.
int pianoKeyIndexForMidiNote (int note, int firstNote, int count)
{
    const int pc = pitchClassOf (note);
    int best = -1;
    int bestDistance = 0;
    for (int i = 0; i < count; ++i)
    {
        if (pitchClassOf (firstNote + i) != pc)
            continue;
        const int distance = std::abs (firstNote + i - note);
        if (best < 0 || distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

const std::array<PaletteComputerKey, 17>& paletteComputerKeys()
{
    return kComputerKeys;
}

int paletteKeyIndexForKeyCode (const std::vector<KeyboardKeyState>& keys, int firstNote, int keyCode)
{
    // Only ASCII A..Z are folded to lower case; ';' passes through unchanged.
    const int lowered = (keyCode >= 'A' && keyCode <= 'Z') ? keyCode - 'A' + 'a' : keyCode;
    const auto row = std::find_if (kComputerKeys.begin(), kComputerKeys.end(),
                                   [lowered] (const PaletteComputerKey& k) { return k.character == lowered; });
    if (row == kComputerKeys.end())
        return -1;

    int best = -1;
    int bestDistance = 0;
    for (int i = 0; i < static_cast<int> (keys.size()); ++i)
    {
        const auto& key = keys[static_cast<std::size_t> (i)];
        // Matching uses each key's stored pitchClass, while distance uses its note firstNote + i.
        // For 'k' (class 0, note 72) with 17 keys from 60, keys 0 and 12 match at distances 12 and
        // 0, so 12 wins.
        if (! key.inLayout || pitchClassOf (key.pitchClass) != row->pitchClass)
            continue;
        const int distance = std::abs (firstNote + i - row->midiNote);
        if (best < 0 || distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

char paletteKeyCodeForIndex (const std::vector<KeyboardKeyState>& keys, int firstNote, int index)
{
    if (index < 0 || index >= static_cast<int> (keys.size()) || ! keys[static_cast<std::size_t> (index)].inLayout)
        return 0;
    // Notes above 71 count as the upper row, and C..E there use row 12 + pc: index 14 from 60 is
    // note 74, class 2, row 14, 'l'. Notes below 60 take the lower row.
    const int note = firstNote + index;
    const int pc = pitchClassOf (note);
    const bool upper = note > kLowerRowTop;
    if (pc <= 4)
        return kComputerKeys[static_cast<std::size_t> (upper ? 12 + pc : pc)].character;
    return upper ? char (0) : kComputerKeys[static_cast<std::size_t> (pc)].character;
}

PaletteKeyRoles paletteKeyRoles (const std::vector<KeyboardKeyState>& keys, int rootPc,
                                 const std::string& scaleName, bool mappedToC)
{
    // members is a 12-bit set of in-scale pitch classes; the mapped layout uses the white keys
    // whatever the scale.
    int members = 0;
    if (mappedToC)
    {
        members = kWhiteKeyMask;
    }
    else
    {
        for (const int pc : scalePitches (rootPc, scaleName))
            members |= 1 << pitchClassOf (pc);
    }

    PaletteKeyRoles roles;
    // Keys not laid out go in neither list, and scanning upward keeps both lists ascending.
    for (int i = 0; i < static_cast<int> (keys.size()); ++i)
    {
        const auto& key = keys[static_cast<std::size_t> (i)];
        if (! key.inLayout)
            continue;
        if (((members >> pitchClassOf (key.pitchClass)) & 1) != 0)
            roles.inScale.push_back (i);
        else
            roles.outOfScale.push_back (i);
    }
    return roles;
}

} // namespace mup
