// The undo manager: the 100-step limit, undo and redo order, redo cleared by new edits, batches,
// and failing steps.
#include "persistence/UndoManager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using mup::UndoManager;

namespace
{
// An edit history the steps act on: every call is logged, so order and count are visible.
class Undo : public ::testing::Test
{
protected:
    // Records step n with do_, which runs it at once: its do logs n and its undo logs -n. The
    // label defaults to n as text, so edit(7) is labelled "7".
    void edit (int n, const std::string& label = {})
    {
        manager.do_ ([this, n] { log.push_back (n); }, [this, n] { log.push_back (-n); }, label.empty() ? std::to_string (n) : label);
    }

    UndoManager manager;
    std::vector<int> log;
};

TEST_F (Undo, KeepsTheNewestHundredSteps)
{
    // 101 edits against the 100-step limit: step 1 is dropped, so 100 undos log -101 down to -2.
    for (int n = 1; n <= 101; ++n)
        edit (n);
    log.clear();

    for (int i = 0; i < 100; ++i)
        manager.undo();
    ASSERT_EQ (log.size(), 100u);
    EXPECT_EQ (log.front(), -101);
    EXPECT_EQ (log.back(), -2) << "step 1 fell off the end";
    EXPECT_FALSE (manager.canUndo());

    // With nothing left to undo, undo logs nothing, and the 100 undone steps wait on the redo
    // side.
    manager.undo();
    EXPECT_EQ (log.size(), 100u);
    EXPECT_TRUE (manager.canRedo());
}

TEST_F (Undo, UndoThenRedoReplaysTheSameStep)
{
    edit (1);
    edit (2);
    manager.undo();
    EXPECT_EQ (manager.redoLabel(), "2");
    manager.redo();
    // Redo calls the step's do function again, so 2 appears twice in the log.
    EXPECT_EQ (log, (std::vector<int> { 1, 2, -2, 2 }));
    EXPECT_EQ (manager.undoLabel(), "2");
    EXPECT_FALSE (manager.canRedo());

    manager.undo();
    manager.undo();
    EXPECT_EQ (log, (std::vector<int> { 1, 2, -2, 2, -2, -1 }));
    manager.redo();
    manager.redo();
    EXPECT_EQ (log, (std::vector<int> { 1, 2, -2, 2, -2, -1, 1, 2 }));
}

TEST_F (Undo, ANewEditClearsRedo)
{
    // Redo with an empty history does nothing and does not throw.
    manager.redo();
    EXPECT_TRUE (log.empty());

    edit (1);
    edit (2);
    manager.undo();
    ASSERT_TRUE (manager.canRedo());
    edit (3);
    EXPECT_FALSE (manager.canRedo());
    manager.redo();
    EXPECT_EQ (log, (std::vector<int> { 1, 2, -2, 3 }));

    manager.undo();
    // push records a step without running it. The next undo still calls its undo, which logs -100.
    manager.push ({ [this] { log.push_back (100); }, [this] { log.push_back (-100); }, "pushed" });
    EXPECT_FALSE (manager.canRedo()) << "push also clears redo";
    EXPECT_EQ (log.back(), -3) << "push does not run the step";
    manager.undo();
    EXPECT_EQ (log.back(), -100);
}

TEST_F (Undo, ABatchIsOneStepUndoneInReverse)
{
    edit (9);
    // Leaves one step on the redo side, so the test can show that batching keeps redo until the
    // commit.
    manager.undo();
    log.clear();

    // This label is not used: after the commit, undoLabel reports the first edit's label.
    manager.beginBatch ("ignored");
    edit (1, "first");
    edit (2, "second");
    edit (3, "third");
    EXPECT_EQ (log, (std::vector<int> { 1, 2, 3 })) << "edits run at once";
    EXPECT_FALSE (manager.canUndo());
    EXPECT_TRUE (manager.canRedo()) << "redo untouched while batching";

    manager.commitBatch();
    EXPECT_EQ (manager.undoLabel(), "first");
    EXPECT_FALSE (manager.canRedo());

    log.clear();
    manager.undo();
    // A batch undoes its steps last to first and redoes them first to last.
    EXPECT_EQ (log, (std::vector<int> { -3, -2, -1 }));
    EXPECT_FALSE (manager.canUndo());
    manager.redo();
    EXPECT_EQ (log, (std::vector<int> { -3, -2, -1, 1, 2, 3 }));

    // After the commit, edits are single steps again.
    edit (4);
    manager.undo();
    EXPECT_EQ (log.back(), -4);
    // Undoing 4 puts the batch back on top, so its label shows again.
    EXPECT_EQ (manager.undoLabel(), "first");
}

TEST_F (Undo, EmptyAndAbandonedBatches)
{
    edit (1);
    manager.undo();

    manager.beginBatch ("nothing");
    manager.commitBatch();
    EXPECT_FALSE (manager.canUndo());
    EXPECT_TRUE (manager.canRedo()) << "an empty commit keeps redo";
    edit (2);
    EXPECT_EQ (manager.undoLabel(), "2") << "and closes the batch";

    manager.beginBatch ("a");
    edit (3);
    // Starting a new batch drops the open batch's steps without undoing them, so the later undo
    // logs only -4.
    manager.beginBatch ("b"); // the open batch's steps are dropped, not undone
    edit (4);
    manager.commitBatch();
    log.clear();
    manager.undo();
    EXPECT_EQ (log, (std::vector<int> { -4 }));

    manager.beginBatch ("c");
    edit (5);
    manager.clear();
    EXPECT_FALSE (manager.canUndo());
    EXPECT_FALSE (manager.canRedo());
    edit (6);
    EXPECT_EQ (manager.undoLabel(), "6") << "clear closed the batch";
    // 5 ran when it was edited inside the batch, and clear discarded it without calling its undo.
    EXPECT_EQ (log, (std::vector<int> { -4, 5, 6 })) << "cleared steps are never called";
}

TEST_F (Undo, CommittedBatchesAndPushesCountTowardsTheLimit)
{
    for (int n = 1; n <= 100; ++n)
        edit (n);
    manager.beginBatch ("batch");
    edit (101);
    edit (102);
    manager.commitBatch();
    manager.push ({ [] {}, [this] { log.push_back (-103); }, "pushed" });
    log.clear();

    while (manager.canUndo())
        manager.undo();
    // 100 edits, a batch of two and a push make 102 steps, so the two oldest go. Undo then logs 98
    // single entries, 2 from the batch and 1 from the push, which is 101.
    EXPECT_EQ (log.size(), 100u - 2 + 3);
    EXPECT_EQ (log.back(), -3) << "the two oldest steps were dropped";
}

TEST_F (Undo, FailingStepsStayWhereTheyWere)
{
    // Calling the empty do function throws std::bad_function_call, and the step is not recorded.
    EXPECT_THROW (manager.do_ (
                      {}, [] {}, "empty"),
                  std::bad_function_call);
    EXPECT_FALSE (manager.canUndo());

    bool fail = true;
    manager.do_ ([] {}, [&] { if (fail) throw std::runtime_error ("undo failed"); }, "fragile");
    // An undo that throws leaves its step on the undo side, so it can be tried again once it stops
    // failing.
    EXPECT_THROW (manager.undo(), std::runtime_error);
    EXPECT_TRUE (manager.canUndo());
    EXPECT_FALSE (manager.canRedo());

    fail = false;
    manager.undo();
    EXPECT_TRUE (manager.canRedo());

    manager.push ({ [] {}, {}, "no undo" });
    // The step is recorded anyway, and only calling its empty undo throws.
    EXPECT_THROW (manager.undo(), std::bad_function_call);
    EXPECT_EQ (manager.undoLabel(), "no undo");
}

TEST_F (Undo, ABatchStopsAtAnEmptyFunction)
{
    manager.beginBatch ("b");
    edit (1);
    manager.do_ ([] {}, {}, "hole");
    edit (3);
    manager.commitBatch();
    log.clear();

    // Undo runs the batch backwards: 3 logs -3, then the empty undo of "hole" throws. 1 is never
    // undone, and the batch stays undoable.
    EXPECT_THROW (manager.undo(), std::bad_function_call);
    EXPECT_EQ (log, (std::vector<int> { -3 })) << "steps before the hole ran, those after it did not";
    EXPECT_TRUE (manager.canUndo());
}

TEST (UndoManagerInstance, IsOneProcessWideManager)
{
    auto& manager = mup::getUndoManager();
    EXPECT_EQ (&manager, &mup::getUndoManager());
    // The manager is shared by the whole process, so it is cleared before canUndo is checked.
    manager.clear();
    EXPECT_FALSE (manager.canUndo());
}

} // namespace
