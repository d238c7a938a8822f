// The FX cards' round-jointed strokes: the outline is the framework's, point for point, at the
// framework's own arc step; at the step the pixels need it paints within two levels of it, for
// fewer points; and the step follows the stroke's width on the screen.
#include "SoundTestSupport.h"
#include "ui/sound/detail/RoundStroke.h"

#include <cmath>
#include <functional>

namespace mup::test
{
namespace
{

using RoundStroke = ui::UiTest;
using mup::ui::sound::detail::kFrameworkArcStep;
using mup::ui::sound::detail::roundJointStep;
using mup::ui::sound::detail::strokeRound;

// Builds an open path through at(0) … at(points - 1): the first point starts the sub-path and each
// later one adds a straight segment, so 0 points give an empty path and 1 point a lone start.
juce::Path polyline (int points, const std::function<juce::Point<float> (int)>& at)
{
    juce::Path p;
    for (int i = 0; i < points; ++i)
        if (i == 0)
            p.startNewSubPath (at (i));
        else
            p.lineTo (at (i));
    return p;
}

// Counts the iterator's elements, one per start, line, curve or close, as a measure of how much
// geometry an outline carries; the tests compare it between the framework's stroke and this one.
int pointsOf (const juce::Path& path)
{
    int points = 0;
    for (juce::Path::Iterator it (path); it.next();)
        ++points;
    return points;
}

// A test shape, with a label that names it in failure messages.
struct Trace
{
    const char* what;
    juce::Path path;
};

/** The shapes the cards stroke, and the awkward ones: a smooth steep sine (the chorus's traces),
    a saw-toothed wave (the tape delay's repeats), a zigzag of hairpin turns, repeated and almost
    repeated points, a lone segment, two sub-paths. */
std::vector<Trace> traces()
{
    std::vector<Trace> out;
    out.push_back ({ "sine", polyline (161, [] (int j) {
                         // Points 3.1 px apart across, 31 px up and down, with a phase step of
                         // 0.236 rad per point: a steep curve whose joints all turn a little.
                         return juce::Point<float> (10.0f + 3.1f * (float) j, 80.0f + 31.0f * std::sin (0.236f * (float) j + 0.4f));
                     }) });
    out.push_back ({ "saw", polyline (151, [] (int j) {
                         // Point j stands 6.8 samples of 48000 Hz after point 0; three saw waves
                         // at the listed frequencies are summed at 14 px each, so the trace jumps
                         // where each wave wraps.
                         const float t = (float) j * 6.8f / 48000.0f;
                         const auto saw = [] (float x) { return 2.0f * (x - std::floor (x)) - 1.0f; };
                         return juce::Point<float> (12.0f + 3.4f * (float) j,
                                                    90.0f - 14.0f * (saw (220.0f * t) + saw (261.6f * t) + saw (329.6f * t)));
                     }) });
    out.push_back ({ "hairpins", polyline (40, [] (int j) {
                         // Odd points sit at y = 30 and 0.3 px to the right, even points at y =
                         // 140: each 110 px segment turns back almost onto the one before it.
                         return juce::Point<float> (20.0f + 4.0f * (float) j + ((j % 2) != 0 ? 0.3f : 0.0f),
                                                    ((j % 2) != 0 ? 30.0f : 140.0f));
                     }) });
    out.push_back ({ "repeated points", polyline (30, [] (int j) {
                         // Three points share each x, alternating 5 px up and down, and the third
                         // sits 0.001 px off the first, so the path folds back onto almost the
                         // same point.
                         return juce::Point<float> (30.0f + 8.0f * (float) (j / 3), 60.0f + ((j % 3) == 2 ? 0.001f : 0.0f) + 5.0f * (float) (j % 2));
                     }) });
    out.push_back ({ "one segment", polyline (2, [] (int j) { return juce::Point<float> (40.0f + 100.0f * (float) j, 70.0f); }) });
    juce::Path two = polyline (20, [] (int j) { return juce::Point<float> (20.0f + 9.0f * (float) j, 40.0f + 11.0f * (float) (j % 3)); });
    // A second sub-path of two segments, checking that no joint bridges the gap between sub-paths.
    two.startNewSubPath (30.0f, 150.0f);
    two.lineTo (200.0f, 120.0f);
    two.lineTo (210.0f, 160.0f);
    out.push_back ({ "two sub-paths", two });
    return out;
}

// At the framework's own arc step the outline must match the framework's element for element,
// across every shape and odd widths up to 13.5 px.
TEST_F (RoundStroke, AtTheFrameworksStepTheOutlineIsTheFrameworks)
{
    for (const auto& trace : traces())
        for (const float thickness : { 2.0f, 2.4f, 3.5f, 9.5f, 13.5f })
        {
            juce::Path framework, ours;
            // Curved joints and rounded end caps: the stroke this one must match.
            juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (framework, trace.path);
            strokeRound (ours, trace.path, thickness, kFrameworkArcStep);
            EXPECT_TRUE (ours == framework) << trace.what << ", " << thickness << " px";
        }
}

TEST_F (RoundStroke, AtThePixelsStepItPaintsWithinTwoLevelsWithFewerPoints)
{
    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        for (const auto& trace : traces())
            for (const float thickness : { 2.0f, 2.4f, 3.5f })
                for (const float scale : { 1.0f, 0.7958f })
                {
                    // The coarser step used on screen for this width and scale.
                    const float step = roundJointStep (thickness, scale);
                    juce::Path framework, ours;
                    juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
                        .createStrokedPath (framework, trace.path);
                    strokeRound (ours, trace.path, thickness, step);
                    // Fills the outline into a 560 × 200 image, scaled and moved by a fraction of
                    // a pixel so the edges do not fall on whole pixels.
                    const auto painted = [&] (const juce::Path& outline) {
                        return ui::paint (560, 200, [&] (juce::Graphics& g) {
                            g.addTransform (juce::AffineTransform::scale (scale).translated (0.37f, 0.61f));
                            g.setColour (MUPColors::COLOR_TEXT);
                            g.fillPath (outline);
                        });
                    };
                    const auto what = juce::String (trace.what) + ", " + juce::String (thickness) + " px at " + juce::String (scale) + ", " + theme;
                    // Not one pixel may differ from the framework's picture by more than two
                    // levels.
                    EXPECT_EQ (ui::differenceOf (painted (ours), painted (framework), 2).share, 0.0) << what;
                    // The saw and the hairpins turn sharply at many joints, so the coarser step
                    // must save points there; on the other shapes it only must not add any.
                    if (juce::String (trace.what) == "saw" || juce::String (trace.what) == "hairpins")
                        EXPECT_LT (pointsOf (ours), pointsOf (framework)) << what;
                    else
                        EXPECT_LE (pointsOf (ours), pointsOf (framework)) << what;
                }
    }
}

// The step follows width × scale, the width the stroke has on the screen.
TEST_F (RoundStroke, TheStepFollowsTheStrokesWidthOnTheScreen)
{
    // Thin strokes on the screen get coarser steps; none is finer than the framework's.
    EXPECT_GT (roundJointStep (2.0f, 1.0f), roundJointStep (3.5f, 1.0f));
    // A scale below 1 makes the same stroke thinner on the screen, so its step is coarser.
    EXPECT_GT (roundJointStep (2.0f, 0.8f), roundJointStep (2.0f, 1.0f));
    EXPECT_GT (roundJointStep (2.0f, 1.0f), 1.5f * kFrameworkArcStep);
    // A wide stroke gets exactly the framework's step and no finer.
    EXPECT_FLOAT_EQ (roundJointStep (40.0f, 1.0f), kFrameworkArcStep);
    EXPECT_FLOAT_EQ (roundJointStep (2.0f, 2.0f), roundJointStep (4.0f, 1.0f)) << "twice the scale is twice the width";
    EXPECT_GT (roundJointStep (0.0f, 1.0f), 0.0f) << "a stroke too thin to see";
}

} // namespace
} // namespace mup::test
