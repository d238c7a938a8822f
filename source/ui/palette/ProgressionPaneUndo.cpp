// Undo of the palette: settled changes become one step each. Rather than recording every operation,
// the tab compares a snapshot of its whole state with the last committed one once edits have paused,
// so any mix of edits within the settle time is one step and a selection alone is none.
#include "ui/palette/ProgressionPane.h"

#include <memory>

namespace mup::ui
{

// Each edit restarts the settle timer, so its expiry keeps moving past the latest edit and a burst
// of edits made within kEditSettleMs of each other ends in one step. Edits that arrive while a
// snapshot is being restored are ignored, so an undo or redo never schedules a new step of its
// own.
void ProgressionPane::notePaletteEdit()
{
    if (restoring)
        return;
    if (onEditMade)
        onEditMade();
    editTimer.startTimer (kEditSettleMs);
}

PaletteState ProgressionPane::capturePaletteState() const
{
    PaletteState s;
    s.keyPc = keyScaleBar.keyPc();
    s.scaleName = scaleName();
    s.sevenths = keyScaleBar.includeSevenths();
    // The accidental style is kept as 1 for flat and 0 for sharp, the encoding that
    // restorePaletteState reads back.
    s.accidentalStyle = keyScaleBar.accidentalStyle() == KeyScaleToolbar::AccidentalStyle::Flat ? 1 : 0;
    s.mappedToC = mappedToC;
    s.paletteKeys = palette.paletteKeys;
    s.savedVoicings = palette.savedVoicings;
    s.voicingIndexMemo = palette.voicingIndexMemo;
    s.savedFlags = palette.savedFlags;
    s.lockedFlags = palette.lockedFlags;
    s.savedVoicingsByContext = palette.savedVoicingsByContext;
    s.voicingIndexMemoByContext = palette.voicingIndexMemoByContext;
    // While an outside chord is shown, -1 is stored instead of the palette's selection, so
    // restoring this state reselects no palette key.
    s.selectedKey = showingOutsideChord ? -1 : palette.selectedKey;
    return s;
}

void ProgressionPane::recordPaletteEdit()
{
    // The timer is stopped first, so a settle that is still pending cannot record the same state
    // again after undo or redo has called this early.
    editTimer.stopTimer();
    if (restoring)
        return;

    auto now = capturePaletteState();
    // When only the selection differs, the committed selection is updated and no step is pushed,
    // so selecting a key alone never becomes an undo step.
    if (PaletteState::sameContent (committedState, now))
    {
        committedState.selectedKey = now.selectedKey;
        return;
    }

    // committedState is moved from here and reassigned two lines later, before anything reads it
    // again.
    auto before = std::make_shared<const PaletteState> (std::move (committedState));
    auto after = std::make_shared<const PaletteState> (now);
    committedState = std::move (now);
    // The flag is shared by every run of the redo lambda, so only the first run, made while the
    // step is pushed, is skipped.
    auto first = std::make_shared<bool> (true);
    // The SafePointer becomes null if the pane is deleted while its steps remain in the undo
    // manager; both lambdas then do nothing.
    const juce::Component::SafePointer<ProgressionPane> alive (this);

    activeUndoManager().do_ (
        [alive, after, first] {
            // The manager runs this once as the step is pushed; the palette is already there.
            if (std::exchange (*first, false))
                return;
            if (alive != nullptr)
                alive->restorePaletteState (*after);
        },
        [alive, before] {
            if (alive != nullptr)
                alive->restorePaletteState (*before);
        },
        kUndoLabel.toStdString());
}

void ProgressionPane::restorePaletteState (const PaletteState& s)
{
    editTimer.stopTimer();
    releasePlayback();
    // restoring is set so the setters below do not schedule edits; its earlier value is put back
    // at the end, so a nested restore does not clear it early.
    const bool wasRestoring = std::exchange (restoring, true);

    const auto style = s.accidentalStyle == 1 ? KeyScaleToolbar::AccidentalStyle::Flat
                                              : KeyScaleToolbar::AccidentalStyle::Sharp;
    if (keyScaleBar.accidentalStyle() != style)
    {
        // A host that supplies requestUseFlats makes the change itself; otherwise the toolbar is
        // set directly.
        if (requestUseFlats)
            requestUseFlats (s.accidentalStyle == 1);
        else
            keyScaleBar.setAccidentalStyle (style, true);
    }

    mappedToC = s.mappedToC;
    mapSwitch.setToggleState (mappedToC, juce::dontSendNotification);

    // This is computed before the setters run, because afterwards the comparison would always be
    // false.
    const bool changed = keyScaleBar.keyPc() != s.keyPc || keyScaleBar.scaleName() != s.scaleName
                         || keyScaleBar.includeSevenths() != s.sevenths;
    keyScaleBar.setIncludeSevenths (s.sevenths, false);
    keyScaleBar.setScaleName (s.scaleName, false);
    keyScaleBar.setKeyPc (s.keyPc, false);

    if (changed && keyScaleBar.onSelectionChanged)
        keyScaleBar.onSelectionChanged();
    else
        rebuildSlots();

    // The per-key arrays are copied only when the rebuilt palette has the snapshot's key count.
    // Otherwise the palette keeps what rebuilding produced, while the per-context maps are always
    // restored.
    if (palette.keyCount() == (int) s.paletteKeys.size())
    {
        palette.paletteKeys = s.paletteKeys;
        palette.savedVoicings = s.savedVoicings;
        palette.voicingIndexMemo = s.voicingIndexMemo;
        palette.savedFlags = s.savedFlags;
        palette.lockedFlags = s.lockedFlags;
    }
    palette.savedVoicingsByContext = s.savedVoicingsByContext;
    palette.voicingIndexMemoByContext = s.voicingIndexMemoByContext;
    palette.voicingContext = voicingContextKey();

    keyboard.setDisabledKeys (palette.notesNotLaidOut());
    // The selection is cleared first, so a saved key that is no longer laid out leaves nothing
    // selected.
    palette.selectedKey = -1;
    chordStrip.clear (false);
    if (palette.isLaidOut (s.selectedKey))
    {
        palette.selectedKey = s.selectedKey;
        applySlotToStrip (s.selectedKey);
    }
    updatePianoLabels();
    updateKeyHints();
    updateLockIndicators();
    updatePianoVisuals();
    refreshSuggestionPicker();
    repaint();

    restoring = wasRestoring;
    editTimer.stopTimer();
    // The state is recaptured from the pane rather than taken from s, because the two differ when
    // the per-key arrays were skipped above.
    committedState = capturePaletteState();
}

void ProgressionPane::resetUndoHistory()
{
    // The pending settle is dropped and the current state becomes the baseline, so the next step's
    // "before" is what the pane shows now.
    editTimer.stopTimer();
    ownUndoManager.clear();
    committedState = capturePaletteState();
}

void ProgressionPane::undo()
{
    // Edits still inside the settle time are committed first, so undo reverts them rather than the
    // step before them.
    if (editTimer.isTimerRunning())
        recordPaletteEdit();
    activeUndoManager().undo();
}

void ProgressionPane::redo()
{
    if (editTimer.isTimerRunning())
        recordPaletteEdit();
    activeUndoManager().redo();
}

} // namespace mup::ui
