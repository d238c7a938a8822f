// The palette strip's edits of the selected key: its chord (root and quality), its voicing, and
// its save and lock marks, with Lock All. While the strip mirrors another tab's chord its edits
// belong to no key: the mirrored chord is put back instead.
#pragma once

#include <juce_core/juce_core.h>

namespace mup::ui
{

class ChordDetails;
class OutsideChordMirror;
class PaletteModel;
class PalettePlayer;
class PaletteUndo;
class PaletteView;

class PaletteStripEdits
{
public:
    PaletteStripEdits (PaletteModel& palette, ChordDetails& strip, const OutsideChordMirror& mirror, PaletteView& view,
                       PalettePlayer& player, PaletteUndo& undo);

    void savedChanged (bool saved);
    void lockChanged (bool locked);
    void chordEdited (const juce::String& root, const juce::String& quality);
    /** The voicing changed: remembered for the key, and sounding anew when something sounds. */
    void detailsChanged();

    void toggleSelectedLock();
    void setAllLocks (bool locked);
    /** Keeps the strip's voicing on the selected key. */
    void storeSelectedVoicing();

private:
    bool hasValidSelection() const;
    void redrawMarks();

    PaletteModel& palette;
    ChordDetails& strip;
    const OutsideChordMirror& mirror;
    PaletteView& view;
    PalettePlayer& player;
    PaletteUndo& undo;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PaletteStripEdits)
    JUCE_DECLARE_NON_COPYABLE (PaletteStripEdits)
};

} // namespace mup::ui
