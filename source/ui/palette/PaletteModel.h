// What the Palette tab knows about its seventeen keys: each key's chord, its saved and locked marks,
// the voicings remembered for it (also per key and scale context visited), the selection, and the
// edits that need no component: copying a key's contents, swapping keys, storing suggestions, the
// dice, and turning the keys into a preset and back. Plain data; message thread only.
#pragma once

#include "core/MusicTheory.h"
#include "core/PaletteKeys.h"
#include "core/Suggestions.h"
#include "core/mup_random.h"
#include "persistence/ProgressionPresets.h"
#include "ui/browser/ChordDetailsModel.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mup::ui
{

/** Everything one key carries when it is copied, pasted or swapped. The pitch class and whether
    the key is laid out belong to the key's place and are not carried. */
struct PaletteKeyContents
{
    std::string root;
    std::string quality;
    std::string functionLabel;
    bool scaleChord = false;
    int degree = -1;
    bool saved = false;
    bool locked = false;
    std::optional<ChordDetailsModel::VoicingState> savedVoicing;
    std::optional<int> voicingIndexMemo;

    bool operator== (const PaletteKeyContents&) const = default;
};

class PaletteModel
{
public:
    using VoicingState = ChordDetailsModel::VoicingState;
    using SavedVoicings = std::vector<std::optional<VoicingState>>;
    using VoicingMemos = std::vector<std::optional<int>>;

    /** A dice roll never weighs more candidates than this for one key. */
    static constexpr int kMaxDiceCandidates = 8;

    // One element per key in every vector, index = key index.
    std::vector<KeyboardKeyState> paletteKeys;
    SavedVoicings savedVoicings;   // for saved or locked keys
    VoicingMemos voicingIndexMemo; // the guitar voicing last chosen on each key
    std::map<std::string, SavedVoicings> savedVoicingsByContext;
    std::map<std::string, VoicingMemos> voicingIndexMemoByContext;
    std::string voicingContext;
    std::vector<bool> savedFlags;
    std::vector<bool> lockedFlags;
    int selectedKey = -1;
    int firstNote = 60;

    /** "2|Dorian|sharp|t|c": key pitch class, scale, spelling, "7" or "t" for sevenths or triads,
        "c" or "r" for the C-anchored or the scale layout. */
    static std::string voicingContextKey (int keyPc, const std::string& scaleName, const std::string& accidentalStyle,
                                          bool sevenths, bool mappedToC);

    int keyCount() const { return (int) paletteKeys.size(); }
    bool isValidKey (int index) const { return index >= 0 && index < keyCount(); }
    bool isLaidOut (int index) const { return isValidKey (index) && paletteKeys[(size_t) index].inLayout; }
    bool holdsChord (int index) const { return isValidKey (index) && ! paletteKeys[(size_t) index].root.empty(); }
    bool isLocked (int index) const { return isValidKey (index) && lockedFlags[(size_t) index]; }
    bool isSaved (int index) const { return isValidKey (index) && savedFlags[(size_t) index]; }
    int noteOf (int index) const { return firstNote + index; }

    /** `count` empty keys in a new context: the remembered voicings of the context left are kept
        under its key, those of the new context (when it was visited) come back, every mark is off. */
    void resetKeys (int count, const std::string& newContext);

    PaletteKeyContents keyContents (int index) const;
    /** Overwrites everything the key carries; nothing for an invalid index. */
    void setKeyContents (int index, const PaletteKeyContents& contents);

    /** No chord, no marks, no remembered voicings. */
    void emptyKey (int index);
    void emptyLaidOutKeys();

    /** Exchanges everything two laid-out keys carry, the first of which holds a chord; the selection
        follows its chord. False when nothing changed. */
    bool swapKeys (int a, int b);

    /** A chosen suggestion on a key: its chord and roman label; no longer a layout chord. Marks and
        remembered voicings stay. */
    void storeSuggestion (int index, const Suggestion& suggestion);

    /** The saved voicing of a saved or locked key (when it has one), else its memo. */
    std::optional<int> effectiveVoicingIndex (int index) const;

    /** "root|quality", the identity of a chord for the dice and the suggestion lists. */
    static std::string chordText (const std::string& root, const std::string& quality);

    /** One suggestion-engine cell per key; only layout chords give their chord, the rest are empty. */
    std::vector<ProgCell> suggestionCells() const;

    /** Rolls every empty, unlocked key in order: a weighted pick among the first few suggestions for
        it that are not yet on the palette, so no chord lands twice. Returns the number filled. */
    int diceRoll (const std::function<std::vector<Suggestion> (int)>& suggestionsFor, mup_rng_t& rng);

    /** The laid-out keys in order as cells of a preset: chord, label, marks and saved voicing. */
    ProgressionPreset capturePreset (const std::string& name, const std::string& keyName, const std::string& scaleName,
                                     bool sevenths) const;

    /** Empties every laid-out key, then puts each placed cell (key index, cell index) on its key. */
    void applyPresetCells (const ProgressionPreset& preset,
                           const std::vector<std::pair<std::int32_t, std::int32_t>>& placement);

    /** MIDI notes of the keys that are not laid out. */
    std::vector<int> notesNotLaidOut() const;
};

/** The candidates of one key's roll: the suggestions in order, each chord once, without those in
    `used`, at most `PaletteModel::kMaxDiceCandidates`. */
std::vector<Suggestion> diceCandidates (const std::vector<Suggestion>& suggestions, const std::vector<std::string>& used);

/** Index of the candidate a random value picks. Better scores weigh more: a candidate weighs the
    last candidate's score minus its own, plus one. */
std::size_t weightedDiceChoice (const std::vector<Suggestion>& candidates, std::uint32_t randomValue);

} // namespace mup::ui
