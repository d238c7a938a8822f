// The event log and the CC monitor: the 200-row window, times and category colours, the columns;
// controllers in order of first arrival, mapping and clearing through their menus.
#include "midi/pages/MidiCCTable.h"
#include "midi/pages/MidiLog.h"
#include "theme/MupDesign.h"
#include "ui/UiTestKit.h"

#include <algorithm>
#include <map>

namespace mup::test::ui
{
using Category = mup_chords::MidiLogCategory;

namespace
{

class EventLog : public UiTest
{
protected:
    mup::MidiLog log;
};

// Entry i is tagged "Rx", reads "entry i" and is stamped i * 0.5 seconds.
mup_chords::MidiEngine::LogEntry entry (int i, Category category = Category::Note)
{
    return { "Rx", "entry " + juce::String (i), category, i * 0.5 };
}

/** A cell painted over a background far from both colours: whether its text shows the colour
    (fully covered pixels carry it exactly) and not the other. */
bool cellInkIs (juce::TableListBoxModel& model, int row, int column, juce::Colour expected, juce::Colour notExpected)
{
    // Colour::contrasting (1.0f) gives a background far from the expected ink. If the two colours
    // are within 30 of each other, they cannot be told apart, so only the presence of the expected
    // one is checked.
    const auto background = expected.contrasting (1.0f);
    const auto image = paint (
        100, 20, [&] (juce::Graphics& g) { model.paintCell (g, row, column, 100, 20, false); }, background);
    return containsColourNear (image, expected, 10)
           && (colourDistance (expected, notExpected) <= 30 || ! containsColourNear (image, notExpected, 10));
}

} // namespace

// Of 250 entries the oldest 50 are dropped, leaving entries 51 to 250. The table also shows 200
// rows, and the newest of them must lie within the viewport.
TEST_F (EventLog, KeepsTheNewest200Entries)
{
    log.setSize (500, 300);
    for (int i = 1; i <= 250; ++i)
        log.appendEntry (entry (i));
    ASSERT_EQ (log.getNumRows(), 200);
    EXPECT_EQ (log.rows.getFirst().text, "entry 51");
    EXPECT_EQ (log.rows.getLast().text, "entry 250");
    EXPECT_EQ (log.table.getNumRows(), 200);

    // The newest row lies inside the list's visible area, below the header.
    const auto rowArea = log.table.getRowPosition (199, true);
    const auto listArea = log.table.getViewport()->getBounds();
    EXPECT_GE (rowArea.getY(), listArea.getY());
    EXPECT_LE (rowArea.getBottom(), listArea.getBottom());

    // The clear button's handler empties the rows.
    log.clearButton.onClick();
    EXPECT_EQ (log.getNumRows(), 0);
}

TEST_F (EventLog, TimesReadAsMinutesSecondsAndMilliseconds)
{
    // Worked case: 3725.5 s is 62 min 5.5 s, giving "62:05.500". Minutes are never folded into
    // hours and grow past two digits at 6000 s. 59.9999 s reads "00:59.999", so the milliseconds
    // are cut, not rounded up.
    const std::pair<double, const char*> cases[] = {
        { 0.0, "00:00.000" },
        { 75.25, "01:15.250" },
        { 3725.5, "62:05.500" },
        { 59.9999, "00:59.999" },
        { 6000.0, "100:00.000" },
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ (mup::MidiLog::formatTime (seconds), text) << seconds;
}

TEST_F (EventLog, CategoriesHaveNamesAndSessionColours)
{
    // Names follow the enum order 0 to 7, and a value outside that range, such as 9, reads "?".
    const char* names[] = { "Note", "CC", "PBend", "Clock", "Trnsprt", "SongPos", "Sys", "Other" };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (mup::MidiLog::categoryName (static_cast<Category> (i)), names[i]);
    EXPECT_EQ (mup::MidiLog::categoryName (static_cast<Category> (9)), "?");

    // The clock keeps the start-up dim colour whatever the theme says later.
    useTheme (kDarkTheme);
    log.appendEntry (entry (1, Category::Clock));
    log.appendEntry (entry (2, Category::CC));
    EXPECT_TRUE (cellInkIs (log, 0, mup::MidiLog::messageColumn, juce::Colour (0xFF8A8A9A), MUPColors::COLOR_TEXT));
    EXPECT_TRUE (cellInkIs (log, 1, mup::MidiLog::messageColumn, juce::Colour (0xFF44CC44), MUPColors::COLOR_TEXT));
    useTheme (kLightTheme);
    // Guards the next checks: unless the light theme's dim text differs from the clock colour,
    // they could not tell the two apart.
    ASSERT_GT (colourDistance (MUPColors::COLOR_TEXT_DIM, juce::Colour (0xFF8A8A9A)), 30);
    EXPECT_TRUE (cellInkIs (log, 0, mup::MidiLog::messageColumn, juce::Colour (0xFF8A8A9A), MUPColors::COLOR_TEXT_DIM));
    // The time column, unlike the clock's message text, follows the current theme's dim colour.
    EXPECT_TRUE (cellInkIs (log, 0, mup::MidiLog::timeColumn, MUPColors::COLOR_TEXT_DIM, juce::Colour (0xFF8A8A9A)));
}

TEST_F (EventLog, DataColumnTakesTheRestButNeverLessThan80)
{
    // The data column gets the width left after the 28-pixel inset, the scroll bar and 204 pixels
    // of other columns, with a floor of 80. At a width of 200 that sum falls below 80, so the
    // floor applies.
    const auto dataWidth = [this] { return log.table.getHeader().getColumnWidth (mup::MidiLog::dataColumn); };
    const int scrollBar = log.table.getViewport()->getScrollBarThickness();

    log.setSize (600, 300);
    EXPECT_EQ (dataWidth(), 600 - 28 - scrollBar - 204);
    log.setSize (200, 300);
    EXPECT_EQ (dataWidth(), 80);
    EXPECT_EQ (log.table.getHeader().getNumColumns (true), 4);
}

//==============================================================================================

class CcMonitor : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        table.setSize (420, 260);
        // Every mapping report is recorded as "cc>target", e.g. "1>4", so a test can check what
        // was reported and that dismissed menus add nothing.
        table.onMappingChanged = [this] (int cc, int target) { reported.add (juce::String (cc) + ">" + juce::String (target)); };
    }

