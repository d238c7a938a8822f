// The palette's undo history on its own, over a stand-in palette: what becomes a step, what a
// restore may report without making one, and steps that outlive the history on a shared manager.
#include "ui/palette/PaletteUndo.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using mup::UndoManager;
using mup::ui::PaletteState;
using mup::ui::PaletteUndo;

class PaletteHistory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        history = std::make_unique<PaletteUndo> ([this] { return palette; },
                                                 [this] (const PaletteState& state) {
                                                     palette = state;
                                                     // A restore redraws the keys, and redraws note edits.
                                                     history->noteEdit();
                                                 });
        history->onEditMade = [this] { ++editsMade; };
        history->reset();
    }

    /** An edit as the tab makes one: change the palette, then note it. */
    void setKey (int pc)
    {
        palette.keyPc = pc;
        history->noteEdit();
    }

    PaletteState palette;
    std::unique_ptr<PaletteUndo> history;
    int editsMade = 0;
};

TEST_F (PaletteHistory, EditsBeforeTheySettleAreOneStepAndASelectionAloneIsNone)
{
    setKey (2);
    setKey (5);
    EXPECT_TRUE (history->hasPendingEdit());
    history->recordEdit();
    EXPECT_FALSE (history->hasPendingEdit());
    EXPECT_EQ (editsMade, 2);

    palette.selectedKey = 3;
    history->noteEdit();
    history->recordEdit();

    auto& manager = history->activeManager();
    history->undo();
    EXPECT_EQ (palette.keyPc, 0);
    EXPECT_FALSE (manager.canUndo());
    history->redo();
    EXPECT_EQ (palette.keyPc, 5);
    EXPECT_FALSE (manager.canRedo());
}

TEST_F (PaletteHistory, WhatARestoreReportsIsNoEditAndNoStep)
{
    setKey (7);
    history->recordEdit();
    editsMade = 0;

    history->undo();
    EXPECT_EQ (palette.keyPc, 0);
    EXPECT_EQ (editsMade, 0);
    EXPECT_FALSE (history->hasPendingEdit());
    history->recordEdit();
    EXPECT_TRUE (history->activeManager().canRedo()); // no new step cleared the redo list
}

TEST_F (PaletteHistory, StepsOnASharedManagerDoNothingOnceTheHistoryIsGone)
{
    UndoManager shared;
    history->setManager (&shared);
    setKey (4);
    history->recordEdit();
    ASSERT_TRUE (shared.canUndo());
    EXPECT_EQ (&history->activeManager(), &shared);

    history.reset();
    shared.undo();
    shared.redo();
    EXPECT_EQ (palette.keyPc, 4);
}

} // namespace
