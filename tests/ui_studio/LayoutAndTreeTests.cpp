// The studio's layout at the sizes where it changes form, and the tree's search.
#include "StudioFixture.h"
#include "ui/studio/detail/StudioLayout.h"
#include "ui/studio/detail/StudioTreeItems.h"

#include <set>

using mup::ui::ThemeEditModel;
namespace mup::ui::studio
{

namespace
{

// The natural widths are fixed so that expected positions can be worked out by hand. The top-row
// arithmetic further down uses 70 for the export button and 60 each for undo and redo.
const StudioNaturalWidths kNatural { 60, 60, 70, 80, 60, 60, 70, 60, 70, 64, 110 };

// By default this lays out token mode with the knob and the grid both present, the case most tests
// check. Callers pass other values only when they test another mode.
StudioLayout layoutAt (int width, int height, ThemeEditModel::Mode mode = ThemeEditModel::Mode::token,
                       bool knob = true, bool grid = true)
{
    return layoutStudio (width, height, kNatural, mode, knob, grid);
}

// 700 px is the threshold for the side-by-side layout. At 699 the panels stack, and at 700 they
// sit next to each other.
TEST (StudioLayoutTest, PanelsSitSideBySideFrom700PixelsAndStackBelow)
{
    // When stacked, each panel spans the full width, and the detail panel starts at least 10 px
    // below the list panel.
    const auto narrow = layoutAt (699, 700);
    EXPECT_FALSE (narrow.wide);
    EXPECT_GE (narrow.detailPanel.getY(), narrow.listPanel.getBottom() + 10);
    EXPECT_EQ (narrow.listPanel.getWidth(), 699);
    EXPECT_EQ (narrow.detailPanel.getWidth(), 699);

    const auto wide = layoutAt (700, 700);
    EXPECT_TRUE (wide.wide);
    EXPECT_EQ (wide.listPanel.getWidth(), 294); // 42 % of 700
    // A 12 px gap separates the list panel from the detail panel, which then runs to the right
    // edge.
    EXPECT_EQ (wide.detailPanel.getX(), 294 + 12);
    EXPECT_EQ (wide.detailPanel.getY(), wide.listPanel.getY());
    EXPECT_EQ (wide.detailPanel.getRight(), 700);

    // The list panel stops growing at 440 px.
    EXPECT_EQ (layoutAt (1400, 700).listPanel.getWidth(), 440);
}

// The cases show how the detail panel's height is chosen. From a 416 px body up it is 5/8 of the
// body (416 gives 260, 600 gives 375), capped at 460 (800 gives 500, which becomes 460). Below
// that it stays at 260 (415 gives 260), but never more than the body (200 gives 200).
TEST (StudioLayoutTest, NarrowDetailPanelHeightFollowsTheBody)
{
    struct Case
    {
        int height; // the studio's
        int detail; // the detail panel's
    };
    // Body = height - 28 (top row) - 10 - 10 - 16 (status).
    const Case cases[] = {
        { 64 + 415, 260 }, // body 415
        { 64 + 416, 5 * 416 / 8 },
        { 64 + 600, 375 },
        { 64 + 800, 460 }, // at most 460
        { 64 + 200, 200 }, // at most the body
    };
    // On failure the studio height is printed, so a broken case can be identified.
    for (const auto& c : cases)
        EXPECT_EQ (layoutAt (600, c.height).detailPanel.getHeight(), c.detail) << c.height;
}

TEST (StudioLayoutTest, TopRowAndStatusLine)
{
    const auto layout = layoutAt (1000, 700);
    EXPECT_EQ (layout.exportTheme.getRight(), 1000);
    EXPECT_EQ (layout.exportTheme.getWidth(), kNatural.exportTheme);
    // Undo, redo and export sit 6 px apart, packed against the right edge.
    EXPECT_EQ (layout.redo.getRight(), layout.exportTheme.getX() - 6);
    EXPECT_EQ (layout.undo.getRight(), layout.redo.getX() - 6);
    EXPECT_EQ (layout.combo.getX(), 0);
    // 1000 - the right-hand buttons and gaps leaves 1000 - 70 - 6 - 60 - 6 - 60 - 18 = 780: a third, at most 240.
    EXPECT_EQ (layout.combo.getWidth(), 240);
    // The combo's 240 px plus a 6 px gap puts the New Theme button at x = 246.
    EXPECT_EQ (layout.newTheme.getX(), 246);
    EXPECT_EQ (layout.restore.getWidth(), kNatural.restore);
    // The status line is the bottom 16 px: 700 - 16 = 684, across the full width.
    EXPECT_EQ (layout.status, juce::Rectangle<int> (0, 684, 1000, 16));
    // The panels start at 38, which is the 28 px top row plus a 10 px gap. They end at 674, which
    // is 10 px above the status line.
    EXPECT_EQ (layout.listPanel.getY(), 38);
    EXPECT_EQ (layout.listPanel.getBottom(), 674);

    // A narrow top row keeps a 120-px combo.
    EXPECT_EQ (layoutAt (500, 700).combo.getWidth(), 120);
}

TEST (StudioLayoutTest, DetailPanelPartsByMode)
{
    using Mode = ThemeEditModel::Mode;

    // Slot mode: variant row and selector, no grid, knob or Reset.
    const auto slot = layoutAt (1000, 700, Mode::slot, false, false);
    EXPECT_TRUE (slot.grid.isEmpty());
    EXPECT_TRUE (slot.knob.isEmpty());
    EXPECT_TRUE (slot.reset.isEmpty());
    EXPECT_FALSE (slot.selector.isEmpty());
    // The middle area is rebuilt from the variant row, a 10 px gap and the selector.
    const int middle = slot.variantRow.getHeight() + 10 + slot.selector.getHeight();
    // The variant row takes a fifth of the middle area, capped at 72.
    EXPECT_EQ (slot.variantRow.getHeight(), std::min (middle / 5, 72));

    // A small middle area keeps a 48-px variant row.
    const auto smallSlot = layoutAt (1000, 64 + 14 * 2 + 48 + 21 + 28 + 10 + 239, Mode::slot, false, false);
    // A middle area of 239 px gives 47 as a fifth, so the 48 px floor applies. The selector takes
    // the rest: 239 - 48 - 10 = 181.
    EXPECT_EQ (smallSlot.variantRow.getHeight(), 48);
    EXPECT_EQ (smallSlot.selector.getHeight(), 239 - 48 - 10);

    // Token mode: the knob at the bottom left at its natural width, the grid above it.
    const auto token = layoutAt (1000, 700, Mode::token, true, true);
    // In token mode there is no variant row and no selector.
    EXPECT_TRUE (token.variantRow.isEmpty());
    EXPECT_TRUE (token.selector.isEmpty());
    EXPECT_EQ (token.knob.getWidth(), kNatural.knob);
    EXPECT_EQ (token.knob.getHeight(), 34);
    // The grid ends 10 px above the 34 px knob row.
    EXPECT_EQ (token.grid.getBottom() + 10, token.knob.getY());
    // The Save button is inset 14 px from the panel's right edge, and Reset is inset 14 px from
    // its left edge.
    EXPECT_EQ (token.detailSave.getRight(), token.detailPanel.getRight() - 14);
    EXPECT_EQ (token.detailSave.getWidth(), 72); // wider than its natural width
    EXPECT_EQ (token.reset.getX(), token.detailPanel.getX() + 14);
    EXPECT_EQ (token.swatch.getWidth(), 64);
    // The divider lies 10 px below the 64 px swatch.
    EXPECT_EQ (token.dividerY, token.swatch.getBottom() + 10);

    // Under 90 px of middle area the grid is left out.
    const int fixed = 64 + 14 * 2 + 48 + 21 + 28 + 10;
    // This uses overview mode with the grid enabled, so only the 89 versus 90 px boundary decides
    // whether the grid appears.
    EXPECT_TRUE (layoutAt (1000, fixed + 89, Mode::overview, false, true).grid.isEmpty());
    EXPECT_FALSE (layoutAt (1000, fixed + 90, Mode::overview, false, true).grid.isEmpty());
}

TEST (StudioLayoutTest, TinySizesGiveEmptyRectanglesNotNegativeOnes)
{
    // The sizes include zero, and one height (10) is smaller than the top row alone.
    for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (20, 10), juce::Point<int> (300, 40) })
    {
        const auto layout = layoutAt (size.x, size.y);
        // Every rectangle is checked, including ones that are empty in token mode, such as the
        // selector.
        for (const auto& r : { layout.combo, layout.status, layout.listPanel, layout.detailPanel, layout.tree,
                               layout.grid, layout.knob, layout.selector, layout.title })
        {
            EXPECT_GE (r.getWidth(), 0);
            EXPECT_GE (r.getHeight(), 0);
        }
    }
}

