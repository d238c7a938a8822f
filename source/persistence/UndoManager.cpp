// The undo manager: two lists of do/undo pairs and a batch that folds several edits into one step.
#include "persistence/UndoManager.h"

#include <memory>
#include <utility>
#include <vector>

namespace mup
{

// Appends at the newest end and trims from the oldest, so the 101st step pushes out the first one
// for good. Clearing the redo list ends the undone branch, because its steps were recorded against
// a state that the new edit has changed.
void UndoManager::record (Command command)
{
    undoList.push_back (std::move (command));
    while (undoList.size() > kMaxUndoSteps)
        undoList.pop_front();
    redoList.clear();
}

void UndoManager::do_ (std::function<void()> doFn, std::function<void()> undoFn, std::string label)
{
    // The edit runs before its functions are moved into the command. If it throws, nothing is
    // recorded and the lists stay as they were.
    doFn();

    Command command { std::move (doFn), std::move (undoFn), std::move (label) };
    if (inBatch)
        batchList.push_back (std::move (command));
    else
        record (std::move (command));
}

void UndoManager::undo()
{
    if (undoList.empty())
        return;

    // A copy, so the step's function stays intact whatever it does while running.
    auto undoFn = undoList.back().undoFn;
    // The step moves to the redo list only after its undo returns, so an undo that throws leaves
    // the step on the undo list.
    undoFn();

    redoList.push_back (std::move (undoList.back()));
    undoList.pop_back();
}

void UndoManager::redo()
{
    if (redoList.empty())
        return;

    // The same copy-then-move order as in undo: a redo that throws leaves the step on the redo
    // list.
    auto doFn = redoList.back().doFn;
    doFn();

    undoList.push_back (std::move (redoList.back()));
    redoList.pop_back();
}

void UndoManager::clear()
{
    undoList.clear();
    redoList.clear();
    batchList.clear();
    inBatch = false;
}

void UndoManager::push (Command command)
{
    record (std::move (command));
}

void UndoManager::beginBatch (const std::string&)
{
    inBatch = true;
    batchList.clear();
}

void UndoManager::commitBatch()
{
    if (! batchList.empty())
    {
        // The steps move into one shared vector that both lambdas capture. The steps are held once
        // and live as long as either function is kept.
        auto steps = std::make_shared<std::vector<Command>> (std::make_move_iterator (batchList.begin()),
                                                             std::make_move_iterator (batchList.end()));
        batchList.clear();

        Command batch;
        // front() is reached only inside the non-empty check, so the batch always has a first
        // step.
        batch.label = steps->front().label;
        batch.doFn = [steps] {
            for (auto& step : *steps)
                step.doFn();
        };
        // For steps A then B, doFn runs A, B and undoFn runs B's undo, then A's, so each undo sees
        // the state its own step left.
        batch.undoFn = [steps] {
            for (auto step = steps->rbegin(); step != steps->rend(); ++step)
                step->undoFn();
        };
        // The whole batch goes through record as a single entry: it counts once toward the limit
        // and clears redo once.
        record (std::move (batch));
    }
    // The batch closes even when it was empty.
    inBatch = false;
}

UndoManager& getUndoManager()
{
    // A function-local static, built on the first call; C++ makes that first initialization happen
    // once even across threads.
    static UndoManager manager;
    return manager;
}

} // namespace mup
