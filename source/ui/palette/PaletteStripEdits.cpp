/*
 * Writes the strip's edits into the selected key of the palette model, then redraws the view. Each
 * handler first returns early while the mirror shows another tab's chord, usually putting that
 * chord back, and when no valid key is selected. Locking a key also saves it; a key's voicing is
 * stored whenever it becomes saved or locked, and cleared on unsaving only if the key is not
 * locked.
 */
#include "ui/palette/PaletteStripEdits.h"

#include "ui/browser/ChordDetails.h"
#include "ui/palette/OutsideChordMirror.h"
#include "ui/palette/PaletteModel.h"
#include "ui/palette/PalettePlayer.h"
#include "ui/palette/PaletteUndo.h"
#include "ui/palette/PaletteView.h"

namespace mup::ui
{

PaletteStripEdits::PaletteStripEdits (PaletteModel& paletteToEdit, ChordDetails& stripToUse,
                                      const OutsideChordMirror& mirrorToUse, PaletteView& viewToUse,
                                      PalettePlayer& playerToUse, PaletteUndo& undoToUse)
    : palette (paletteToEdit)
    , strip (stripToUse)
    , mirror (mirrorToUse)
    , view (viewToUse)
    , player (playerToUse)
    , undo (undoToUse)
{
}

bool PaletteStripEdits::hasValidSelection() const
{
    return palette.isValidKey (palette.selectedKey);
}

void PaletteStripEdits::redrawMarks()
{
    view.updateLockIndicators();
    view.updatePianoVisuals();
}

void PaletteStripEdits::storeSelectedVoicing()
{
    // An empty strip leaves the stored voicing as it was.
    if (hasValidSelection() && ! strip.isEmpty())
        palette.savedVoicings[(size_t) palette.selectedKey] = strip.voicingState();
}

void PaletteStripEdits::savedChanged (bool on)
{
    if (mirror.isShowing())
    {
        view.reshowMirroredChord();
        return;
    }
    if (! hasValidSelection())
        return;
    const auto i = (size_t) palette.selectedKey;
    palette.savedFlags[i] = on;
    if (on)
        storeSelectedVoicing();
    else if (! palette.lockedFlags[i])
        palette.savedVoicings[i].reset();
    redrawMarks();
}

void PaletteStripEdits::lockChanged (bool on)
{
    if (mirror.isShowing())
    {
        view.reshowMirroredChord();
        return;
    }
    if (! hasValidSelection())
        return;
    const auto i = (size_t) palette.selectedKey;
    palette.lockedFlags[i] = on;
    if (on)
    {
        // Locking implies saving, so a locked key always carries a stored voicing.
        palette.savedFlags[i] = true;
        storeSelectedVoicing();
    }
    redrawMarks();
}

void PaletteStripEdits::setAllLocks (bool locked)
{
    // A valid selection is required because the strip's lock mark is then read from the selected
    // key's flag.
    if (mirror.isShowing() || ! hasValidSelection())
        return;
    for (int i = 0; i < palette.keyCount(); ++i)
    {
        // Keys not in the layout keep their marks.
        if (! palette.isLaidOut (i))
            continue;
        palette.lockedFlags[(size_t) i] = locked;
        if (locked)
            palette.savedFlags[(size_t) i] = true;
    }
    strip.setLocked (palette.lockedFlags[(size_t) palette.selectedKey], false);
    // Only the selected key receives the strip's voicing, since the strip shows that key alone.
    if (locked)
        storeSelectedVoicing();
    redrawMarks();
}

void PaletteStripEdits::toggleSelectedLock()
{
    if (mirror.isShowing() || ! hasValidSelection())
        return;
    const auto i = (size_t) palette.selectedKey;
    palette.lockedFlags[i] = ! palette.lockedFlags[i];
    strip.setLocked (palette.lockedFlags[i], false);
    if (palette.lockedFlags[i])
    {
        palette.savedFlags[i] = true;
        storeSelectedVoicing();
    }
    redrawMarks();
}

void PaletteStripEdits::detailsChanged()
{
    // While the mirror shows, or with no valid key, the piano is redrawn but nothing is stored or
    // marked as an edit.
    if (mirror.isShowing() || ! hasValidSelection())
    {
        view.updatePianoVisuals();
        return;
    }
    const auto i = (size_t) palette.selectedKey;
    // The voicing index is remembered on every key, but the full voicing only on a saved key.
    palette.voicingIndexMemo[i] = strip.voicingIndex();
    if (palette.savedFlags[i] && ! strip.isEmpty())
        storeSelectedVoicing();
    // The re-voiced chord sounds before the piano is redrawn and the edit is noted.
    const juce::WeakReference<PaletteStripEdits> alive (this);
    player.resound();
    // resound() runs the player's hooks; if they destroy this object, the weak reference is
    // cleared and the remaining steps are skipped.
    if (alive == nullptr)
        return;
    view.updatePianoVisuals();
    undo.noteEdit();
}

void PaletteStripEdits::chordEdited (const juce::String& root, const juce::String& quality)
{
    if (mirror.isShowing())
    {
        view.reshowMirroredChord();
        return;
    }
    if (! hasValidSelection())
        return;
    auto& key = palette.paletteKeys[(size_t) palette.selectedKey];
    key.root = root.toStdString();
    key.quality = quality.toStdString();
    // The function label and degree label are cleared because the edited chord is no longer the
    // scale's chord for that label.
    key.functionLabel.clear();
    strip.setDegreeLabel ({});
    // An empty root leaves no chord, so the key stops counting as a scale chord and its degree
    // becomes -1.
    if (key.root.empty())
    {
        key.scaleChord = false;
        key.degree = -1;
    }
    view.updatePianoLabels();
}

} // namespace mup::ui