//==============================================================================
class StudioTreeTest : public mup::test::StudioTest
{
protected:
    // Groups are kept as a vector because their order matters. Tokens are kept as a set, so their
    // order is ignored.
    struct Shown
    {
        std::vector<juce::String> groups;
        std::set<std::string> tokens;
        int slots = 0;
    };

    // This builds the tree for the search and reads three things from it: the names of the root's
    // direct children, the token ids, and the number of slot rows.
    Shown treeFor (const juce::String& search)
    {
        auto contents = buildStudioTree (model, search);
        Shown shown;
        for (int i = 0; i < contents.root->getNumSubItems(); ++i)
            shown.groups.push_back (static_cast<GroupItem*> (contents.root->getSubItem (i))->name);
        for (auto* token : contents.tokens)
            shown.tokens.insert (token->tokenId);
        shown.slots = (int) contents.slots.size();
        return shown;
    }

    ThemeEditModel model;
};

// All 112 tokens appear, with "Theme Colors" first, followed by the ten token groups in a fixed
// order.
TEST_F (StudioTreeTest, EmptySearchListsEveryTokenInItsGroup)
{
    const auto shown = treeFor ("");
    EXPECT_EQ (shown.tokens.size(), 112u);
    EXPECT_EQ (shown.slots, 16);
    const std::vector<juce::String> groups { "Theme Colors", "Surface", "Text", "Accent", "Control", "Status",
                                             "Data", "Musical", "Instrument", "Series", "Modulation" };
    EXPECT_EQ (shown.groups, groups);
}

