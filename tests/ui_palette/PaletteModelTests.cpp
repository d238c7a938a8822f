// The palette's keys without any component: contents carried by copy and swap, voicings remembered
// per key and scale context, the dice, presets captured from and laid onto the keys, the undo
// comparison, and the held-key bookkeeping.
#include "ui/palette/HeldPaletteKeys.h"
#include "ui/palette/PaletteModel.h"
#include "ui/palette/PaletteState.h"

#include "core/PaletteKeys.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace mup::ui
{
namespace
{

// C major, C-anchored: the white keys of the first octave hold I..VII.
PaletteModel cMajorPalette()
{
    // Seventeen keys in the C-major context, so every later resetKeys in these tests leaves or
    // returns to this context.
    PaletteModel model;
    model.resetKeys (17, PaletteModel::voicingContextKey (0, "Major", "sharp", false, true));
    // After resetKeys, the C-mapped layout replaces the key contents.
    model.paletteKeys = buildKeyboardSlotsMappedToC (0, "Major", false, "sharp");
    return model;
}

Suggestion suggestion (const std::string& root, const std::string& quality, int score, const std::string& degree = {})
{
    Suggestion s;
    s.root = root;
    s.quality = quality;
    s.score = score;
    s.degree = degree;
    return s;
}

TEST (PaletteModel, VoicingContextKeyNamesKeyScaleSpellingSeventhsAndLayout)
{
    // The fields are pitch class, scale, spelling, "t" or "7" for the sevenths flag, and "c" or
    // "r" for the layout flag. Different modes on the same tonic get different keys.
    EXPECT_EQ (PaletteModel::voicingContextKey (2, "Major", "sharp", false, true), "2|Major|sharp|t|c");
    EXPECT_EQ (PaletteModel::voicingContextKey (2, "Dorian", "sharp", false, true), "2|Dorian|sharp|t|c");
    EXPECT_EQ (PaletteModel::voicingContextKey (10, "Natural Minor", "flat", true, false), "10|Natural Minor|flat|7|r");
}

TEST (PaletteModel, RememberedVoicingsComeBackWithTheirContextButMarksDoNot)
{
    auto model = cMajorPalette();
    const auto cMajor = model.voicingContext;
    model.voicingIndexMemo[2] = 3;
    model.savedVoicings[4] = PaletteModel::VoicingState { 1, 3, 2 };
    model.savedFlags[4] = true;
    model.lockedFlags[5] = true;

    // A context with nothing stored starts with no memos or saved voicings. C major's values are
    // kept under its own key.
    model.resetKeys (17, "2|Major|sharp|t|c");
    EXPECT_FALSE (model.voicingIndexMemo[2].has_value());
    EXPECT_FALSE (model.savedVoicings[4].has_value());

    // This memo is stored under D major when the context changes again.
    model.voicingIndexMemo[2] = 7; // chosen in D major
    model.resetKeys (17, cMajor);
    EXPECT_EQ (model.voicingIndexMemo[2], 3);
    EXPECT_EQ (model.savedVoicings[4], (PaletteModel::VoicingState { 1, 3, 2 }));
    // Marks and the selection do not survive a context change, even when returning to a context
    // whose voicings come back.
    EXPECT_FALSE (model.savedFlags[4]);
    EXPECT_FALSE (model.lockedFlags[5]);
    EXPECT_EQ (model.selectedKey, -1);

    model.resetKeys (17, "2|Major|sharp|t|c");
    EXPECT_EQ (model.voicingIndexMemo[2], 7);

    // No keys (a pentatonic scale): nothing to remember, and the keys of the context stay stored.
    model.resetKeys (0, "0|Blues|sharp|t|c");
    model.resetKeys (17, cMajor);
    EXPECT_EQ (model.voicingIndexMemo[2], 3);
}

TEST (PaletteModel, CopiedContentsCarryChordMarksAndVoicings)
{
    auto model = cMajorPalette();
    model.lockedFlags[0] = true;
    model.savedFlags[0] = true;
    model.savedVoicings[0] = PaletteModel::VoicingState { -1, 4, 5 };
    model.voicingIndexMemo[0] = 5;

    // The copied contents carry the chord, both marks, the saved voicing and the memo.
    const auto copied = model.keyContents (0);
    model.setKeyContents (9, copied);
    EXPECT_EQ (model.keyContents (9), copied);
    EXPECT_EQ (model.paletteKeys[9].root, "C");     // key 0's chord, now on the A key
    // setKeyContents writes the chord but keeps the destination key's own pitch class.
    EXPECT_EQ (model.paletteKeys[9].pitchClass, 9); // the place keeps its own pitch class
    EXPECT_TRUE (model.isLocked (9));
    EXPECT_TRUE (model.isSaved (9));
    // Copying leaves the source key unchanged.
    EXPECT_EQ (model.keyContents (0), copied);

    // An index past the last key gives empty contents.
    EXPECT_EQ (model.keyContents (17), PaletteKeyContents {});
    model.setKeyContents (-1, copied); // ignored
}

TEST (PaletteModel, SwapsFollowTheChordWithTheSelection)
{
    auto model = cMajorPalette();
    model.savedFlags[2] = true;
    model.selectedKey = 2;
    const auto em = model.keyContents (2);

    // Onto an empty key: a move.
    ASSERT_TRUE (model.swapKeys (2, 3));
    EXPECT_EQ (model.keyContents (3), em);
    EXPECT_FALSE (model.holdsChord (2));
    EXPECT_FALSE (model.isSaved (2));
    EXPECT_EQ (model.selectedKey, 3);

    // Onto a key with a chord: an exchange; the selection on the target follows its chord too.
    const auto f = model.keyContents (5);
    model.selectedKey = 5;
    // Swapping two chords moves the selection from key 5 to key 3, where key 5's chord now is.
    ASSERT_TRUE (model.swapKeys (3, 5));
    EXPECT_EQ (model.keyContents (5), em);
    EXPECT_EQ (model.keyContents (3), f);
    EXPECT_EQ (model.selectedKey, 3);

    // From an empty key, onto itself, outside the keys or outside the layout: nothing.
    EXPECT_FALSE (model.swapKeys (2, 4));
    EXPECT_FALSE (model.swapKeys (4, 4));
    // Key 17 is one past the last of the 17 keys.
    EXPECT_FALSE (model.swapKeys (4, 17));
    model.paletteKeys[6].inLayout = false;
    // A target outside the layout refuses the swap, even though the source holds a chord.
    EXPECT_FALSE (model.swapKeys (4, 6));
}

TEST (PaletteModel, StoredSuggestionsAreNoLongerLayoutChordsAndKeepTheMarks)
{
    auto model = cMajorPalette();
    model.lockedFlags[4] = true;
    model.voicingIndexMemo[4] = 2;
    // A stored suggestion takes its root, quality and label. It stops being a layout chord and
    // gets degree -1, while the lock and the voicing memo stay.
    model.storeSuggestion (4, suggestion ("Eb", "maj7", 10, "bIII"));
    const auto& key = model.paletteKeys[4];
    EXPECT_EQ (key.root, "Eb");
    EXPECT_EQ (key.quality, "maj7");
    EXPECT_EQ (key.functionLabel, "bIII");
    EXPECT_FALSE (key.scaleChord);
    EXPECT_EQ (key.degree, -1);
    EXPECT_TRUE (model.isLocked (4));
    EXPECT_EQ (model.voicingIndexMemo[4], 2);

    // Only layout chords feed the suggestion context.
    const auto cells = model.suggestionCells();
    ASSERT_EQ (cells.size(), 17u);
    EXPECT_EQ (cells[2].root, "D"); // the D key holds ii
    EXPECT_EQ (cells[4].root, "");
    EXPECT_EQ (cells[4].quality, "M");
    // Key 12 holds no layout chord in this palette.
    EXPECT_EQ (cells[12].root, "");
}

TEST (PaletteModel, EffectiveVoicingIndexPrefersTheSavedVoicingOfMarkedKeys)
{
    auto model = cMajorPalette();
    model.voicingIndexMemo[0] = 2;
    model.savedVoicings[0] = PaletteModel::VoicingState { 0, 4, 6 };
    // An unmarked key uses its memo and ignores the saved voicing.
    EXPECT_EQ (model.effectiveVoicingIndex (0), 2);
    model.savedFlags[0] = true;
    // A saved key uses the third field of its saved VoicingState, which the preset test shows is
    // the voicing index.
    EXPECT_EQ (model.effectiveVoicingIndex (0), 6);
    model.savedFlags[0] = false;
    model.lockedFlags[0] = true;
    // A lock alone is enough to prefer the saved voicing.
    EXPECT_EQ (model.effectiveVoicingIndex (0), 6);
    // A key with neither a memo nor a mark has no index.
    EXPECT_FALSE (model.effectiveVoicingIndex (1).has_value());
}

//==============================================================================
// Dice.

TEST (PaletteDice, CandidatesSkipRepeatsAndUsedChordsAndKeepEight)
{
    std::vector<Suggestion> list;
    for (const char* root : { "C", "D", "C", "E", "F", "G", "A", "B", "Bb", "Eb", "Ab" })
        list.push_back (suggestion (root, "M", (int) list.size()));
    // The list becomes C 0, D m 0, D 1, C 2, E 3, F 4, G 5, A 6, B 7, Bb 8, Eb 9, Ab 10.
    list.insert (list.begin() + 1, suggestion ("D", "m", 0));

    // The repeated C and the used F are dropped, which leaves nine candidates. Keeping the first
    // eight drops Ab. chordText joins root and quality with "|".
    const auto candidates = diceCandidates (list, { "C|M", "F|M" });
    std::vector<std::string> texts;
    for (const auto& c : candidates)
        texts.push_back (PaletteModel::chordText (c.root, c.quality));
    EXPECT_EQ (texts, (std::vector<std::string> { "D|m", "D|M", "E|M", "G|M", "A|M", "B|M", "Bb|M", "Eb|M" }));
    // When every chord is used, nothing is left to roll.
    EXPECT_TRUE (diceCandidates (list, { "C|M", "D|m", "D|M", "E|M", "F|M", "G|M", "A|M", "B|M", "Bb|M", "Eb|M", "Ab|M" })
                     .empty());
}

TEST (PaletteDice, BetterScoresWeighMore)
{
    // Scores 10, 12, 15: weights 6, 4, 1 out of 11.
    const std::vector<Suggestion> candidates { suggestion ("C", "M", 10), suggestion ("F", "M", 12),
                                               suggestion ("G", "M", 15) };
    struct Case
    {
        std::uint32_t value;
        size_t expected;
    };
    // The cases behave like value modulo the total weight of 11 counted through cumulative
    // weights. 0 to 5 pick C, 6 to 9 pick F and 10 picks G. 11 wraps back to C, and 28 is 6 modulo
    // 11, which picks F.
    const Case cases[] = { { 0, 0 }, { 5, 0 }, { 6, 1 }, { 9, 1 }, { 10, 2 }, { 11, 0 }, { 22 + 6, 1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (weightedDiceChoice (candidates, c.value), c.expected);
    }

    // Over many rolls the shares follow the weights.
    std::mt19937 generator (7);
    int counts[3] {};
    for (int i = 0; i < 11000; ++i)
        ++counts[weightedDiceChoice (candidates, generator())];
    EXPECT_NEAR (counts[0], 6000, 300);
    EXPECT_NEAR (counts[1], 4000, 300);
    EXPECT_NEAR (counts[2], 1000, 200);

    // An empty list returns 0.
    EXPECT_EQ (weightedDiceChoice ({}, 5), 0u);
    // Equal scores weigh alike; a list out of order still picks something within it.
    EXPECT_LT (weightedDiceChoice ({ suggestion ("C", "M", 30), suggestion ("D", "m", 3) }, 12345), 2u);
}

// Adapts mt19937 to the callback form that mup_rng_t takes. next casts the user pointer back to
// the source.
struct GeneratorSource
{
    std::mt19937 generator;
    static std::uint32_t next (void* user) { return static_cast<GeneratorSource*> (user)->generator(); }
};

TEST (PaletteDice, RollFillsEmptyUnlockedKeysWithNewChordsReproducibly)
{
    // Each call builds a fresh palette and a generator from the same seed, so two calls with one
    // seed must agree.
    const auto roll = [] (std::uint32_t seed) {
        auto model = cMajorPalette();
        model.lockedFlags[1] = true; // locked and empty: stays empty
        GeneratorSource source { std::mt19937 (seed) };
        mup_rng_t rng { &GeneratorSource::next, &source, 0 };
        // Every key is offered the same long list, so only the dice's own rule keeps chords apart.
        std::vector<Suggestion> offered;
        for (const char* root : { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" })
            for (const char* quality : { "M", "m" })
                offered.push_back (suggestion (root, quality, (int) offered.size()));
        // The provider gets each key's index and ignores it here.
        const int filled = model.diceRoll ([&] (int) { return offered; }, rng);
        return std::make_pair (filled, model);
    };

    const auto [filled, model] = roll (1234);
    EXPECT_EQ (filled, 9); // 17 keys, 7 with chords, 1 locked
    EXPECT_FALSE (model.holdsChord (1));
    std::set<std::string> chords;
    for (int i = 0; i < 17; ++i)
    {
        if (model.holdsChord (i))
        {
            EXPECT_TRUE (chords.insert (PaletteModel::chordText (model.paletteKeys[(size_t) i].root,
                                                                 model.paletteKeys[(size_t) i].quality))
                             .second)
                << "repeated on key " << i;
        }
    }
    // 7 layout chords plus 9 new ones gives 16 different chords.
    EXPECT_EQ (chords.size(), 16u);
    // The layout's own chords are untouched.
    EXPECT_EQ (model.paletteKeys[0].root, "C");
    EXPECT_TRUE (model.paletteKeys[0].scaleChord);

    const auto again = roll (1234).second;
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ (again.keyContents (i), model.keyContents (i)) << "key " << i;
}

TEST (PaletteDice, KeysWhoseEveryCandidateIsUsedStayEmpty)
{
    auto model = cMajorPalette();
    GeneratorSource source { std::mt19937 (1) };
    mup_rng_t rng { &GeneratorSource::next, &source, 0 };
    // Only two new chords are offered: the first two empty keys take them, the others stay empty.
    const std::vector<Suggestion> offered { suggestion ("C", "M", 0), suggestion ("Eb", "M", 1),
                                            suggestion ("Ab", "M", 2) };
    // C is already on key 0, so only Eb and Ab are new. Two keys get filled.
    EXPECT_EQ (model.diceRoll ([&] (int) { return offered; }, rng), 2);
    EXPECT_TRUE (model.holdsChord (1));
    EXPECT_TRUE (model.holdsChord (3));
    EXPECT_FALSE (model.holdsChord (6));
    // Keys 1 and 3 are the first empty keys, and each takes a different chord.
    EXPECT_NE (model.paletteKeys[1].root, model.paletteKeys[3].root);
}

//==============================================================================
// Presets.

TEST (PalettePresets, CaptureThenApplyGivesTheSameKeys)
{
    auto model = cMajorPalette();
    model.storeSuggestion (13, suggestion ("Eb", "maj7", 0, "bIII"));
    model.savedFlags[13] = true;
    model.savedVoicings[13] = PaletteModel::VoicingState { -2, 5, 4 };
    model.lockedFlags[0] = true;
    model.savedFlags[0] = true;
    model.savedVoicings[0] = PaletteModel::VoicingState { 1, 3, 1 };
    model.voicingIndexMemo[2] = 6; // a memo alone is not stored

    // A captured preset holds the key's root, lock, and the rotation, base octave and index from
    // the saved VoicingState as rotation, base_octave and voicing_idx.
    const auto preset = model.capturePreset ("Mine", "C", "Major", false);
    EXPECT_EQ (preset.name, "Mine");
    EXPECT_FALSE (preset.factory);
    EXPECT_EQ (preset.surface, PresetSurface::Piano);
    EXPECT_EQ (preset.layout, 0);
    EXPECT_EQ (preset.cells[0].root, "C");
    EXPECT_TRUE (preset.cells[0].locked);
    EXPECT_EQ (preset.cells[0].rotation, 1);
    EXPECT_EQ (preset.cells[0].base_octave, 3);
    EXPECT_EQ (preset.cells[0].voicing_idx, 1);
    // An empty key is captured as root "" with quality "M", the same form suggestionCells uses.
    EXPECT_EQ (preset.cells[1].root, "");
    EXPECT_EQ (preset.cells[1].quality, "M");
    // Key 2 has only a memo, so its captured voicing index is 0.
    EXPECT_EQ (preset.cells[2].voicing_idx, 0);
    EXPECT_EQ (preset.cells[13].function_label, "bIII");

    // Laid back in key order on a fresh palette.
    auto fresh = cMajorPalette();
    // Each pair is a key index and a preset cell index. The identity placement puts cell i on key
    // i.
    std::vector<std::pair<std::int32_t, std::int32_t>> placement;
    for (int i = 0; i < 17; ++i)
        placement.emplace_back (i, i);
    fresh.applyPresetCells (preset, placement);
    for (int i = 0; i < 17; ++i)
    {
        SCOPED_TRACE (i);
        const auto original = model.keyContents (i);
        const auto restored = fresh.keyContents (i);
        EXPECT_EQ (restored.root, original.root);
        // Empty keys come back with an empty quality, not with the "M" they were captured with.
        EXPECT_EQ (restored.quality, original.root.empty() ? "" : original.quality);
        EXPECT_EQ (restored.functionLabel, original.functionLabel);
        EXPECT_EQ (restored.saved, original.saved);
        EXPECT_EQ (restored.locked, original.locked);
        EXPECT_FALSE (restored.scaleChord); // a preset's chords are not the layout's
        if (original.saved)
        {
            EXPECT_EQ (restored.savedVoicing, original.savedVoicing);
        }
    }
}

TEST (PalettePresets, ApplyingEmptiesEveryLaidOutKeyFirst)
{
    auto model = cMajorPalette();
    model.lockedFlags[4] = true;
    ProgressionPreset preset;
    preset.cells[0].root = "F#";
    preset.cells[0].quality = "";
    // Cell 0 goes onto key 6. Key 40 is out of range and cell 99 does not exist, so both of those
    // pairs place nothing.
    model.applyPresetCells (preset, { { 6, 0 }, { 40, 1 }, { 2, 99 } });
    for (int i = 0; i < 17; ++i)
    {
        if (i != 6)
        {
            // Every other laid-out key ends up empty, including the locked key 4, whose lock is
            // cleared too.
            EXPECT_EQ (model.keyContents (i), PaletteKeyContents {}) << "key " << i;
        }
    }
    EXPECT_EQ (model.paletteKeys[6].root, "F#");
    // An empty quality in the preset is read as "M", and the placed key gets memo 0.
    EXPECT_EQ (model.paletteKeys[6].quality, "M");
    EXPECT_EQ (model.voicingIndexMemo[6], 0);
}

TEST (PalettePresets, KeysOutsideTheLayoutAreNeitherCapturedNorEmptied)
{
    auto model = cMajorPalette();
    model.paletteKeys[0].inLayout = false;
    const auto preset = model.capturePreset ("x", "C", "Major", false);
    // Key 0 is skipped, so cell 0 is key 1, which is empty, and cell 1 is key 2's D.
    EXPECT_EQ (preset.cells[0].root, ""); // key 1 (empty) is the first laid-out key
    EXPECT_EQ (preset.cells[1].root, "D");
    // An empty preset empties laid-out keys only, so key 0 keeps its C.
    model.applyPresetCells ({}, {});
    EXPECT_EQ (model.paletteKeys[0].root, "C");
    // The only key outside the layout is key 0, whose note is 60.
    EXPECT_EQ (model.notesNotLaidOut(), std::vector<int> { 60 });
}

//==============================================================================
// Undo comparison.

PaletteState stateOf (const PaletteModel& model)
{
    PaletteState s;
    s.scaleName = "Major";
    s.paletteKeys = model.paletteKeys;
    s.savedVoicings = model.savedVoicings;
    s.voicingIndexMemo = model.voicingIndexMemo;
    s.savedFlags = model.savedFlags;
    s.lockedFlags = model.lockedFlags;
    s.savedVoicingsByContext = model.savedVoicingsByContext;
    s.voicingIndexMemoByContext = model.voicingIndexMemoByContext;
    s.selectedKey = model.selectedKey;
    return s;
}

TEST (PaletteUndoComparison, WhatCountsAsAnEdit)
{
    const auto base = stateOf (cMajorPalette());
    struct Case
    {
        const char* what;
        std::function<void (PaletteState&)> change;
        bool same;
    };
    // The first four cases differ only in the selection, the per-context store, the voicing of an
    // unmarked key, or a memo of 0 where there was none. sameContent treats all of these as the
    // same content.
    const Case cases[] = {
        { "selection", [] (PaletteState& s) { s.selectedKey = 4; }, true },
        { "context memory", [] (PaletteState& s) { s.voicingIndexMemoByContext["x"] = { 3 }; }, true },
        { "voicing of an unmarked key", [] (PaletteState& s) { s.savedVoicings[3] = PaletteModel::VoicingState { 1, 4, 0 }; }, true },
        { "an empty memo is 0", [] (PaletteState& s) { s.voicingIndexMemo[3] = 0; }, true },
        { "memo", [] (PaletteState& s) { s.voicingIndexMemo[3] = 2; }, false },
        { "key", [] (PaletteState& s) { s.keyPc = 2; }, false },
        { "scale", [] (PaletteState& s) { s.scaleName = "Dorian"; }, false },
        { "sevenths", [] (PaletteState& s) { s.sevenths = true; }, false },
        { "spelling", [] (PaletteState& s) { s.accidentalStyle = 1; }, false },
        { "layout mode", [] (PaletteState& s) { s.mappedToC = false; }, false },
        { "root", [] (PaletteState& s) { s.paletteKeys[0].root = "D"; }, false },
        { "quality", [] (PaletteState& s) { s.paletteKeys[0].quality = "7"; }, false },
        { "label", [] (PaletteState& s) { s.paletteKeys[0].functionLabel = "V/V"; }, false },
        { "layout chord", [] (PaletteState& s) { s.paletteKeys[0].scaleChord = false; }, false },
        { "degree", [] (PaletteState& s) { s.paletteKeys[0].degree = 3; }, false },
        { "laid out", [] (PaletteState& s) { s.paletteKeys[0].inLayout = false; }, false },
        { "saved", [] (PaletteState& s) { s.savedFlags[0] = true; }, false },
        { "locked", [] (PaletteState& s) { s.lockedFlags[0] = true; }, false },
        { "key count", [] (PaletteState& s) { s.paletteKeys.pop_back(); }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto changed = base;
        c.change (changed);
        EXPECT_EQ (PaletteState::sameContent (base, changed), c.same);
    }

    // The voicing of a saved key is part of the edit.
    auto a = base;
    // A saved key's voicing counts toward the content, so a change in it is an edit.
    a.savedFlags[2] = true;
    a.savedVoicings[2] = PaletteModel::VoicingState { 0, 4, 0 };
    auto b = a;
    b.savedVoicings[2] = PaletteModel::VoicingState { 1, 4, 0 };
    EXPECT_FALSE (PaletteState::sameContent (a, b));
    // Dropping the saved voicing of a saved key is an edit too.
    b.savedVoicings[2].reset();
    EXPECT_FALSE (PaletteState::sameContent (a, b));
}

//==============================================================================
// Held keys.

TEST (HeldPaletteKeys, TheNinthComputerKeyDropsTheOldest)
{
    HeldPaletteKeys held;
    // Seventeen keys, so key indices 0 to 16 are valid.
    held.reset (17);
    const std::string characters = "awsedftgy";
    for (int i = 0; i < 9; ++i)
        held.pressComputerKey (i, characters[(size_t) i]);
    // At most eight computer keys are held. The ninth press drops key 0, the oldest.
    ASSERT_EQ (held.computerKeys().size(), 8u);
    EXPECT_FALSE (held.isComputerKeyHeld (0));
    EXPECT_EQ (held.computerKeys().front().key, 1);
    EXPECT_EQ (held.newestComputerKey(), 8);

    // Pressing a listed key again moves it to the newest place.
    held.pressComputerKey (3, 'e');
    EXPECT_EQ (held.computerKeys().size(), 8u);
    EXPECT_EQ (held.newestComputerKey(), 3);

    // A ninth entry again pushes out the oldest (key 1). Only keys still down stay; an entry
    // without a character never does.
    held.pressComputerKey (10, 0);
    EXPECT_FALSE (held.isComputerKeyHeld (1));
    const std::set<int> down { 'g', 'e' };
    // Only keys whose character is still down stay: 7 with 'g' and 3 with 'e'. Six entries are
    // removed, and key 10's character 0 never counts as down. Order is kept from oldest to newest.
    EXPECT_EQ (held.releaseComputerKeys ([&] (int c) { return down.count (c) > 0; }), 6);
    EXPECT_EQ (held.computerKeys(), (std::vector<HeldPaletteKeys::Entry> { { 7, 'g' }, { 3, 'e' } }));
    EXPECT_FALSE (held.isComputerKeyHeld (10));
    held.clearComputerKeys();
    EXPECT_FALSE (held.hasComputerKeys());
    EXPECT_FALSE (held.isComputerKeyHeld (7));
}

TEST (HeldPaletteKeys, MidiKeysCountOncePerKey)
{
    HeldPaletteKeys held;
    held.reset (17);
    // A press counts only the first time, and only for keys 0 to 16.
    EXPECT_TRUE (held.pressMidiKey (0));
    EXPECT_FALSE (held.pressMidiKey (0));
    EXPECT_TRUE (held.pressMidiKey (16));
    EXPECT_FALSE (held.pressMidiKey (17));
    EXPECT_EQ (held.midiKeyCount(), 2);
    // Releasing a key that is not held returns false and changes nothing.
    EXPECT_FALSE (held.releaseMidiKey (5));
    EXPECT_TRUE (held.releaseMidiKey (0));
    EXPECT_EQ (held.midiKeyCount(), 1);
    // After reset(0) there are no keys, so even key 0 is out of range.
    held.reset (0);
    EXPECT_FALSE (held.hasMidiKeys());
    EXPECT_FALSE (held.pressMidiKey (0));
}

} // namespace
} // namespace mup::ui
