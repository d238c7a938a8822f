// The outline of a stroke with round joints and round ends, as juce::PathStrokeType makes it for
// (thickness, curved, rounded), except for the arcs of the joints. The framework steps every arc
// by a tenth of a radian, whatever the stroke's width: on the FX cards' thin strokes (2 to 4 px)
// that is a point every tenth or fifth of a pixel, tens of them at each sharp corner of a wave, and
// the outline's every point costs when it is filled. Here an arc is stepped by what the pixels
// need: its chords stay within a two-hundredth of a pixel of the circle, which shifts an edge
// pixel's coverage by less than a level.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mup::ui::sound::detail
{

/** The framework's step for the arcs of round joints, in radians. */
inline constexpr float kFrameworkArcStep = 0.1f;

/** The step for the arcs of a stroke `thickness` wide (in the path's units) painted at
    `pixelsPerUnit`: the largest whose chords stay within a two-hundredth of a pixel of the circle, and
    never finer than the framework's. */
float roundJointStep (float thickness, float pixelsPerUnit);

/** Writes into `dest` (not `source` itself) the outline of `source`'s open sub-paths (straight
    segments; curves are flattened as the framework flattens them) stroked `thickness` wide with
    round joints and ends, the joints' arcs stepped by `arcStep` radians. With kFrameworkArcStep it
    is the framework's outline, point for point. */
void strokeRound (juce::Path& dest, const juce::Path& source, float thickness, float arcStep);

} // namespace mup::ui::sound::detail
