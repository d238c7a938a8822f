/*
 * Builds the outline of a stroked open path with round joints and round ends, to be filled with
 * nonzero winding. strokeRound flattens the source into line segments and gives each a Section
 * with edges offset by half the thickness on either side. It hands each finished sub-path to
 * addSubPath, which walks the left edges forwards, caps the end, walks the right edges back and
 * caps the start. Consecutive edges meet either at their crossing or through chords around the
 * segments' shared point. roundJointStep picks the chord angle from the stroke's radius in pixels.
 */
#include "ui/sound/detail/RoundStroke.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mup::ui::sound::detail
{
namespace
{
// How far a chord may stray from its arc, in pixels.
constexpr float kArcTolerance = 0.005f;
// Past this the chords would be longer than the round joint is wide.
constexpr float kCoarsestArcStep = 0.8f;
// The framework drops segments shorter than this (squared) unless one ends its sub-path.
constexpr float kShortestSegmentSquared = 0.0001f;

/** One segment with its two offset edges (left as drawn forwards, right as drawn back). */
struct Section
{
    float x1, y1, x2, y2;
    // Left edge start and end, offset towards negative y for a segment drawn rightwards.
    float lx1, ly1, lx2, ly2;
    // Right edge stored reversed: rx1, ry1 lie at the segment's end and rx2, ry2 at its start, in
    // the order they are walked.
    float rx1, ry1, rx2, ry2;
};

// The segments' meeting point, as the framework finds it; true when it lies on both segments.
bool lineIntersection (float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, float& intersectionX,
                       float& intersectionY)
{
    // When the first edge ends where the second starts, that point is the joint (the final
    // branch).
    if (x2 != x3 || y2 != y3)
    {
        const auto dx1 = x2 - x1;
        const auto dy1 = y2 - y1;
        const auto dx2 = x4 - x3;
        const auto dy2 = y4 - y3;
        const auto divisor = dx1 * dy2 - dx2 * dy1;

        if (divisor == 0.0f)
        {
            if (! ((dx1 == 0.0f && dy1 == 0.0f) || (dx2 == 0.0f && dy2 == 0.0f)))
            {
                if (dy1 == 0.0f && dy2 != 0.0f)
                {
                    const auto along = (y1 - y3) / dy2;
                    intersectionX = x3 + along * dx2;
                    intersectionY = y1;
                    return along >= 0 && along <= 1.0f;
                }
                if (dy2 == 0.0f && dy1 != 0.0f)
                {
                    const auto along = (y3 - y1) / dy1;
                    intersectionX = x1 + along * dx1;
                    intersectionY = y3;
                    return along >= 0 && along <= 1.0f;
                }
                if (dx1 == 0.0f && dx2 != 0.0f)
                {
                    const auto along = (x1 - x3) / dx2;
                    intersectionX = x1;
                    intersectionY = y3 + along * dy2;
                    return along >= 0 && along <= 1.0f;
                }
                if (dx2 == 0.0f && dx1 != 0.0f)
                {
                    const auto along = (x3 - x1) / dx1;
                    intersectionX = x3;
                    intersectionY = y1 + along * dy1;
                    return along >= 0 && along <= 1.0f;
                }
            }
            // Parallel or degenerate edges get the gap's midpoint and report no crossing, so the
            // caller draws an arc.
            intersectionX = 0.5f * (x2 + x3);
            intersectionY = 0.5f * (y2 + y3);
            return false;
        }

        // along1 is the crossing's fraction along the first segment; the crossing counts only when
        // both fractions lie in 0..1.
        const auto along1 = ((y1 - y3) * dx2 - (x1 - x3) * dy2) / divisor;
        intersectionX = x1 + along1 * dx1;
        intersectionY = y1 + along1 * dy1;
        if (along1 >= 0 && along1 <= 1.0f)
        {
            const auto along2 = ((y1 - y3) * dx1 - (x1 - x3) * dy1) / divisor;
            if (along2 >= 0 && along2 <= 1.0f)
                return true;
        }
        return false;
    }

    intersectionX = x2;
    intersectionY = y2;
    return true;
}

// The edge to (x2, y2) and the round joint to the next edge, which starts at (x3, y3).
void addEdgeAndJoint (juce::Path& dest, float width, float arcStep, float x1, float y1, float x2, float y2, float x3, float y3,
                      float x4, float y4, float midX, float midY)
{
    // A zero-length segment has no direction to arc around, so straight lines go to both points.
    if ((x3 == x4 && y3 == y4) || (x1 == x2 && y1 == y2))
    {
        dest.lineTo (x2, y2);
        dest.lineTo (x3, y3);
        return;
    }

    float jx, jy;
    // Edges that cross within both segments, on the inner side of a bend, are cut at the crossing,
    // and no joint is drawn.
    if (lineIntersection (x1, y1, x2, y2, x3, y3, x4, y4, jx, jy))
    {
        dest.lineTo (jx, jy);
        return;
    }

    // The arguments are (x, y), so the lineTo calls below use sin for x and cos for y to match.
    auto angle1 = std::atan2 (x2 - midX, y2 - midY);
    auto angle2 = std::atan2 (x3 - midX, y3 - midY);
    dest.lineTo (x2, y2);
    // A gap narrower than one step gets no intermediate points.
    if (std::abs (angle1 - angle2) > arcStep)
    {
        constexpr auto pi = juce::MathConstants<float>::pi;
        constexpr auto twoPi = juce::MathConstants<float>::twoPi;
        // Steps the angle down when angle2 lies within pi below angle1, counting the wrap, and up
        // otherwise, so the arc takes the shorter way. For example, with angle1 = 3.0 and angle2 =
        // -3.0, the else branch turns angle1 into -3.28 and steps up to -3.0.
        if (angle2 > angle1 + pi || (angle2 < angle1 && angle2 >= angle1 - pi))
        {
            if (angle2 > angle1)
                angle2 -= twoPi;
            angle1 -= arcStep;
            while (angle1 > angle2)
            {
                dest.lineTo (midX + width * std::sin (angle1), midY + width * std::cos (angle1));
                angle1 -= arcStep;
            }
        }
        else
        {
            if (angle1 > angle2)
                angle1 -= twoPi;
            angle1 += arcStep;
            while (angle1 < angle2)
            {
                dest.lineTo (midX + width * std::sin (angle1), midY + width * std::cos (angle1));
                angle1 += arcStep;
            }
        }
    }
    dest.lineTo (x3, y3);
}

// A round end from (x1, y1) on one edge to (x2, y2) on the other, as two cubics.
void addRoundEnd (juce::Path& dest, float x1, float y1, float x2, float y2, float width)
{
    float offx1, offy1, offx2, offy2;
    auto dx = x2 - x1;
    auto dy = y2 - y1;
    const auto len = juce::juce_hypot (dx, dy);
    // Coincident ends collapse both corner points onto the start.
    if (len == 0.0f)
    {
        offx1 = offx2 = x1;
        offy1 = offy2 = y1;
    }
    else
    {
        // The corners are pushed sideways by width, perpendicular to the line between the two
        // ends; the curve passes through their midpoint.
        const auto offset = width / len;
        dx *= offset;
        dy *= offset;
        offx1 = x1 + dy;
        offy1 = y1 - dx;
        offx2 = x2 + dy;
        offy2 = y2 - dx;
    }
    const auto midx = (offx1 + offx2) * 0.5f;
    const auto midy = (offy1 + offy2) * 0.5f;
    dest.cubicTo (x1 + (offx1 - x1) * 0.55f, y1 + (offy1 - y1) * 0.55f, offx1 + (midx - offx1) * 0.45f, offy1 + (midy - offy1) * 0.45f,
                  midx, midy);
    dest.cubicTo (midx + (offx2 - midx) * 0.55f, midy + (offy2 - midy) * 0.55f, offx2 + (x2 - offx2) * 0.45f,
                  offy2 + (y2 - offy2) * 0.45f, x2, y2);
}

// One open sub-path: the left edges forwards, a round end, the right edges back, a round end.
void addSubPath (juce::Path& dest, const std::vector<Section>& subPath, float width, float arcStep)
{
    const auto& first = subPath.front();
    auto lastX1 = first.lx1, lastY1 = first.ly1, lastX2 = first.lx2, lastY2 = first.ly2;
    // Starts on the first segment's right edge, at its start, and caps round to its left edge.
    dest.startNewSubPath (first.rx2, first.ry2);
    addRoundEnd (dest, first.rx2, first.ry2, lastX1, lastY1, width);

    for (size_t i = 1; i < subPath.size(); ++i)
    {
        const auto& l = subPath[i];
        // Each joint is centred on segment l's start, which is where the previous kept segment
        // ended.
        addEdgeAndJoint (dest, width, arcStep, lastX1, lastY1, lastX2, lastY2, l.lx1, l.ly1, l.lx2, l.ly2, l.x1, l.y1);
        lastX1 = l.lx1;
        lastY1 = l.ly1;
        lastX2 = l.lx2;
        lastY2 = l.ly2;
    }

    const auto& last = subPath.back();
    dest.lineTo (lastX2, lastY2);
    // Caps the far end, from the last left edge's end to the last right edge's end (held in rx1).
    addRoundEnd (dest, lastX2, lastY2, last.rx1, last.ry1, width);

    lastX1 = last.rx1;
    lastY1 = last.ry1;
    lastX2 = last.rx2;
    lastY2 = last.ry2;
    // Walks back from the second-to-last segment to the first; each joint centres on the segment's
    // end, where it met the next.
    for (auto i = (int) subPath.size() - 1; --i >= 0;)
    {
        const auto& l = subPath[(size_t) i];
        addEdgeAndJoint (dest, width, arcStep, lastX1, lastY1, lastX2, lastY2, l.rx1, l.ry1, l.rx2, l.ry2, l.x2, l.y2);
        lastX1 = l.rx1;
        lastY1 = l.ry1;
        lastX2 = l.rx2;
        lastY2 = l.ry2;
    }
    dest.lineTo (lastX2, lastY2);
    dest.closeSubPath();
}

} // namespace

float roundJointStep (float thickness, float pixelsPerUnit)
{
    const float radius = 0.5f * thickness * pixelsPerUnit;
    // The negated test also sends a NaN radius to the coarsest step.
    if (! (radius > kArcTolerance))
        return kCoarsestArcStep;
    // A chord of angle a on a circle of radius r strays r (1 - cos (a / 2)) from it.
    const float step = 2.0f * std::acos (1.0f - kArcTolerance / radius);
    return std::clamp (step, kFrameworkArcStep, kCoarsestArcStep);
}

void strokeRound (juce::Path& dest, const juce::Path& source, float thickness, float arcStep)
{
    dest.clear();
    // Zero or negative thickness leaves an empty path.
    if (thickness <= 0.0f)
        return;
    // Nonzero winding makes the overlapping parts of the outline fill rather than cancel.
    dest.setUsingNonZeroWinding (true);
    const float width = 0.5f * thickness;

    // Closed sub-paths never come here: the cards stroke open traces.
    juce::PathFlatteningIterator it (source, {}, juce::Path::defaultToleranceForMeasurement);
    std::vector<Section> subPath;
    subPath.reserve (512);
    Section l {};
    while (it.next())
    {
        // Index 0 marks a new sub-path: the previous sub-path is emitted, and the start point is
        // reset.
        if (it.subPathIndex == 0)
        {
            if (! subPath.empty())
            {
                addSubPath (dest, subPath, width, arcStep);
                subPath.clear();
            }
            l.x1 = it.x1;
            l.y1 = it.y1;
        }
        l.x2 = it.x2;
        l.y2 = it.y2;
        auto dx = l.x2 - l.x1;
        auto dy = l.y2 - l.y1;
        const auto hypotSquared = dx * dx + dy * dy;
        // A short segment is folded into the next: l.x1 stays put, so the next kept segment starts
        // where the last kept one ended. Closing and last segments are kept at any length, so each
        // sub-path reaches its true end.
        if (it.closesSubPath || hypotSquared > kShortestSegmentSquared || it.isLastInSubpath())
        {
            const auto len = std::sqrt (hypotSquared);
            if (len == 0.0f)
            {
                // A zero-length kept segment collapses both edges to its point.
                l.rx1 = l.rx2 = l.lx1 = l.lx2 = l.x1;
                l.ry1 = l.ry2 = l.ly1 = l.ly2 = l.y1;
            }
            else
            {
                // For a segment from (0,0) to (10,0) at thickness 4: offset = 0.2, dx = 2 and dy =
                // 0, so the left edge runs at y = -2 and the right edge at y = +2.
                const auto offset = width / len;
                dx *= offset;
                dy *= offset;
                l.rx2 = l.x1 - dy;
                l.ry2 = l.y1 + dx;
                l.lx1 = l.x1 + dy;
                l.ly1 = l.y1 - dx;
                l.lx2 = l.x2 + dy;
                l.ly2 = l.y2 - dx;
                l.rx1 = l.x2 - dy;
                l.ry1 = l.y2 + dx;
            }
            subPath.push_back (l);
            l.x1 = it.x2;
            l.y1 = it.y2;
        }
    }
    // The last sub-path has no following index 0 to flush it, so it is emitted here.
    if (! subPath.empty())
        addSubPath (dest, subPath, width, arcStep);
}

} // namespace mup::ui::sound::detail
