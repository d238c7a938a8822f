// A snapshot of the whole palette for undo: the key bar's choices, the layout mode, every key with
// its marks and remembered voicings, and the selection. Two snapshots are compared on what a user
// sees and hears, so a selection alone or a voicing remembered on an unsaved key is no edit.
#pragma once

#include "ui/palette/PaletteModel.h"

#include <juce_core/juce_core.h>

namespace mup::ui
{

struct PaletteState
{
    int keyPc = 0;
    juce::String scaleName;
    bool sevenths = false;
    int accidentalStyle = 0; // 0 sharps, 1 flats
    bool mappedToC = true;

    std::vector<KeyboardKeyState> paletteKeys;
    PaletteModel::SavedVoicings savedVoicings;
    PaletteModel::VoicingMemos voicingIndexMemo;
    std::vector<bool> savedFlags;
    std::vector<bool> lockedFlags;
    std::map<std::string, PaletteModel::SavedVoicings> savedVoicingsByContext;
    std::map<std::string, PaletteModel::VoicingMemos> voicingIndexMemoByContext;

    int selectedKey = -1; // -1 also while another tab's chord is shown

    /** Equal in key, scale, sevenths, spelling, layout mode, chords, marks and memos, and in the
        saved voicings of the keys saved or locked in `a`; the selection and the per-context
        memories are not compared. */
    static bool sameContent (const PaletteState& a, const PaletteState& b);
};

} // namespace mup::ui
