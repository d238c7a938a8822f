/*
 * Shows the "CC Monitor" card: rows stay in first-arrival order, and rowIndexByCc maps each
 * controller number to its row position so a repeated controller updates that row in place.
 * Mappings are kept in a separate map keyed by controller, so a mapping can exist without a row.
 * The card is its own table model, and both popup menus run asynchronously, reaching the card
 * again only through a SafePointer.
 */
#include "midi/pages/MidiCCTable.h"

#include "midi/pages/CcMapTarget.h"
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

using ui::controls::kCardMargin;

} // namespace

// The table starts with no model; the constructor body sets it to this card once the columns can
// be added.
MidiCCTable::MidiCCTable()
    : table ({}, nullptr)
{
    table.setModel (this);
    auto& header = table.getHeader();
    header.addColumn ("CC#", ccColumn, 40, 40, -1, kCardTableColumnFlags);
    header.addColumn ("Name", nameColumn, 130, 130, -1, kCardTableColumnFlags);
    header.addColumn ("Value", valueColumn, 60, 60, -1, kCardTableColumnFlags);
    header.addColumn ("Map", mapColumn, 150, 150, -1, kCardTableColumnFlags);
    // Listening to all nested children lets a right click anywhere in the table, rows included,
    // reach mouseDown.
    table.addMouseListener (this, true);

    clearButton.onClick = [this] { clear(); };
    addAndMakeVisible (clearButton);
    styleTable();
    addAndMakeVisible (table);
}

MidiCCTable::~MidiCCTable()
{
    // Detaching the listener and the model before the members go stops the table calling back into
    // a card that is being destroyed.
    table.removeMouseListener (this);
    table.setModel (nullptr);
}

// An existing controller only repaints its own row; a new one records its index as the size before
// the add, which is the position it takes, then refreshes the row count. Rows are removed only by
// clear, so the stored indices stay valid.
void MidiCCTable::updateCC (int cc, int value, const juce::String& name)
{
    if (const auto it = rowIndexByCc.find (cc); it != rowIndexByCc.end())
    {
        auto& row = rows.getReference (it->second);
        row.value = value;
        row.name = name;
        table.repaintRow (it->second);
        return;
    }
    rowIndexByCc[cc] = rows.size();
    rows.add ({ cc, value, name });
    table.updateContent();
}

// Repaints the whole table because the controller may have no row, or a row whose index is not
// looked up here.
void MidiCCTable::setMapping (int cc, int target)
{
    mappings[cc] = target;
    table.repaint();
}

// All three containers are emptied together so the index map never points past the rows.
void MidiCCTable::clear()
{
    rows.clear();
    rowIndexByCc.clear();
    mappings.clear();
    table.updateContent();
    table.repaint();
}

int MidiCCTable::mappingFor (int cc) const
{
    const auto it = mappings.find (cc);
    return it != mappings.end() ? it->second : mup_chords::Midi::kCcMapNone;
}

// Item IDs are target + 1 because a popup result of 0 means the menu was dismissed; the current
// target is ticked.
void MidiCCTable::showMappingMenu (int cc)
{
    const int current = mappingFor (cc);
    juce::PopupMenu menu;
    for (int target = 0; target < (int) mup_chords::Midi::kCcMapTargetNames.size(); ++target)
        menu.addItem (target + 1, mup_chords::Midi::kCcMapTargetNames[(size_t) target], true, target == current);

    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                        [safe = juce::Component::SafePointer<MidiCCTable> (this), cc] (int result) {
                            if (safe == nullptr || result <= 0)
                                return;
                            // Maps the item ID back to the target: choosing "Master Volume"
                            // returns 3 and stores 2.
                            safe->mappings[cc] = result - 1;
                            safe->table.repaint();
                            if (safe->onMappingChanged)
                                safe->onMappingChanged (cc, result - 1);
                        });
}

void MidiCCTable::styleTable()
{
    styleCardTable (table);
}

void MidiCCTable::lookAndFeelChanged()
{
    styleTable();
}

int MidiCCTable::getNumRows()
{
    return rows.size();
}