TEST_F (StudioTreeTest, SearchMatchesIdsAndLabelsAnywhereInAnyCase)
{
    struct Case
    {
        const char* search;
        std::set<std::string> tokens;
        std::vector<juce::String> groups;
    };
    // In every case "Theme Colors" and its 16 slots remain, because the search filters tokens
    // only. Other groups appear only if they hold a match.
    const Case cases[] = {
        // Ids and labels both; spaces around the text are ignored.
        { "  PIANO ", { "piano.white", "piano.black", "piano.highlight" }, { "Theme Colors", "Musical" } },
        // Inside the label only ("Fretboard fret wire").
        { "fret wire", { "fretboard.wire" }, { "Theme Colors", "Musical" } },
        // "env" in the ids of two groups.
        { "Env", { "envelope.1", "envelope.2", "envelope.3", "envelope.4", "mod.env.1", "mod.env.2", "mod.env.3", "mod.env.4" }, { "Theme Colors", "Data", "Modulation" } },
        // Nothing: the slots stay.
        { "zzz", {}, { "Theme Colors" } },
    };
    // Each case rebuilds the tree from the unchanged model, so the cases do not depend on each
    // other.
    for (const auto& c : cases)
    {
        const auto shown = treeFor (c.search);
        EXPECT_EQ (shown.tokens, c.tokens) << c.search;
        EXPECT_EQ (shown.groups, c.groups) << c.search;
        EXPECT_EQ (shown.slots, 16) << c.search;
    }
}

TEST_F (StudioTreeTest, SelectingRowsSelectsInTheModelUnlessTheTreeIsBeingRebuilt)
{
    auto contents = buildStudioTree (model, "");
    // setSelected (true, true) clears other selections first. Selecting a token row switches the
    // model into token mode on that id.
    contents.tokens[3]->setSelected (true, true);
    EXPECT_EQ (model.mode(), ThemeEditModel::Mode::token);
    EXPECT_EQ (model.selectedTokenId(), contents.tokens[3]->tokenId);

    // The slot row's index in the list is the slot number the model receives.
    contents.slots[6]->setSelected (true, true);
    EXPECT_EQ (model.selectedSlot(), 6);

    // While rebuilding is set, a row selection does not reach the model, so slot 6 stays selected.
    model.rebuilding = true;
    contents.tokens[0]->setSelected (true, true);
    EXPECT_EQ (model.selectedSlot(), 6);
    // The flag is cleared so that it covers only the one selection above.
    model.rebuilding = false;
}

TEST (StudioTreeText, TitleCaseAndGroupNames)
{
    // titleCase trims the ends, collapses runs of spaces and capitalises each word.
    EXPECT_EQ (titleCase ("text on   accent"), "Text On Accent");
    EXPECT_EQ (titleCase (" adsr 1 "), "Adsr 1");
    // Modulation is the tenth token group after "Theme Colors", so index 9 names it. Index 10
    // gives the fallback name "Tokens".
    EXPECT_EQ (groupName (9), "Modulation");
    EXPECT_EQ (groupName (10), "Tokens");
}

} // namespace

} // namespace mup::ui::studio
