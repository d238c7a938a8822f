// The studio's editing model without a window: preview, Save, Revert, Reset, the bounded history
// and the status line, checked against what the theme registry then holds.
#include "StudioFixture.h"
#include "ui/studio/ThemeEditModel.h"

#include <functional>
#include <vector>

using mup::test::sameTheme;
using mup::ui::PaletteVariant;
using mup::ui::ThemeEditModel;

namespace
{

// Each test starts from the "natural" theme and records every update mask the model sends, so
// tests can count the edits among them.
class EditModelTest : public mup::test::StudioTest
{
protected:
    void SetUp() override
    {
        StudioTest::SetUp();
        model.setCurrentThemeId ("natural");
        model.onUpdate = [this] (unsigned updates) { received.push_back (updates); };
    }

    // Counts only updates that carry the notifyEdited bit; rebuild-only updates are ignored.
    int notifications() const
    {
        int n = 0;
        for (auto u : received)
            n += (u & ThemeEditModel::notifyEdited) != 0 ? 1 : 0;
        return n;
    }

    // Reads the colour straight from the registry's palette, so the tests check what the registry
    // holds rather than what the model reports.
    juce::Colour slotColour (int slot, PaletteVariant variant = PaletteVariant::Base) const
    {
        const auto& s = registry().palette().slots[(size_t) slot];
        return variant == PaletteVariant::Dark ? s.dark : variant == PaletteVariant::Light ? s.light
                                                                                           : s.base;
    }

    /** Commits one palette edit of slot 2's base colour. */
    void commitColour (juce::Colour colour)
    {
        // A preview followed by Save is one commit. It needs a palette swatch to be selected
        // first.
        ASSERT_TRUE (model.setPendingSwatchColour (colour));
        ASSERT_TRUE (model.savePendingEdit());
    }