    /** Where a cell of the table is, in the card's coordinates. */
    juce::Point<float> cellCentre (int row, int column)
    {
        // getCellPosition takes the column before the row. The cell is then converted from the
        // inner table's coordinates to the card's.
        const auto cell = table.table.getCellPosition (column, row, true);
        return table.getLocalArea (&table.table, cell).getCentre().toFloat();
    }

    juce::Array<int> ccs() const
    {
        juce::Array<int> result;
        for (const auto& r : table.rows)
            result.add (r.cc);
        return result;
    }

    mup::MidiCCTable table;
    juce::StringArray reported;
};

// A controller that arrives again updates its value in place: 74 keeps the first row and its value
// becomes 99, with one index entry per controller.
TEST_F (CcMonitor, RowsKeepTheOrderOfFirstArrival)
{
    table.updateCC (74, 10, "Bright");
    table.updateCC (1, 20, "Mod");
    table.updateCC (74, 99, "Bright");
    EXPECT_EQ (ccs(), juce::Array<int> ({ 74, 1 }));
    EXPECT_EQ (table.rows[0].value, 99);
    EXPECT_EQ (table.getNumRows(), 2);
    EXPECT_EQ (table.rowIndexByCc.size(), 2u);
}

// A map-column click opens five targets, with "None" first and ticked while the controller is
// unmapped. "Bass On/Off" is target 4, choosing "None" reports target 0, and a click in the name
// column opens no menu.
TEST_F (CcMonitor, MappingsChosenFromTheMapColumn)
{
    TestWindow window (table, table.getWidth(), table.getHeight(), false);
    table.updateCC (74, 10, "Bright");
    table.updateCC (1, 20, "Mod");
    settle();

    click (table, cellCentre (1, mup::MidiCCTable::mapColumn));
    ASSERT_NE (openMenu(), nullptr);
    const auto entries = menuEntries();
    ASSERT_EQ (entries.size(), 5u);
    EXPECT_EQ (entries[0].text, "None");
    EXPECT_TRUE (entries[0].ticked);
    EXPECT_EQ (entries[4].text, "Bass On/Off");
    EXPECT_TRUE (chooseMenuItem ("Bass On/Off"));
    EXPECT_EQ (table.mappingFor (1), 4);

    click (table, cellCentre (1, mup::MidiCCTable::mapColumn));
    ASSERT_NE (openMenu(), nullptr);
    EXPECT_TRUE (menuEntries()[4].ticked);
    EXPECT_TRUE (chooseMenuItem ("None"));

    click (table, cellCentre (0, mup::MidiCCTable::mapColumn));
    dismissMenus();
    EXPECT_EQ (reported, juce::StringArray ({ "1>4", "1>0" })) << "a dismissed menu reports nothing";

    click (table, cellCentre (0, mup::MidiCCTable::nameColumn));
    EXPECT_EQ (openMenu(), nullptr) << "other columns open nothing";
}

// The right-click menu has a single Clear item. Clearing removes every row and mapping without
// reporting any mapping change, and the same menu opens from the title band.
TEST_F (CcMonitor, ARightClickOpensOnlyTheClearMenu)
{
    TestWindow window (table, table.getWidth(), table.getHeight(), false);
    table.updateCC (7, 100, "Vol");
    table.setMapping (7, 2);
    settle();

    rightClick (table, cellCentre (0, mup::MidiCCTable::mapColumn));
    ASSERT_NE (openMenu(), nullptr);
    const auto entries = menuEntries();
    ASSERT_EQ (entries.size(), 1u) << "one menu, the card's";
    EXPECT_EQ (entries[0].text, "Clear");
    EXPECT_TRUE (chooseMenuItem ("Clear"));
    settle();
    EXPECT_EQ (openMenu(), nullptr);
    EXPECT_EQ (table.getNumRows(), 0);
    EXPECT_TRUE (table.mappings.empty());
    EXPECT_TRUE (reported.isEmpty());

    rightClick (table, { 20.0f, 20.0f }); // on the card's title band
    ASSERT_NE (openMenu(), nullptr);
    EXPECT_EQ (menuEntries()[0].text, "Clear");
}

// A mapping set before its controller arrives is not reported. Once the row appears its map cell
// is drawn in the accent colour, while an unmapped controller's cell stays dim.
TEST_F (CcMonitor, AMappingSetBeforeTheControllerArrivesShowsInAccent)
{
    table.setMapping (11, 2);
    table.updateCC (11, 64, "Expr");
    table.updateCC (12, 64, "");
    EXPECT_TRUE (reported.isEmpty());
    EXPECT_TRUE (cellInkIs (table, 0, mup::MidiCCTable::mapColumn, MUPColors::COLOR_ACCENT, MUPColors::COLOR_TEXT_DIM));
    EXPECT_TRUE (cellInkIs (table, 1, mup::MidiCCTable::mapColumn, MUPColors::COLOR_TEXT_DIM, MUPColors::COLOR_ACCENT));
}

} // namespace mup::test::ui
