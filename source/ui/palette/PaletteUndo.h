// Undo of the palette: settled changes become one step each. Rather than recording every operation,
// it compares a snapshot of the whole palette with the last committed one once edits have paused,
// so any mix of edits within the settle time is one step and a selection alone is none.
#pragma once

#include "persistence/UndoManager.h"
#include "ui/palette/PaletteState.h"

#include <juce_events/juce_events.h>

#include <functional>

namespace mup::ui
{

class PaletteUndo
{
public:
    /** A one-shot timer that owns what it runs: when it fires it stops itself, then runs `onFire`.
        Starting it while it runs starts the time over. */
    class EditTimer : public juce::Timer
    {
    public:
        explicit EditTimer (std::function<void()> onFire);
        ~EditTimer() override;

        void timerCallback() override;

    private:
        std::function<void()> fire;
    };

    /** The settle time of an edit: changes closer together than this make one undo step. */
    static constexpr int kEditSettleMs = 300;
    static inline const juce::String kUndoLabel { "Palette edit" };

    /** `capture` reads the palette's whole state; `apply` lays a state back onto it (edits it
        reports meanwhile are the restore's own and make no step). */
    PaletteUndo (std::function<PaletteState()> capture, std::function<void (const PaletteState&)> apply);
    ~PaletteUndo();

    /** An edit was made and settles from now on. */
    std::function<void()> onEditMade;

    /** The manager steps go to; null returns to this history's own. */
    void setManager (mup::UndoManager* manager) { external = manager; }
    mup::UndoManager& activeManager() { return external != nullptr ? *external : own; }

    /** Starts (or restarts) the settle time; nothing while a state is being restored. */
    void noteEdit();
    /** Records what changed since the last step as one step now. */
    void recordEdit();
    bool hasPendingEdit() const { return editTimer.isTimerRunning(); }

    void restore (const PaletteState& state);
    /** Forgets every step of the own manager and commits the palette as it is. */
    void reset();
    void undo();
    void redo();

private:
    std::function<PaletteState()> capture;
    std::function<void (const PaletteState&)> apply;
    PaletteState committed;
    bool restoring = false;
    mup::UndoManager own;
    mup::UndoManager* external = nullptr;
    EditTimer editTimer { [this] { recordEdit(); } };

    JUCE_DECLARE_WEAK_REFERENCEABLE (PaletteUndo)
    JUCE_DECLARE_NON_COPYABLE (PaletteUndo)
};

} // namespace mup::ui