    ThemeEditModel model;
    std::vector<unsigned> received;
};

// 65 commits overflow the 64-step history. After 64 undos, the state reached is the one after the
// first commit, and the original colour can no longer be restored. All 64 undone steps wait on the
// redo stack.
TEST_F (EditModelTest, HistoryKeepsTheNewest64StepsAndTheEarliestStateIsGone)
{
    ASSERT_TRUE (model.selectPaletteSwatch (2, PaletteVariant::Base));
    const auto original = slotColour (2);

    std::vector<juce::Colour> committed;
    for (int i = 1; i <= 65; ++i)
    {
        // The components (i, 255 − i, 40) make every colour distinct, so each commit really
        // changes the slot.
        committed.push_back (juce::Colour ((juce::uint8) i, (juce::uint8) (255 - i), (juce::uint8) 40));
        commitColour (committed.back());
    }
    EXPECT_EQ (model.undoDepth(), 64u);

    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE (model.undo()) << i;
    EXPECT_FALSE (model.undo());
    EXPECT_FALSE (model.canUndo());
    // The oldest reachable state is the one after the first commit; the original is out of reach.
    EXPECT_EQ (slotColour (2), committed.front());
    EXPECT_NE (slotColour (2), original);
    EXPECT_EQ (model.redoDepth(), 64u);
}

// After three commits and two undos, the redo stack holds 2. One redo leaves 1 entry, and a new
// commit clears the rest.
TEST_F (EditModelTest, ACommitEmptiesRedoAndRedoItselfDoesNot)
{
    ASSERT_TRUE (model.selectPaletteSwatch (5, PaletteVariant::Light));
    commitColour (juce::Colours::red);
    commitColour (juce::Colours::green);
    commitColour (juce::Colours::blue);

    ASSERT_TRUE (model.undo());
    ASSERT_TRUE (model.undo());
    EXPECT_EQ (slotColour (5, PaletteVariant::Light), juce::Colours::red);
    ASSERT_TRUE (model.redo());
    EXPECT_EQ (model.redoDepth(), 1u);
    EXPECT_EQ (slotColour (5, PaletteVariant::Light), juce::Colours::green);

    commitColour (juce::Colours::yellow);
    EXPECT_FALSE (model.canRedo());
    EXPECT_FALSE (model.redo());
    EXPECT_EQ (slotColour (5, PaletteVariant::Light), juce::Colours::yellow);
}

// Previews are written to the registry at once, so the slot already reads purple before any save.
// A revert restores the theme from before the first of the two previews. With nothing pending, a
// second revert returns false.
TEST_F (EditModelTest, RevertRestoresTheThemeBeforeTheFirstOfSeveralPreviews)
{
    const auto before = registry().theme();
    ASSERT_TRUE (model.selectPaletteSwatch (0, PaletteVariant::Dark));
    ASSERT_TRUE (model.setPendingSwatchColour (juce::Colours::orange));
    ASSERT_TRUE (model.setPendingSwatchColour (juce::Colours::purple));
    EXPECT_EQ (slotColour (0, PaletteVariant::Dark), juce::Colours::purple);
    EXPECT_EQ (model.pendingSwatchColour(), juce::Colours::purple);

    ASSERT_TRUE (model.revertPendingEdit());
    EXPECT_TRUE (sameTheme (registry().theme(), before));
    EXPECT_FALSE (model.hasPendingEdit());
    EXPECT_EQ (model.statusLine(), "Reverted preview");
    EXPECT_FALSE (model.revertPendingEdit());
}

// Two previews of the same slot saved together make a single undo step, and that one undo brings
// back the whole earlier theme.
TEST_F (EditModelTest, SeveralPreviewsSavedAreOneUndoStep)
{
    const auto before = registry().theme();
    ASSERT_TRUE (model.selectPaletteSwatch (0, PaletteVariant::Dark));
    ASSERT_TRUE (model.setPendingSwatchColour (juce::Colours::orange));
    ASSERT_TRUE (model.setPendingSwatchColour (juce::Colours::purple));
    ASSERT_TRUE (model.savePendingEdit());
    EXPECT_TRUE (model.isDirty());
    EXPECT_EQ (model.statusLine(), "Saved palette slot 0");
    EXPECT_EQ (model.undoDepth(), 1u);

    ASSERT_TRUE (model.undo());
    EXPECT_TRUE (sameTheme (registry().theme(), before));
}

// Reset previews the default assignment by dropping the custom one, and a revert brings the custom
// one back. Reset followed by Save commits the removal as an undoable step.
TEST_F (EditModelTest, ResetPreviewsTheDefaultAndRevertBringsTheCustomAssignmentBack)
{
    ASSERT_TRUE (model.selectToken ("text.primary"));
    ASSERT_TRUE (model.setPendingSwatch (9, PaletteVariant::Light));
    ASSERT_TRUE (model.savePendingEdit());
    ASSERT_TRUE (registry().hasCustomAssignment ("text.primary"));
    const auto custom = registry().theme();

    ASSERT_TRUE (model.resetSelected());
    EXPECT_EQ (model.statusLine(), "Preview reset: text.primary");
    EXPECT_FALSE (registry().hasCustomAssignment ("text.primary"));
    EXPECT_EQ (registry().assignmentFor ("text.primary"), mup::ui::defaultAssignment ("text.primary"));
    EXPECT_EQ (registry().resolve ("text.primary"),
               mup::ui::resolveAssignment (registry().palette(), mup::ui::defaultAssignment ("text.primary")));

    ASSERT_TRUE (model.revertPendingEdit());
    EXPECT_TRUE (sameTheme (registry().theme(), custom));

    ASSERT_TRUE (model.resetSelected());
    ASSERT_TRUE (model.savePendingEdit());
    EXPECT_EQ (model.statusLine(), "Saved assignment: text.primary");
    EXPECT_FALSE (registry().hasCustomAssignment ("text.primary"));
    ASSERT_TRUE (model.undo());
    EXPECT_TRUE (sameTheme (registry().theme(), custom));
}

// After the red commit is undone, the redo stack holds it. A preview counts as something to undo,
// but undoing it only discards the preview, leaving undo depth 0 and redo depth 1. A redo over a
// new preview discards the preview and then reapplies red.
TEST_F (EditModelTest, UndoWithAPreviewOnlyDiscardsItAndRedoDiscardsThenRedoes)
{
    ASSERT_TRUE (model.selectPaletteSwatch (3, PaletteVariant::Base));
    commitColour (juce::Colours::red);
    const auto afterRed = registry().theme();
    ASSERT_TRUE (model.undo());
    const auto original = registry().theme();

    ASSERT_TRUE (model.setPendingSwatchColour (juce::Colours::cyan));
    EXPECT_TRUE (model.canUndo());
    ASSERT_TRUE (model.undo());
    EXPECT_TRUE (sameTheme (registry().theme(), original));
    EXPECT_EQ (model.undoDepth(), 0u);
    EXPECT_EQ (model.redoDepth(), 1u);

    ASSERT_TRUE (model.setPendingSwatchColour (juce::Colours::cyan));
    ASSERT_TRUE (model.redo());
    EXPECT_TRUE (sameTheme (registry().theme(), afterRed));
    EXPECT_FALSE (model.hasPendingEdit());
}

// Selecting the same token again, by name or by row, keeps the preview. Selecting a different
// token, slot or swatch reverts it and says so in the status line.
TEST_F (EditModelTest, ChangingTheSelectionTakesThePreviewBackButReselectingKeepsIt)
{
    const auto before = registry().theme();
    ASSERT_TRUE (model.selectToken ("accent.major"));
    ASSERT_TRUE (model.setPendingSwatch (12, PaletteVariant::Dark));

    ASSERT_TRUE (model.selectToken ("accent.major"));
    EXPECT_TRUE (model.hasPendingEdit());

    const auto row = ThemeEditModel::findToken ("accent.major");
    ASSERT_TRUE (row.has_value());
    model.tokenSelected (*row);
    EXPECT_TRUE (model.hasPendingEdit());

    struct Change
    {
        const char* what;
        std::function<void (ThemeEditModel&)> select;
    };
    const std::vector<Change> changes {
        { "another token", [] (ThemeEditModel& m) { m.selectToken ("text.dim"); } },
        { "a slot", [] (ThemeEditModel& m) { m.slotSelected (4); } },
        { "a swatch", [] (ThemeEditModel& m) { m.selectPaletteSwatch (4, PaletteVariant::Light); } },
    };
    // Each case sets up the same preview again, since the previous case's change has just reverted
    // it.
    for (const auto& change : changes)
    {
        ASSERT_TRUE (model.selectToken ("accent.major"));
        ASSERT_TRUE (model.setPendingSwatch (12, PaletteVariant::Dark));
        change.select (model);
        EXPECT_FALSE (model.hasPendingEdit()) << change.what;
        EXPECT_TRUE (sameTheme (registry().theme(), before)) << change.what;
        EXPECT_EQ (model.statusLine(), "Reverted preview") << change.what;
    }

    // Another variant of the selected slot takes back a palette preview too.
    ASSERT_TRUE (model.selectPaletteSwatch (4, PaletteVariant::Base));
    ASSERT_TRUE (model.setPendingSwatchColour (juce::Colours::pink));
    model.paletteVariantChosen (PaletteVariant::Dark);
    EXPECT_FALSE (model.hasPendingEdit());
    EXPECT_TRUE (sameTheme (registry().theme(), before));
    EXPECT_EQ (model.selectedVariant(), PaletteVariant::Dark);
}

// With nothing selected, a grid click selects that swatch and enters slot mode. In slot mode,
// later grid clicks are ignored. In token mode, a click assigns the swatch to the token but keeps
// the token's opacity.
TEST_F (EditModelTest, AGridClickDependsOnTheSelectionMode)
{
    // Overview: the click selects the swatch.
    model.swatchClicked (7, PaletteVariant::Light);
    EXPECT_EQ (model.mode(), ThemeEditModel::Mode::slot);
    EXPECT_EQ (model.selectedSlot(), 7);
    EXPECT_EQ (model.selectedVariant(), PaletteVariant::Light);

    // Slot mode: nothing happens.
    const auto before = registry().theme();
    model.swatchClicked (1, PaletteVariant::Dark);
    EXPECT_EQ (model.selectedSlot(), 7);
    EXPECT_FALSE (model.hasPendingEdit());
    EXPECT_TRUE (sameTheme (registry().theme(), before));

    // Token mode: the token takes the swatch and keeps its opacity.
    ASSERT_TRUE (model.selectToken ("accent.majorSubtle"));
    const float alpha = registry().assignmentFor ("accent.majorSubtle").alpha;
    // The opacity is required to be below 0.5 so that keeping it cannot be confused with a reset
    // to full opacity.
    ASSERT_LT (alpha, 0.5f);
    model.swatchClicked (10, PaletteVariant::Dark);
    const auto assigned = registry().assignmentFor ("accent.majorSubtle");
    EXPECT_EQ (assigned.slot, 10);
    EXPECT_EQ (assigned.variant, PaletteVariant::Dark);
    EXPECT_FLOAT_EQ (assigned.alpha, alpha);
    EXPECT_EQ (model.statusLine(), "Preview: accent.majorSubtle -> slot 10");
}

// Opacity is clamped to 0 … 1 (−0.5 → 0, 1.7 → 1), in the registry as well as in the pending
// assignment.
TEST_F (EditModelTest, OpacityPreviewIsClampedToTheUnitRange)
{
    ASSERT_TRUE (model.selectToken ("surface.card"));
    const std::pair<float, float> cases[] = { { -0.5f, 0.0f }, { 0.4f, 0.4f }, { 1.7f, 1.0f } };
    for (const auto& [asked, stored] : cases)
    {
        ASSERT_TRUE (model.setPendingOpacity (asked));
        EXPECT_FLOAT_EQ (registry().assignmentFor ("surface.card").alpha, stored) << asked;
        EXPECT_FLOAT_EQ (model.pendingAssignment().alpha, stored) << asked;
    }
    EXPECT_EQ (model.statusLine(), "Preview opacity: surface.card");
}

// Without the selection each operation needs, the call returns false. Slot indices 16 and −1 are
// out of range, and a colour edit is refused while a token rather than a slot is selected. In the
// end, nothing has changed, nothing is dirty and no edit was announced.
TEST_F (EditModelTest, OperationsWithoutTheirSelectionChangeNothing)
{
    const auto before = registry().theme();
    EXPECT_FALSE (model.setPendingSwatch (1, PaletteVariant::Base)); // no token
    EXPECT_FALSE (model.setPendingOpacity (0.5f));
    EXPECT_FALSE (model.resetSelected());
    EXPECT_FALSE (model.setPendingSwatchColour (juce::Colours::red)); // no slot
    EXPECT_FALSE (model.savePendingEdit());
    EXPECT_FALSE (model.undo());
    EXPECT_FALSE (model.redo());
    EXPECT_FALSE (model.selectToken ("no.such.token"));
    EXPECT_FALSE (model.selectPaletteSwatch (16, PaletteVariant::Base));
    EXPECT_FALSE (model.selectPaletteSwatch (-1, PaletteVariant::Base));

    ASSERT_TRUE (model.selectToken ("text.primary"));
    EXPECT_FALSE (model.setPendingSwatch (16, PaletteVariant::Base));
    EXPECT_FALSE (model.setPendingSwatchColour (juce::Colours::red)); // a token, not a slot

    EXPECT_TRUE (sameTheme (registry().theme(), before));
    EXPECT_FALSE (model.isDirty());
    EXPECT_EQ (notifications(), 0);
}

// Each preview, the save and the undo each send one edited notification: 2 after the previews,
// then 4. Selecting without a pending preview sends none.
TEST_F (EditModelTest, EveryPreviewAndCommitAsksForARecolour)
{
    ASSERT_TRUE (model.selectPaletteSwatch (2, PaletteVariant::Base));
    received.clear();
    ASSERT_TRUE (model.setPendingSwatchColour (juce::Colours::red));
    ASSERT_TRUE (model.setPendingSwatchColour (juce::Colours::blue));
    EXPECT_EQ (notifications(), 2);
    ASSERT_TRUE (model.savePendingEdit());
    ASSERT_TRUE (model.undo());
    EXPECT_EQ (notifications(), 4);

    // Selecting without a preview open changes no colour.
    received.clear();
    model.slotSelected (3);
    ASSERT_TRUE (model.selectToken ("text.primary"));
    EXPECT_EQ (notifications(), 0);
}

// Without a status and without warnings the line reads "Ready". A warning count is added as
// "warnings: N", preceded by " - " when a status is present.
TEST_F (EditModelTest, StatusLineCountsTheWarningsOfTheDefinition)
{
    struct Case
    {
        const char* status;
        int warnings;
        const char* line;
    };
    const Case cases[] = {
        { "", 0, "Ready" },
        { "Undo", 0, "Undo" },
        { "Undo", 2, "Undo - warnings: 2" },
        { "", 1, "warnings: 1" },
    };
    for (const auto& c : cases)
    {
        auto definition = registry().theme();
        // Sets the number of warnings by filling the list with that many copies of one text.
        definition.warnings.assign ((size_t) c.warnings, "a warning");
        registry().setTheme (definition);
        model.setStatus (c.status);
        EXPECT_EQ (model.statusLine(), c.line) << c.status << " / " << c.warnings;
    }
}

// The warnings of the definition survive the commit and the undo, and undoing the only commit
// still leaves the model dirty.
TEST_F (EditModelTest, UndoAfterTwoWarningsReadsAsTheStatusLineSays)
{
    auto definition = registry().theme();
    definition.warnings = { "one", "two" };
    registry().setTheme (definition);
    ASSERT_TRUE (model.selectPaletteSwatch (1, PaletteVariant::Base));
    commitColour (juce::Colours::red);
    ASSERT_TRUE (model.undo());
    EXPECT_EQ (model.statusLine(), "Undo - warnings: 2");
    EXPECT_TRUE (model.isDirty());
}

// The refresh drops the pending preview without reverting it, so lime stays in the registry. It
// sends exactly one update, which asks for both the tree and the combo to be rebuilt.
TEST_F (EditModelTest, RefreshFromRegistryDropsThePreviewWithoutTouchingTheRegistry)
{
    ASSERT_TRUE (model.selectPaletteSwatch (6, PaletteVariant::Base));
    ASSERT_TRUE (model.setPendingSwatchColour (juce::Colours::lime));
    received.clear();
    model.refreshFromRegistry();
    EXPECT_FALSE (model.hasPendingEdit());
    EXPECT_EQ (slotColour (6), juce::Colours::lime);
    ASSERT_EQ (received.size(), 1u);
    EXPECT_NE (received[0] & ThemeEditModel::rebuildTree, 0u);
    EXPECT_NE (received[0] & ThemeEditModel::rebuildCombo, 0u);
}

} // namespace
