// Theme swatch grid: layout, painting from each theme's own colours, tooltip and pick.
#include "ui/controls/ThemeSwatches.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupUiTrace.h"

#include <algorithm>
#include <cmath>

namespace mup::ui
{

namespace
{

constexpr float kGap = 8.0f;
constexpr float kMaxTileHeight = 50.0f;

int themeCount()
{
    return (int) MupDesign::allThemes().size();
}

} // namespace

void ThemeSwatches::setColumns (int count)
{
    // At least one column, so the layout's divisions never divide by zero.
    columns = std::max (count, 1);
    repaint();
}

juce::Rectangle<float> ThemeSwatches::tileBounds (int index) const
{
    // Rows round up. For example, 10 themes in 4 columns give 3 rows. A width of 400 gives tiles
    // (400 - 24) / 4 = 94 wide, with height capped at 50.
    const int rows = std::max ((themeCount() + columns - 1) / columns, 1);
    const float tileWidth = ((float) getWidth() - kGap * (float) (columns - 1)) / (float) columns;
    const float tileHeight = std::min (((float) getHeight() - kGap * (float) (rows - 1)) / (float) rows, kMaxTileHeight);
    // Tiles fill row by row; index 5 with 4 columns is column 1 of row 1.
    return { (tileWidth + kGap) * (float) (index % columns), (tileHeight + kGap) * (float) (index / columns), tileWidth, tileHeight };
}

bool ThemeSwatches::showsNames() const
{
    // All tiles share one size, so the first tile decides whether names fit.
    const auto tile = tileBounds (0);
    return tile.getWidth() >= 64.0f && tile.getHeight() >= 44.0f;
}

int ThemeSwatches::heightForWidth (int)
{
    const int n = themeCount();
    if (n == 0)
        return 0;
    // Ignores the width and the column setting. It counts rows of 4 tiles, each 50 tall plus an
    // 8-pixel gap, and drops the trailing gap. For example, 10 themes give 3 × 58 - 8 = 166.
    return (n + 3) / 4 * 58 - 8;
}

int ThemeSwatches::tileAt (juce::Point<float> position) const
{
    // Points in the gaps between tiles return -1.
    for (int i = 0; i < themeCount(); ++i)
        if (tileBounds (i).contains (position))
            return i;
    return -1;
}

juce::String ThemeSwatches::getTooltip()
{
    // No tooltip outside a tile.
    const int index = tileAt (getMouseXYRelative().toFloat());
    if (index < 0)
        return {};
    return juce::String (MupDesign::allThemes()[(size_t) index].name);
}

void ThemeSwatches::mouseUp (const juce::MouseEvent& e)
{
    MUP_TRACE_SCOPE ("ThemeSwatches::mouseUp");
    // Only a click counts, not the end of a drag.
    if (! e.mouseWasClicked())
        return;
    const int index = tileAt (e.position);
    if (index < 0)
        return;
    // Copied: the handler may reload the catalogue.
    const std::string id = MupDesign::allThemes()[(size_t) index].id;
    if (onPick)
        onPick (id);
    // Repaints so the thicker active border follows the newly picked theme.
    repaint();
}

void ThemeSwatches::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("ThemeSwatches::paint");
    using namespace MUPColors;
    const std::string active (MupDesign::activeThemeId());
    const bool names = showsNames();
    const auto& themes = MupDesign::allThemes();

    for (size_t i = 0; i < themes.size(); ++i)
    {
        const auto& theme = themes[i];
        const auto tile = tileBounds ((int) i);
        const bool isActive = theme.id == active;

        g.setColour (COLOR_SURFACE_HIGHER);
        g.fillRect (tile);
        g.setColour (COLOR_BORDER);
        // The active theme's tile gets a 4-pixel border and wider padding.
        g.drawRect (tile, isActive ? 4.0f : 2.0f);

        const float pad = isActive ? 8.0f : 6.0f;
        const float stripWidth = std::max (tile.getWidth() - 2.0f * pad, 0.0f);
        const float fullHeight = std::max (tile.getHeight() - 2.0f * pad, 0.0f);
        // With names shown, the strip is at most 16 pixels tall and the name is drawn 20 pixels
        // below the strip's top.
        const float stripHeight = names ? std::min (fullHeight, 16.0f) : fullHeight;
        const juce::Rectangle<float> strip { tile.getX() + pad, tile.getY() + pad, stripWidth, stripHeight };

        // The theme's own window, accent, scale accent and text colours, not the active theme's.
        const auto& colours = MupDesign::colorsFor (theme.id);
        const juce::Colour bands[] = { colours.window, colours.accent, colours.accentScale, colours.text };
        float x = strip.getX();
        for (const auto& band : bands)
        {
            // Four equal bands; the last is clipped to the strip's right edge. For example, an
            // 80-wide strip gives four 20-wide bands.
            const float width = std::min (strip.getRight() - x, stripWidth / 4.0f);
            g.setColour (band);
            g.fillRect (juce::Rectangle<float> (x, strip.getY(), std::max (width, 0.0f), stripHeight));
            x += width;
        }
        g.setColour (COLOR_BORDER);
        g.drawRect (strip, 1.0f);

        if (names)
        {
            g.setColour (COLOR_TEXT);
            g.setFont (getDefaultFont (11.0f).boldened());
            g.drawText (juce::String (theme.name),
                        juce::Rectangle<float> (strip.getX(), strip.getY() + 20.0f, stripWidth, std::max (fullHeight - 20.0f, 0.0f)),
                        juce::Justification::centredLeft, true);
        }
    }
}

} // namespace mup::ui
