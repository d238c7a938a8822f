// The variant row of the theme studio.
#include "ui/studio/VariantRow.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupUiTrace.h"
#include "ui/studio/detail/StudioDrawing.h"

#include <algorithm>

namespace mup::ui::studio
{

void VariantRow::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("MupThemeStudio::VariantRow::paint");
    using namespace MUPColors;

    // With a width of 140, c = (140 - 20) / 3 = 40, so each chip is 36 px wide and inset 2 px, and
    // the cells start 50 px apart: at 0, 50 and 100.
    const int c = cellWidth();
    const int f = c < 5 ? 0 : c - 4;
    const int h = std::max (getHeight(), 1);
    const int labelHeight = std::min (h, 18);
    // The label takes the bottom 18 px, or the whole height when that is smaller. The chip gets
    // what is above it less 4 px, and no height when fewer than 5 px are left.
    const int chipArea = h - labelHeight;
    const int chipHeight = chipArea < 5 ? 0 : chipArea - 4;
    const int step = std::max (c, 1) + 10;
    const juce::Colour colours[] = { dark, base, light };

    for (int k = 0; k < 3; ++k)
    {
        const int x = k * step;
        const bool isSelected = (int) selected == k;
        const juce::Rectangle<int> chip (x + 2, 2, f, chipHeight);
        if (! chip.isEmpty())
        {
            g.setColour (colours[k]);
            g.fillRect (chip);
            g.setColour (COLOR_BORDER);
            g.drawRect (chip, 2);
        }
        // The selection frame is drawn only where a chip was drawn, with the border outside the
        // chip and the accent inside it.
        if (isSelected && f > 0 && chipHeight > 0)
        {
            g.setColour (COLOR_BORDER);
            g.drawRect (x, 0, f + 4, chipHeight + 4, 2);
            g.setColour (COLOR_ACCENT);
            g.drawRect (x + 4, 4, f - 4, chipHeight - 4, 2);
        }

        g.setColour (isSelected ? COLOR_TEXT : COLOR_TEXT_DIM);
        g.setFont (isSelected ? getDefaultFont (12.0f).boldened() : getDefaultFont (12.0f));
        g.drawFittedText (variantTitle ((PaletteVariant) k), { x, chipArea, std::max (c, 1), labelHeight },
                          juce::Justification::centred, 1);
    }
}

PaletteVariant VariantRow::variantAt (int x) const
{
    const int c = cellWidth();
    // Uses the same step as paint, so in the 140-px row x = 120 gives k = 2. The gap after a chip
    // belongs to that chip, and positions before the first cell or past the last clamp to the
    // first or third variant.
    const int k = x / (std::max (c, 1) + 10);
    return (PaletteVariant) std::clamp (k, 0, 2);
}

void VariantRow::mouseDown (const juce::MouseEvent& event)
{
    MUP_TRACE_SCOPE ("MupThemeStudio::VariantRow::mouseDown");
    // The row does not change selected itself; the owner writes it and repaints.
    if (onVariantChosen)
        onVariantChosen (variantAt (event.x));
}

} // namespace mup::ui::studio
