/*
 * Compares two palette snapshots, returning false at the first difference: settings first, then
 * whole flag vectors and container sizes, then key chords, the voicings of kept keys, and the
 * memos.
 */
#include "ui/palette/PaletteState.h"

namespace mup::ui
{

bool PaletteState::sameContent (const PaletteState& a, const PaletteState& b)
{
    if (a.keyPc != b.keyPc || a.scaleName != b.scaleName || a.sevenths != b.sevenths
        || a.accidentalStyle != b.accidentalStyle || a.mappedToC != b.mappedToC)
        return false;

    const auto n = a.paletteKeys.size();
    // The sizes must match here because the loops below index `b` with indices taken from `a`.
    if (b.paletteKeys.size() != n || a.savedFlags != b.savedFlags || a.lockedFlags != b.lockedFlags
        || a.savedVoicings.size() != b.savedVoicings.size() || a.voicingIndexMemo.size() != b.voicingIndexMemo.size())
        return false;

    for (size_t i = 0; i < n; ++i)
    {
        const auto& x = a.paletteKeys[i];
        const auto& y = b.paletteKeys[i];
        if (x.root != y.root || x.quality != y.quality || x.functionLabel != y.functionLabel
            || x.scaleChord != y.scaleChord || x.degree != y.degree || x.inLayout != y.inLayout)
            return false;
    }

    // A voicing is remembered for every key the strip shows, but it only sounds on a saved or
    // locked key.
    for (size_t i = 0; i < a.savedVoicings.size(); ++i)
    {
        // Only `a`'s flags are read. They already equal `b`'s, and each index is bounds-checked in
        // case a flag vector is shorter than the voicings.
        const bool kept = (i < a.savedFlags.size() && a.savedFlags[i]) || (i < a.lockedFlags.size() && a.lockedFlags[i]);
        if (kept && a.savedVoicings[i] != b.savedVoicings[i])
            return false;
    }

    for (size_t i = 0; i < a.voicingIndexMemo.size(); ++i)
        if (a.voicingIndexMemo[i].value_or (0) != b.voicingIndexMemo[i].value_or (0))
            return false;
    return true;
}

} // namespace mup::ui
