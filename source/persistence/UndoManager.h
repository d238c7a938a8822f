// Undo and redo of user edits recorded as pairs of functions, at most 100 steps deep.
#pragma once

#include <deque>
#include <functional>
#include <string>

namespace mup
{

/** Records edits as a function that performs them and one that reverses them. All state lives in
    the captured functions. Errors raised by them are not caught: they reach the caller of `do_`,
    `undo` or `redo`, and a failed step stays where it was. Message thread only; the recorded
    functions must not call the manager that runs them. */
class UndoManager
{
public:
    struct Command
    {
        std::function<void()> doFn;
        std::function<void()> undoFn;
        std::string label; // stored, never shown by the manager
    };

    static constexpr std::size_t kMaxUndoSteps = 100;

    UndoManager() = default;
    UndoManager (const UndoManager&) = delete;
    UndoManager& operator= (const UndoManager&) = delete;

    /** Runs `doFn`, then records the step (held back until the commit while a batch is open) and,
        outside a batch, empties the redo list. An empty `doFn` throws std::bad_function_call and
        records nothing. */
    void do_ (std::function<void()> doFn, std::function<void()> undoFn, std::string label);

    /** Reverses the newest step and moves it to the redo list; nothing when there is none. */
    void undo();

    /** Performs the most recently undone step again and moves it back; nothing when there is none. */
    void redo();

    /** Drops every recorded step without calling it and closes an open batch. */
    void clear();

    bool canUndo() const noexcept { return ! undoList.empty(); }
    bool canRedo() const noexcept { return ! redoList.empty(); }

    /** Labels of the steps that `undo` and `redo` would take; empty when there is none. */
    std::string undoLabel() const { return undoList.empty() ? std::string() : undoList.back().label; }
    std::string redoLabel() const { return redoList.empty() ? std::string() : redoList.back().label; }

    /** Records a step without running it and empties the redo list; ignores an open batch. */
    void push (Command command);

    /** Opens a batch, discarding the steps of a batch still open. The label is not used. */
    void beginBatch (const std::string& label);

    /** Closes the batch and records its steps as one, labelled with the first step's label:
        performed oldest first, reversed newest first. An empty batch records nothing. */
    void commitBatch();

private:
    void record (Command command);

    std::deque<Command> undoList;
    std::deque<Command> redoList;
    std::deque<Command> batchList;
    bool inBatch = false;
};

/** A process-wide manager, created empty on first use. */
UndoManager& getUndoManager();

} // namespace mup
