// Where the theme studio's parts go at a size: the top row of theme commands, the list panel with
// the token tree, the detail panel of the selection and the status line. Wide from 700 px with
// the panels side by side, narrow below with the detail panel under the list.
#pragma once

#include "ui/studio/ThemeEditModel.h"

#include <juce_graphics/juce_graphics.h>

namespace mup::ui::studio
{

/** The natural widths of the buttons and the knob, as the widgets report them. */
struct StudioNaturalWidths
{
    int newTheme = 0, save = 0, remove = 0, restore = 0;
    int undo = 0, redo = 0, exportTheme = 0;
    int detailSave = 0, revert = 0, reset = 0;
    int knob = 0;
};

struct StudioLayout
{
    static constexpr int kWideFrom = 700;

    bool wide = false;

    // Top row and status line.
    juce::Rectangle<int> combo, newTheme, save, remove, restore, undo, redo, exportTheme, status;

    // Panels and the list panel's parts.
    juce::Rectangle<int> listPanel, detailPanel, header, search, tree;

    // The detail panel's parts; a part the selection does not show gets an empty rectangle.
    juce::Rectangle<int> swatch, title, subtitle, state;
    juce::Rectangle<int> detailSave, revert, reset;
    juce::Rectangle<int> variantRow, selector, knob, grid;
    int dividerY = 0; // 0: no divider
};

/** The layout of a studio of `width` x `height` for a selection mode. */
StudioLayout layoutStudio (int width, int height, const StudioNaturalWidths& natural, ThemeEditModel::Mode mode,
                           bool knobVisible, bool gridVisible);

} // namespace mup::ui::studio
