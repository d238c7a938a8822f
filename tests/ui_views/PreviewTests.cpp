// The synthesizer previews: the oscillator waveform with its shape, the LFO curve and the order of
// the filter and distortion stages.
#include "ViewsTestSupport.h"
#include "ui/views/ChainOrder.h"
#include "ui/views/LfoViewer.h"
#include "ui/views/WaveformViewer.h"

#include <cmath>

namespace mup::test
{
namespace
{

using Wave = dsp::WaveformType;

TEST (WaveformShapes, ShapeBendsTheCurve)
{
    // A sine of two cycles is sin(4πt), so t = 1/16 gives sin(π/4) = s.
    const float t = 1.0f / 16.0f; // sin(π/4) on a sine of two cycles
    const float s = std::sin (juce::MathConstants<float>::pi / 4.0f);
    EXPECT_FLOAT_EQ (WaveformViewer::valueAt (Wave::Sine, 0.5f, t), s);
    // With shape 1, the sine goes through tanh(9·x) and is scaled by tanh(9) so its peak stays at
    // 1.
    EXPECT_NEAR (WaveformViewer::valueAt (Wave::Sine, 1.0f, t), std::tanh (9.0f * s) / std::tanh (9.0f), 1e-6); // strongly clipped
    EXPECT_NEAR (WaveformViewer::valueAt (Wave::Sine, 0.0f, t), std::pow (s, 4.0f), 1e-6);                      // sharp peaks
    // 5t gives 4π·5/16 = 5π/4, where the sine is −s. Raising it to the fourth power keeps the
    // minus sign.
    EXPECT_NEAR (WaveformViewer::valueAt (Wave::Sine, 0.0f, 5.0f * t), -std::pow (s, 4.0f), 1e-6);              // the sign is kept
    // The triangle peaks at 0 and reaches its low a quarter in, so it also runs two cycles over
    // the range.
    EXPECT_FLOAT_EQ (WaveformViewer::valueAt (Wave::Triangle, 0.5f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ (WaveformViewer::valueAt (Wave::Triangle, 0.5f, 0.25f), -1.0f);
    EXPECT_FLOAT_EQ (WaveformViewer::valueAt (Wave::Sawtooth, 0.5f, 0.0f), 0.0f);
}

TEST (WaveformShapes, SquarePulseWidth)
{
    // Shape 0: a 10 % pulse; shape 1: 90 %.
    EXPECT_EQ (WaveformViewer::valueAt (Wave::Square, 0.0f, 0.04f), 1.0f);
    // One cycle lasts 0.5, so a 10 % pulse switches at 0.05 and a 90 % pulse at 0.45. The checks
    // sit 0.01 either side of each switch.
    EXPECT_EQ (WaveformViewer::valueAt (Wave::Square, 0.0f, 0.06f), -1.0f);
    EXPECT_EQ (WaveformViewer::valueAt (Wave::Square, 1.0f, 0.44f), 1.0f);
    EXPECT_EQ (WaveformViewer::valueAt (Wave::Square, 1.0f, 0.46f), -1.0f);
}

class PreviewTest : public ViewsTest
{
};

TEST_F (PreviewTest, WaveformPathFollowsSizeAndSettings)
{
    WaveformViewer viewer;
    // Both sizes lose 16 in each direction, so 16 × 16 leaves almost no area. A path still has to
    // come out, inside 1 × 1.
    viewer.setSize (16, 16); // still a path over a 1 × 1 area
    auto bounds = viewer.getPath().getBounds();
    EXPECT_FALSE (viewer.getPath().isEmpty());
    EXPECT_LE (bounds.getRight(), 1.0f);
    EXPECT_LE (bounds.getBottom(), 1.0f);

    viewer.setSize (216, 116); // 200 × 100: the curve spans 15 % to 85 % of the height
    bounds = viewer.getPath().getBounds();
    EXPECT_FLOAT_EQ (bounds.getWidth(), 200.0f);
    EXPECT_NEAR (bounds.getY(), 15.0f, 0.01f);
    EXPECT_NEAR (bounds.getBottom(), 85.0f, 0.01f);

    viewer.setShape (3.0f);
    // Out-of-range shapes are clamped, so 3 is stored as 1.
    EXPECT_EQ (viewer.getShape(), 1.0f);
    viewer.setWaveformType (Wave::Square);
    const auto image = ui::paint (viewer);
    EXPECT_TRUE (ui::containsColourNear (image, MUPColors::COLOR_ACCENT_PRIMARY, 10));
    // Pixel (108, 3) is near the top middle of the 216-wide view, above where the curve runs, so
    // it keeps the surface colour.
    EXPECT_TRUE (colourIs (image, 108, 3, MUPColors::COLOR_SURFACE));
}

TEST_F (PreviewTest, LfoSettersAndWaveforms)
{
    LfoViewer lfo;
    lfo.setPhase (1.0f);
    // A phase of 1 is held just below 1.
    EXPECT_FLOAT_EQ (lfo.getPhase(), 0.9999f);
    lfo.setDepth (-3.0f);
    EXPECT_EQ (lfo.getDepth(), -1.0f);

    lfo.setWaveform (dsp::LfoWaveform::SampleAndHold);
    // Sample and hold keeps one level for each quarter. The start of a step and 0.1 into it must
    // give the same value.
    const float levels[] { -1.0f, -0.26f, 0.48f, -0.78f };
    for (int step = 0; step < 4; ++step)
    {
        EXPECT_NEAR (lfo.waveformAt (0.25f * (float) step + 0.1f), levels[step], 1e-5) << step;
        EXPECT_NEAR (lfo.waveformAt (0.25f * (float) step), levels[step], 1e-5) << step;
    }
    lfo.setWaveform (dsp::LfoWaveform::Square);
    // The square drops from 1 to −1 exactly at half the cycle.
    EXPECT_EQ (lfo.waveformAt (0.49f), 1.0f);
    EXPECT_EQ (lfo.waveformAt (0.5f), -1.0f);
    lfo.setWaveform (dsp::LfoWaveform::Saw);
    EXPECT_FLOAT_EQ (lfo.waveformAt (0.75f), 0.5f);

    // A change this small is ignored, so the level stays at its starting 0.
    lfo.setLevel (0.000005f); // below the change threshold
    EXPECT_EQ (lfo.getLevel(), 0.0f);
    lfo.setLevel (0.5f);
    EXPECT_EQ (lfo.getLevel(), 0.5f);
}

TEST_F (PreviewTest, LfoCurveColourFollowsPreview)
{
    LfoViewer lfo;
    lfo.setSize (200, 80);
    lfo.setCurveColour (juce::Colours::red);
    EXPECT_TRUE (ui::containsColourNear (ui::paint (lfo), juce::Colours::red, 30));
    lfo.setPreviewEnabled (false);
    const auto off = ui::paint (lfo);
    EXPECT_FALSE (ui::containsColourNear (off, juce::Colours::red, 30));
    EXPECT_TRUE (ui::containsColourNear (off, MUPColors::COLOR_TEXT_DIM, 20));
    lfo.setPreviewEnabled (true);
    lfo.setCurveColour (juce::Colours::transparentBlack); // transparent: the accent
    EXPECT_TRUE (ui::containsColourNear (ui::paint (lfo), MUPColors::COLOR_ACCENT, 20));
}

TEST_F (PreviewTest, ChainOrderSwapsOnEveryClick)
{
    ChainOrder order;
    std::vector<bool> reports;
    order.onChange = [&] (bool filterFirst) { reports.push_back (filterFirst); };
    ui::TestWindow window (order, 240, 40);
    EXPECT_EQ (order.getFirstBox(), juce::Rectangle<int> (4, 4, 98, 32));
    EXPECT_EQ (order.getSecondBox(), juce::Rectangle<int> (138, 4, 98, 32));
    EXPECT_EQ (order.labels(), juce::StringArray ("Distortion", "Filter"));

    // A click in the gap (x 120) and a click inside the first box (x 10) both swap the order.
    ui::click (order, { 120, 20 });
    EXPECT_EQ (order.labels(), juce::StringArray ("Filter", "Distortion"));
    ui::click (order, { 10, 10 });
    EXPECT_EQ (order.labels(), juce::StringArray ("Distortion", "Filter"));
    // The first swap puts the filter first and reports true. The second swap reports false.
    EXPECT_EQ (reports, (std::vector<bool> { true, false }));

    const auto image = ui::paint (order);
    EXPECT_TRUE (ui::containsColourNear (image, MUPColors::COLOR_ACCENT, 20, { 102, 14, 36, 12 })) << "the arrow between the boxes";
}

} // namespace
} // namespace mup::test
