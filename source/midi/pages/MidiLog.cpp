/*
 * Shows the "Event Log" card: a table of engine log entries with time, direction tag, category and
 * data, trimmed to at most kMaxRows with the oldest dropped first. Each append refreshes the table
 * and scrolls to the newest row. Category colours come from a map filled once in the constructor;
 * a category without a colour falls back to the text colour.
 */
#include "midi/pages/MidiLog.h"

#include "midi/pages/detail/CardTable.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupUiTrace.h"
#include "ui/controls/CardFrame.h"
#include "ui/controls/Metrics.h"

#include <algorithm>

namespace mup
{
namespace
{

using Category = mup_chords::MidiLogCategory;

using ui::controls::kCardMargin;

// The category colours never follow the theme: a category keeps one colour for the whole session,
// and the two borrowed from the design are their built-in values.
const juce::Colour kNoteColour { 0xFFE0A830 };
const juce::Colour kClockColour { 0xFF8A8A9A };

} // namespace

MidiLog::MidiLog()
    : table ({}, nullptr)
{
    // The colour map is filled before the model is set, so the first paint already finds every
    // category.
    categoryColours = {
        { Category::Note, kNoteColour },
        { Category::CC, juce::Colour (0xFF44CC44) },
        { Category::PBend, juce::Colour (0xFFFF6600) },
        { Category::Clock, kClockColour },
        { Category::Trnsprt, juce::Colour (0xFFCC44CC) },
        { Category::SongPos, juce::Colour (0xFF44CCCC) },
        { Category::Sys, juce::Colour (0xFFCC4444) },
        { Category::Other, juce::Colour (0xFFAAAAAA) },
    };
    table.setModel (this);

    auto& header = table.getHeader();
    header.addColumn ("Time", timeColumn, 70, 70, -1, kCardTableColumnFlags);
    header.addColumn ("Dir", dirColumn, 30, 30, -1, kCardTableColumnFlags);
    header.addColumn ("Message", messageColumn, 100, 100, -1, kCardTableColumnFlags);
    header.addColumn ("Data", dataColumn, 80, 80, -1, kCardTableColumnFlags);

    clearButton.onClick = [this] { clear(); };
    addAndMakeVisible (clearButton);
    styleTable();
    addAndMakeVisible (table);
}

MidiLog::~MidiLog()
{
    table.setModel (nullptr);
}

// Drops at most one old row per append, so the cap holds as long as every row arrives through this
// method; the new row is always last, which is the row scrolled into view.
void MidiLog::appendEntry (const mup_chords::MidiEngine::LogEntry& entry)
{
    rows.add ({ entry.tag, entry.text, entry.category, entry.time });
    if (rows.size() > kMaxRows)
        rows.remove (0);
    table.updateContent();
    table.scrollToEnsureRowIsOnscreen (rows.size() - 1);
}

// Only the row count is refreshed; the category colours are kept.
void MidiLog::clear()
{
    rows.clear();
    table.updateContent();
}

// Truncates rather than rounds: 75.2509 seconds gives s = 75 and ms = 250, shown as "01:15.250".
// Minutes do not wrap at 60, so 3600 seconds shows "60:00.000".
juce::String MidiLog::formatTime (double seconds)
{
    const int s = (int) seconds;
    const int ms = (int) ((seconds - s) * 1000.0);
    return juce::String::formatted ("%02d:%02d.%03d", s / 60, s % 60, ms);
}

juce::String MidiLog::categoryName (mup_chords::MidiLogCategory category)
{
    switch (category)
    {
        case Category::Note: return "Note";
        case Category::CC: return "CC";
        case Category::PBend: return "PBend";
        case Category::Clock: return "Clock";
        case Category::Trnsprt: return "Trnsprt";
        case Category::SongPos: return "SongPos";
        case Category::Sys: return "Sys";
        case Category::Other: return "Other";
    }
    // Reached only for a value outside the listed categories.
    return "?";
}

void MidiLog::styleTable()
{
    styleCardTable (table);
}

void MidiLog::lookAndFeelChanged()
{
    styleTable();
}

int MidiLog::getNumRows()
{
    return rows.size();
}

void MidiLog::paintRowBackground (juce::Graphics& g, int, int, int, bool selected)
{
    if (selected)
        g.fillAll (MUPColors::COLOR_SURFACE_HIGHER);
}

void MidiLog::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    if (! juce::isPositiveAndBelow (row, rows.size()))
        return;

