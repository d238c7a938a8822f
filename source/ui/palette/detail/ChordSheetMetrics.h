// The measures of a chord sheet page that the grid and the drawing share, in points.
#pragma once

#include "ui/palette/ChordSheet.h"

#include <algorithm>
#include <array>

namespace mup::chords::detail
{

inline constexpr float kMargin = 42.0f;
inline constexpr float kHeaderHeight = 50.0f;
inline constexpr float kFooterHeight = 30.0f;
inline constexpr float kLegendHeight = 74.0f;
inline constexpr float kLegendGap = 16.0f;
inline constexpr float kGap = 12.0f; // between cells, both ways
inline constexpr float kCellWidth = 120.0f;
inline constexpr float kCellHeight = 172.0f;

struct PageGeometry
{
    float width = 0.0f, height = 0.0f;               // the page
    float contentWidth = 0.0f, contentHeight = 0.0f; // inside the margins
    float gridWidth = 0.0f, gridHeight = 0.0f;       // what the cells may fill
    float legendTop = 0.0f;
    float gridTop = 0.0f;
};

inline PageGeometry pageGeometry (const ChordSheet& sheet, SheetPaper paper)
{
    const auto bounds = sheetPageBounds (paper);
    const bool legend = ! sheet.keys.empty();

    PageGeometry page;
    page.width = bounds.getWidth();
    page.height = bounds.getHeight();
    page.contentWidth = std::max (0.0f, page.width - 2.0f * kMargin);
    page.contentHeight = std::max (0.0f, page.height - 2.0f * kMargin);
    page.legendTop = kMargin + kHeaderHeight;
    page.gridTop = page.legendTop + (legend ? kLegendHeight + kLegendGap : 0.0f);
    page.gridWidth = page.contentWidth;
    page.gridHeight = std::max (0.0f, page.contentHeight - kHeaderHeight - kFooterHeight - (legend ? kLegendHeight + kLegendGap : 0.0f));
    return page;
}

/** The fret of each string, low E first; -1 for a muted string. */
inline std::array<int, 6> stringFrets (const mup::ShapeCandidate& shape)
{
    const auto& f = shape.frets;
    return { std::get<0> (f).value_or (-1), std::get<1> (f).value_or (-1), std::get<2> (f).value_or (-1),
             std::get<3> (f).value_or (-1), std::get<4> (f).value_or (-1), std::get<5> (f).value_or (-1) };
}

} // namespace mup::chords::detail
