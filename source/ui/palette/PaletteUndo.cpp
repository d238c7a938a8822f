/*
 * Turns bursts of palette edits into single undo steps. noteEdit restarts a one-shot settle timer,
 * and recordEdit runs when that timer fires, or earlier when undo or redo arrive first. recordEdit
 * compares a fresh capture with the committed snapshot and pushes a before/after pair onto the
 * active manager. restore lays a state back with the restoring flag set, so the edits it causes
 * start no timer. Afterwards it recaptures the committed snapshot, which must always match what
 * the palette shows.
 */
#include "ui/palette/PaletteUndo.h"

#include <memory>
#include <utility>

namespace mup::ui
{

PaletteUndo::PaletteUndo (std::function<PaletteState()> captureState,
                          std::function<void (const PaletteState&)> applyState)
    : capture (std::move (captureState))
    , apply (std::move (applyState))
{
}

PaletteUndo::~PaletteUndo() = default;

PaletteUndo::EditTimer::EditTimer (std::function<void()> onFire)
    : fire (std::move (onFire))
{
}

PaletteUndo::EditTimer::~EditTimer()
{
    // Stops the timer before fire, which calls back into the owner, is destroyed, so no callback
    // can reach it afterwards.
    stopTimer();
}

void PaletteUndo::EditTimer::timerCallback()
{
    // Stopping before running makes the timer one-shot, and a start made from inside fire keeps
    // its new time.
    stopTimer();
    if (fire)
        fire();
}

void PaletteUndo::noteEdit()
{
    // Edits reported while restore applies a state belong to that restore, so they neither notify
    // the owner nor start the settle time.
    if (restoring)
        return;
    if (onEditMade)
        onEditMade();
    // Each edit restarts the wait: edits 100 ms apart keep pushing the step back, and only 300 ms
    // of quiet records them as one step.
    editTimer.startTimer (kEditSettleMs);
}

void PaletteUndo::recordEdit()
{
    // Cancels any pending fire, so a direct call from undo or redo leaves no second recording
    // behind.
    editTimer.stopTimer();
    if (restoring)
        return;

    auto now = capture();
    // A selection-only change makes no step but is kept in committed, so the next step's before
    // state carries this selection.
    if (PaletteState::sameContent (committed, now))
    {
        committed.selectedKey = now.selectedKey;
        return;
    }

    // committed is moved from here and reassigned two lines on, so it is never read in its
    // moved-from state.
    auto before = std::make_shared<const PaletteState> (std::move (committed));
    auto after = std::make_shared<const PaletteState> (now);
    committed = std::move (now);
    // Shared by every copy of the redo action, so only the very first run, the push itself, is
    // skipped.
    auto first = std::make_shared<bool> (true);
    // A step that runs after this history is gone finds the weak reference empty and does nothing.
    const juce::WeakReference<PaletteUndo> alive (this);

    activeManager().do_ (
        [alive, after, first] {
            // The manager runs this once as the step is pushed; the palette is already there.
            if (std::exchange (*first, false))
                return;
            if (auto* history = alive.get())
                history->restore (*after);
        },
        [alive, before] {
            if (auto* history = alive.get())
                history->restore (*before);
        },
        kUndoLabel.toStdString());
}

void PaletteUndo::restore (const PaletteState& state)
{
    editTimer.stopTimer();
    // Restoring the previous value rather than false keeps a nested restore from clearing the flag
    // of an outer one.
    const bool wasRestoring = std::exchange (restoring, true);
    apply (state);
    restoring = wasRestoring;
    editTimer.stopTimer();
    // The snapshot is retaken from the palette rather than copied from state, so it matches what
    // apply actually laid down.
    committed = capture();
}

void PaletteUndo::reset()
{
    editTimer.stopTimer();
    // Only the own manager is cleared; a manager given through setManager keeps its steps.
    own.clear();
    committed = capture();
}

void PaletteUndo::undo()
{
    // An edit still settling is recorded first, so undo steps back over it rather than over the
    // step before it.
    if (editTimer.isTimerRunning())
        recordEdit();
    activeManager().undo();
}

void PaletteUndo::redo()
{
    if (editTimer.isTimerRunning())
        recordEdit();
    activeManager().redo();
}

} // namespace mup::ui
