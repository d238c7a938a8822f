// The colour swatch of the theme studio.
#include "ui/studio/ColourSwatch.h"

#include "theme/MupDesign.h"
#include "theme/MupUiTrace.h"
#include "ui/studio/detail/StudioDrawing.h"

namespace mup::ui::studio
{

// The checker goes down first so a translucent colour shows it through the fill, then a 2 px
// border drawn inside the bounds; an empty size or a fully transparent colour paints nothing.
void ColourSwatch::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("MupThemeStudio::ColourSwatch::paint");
    if (getWidth() <= 0 || getHeight() <= 0 || colour.isTransparent())
        return;

    const auto bounds = getLocalBounds();
    drawChecker (g, bounds.toFloat());
    g.setColour (colour);
    g.fillRect (bounds);
    g.setColour (MUPColors::COLOR_BORDER);
    g.drawRect (bounds, 2);
}

} // namespace mup::ui::studio