// Unselected rows paint nothing here, so the table's own background shows through.
void MidiCCTable::paintRowBackground (juce::Graphics& g, int, int, int, bool selected)
{
    if (selected)
        g.fillAll (MUPColors::COLOR_SURFACE_HIGHER);
}

void MidiCCTable::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    // The table may ask for a row that no longer exists, for example just after clear.
    if (! juce::isPositiveAndBelow (row, rows.size()))
        return;

    const auto& r = rows.getReference (row);
    juce::Colour colour = MUPColors::COLOR_TEXT;
    juce::String text;
    switch (columnId)
    {
        case ccColumn: text = juce::String (r.cc); break;
        case nameColumn: text = r.name; break;
        case valueColumn: text = juce::String (r.value); break;
        case mapColumn:
        {
            const int target = mappingFor (r.cc);
            // A target outside 0..4, possible through setMapping, is shown as a dimmed "None";
            // only a real target other than None gets the accent colour.
            const bool known = juce::isPositiveAndBelow (target, (int) mup_chords::Midi::kCcMapTargetNames.size());
            text = known ? mup_chords::Midi::kCcMapTargetNames[(size_t) target] : juce::String ("None");
            colour = target == mup_chords::Midi::kCcMapNone || ! known ? MUPColors::COLOR_TEXT_DIM : MUPColors::COLOR_ACCENT;
            break;
        }
        default: return;
    }

    g.setColour (colour);
    g.setFont (getDefaultFont (12.0f));
    g.drawText (text, 2, 0, width - 4, height, juce::Justification::centredLeft, true);
}

void MidiCCTable::cellClicked (int row, int columnId, const juce::MouseEvent& e)
{
    // A right click belongs to the card's "Clear" menu alone, so one click never opens two menus.
    if (e.mods.isPopupMenu())
        return;
    // Only the "Map" column opens the target menu; other columns just take the click.
    if (columnId == mapColumn && juce::isPositiveAndBelow (row, rows.size()))
        showMappingMenu (rows.getReference (row).cc);
}

// Because of the nested listener this also sees right clicks on the table's rows, not only on the
// card itself.
void MidiCCTable::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        return;

    juce::PopupMenu menu;
    menu.addItem (1, "Clear");
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                        [safe = juce::Component::SafePointer<MidiCCTable> (this)] (int result) {
                            if (safe != nullptr && result == 1)
                                safe->clear();
                        });
}

void MidiCCTable::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("MidiCCTable::paint");

    ui::card::drawCard (g, getLocalBounds().toFloat());
    const int I = std::max (0, getWidth() - 2 * kCardMargin);
    const int J = std::max (0, getHeight() - 2 * kCardMargin);
    ui::card::drawTitle (g, "CC Monitor", juce::Rectangle<int> (kCardMargin, kCardMargin, I, std::min (J, 30)).toFloat());

    const auto t = table.getBounds();
    // The frame sits 2 pixels outside the table on each side, and the 2-pixel border is drawn
    // inside that frame, so it lies just around the table.
    const juce::Rectangle<int> frame (t.getX() - 2, t.getY() - 2, std::max (t.getWidth() + 4, 0), std::max (t.getHeight() + 4, 0));
    g.setColour (MUPColors::COLOR_SURFACE_HIGHER);
    g.fillRect (frame);
    g.setColour (MUPColors::COLOR_BORDER);
    g.drawRect (frame, 2);
}

void MidiCCTable::resized()
{
    MUP_TRACE_SCOPE ("MidiCCTable::resized");

    const int I = std::max (0, getWidth() - 2 * kCardMargin);
    const int J = std::max (0, getHeight() - 2 * kCardMargin);

    const int n = clearButton.naturalWidth();
    const int slot = std::min (I, n);
    clearButton.setBounds (kCardMargin + I - slot + (slot - n) / 2, kCardMargin + (std::min (J, 30) - 28) / 2, n, 28);

    const int band = std::min (J, 40);
    // The table starts below a band of up to 40 pixels; for example J = 200 gives a height of 200
    // - 40 - 4 = 156. The clamps keep width and height at zero or more.
    table.setBounds (16, 16 + band, std::max (I, 4) - 4, std::max (J - band, 4) - 4);
}

} // namespace mup
