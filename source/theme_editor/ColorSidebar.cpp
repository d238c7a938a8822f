// The colour sidebar's rows in their groups.
#include "theme_editor/ColorSidebar.h"

#include "theme/MupTheme.h"

namespace mup::theme_editor
{
ColorSidebar::ColorSidebar (ColorSwatchRow::Click click)
    : onRowClick (std::move (click))
{
    // Only the vertical scrollbar is shown; the content always has the fixed contentWidth, so the
    // sidebar never scrolls sideways.
    viewport.setScrollBarsShown (true, false);
    // False because content is a member owned by the sidebar, so the viewport must not delete it.
    viewport.setViewedComponent (&content, false);
    addAndMakeVisible (viewport);
    rebuildRows();
}

void ColorSidebar::rebuildRows()
{
    // Children are detached from content before the vectors that own them are cleared, so content
    // never holds pointers to deleted components.
    content.removeAllChildren();
    headerList.clear();
    rowList.clear();

    const auto& slots = MupDesign::allColorSlots();
    int y = 4;
    juce::String previousGroup;
    int lastRowTop = -1;

    for (size_t i = 0; i < slots.size(); ++i)
    {
        const auto& slot = slots[i];
        // A header is made whenever a slot's group differs from the slot before it, so each
        // group's slots must be adjacent in allColorSlots or that group gets more than one header.
        if (juce::String (slot.group) != previousGroup)
        {
            // Every header except the first gets 6 extra pixels of space above it.
            if (! headerList.empty())
                y += 6;
            auto header = std::make_unique<ColorGroupHeader> (slot.group);
            header->setBounds (0, y, contentWidth, 28);
            content.addAndMakeVisible (*header);
            headerList.push_back (std::move (header));
            y += 30;
            previousGroup = slot.group;
        }

        auto row = std::make_unique<ColorSwatchRow> (slot, (int) i, onRowClick);
        row->setBounds (0, y, contentWidth, 32);
        content.addAndMakeVisible (*row);
        rowList.push_back (std::move (row));
        lastRowTop = y;
        y += 32;
    }

    // The content ends 4 px below the last row (32 + 4), or is 8 px tall with no slots. Example:
    // one group of two slots puts the header at 4, rows at 34 and 66, and a height of 102.
    content.setSize (contentWidth, lastRowTop >= 0 ? lastRowTop + 36 : 8);
}

ColorSwatchRow* ColorSidebar::rowFor (const juce::String& slotId) const
{
    // Linear search by slot id that returns the first match.
    for (const auto& row : rowList)
        if (slotId == row->slot.id)
            return row.get();
    return nullptr;
}

void ColorSidebar::paint (juce::Graphics& g)
{
    g.fillAll (MUPColors::COLOR_WINDOW);
}

void ColorSidebar::resized()
{
    viewport.setBounds (getLocalBounds());
}

} // namespace mup::theme_editor
