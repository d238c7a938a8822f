/*
 * Keeps each key's state in parallel vectors (`paletteKeys`, `savedFlags`, `lockedFlags`,
 * `savedVoicings`, `voicingIndexMemo`) that `resetKeys` sizes together. Key edits go through
 * `keyContents` and `setKeyContents`, so the vectors stay in step. Voicings are also remembered
 * per context string: `resetKeys` files the outgoing context's voicings before loading those of
 * the incoming one. The dice filters each empty key's suggestions with `diceCandidates` and picks
 * with `weightedDiceChoice`. `capturePreset` and `applyPresetCells` turn the laid-out keys into
 * preset cells and back.
 */
#include "ui/palette/PaletteModel.h"

#include <algorithm>

namespace mup::ui
{

std::string PaletteModel::voicingContextKey (int keyPc, const std::string& scaleName, const std::string& accidentalStyle,
                                             bool sevenths, bool mappedToC)
{
    return std::to_string (keyPc) + "|" + scaleName + "|" + accidentalStyle + "|" + (sevenths ? "7" : "t") + "|"
           + (mappedToC ? "c" : "r");
}

void PaletteModel::resetKeys (int count, const std::string& newContext)
{
    // The first call, with an empty context, files nothing. A palette with no keys does not
    // overwrite a remembered context with empty vectors.
    if (! voicingContext.empty() && ! paletteKeys.empty())
    {
        savedVoicingsByContext[voicingContext] = savedVoicings;
        voicingIndexMemoByContext[voicingContext] = voicingIndexMemo;
    }
    voicingContext = newContext;

    // A negative count is treated as zero, so every vector ends up empty.
    const auto n = (size_t) std::max (count, 0);
    paletteKeys.assign (n, KeyboardKeyState {});
    savedVoicings.assign (n, std::nullopt);
    voicingIndexMemo.assign (n, std::nullopt);

    // Only the overlap comes back. If the remembered context had 17 keys and `count` is 12, the
    // first 12 are restored; if it had fewer, the remaining keys stay `nullopt`.
    if (const auto found = savedVoicingsByContext.find (newContext); found != savedVoicingsByContext.end())
        std::copy_n (found->second.begin(), std::min (n, found->second.size()), savedVoicings.begin());
    if (const auto found = voicingIndexMemoByContext.find (newContext); found != voicingIndexMemoByContext.end())
        std::copy_n (found->second.begin(), std::min (n, found->second.size()), voicingIndexMemo.begin());

    // Marks are never remembered per context. The selection is cleared because an index may no
    // longer name the same chord.
    savedFlags.assign (n, false);
    lockedFlags.assign (n, false);
    selectedKey = -1;
}

PaletteKeyContents PaletteModel::keyContents (int index) const
{
    // An invalid index yields default contents: no chord, degree -1, marks off and no voicings.
    // That is the same value `emptyKey` writes.
    if (! isValidKey (index))
        return {};
    const auto i = (size_t) index;
    const auto& key = paletteKeys[i];
    return { key.root, key.quality, key.functionLabel, key.scaleChord, key.degree, savedFlags[i], lockedFlags[i],
             savedVoicings[i], voicingIndexMemo[i] };
}

void PaletteModel::setKeyContents (int index, const PaletteKeyContents& contents)
{
    if (! isValidKey (index))
        return;
    const auto i = (size_t) index;
    auto& key = paletteKeys[i];
    key.root = contents.root;
    key.quality = contents.quality;
    key.functionLabel = contents.functionLabel;
    key.scaleChord = contents.scaleChord;
    key.degree = contents.degree;
    savedFlags[i] = contents.saved;
    lockedFlags[i] = contents.locked;
    savedVoicings[i] = contents.savedVoicing;
    voicingIndexMemo[i] = contents.voicingIndexMemo;
}

void PaletteModel::emptyKey (int index)
{
    // The pitch class and `inLayout` are not touched, so the key keeps its place in the layout.
    setKeyContents (index, {});
}

void PaletteModel::emptyLaidOutKeys()
{
    for (int i = 0; i < keyCount(); ++i)
        if (isLaidOut (i))
            emptyKey (i);
}

bool PaletteModel::swapKeys (int a, int b)
{
    // `b` may be empty, so dragging a chord onto an empty laid-out key moves it there. A drag that
    // starts on an empty key, or on the same key, is refused.
    if (a == b || ! isLaidOut (a) || ! isLaidOut (b) || ! holdsChord (a))
        return false;
    // `a` is copied first because the next line overwrites it.
    const auto contentsOfA = keyContents (a);
    setKeyContents (a, keyContents (b));
    setKeyContents (b, contentsOfA);
    if (selectedKey == a)
        selectedKey = b;
    else if (selectedKey == b)
        selectedKey = a;
    return true;
}

void PaletteModel::storeSuggestion (int index, const Suggestion& suggestion)
{
    if (! isValidKey (index))
        return;
    auto& key = paletteKeys[(size_t) index];
    key.root = suggestion.root;
    key.quality = suggestion.quality;
    // The key stops counting as a layout chord, so `suggestionCells` no longer passes it to the
    // engine.
    key.functionLabel = suggestion.degree;
    key.scaleChord = false;
    key.degree = -1;
}

std::optional<int> PaletteModel::effectiveVoicingIndex (int index) const
{
    if (! isValidKey (index))
        return std::nullopt;
    const auto i = (size_t) index;
    // A saved voicing counts only while the key is saved or locked; otherwise the memo is used.
    if ((savedFlags[i] || lockedFlags[i]) && savedVoicings[i])
        return savedVoicings[i]->voicingIndex;
    return voicingIndexMemo[i];
}

std::string PaletteModel::chordText (const std::string& root, const std::string& quality)
{
    return root + "|" + quality;
}

std::vector<ProgCell> PaletteModel::suggestionCells() const
{
    // Cells are indexed by key. Stored suggestions and empty keys stay default cells.
    std::vector<ProgCell> cells (paletteKeys.size());
    for (size_t i = 0; i < paletteKeys.size(); ++i)
        if (paletteKeys[i].scaleChord)
        {
            cells[i].root = paletteKeys[i].root;
            cells[i].quality = paletteKeys[i].quality;
        }
    return cells;
}

int PaletteModel::diceRoll (const std::function<std::vector<Suggestion> (int)>& suggestionsFor, mup_rng_t& rng)
{
    // Every chord already on the palette is collected, including those on keys the roll skips, so
    // the roll never repeats one.
    std::vector<std::string> used;
    for (const auto& key : paletteKeys)
        if (! key.root.empty())
            used.push_back (chordText (key.root, key.quality));

    int filled = 0;
    for (int i = 0; i < keyCount(); ++i)
    {
        if (holdsChord (i) || isLocked (i))
            continue;
        const auto candidates = diceCandidates (suggestionsFor (i), used);
        if (candidates.empty())
            continue;
        // One random value is drawn per key that has candidates. Keys without candidates draw
        // nothing, so a seeded roll depends on which keys had candidates.
        const auto& choice = candidates[weightedDiceChoice (candidates, mup_rng_next_u32 (&rng))];
        storeSuggestion (i, choice);
        // The choice is recorded so that later keys in the same roll exclude it.
        used.push_back (chordText (choice.root, choice.quality));
        ++filled;
    }
    return filled;
}

ProgressionPreset PaletteModel::capturePreset (const std::string& name, const std::string& keyName,
                                               const std::string& scaleName, bool sevenths) const
{
    ProgressionPreset preset;
    preset.name = name;
    preset.factory = false;
    preset.surface = PresetSurface::Piano;
    preset.key = keyName;
    preset.scale = scaleName;
    preset.sevenths = sevenths;
    preset.layout = 0;

    size_t cell = 0;
    // The preset's cell array is fixed in size, so laid-out keys past its last cell are dropped.
    // Keys that are not laid out use no cell.
    for (size_t i = 0; i < paletteKeys.size() && cell < preset.cells.size(); ++i)
    {
        const auto& key = paletteKeys[i];
        if (! key.inLayout)
            continue;
        auto& slot = preset.cells[cell++];
        slot.root = key.root;
        // An empty key is stored with root "" and quality "M".
        slot.quality = key.quality.empty() ? "M" : key.quality;
        slot.function_label = key.functionLabel;
        slot.saved = savedFlags[i];
        slot.locked = lockedFlags[i];
        // Without a saved voicing, the rotation, octave and voicing fields keep the preset's
        // defaults.
        if (savedVoicings[i])
        {
            slot.rotation = savedVoicings[i]->inversionStep;
            slot.base_octave = savedVoicings[i]->baseOctave;
            slot.voicing_idx = savedVoicings[i]->voicingIndex;
        }
    }
    return preset;
}

void PaletteModel::applyPresetCells (const ProgressionPreset& preset,
                                     const std::vector<std::pair<std::int32_t, std::int32_t>>& placement)
{
    // Emptying first means laid-out keys missing from `placement` end up empty.
    emptyLaidOutKeys();
    for (const auto& [keyIndex, cellIndex] : placement)
    {
        // Bad key or cell indices are skipped silently. A key placed twice keeps the last cell.
        if (! isValidKey (keyIndex) || cellIndex < 0 || cellIndex >= (std::int32_t) preset.cells.size())
            continue;
        const auto& cell = preset.cells[(size_t) cellIndex];
        PaletteKeyContents contents;
        contents.root = cell.root;
        // Quality and voicing are restored only for cells with a chord; the label and marks are
        // copied in either case.
        if (! cell.root.empty())
        {
            contents.quality = cell.quality.empty() ? "M" : cell.quality;
            contents.savedVoicing = VoicingState { cell.rotation, cell.base_octave, cell.voicing_idx };
            contents.voicingIndexMemo = cell.voicing_idx;
        }
        contents.functionLabel = cell.function_label;
        contents.saved = cell.saved;
        contents.locked = cell.locked;
        setKeyContents (keyIndex, contents);
    }
}

std::vector<int> PaletteModel::notesNotLaidOut() const
{
    std::vector<int> notes;
    for (int i = 0; i < keyCount(); ++i)
        if (! isLaidOut (i))
            notes.push_back (noteOf (i));
    return notes;
}

//==============================================================================
std::vector<Suggestion> diceCandidates (const std::vector<Suggestion>& suggestions, const std::vector<std::string>& used)
{
    std::vector<Suggestion> candidates;
    std::vector<std::string> seen;
    for (const auto& suggestion : suggestions)
    {
        const auto text = PaletteModel::chordText (suggestion.root, suggestion.quality);
        // `seen` keeps only the first occurrence of a chord, so a duplicate cannot displace its
        // earlier, better-scored entry.
        if (std::find (seen.begin(), seen.end(), text) != seen.end())
            continue;
        seen.push_back (text);
        if (std::find (used.begin(), used.end(), text) == used.end())
            candidates.push_back (suggestion);
    }
    // The cap is applied after filtering, so up to 8 distinct unused chords remain.
    if (candidates.size() > (size_t) PaletteModel::kMaxDiceCandidates)
        candidates.resize ((size_t) PaletteModel::kMaxDiceCandidates);
    return candidates;
}

std::size_t weightedDiceChoice (const std::vector<Suggestion>& candidates, std::uint32_t randomValue)
{
    if (candidates.empty())
        return 0;
    // The engine lists suggestions best score first, so every weight is at least one; the floor
    // keeps a list out of that order from weighing nothing or less.
    const int highest = candidates.back().score;
    // Example: scores 3, 5, 9 give weights 7, 5, 1 and a total of 13. A random value of 20 gives r
    // = 7; subtracting 7 leaves 0, and subtracting 5 gives -5, so index 1 is picked.
    const auto weightOf = [highest] (const Suggestion& s) { return std::max (highest - s.score + 1, 1); };

    std::int64_t total = 0;
    for (const auto& candidate : candidates)
        total += weightOf (candidate);
    auto r = total > 0 ? (std::int64_t) (randomValue % (std::uint64_t) total) : 0;
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        r -= weightOf (candidates[i]);
        if (r < 0)
            return i;
    }
    // Each weight is at least 1, so `r` < `total` and the loop returns before reaching this line.
    return 0;
}

} // namespace mup::ui
