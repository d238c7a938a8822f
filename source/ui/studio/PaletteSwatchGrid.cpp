// The palette swatch grid of the theme studio.
#include "ui/studio/PaletteSwatchGrid.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupUiTrace.h"
#include "ui/studio/detail/StudioDrawing.h"

#include <algorithm>

namespace mup::ui::studio
{

// Name column is 70 px below a width of 210, else a third of the width capped at 120; each shade
// cell gets a third of what is left after 22 px, at least 20 and at most 96. For a width of 300
// the name column is 100, 178 px remain, cells are 59 wide and start at 100, 167 and 234, so the
// third ends at 293.
PaletteSwatchGrid::Geometry PaletteSwatchGrid::geometryFor (int width)
{
    Geometry geometry;
    geometry.nameWidth = width < 210 ? 70 : std::min (width / 3, 120);
    const int forCells = width - geometry.nameWidth - 22;
    geometry.cellWidth = forCells < 60 ? 20 : std::min (forCells / 3, 96);
    return geometry;
}

PaletteSwatchGrid::PaletteSwatchGrid()
{
    // Clicks are forwarded only while an owner has set onSwatchClicked; otherwise they are
    // dropped.
    inner.onClick = [this] (int slot, PaletteVariant variant) {
        if (onSwatchClicked)
            onSwatchClicked (slot, variant);
    };
    // False because inner is a member of this component, so the viewport must not delete it.
    view.setViewedComponent (&inner, false);
    view.setScrollBarsShown (true, false);
    view.setScrollBarThickness (8);
    addAndMakeVisible (view);
}

void PaletteSwatchGrid::resized()
{
    MUP_TRACE_SCOPE ("MupThemeStudio::PaletteGrid::resized");
    view.setBounds (getLocalBounds());
    // Inner width follows the visible width, so only vertical scrolling happens, but never drops
    // below kMinimumWidth; height is fixed at sixteen rows of 28 px, or 448 px.
    inner.setSize (std::max (view.getMaximumVisibleWidth(), kMinimumWidth), kRowHeight * 16);
}

void PaletteSwatchGrid::Grid::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("MupThemeStudio::PaletteGrid::paint");
    using namespace MUPColors;

    const auto geometry = geometryFor (getWidth());
    const int n = geometry.nameWidth;
    const int c = geometry.cellWidth;
    g.setFont (getDefaultFont (12.0f));

    for (int r = 0; r < 16; ++r)
    {
        // Reads slots 0 to 15, so the palette must hold at least sixteen slots.
        const auto& slot = palette.slots[(size_t) r];
        const int top = kRowHeight * r;
        g.setColour (COLOR_TEXT);
        g.drawFittedText (juce::String (slot.name), { 2, top, n - 6, kRowHeight }, juce::Justification::centredLeft, 1);

        for (int k = 0; k < 3; ++k)
        {
            const auto variant = (PaletteVariant) k;
            const auto colour = shade (slot, variant);
            const int x = geometry.columnX (k);
            const juce::Rectangle<int> square (x, top + 4, c, 20);
            g.setColour (colour);
            g.fillRect (square);
            g.setColour (COLOR_BORDER);
            g.drawRect (square, 2);

            if (! showSelection)
                continue;
            // The chosen shade gets a border ring outside and an accent ring inside; otherwise a
            // shade exactly equal to highlight gets a faint one-pixel ring.
            if (r == selectedSlot && variant == selectedVariant)
            {
                g.setColour (COLOR_BORDER);
                g.drawRect (x - 2, top + 2, c + 4, 24, 2);
                g.setColour (COLOR_ACCENT);
                g.drawRect (x + 2, top + 6, c - 4, 16, 2);
            }
            else if (colour == highlight)
            {
                g.setColour (COLOR_BORDER.withAlpha (0.5f));
                g.drawRect (x - 2, top + 2, c + 4, 24, 1);
            }
        }
    }
}

void PaletteSwatchGrid::Grid::mouseDown (const juce::MouseEvent& event)
{
    MUP_TRACE_SCOPE ("MupThemeStudio::PaletteGrid::mouseDown");
    const auto geometry = geometryFor (getWidth());
    const int x = event.x;
    if (x < geometry.nameWidth)
        return;
    // Dividing by the cell width plus its 8 px gap means a click in the gap after a cell counts as
    // that cell; anything past the third gap is ignored.
    const int k = (x - geometry.nameWidth) / (geometry.cellWidth + 8);
    if (k > 2)
        return;
    // Clamping keeps the row within 0 to 15 even for clicks above the top or below the last row.
    const int r = std::min (std::max (event.y, 0) / kRowHeight, 15);
    if (onClick)
        onClick (r, (PaletteVariant) k);
}

} // namespace mup::ui::studio