    const auto& r = rows.getReference (row);
    juce::Colour colour = MUPColors::COLOR_TEXT;
    juce::String text;
    switch (columnId)
    {
        case timeColumn:
            colour = MUPColors::COLOR_TEXT_DIM;
            text = formatTime (r.time);
            break;
        case dirColumn: text = r.tag; break;
        case messageColumn:
        {
            // A category with no entry in the colour map is drawn in the plain text colour.
            const auto it = categoryColours.find (r.category);
            colour = it != categoryColours.end() ? it->second : MUPColors::COLOR_TEXT;
            text = categoryName (r.category);
            break;
        }
        case dataColumn: text = r.text; break;
        default: return;
    }

    g.setColour (colour);
    g.setFont (getDefaultFont (12.0f));
    // The text is inset 2 pixels on each side and cut off with an ellipsis when it does not fit.
    g.drawText (text, 2, 0, width - 4, height, juce::Justification::centredLeft, true);
}

void MidiLog::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("MidiLog::paint");

    ui::card::drawCard (g, getLocalBounds().toFloat());
    const int I = std::max (0, getWidth() - 2 * kCardMargin);
    const int J = std::max (0, getHeight() - 2 * kCardMargin);
    // The title and the frame below follow the same layout as the CC Monitor card.
    ui::card::drawTitle (g, "Event Log", juce::Rectangle<int> (kCardMargin, kCardMargin, I, std::min (J, 30)).toFloat());

    const auto t = table.getBounds();
    const juce::Rectangle<int> frame (t.getX() - 2, t.getY() - 2, std::max (t.getWidth() + 4, 0), std::max (t.getHeight() + 4, 0));
    g.setColour (MUPColors::COLOR_SURFACE_HIGHER);
    g.fillRect (frame);
    g.setColour (MUPColors::COLOR_BORDER);
    g.drawRect (frame, 2);
}

void MidiLog::resized()
{
    MUP_TRACE_SCOPE ("MidiLog::resized");

    const int w = getWidth();
    const int I = std::max (0, w - 2 * kCardMargin);
    const int J = std::max (0, getHeight() - 2 * kCardMargin);

    const int n = clearButton.naturalWidth();
    const int slot = std::min (I, n);
    // Right-aligned in the title band when it fits; when it does not, the button is centred and
    // overhangs on both sides.
    clearButton.setBounds (kCardMargin + I - slot + (slot - n) / 2, kCardMargin + (std::min (J, 30) - 28) / 2, n, 28);

    const int band = std::min (J, 40);
    table.setBounds (16, 16 + band, std::max (I, 4) - 4, std::max (J - band, 4) - 4);

    // The same inner width as I, except that it clamps at 4 instead of 0, matching the table's max
    // (I, 4).
    const int inner = w - 2 * kCardMargin > 4 ? w - 2 * kCardMargin : 4;
    const int scrollBar = table.getViewport()->getScrollBarThickness();
    // The other three columns take 70 + 30 + 100 = 200 pixels; 4 more matches the table's inset,
    // and the scroll bar's thickness is left free. For example inner = 460 with an 8-pixel bar
    // gives 460 - 8 - 204 = 248, never less than 80.
    table.getHeader().setColumnWidth (dataColumn, std::max (80, inner - scrollBar - 204));
}

} // namespace mup
