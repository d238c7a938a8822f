// The control kit's costs: reading a typed value on a linear and on a logarithmic display, and
// painting each control into an image, as a repaint does.
#include "BenchKit.h"
#include "ui/controls/CardFrame.h"
#include "ui/controls/RefreshButton.h"
#include "ui/controls/RingKnob.h"
#include "ui/controls/RuledButton.h"
#include "ui/controls/SegmentedControl.h"
#include "ui/controls/SelectBox.h"
#include "ui/controls/SwitchToggle.h"
#include "ui/controls/ValueEntry.h"
#include "ui/controls/ValueStepper.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

//==============================================================================
void BM_ParseLinearDisplay (benchmark::State& state)
{
    // A delay time in seconds shown in milliseconds; a bare number read in the unit on screen.
    const mup::ui::ValueEntry::Field entry { 0.0, 2.0, 0.0, 0.25,
                                             [] (double s) { return juce::String (juce::roundToInt (s * 1000.0)) + " ms"; } };
    // The formatter turns 0.375 s into "375 ms", so 375 is the figure the screen would show for
    // that value.
    const juce::String typed ("375");
    for (auto _ : state)
        benchmark::DoNotOptimize (mup::ui::ValueEntry::parse (typed, entry));
}
BENCHMARK (BM_ParseLinearDisplay)->Unit (benchmark::kMicrosecond);

void BM_ParseLogDisplay (benchmark::State& state)
{
    // A position 0..1 shown as a frequency on a logarithmic scale: found by bisection.
    const mup::ui::ValueEntry::Field entry { 0.0, 1.0, 0.0, 0.5,
                                             [] (double p) { return juce::String (20.0 * std::pow (1000.0, p), 1) + " Hz"; } };
    // The display is 20 × 1000^p Hz: p = 0 shows 20 Hz and p = 1 shows 20000 Hz. The typed 2500 Hz
    // needs 1000^p = 125, so p ≈ 0.699. The display never writes kHz, so the unit in the typed
    // text differs from the one on screen.
    const juce::String typed ("2.5 kHz");
    for (auto _ : state)
        benchmark::DoNotOptimize (mup::ui::ValueEntry::parse (typed, entry));
}
BENCHMARK (BM_ParseLogDisplay)->Unit (benchmark::kMicrosecond);

void BM_ParseSteppedLabels (benchmark::State& state)
{
    // The worst label search: a 512-step grid whose labels all miss.
    const mup::ui::ValueEntry::Field entry { 0.0, 512.0, 1.0, 3.0, [] (double v) { return juce::String (juce::roundToInt (v)); } };
    // The formatter only produces bare integers from 0 to 512. "600 apples" is outside that range
    // and carries extra text, so no label can match it.
    const juce::String typed ("600 apples");
    for (auto _ : state)
        benchmark::DoNotOptimize (mup::ui::ValueEntry::parse (typed, entry));
}
BENCHMARK (BM_ParseSteppedLabels)->Unit (benchmark::kMicrosecond);

//==============================================================================
void paintRepeatedly (benchmark::State& state, juce::Component& component)
{
    // The image is allocated once, at the component's current size. The size must therefore be set
    // before this call. Each pass paints over what the previous pass left, without clearing it.
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        // The second argument ignores the component's alpha, so the measured cost is drawing
        // alone.
        component.paintEntireComponent (g, true);
    }
}

void BM_PaintRingKnob (benchmark::State& state)
{
    mup::bench::needInterface();
    mup::ui::RingKnob knob ("Cutoff");
    // The modulated value set below differs from the value, so the paint has two positions to show
    // rather than one.
    knob.setRange (20.0, 20000.0, 0.0, true);
    // Setup values are set without notification, so no listener runs before timing starts.
    knob.setValue (2000.0, juce::dontSendNotification);
    knob.setModulatedValue (5000.0);
    knob.setSize (72, 92);
    paintRepeatedly (state, knob);
}
BENCHMARK (BM_PaintRingKnob)->Unit (benchmark::kMicrosecond);

void BM_PaintRingKnobModulationOnly (benchmark::State& state)
{
    // What a moving modulated position repaints: the ring area only.
    mup::bench::needInterface();
    mup::ui::RingKnob knob ("Cutoff");
    knob.setRange (20.0, 20000.0, 0.0, true);
    knob.setValue (2000.0, juce::dontSendNotification);
    knob.setModulatedValue (5000.0);
    knob.setSize (72, 92);
    // The clip is the ring's bounds grown by 4 px on every side and rounded out to whole pixels.
    // reduceClipRegion intersects it with the image, so only that area is redrawn. The image below
    // is hard-coded to the knob's 72 × 92 size.
    const auto ring = knob.ringBounds().expanded (4.0f).getSmallestIntegerContainer();
    juce::Image image (juce::Image::ARGB, 72, 92, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (ring);
        knob.paintEntireComponent (g, true);
    }
}
BENCHMARK (BM_PaintRingKnobModulationOnly)->Unit (benchmark::kMicrosecond);

void BM_PaintMiniKnob (benchmark::State& state)
{
    mup::bench::needInterface();
    mup::ui::RingKnob knob ("Mix");
    // No range is set, so 0.3 is read against the knob's default range.
    knob.setMini (true);
    knob.setValue (0.3, juce::dontSendNotification);
    knob.setSize (120, 40);
    paintRepeatedly (state, knob);
}
BENCHMARK (BM_PaintMiniKnob)->Unit (benchmark::kMicrosecond);

void BM_PaintSegmentedControl (benchmark::State& state)
{
    mup::bench::needInterface();
    mup::ui::SegmentedControl segments ({ "Up", "Down", "Random" }, 1);
    segments.setSize (300, 28);
    paintRepeatedly (state, segments);
}
BENCHMARK (BM_PaintSegmentedControl)->Unit (benchmark::kMicrosecond);

void BM_PaintSelectBox (benchmark::State& state)
{
    mup::bench::needInterface();
    mup::ui::SelectBox box;
    box.addItemList ({ "IAC Bus 1", "Network Session" }, 1);
    box.setSelectedId (1, juce::dontSendNotification);
    box.setSize (180, 28);
    paintRepeatedly (state, box);
}
BENCHMARK (BM_PaintSelectBox)->Unit (benchmark::kMicrosecond);

void BM_PaintRuledButton (benchmark::State& state)
{
    mup::bench::needInterface();
    mup::ui::RuledButton button ("Save");
    button.setPrimary (true);
    button.setSize (90, 28);
    paintRepeatedly (state, button);
}
BENCHMARK (BM_PaintRuledButton)->Unit (benchmark::kMicrosecond);

void BM_PaintSwitchToggle (benchmark::State& state)
{
    mup::bench::needInterface();
    mup::ui::SwitchToggle toggle ("Glide");
    toggle.setKeyHint ("G");
    toggle.setToggleState (true, juce::dontSendNotification);
    toggle.setSize (140, 24);
    paintRepeatedly (state, toggle);
}
BENCHMARK (BM_PaintSwitchToggle)->Unit (benchmark::kMicrosecond);

void BM_PaintValueStepper (benchmark::State& state)
{
    mup::bench::needInterface();
    mup::ui::ValueStepper stepper;
    // The value 64 sits mid-range, so neither end of 0..127 is hit.
    stepper.setRange (0, 127);
    stepper.setValue (64, juce::dontSendNotification);
    stepper.setSize (124, 28);
    paintRepeatedly (state, stepper);
}
BENCHMARK (BM_PaintValueStepper)->Unit (benchmark::kMicrosecond);

void BM_PaintRefreshButton (benchmark::State& state)
{
    mup::bench::needInterface();
    mup::ui::RefreshButton button;
    button.setSize (28, 28);
    paintRepeatedly (state, button);
}
BENCHMARK (BM_PaintRefreshButton)->Unit (benchmark::kMicrosecond);

void BM_PaintCard (benchmark::State& state)
{
    mup::bench::needInterface();
    // No component is involved: the card helpers draw straight into the image.
    juce::Image image (juce::Image::ARGB, 300, 200, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        mup::ui::card::drawCard (g, { 0, 0, 300, 200 });
        // drawTitle returns the width the title took. The caption starts 8 px past the title's
        // right edge; for example, a 110 px title puts the caption at x = 14 + 110 + 8 = 132.
        const float w = mup::ui::card::drawTitle (g, "Program change", { 14, 0, 200, 40 });
        mup::ui::card::drawCaption (g, "bank msb", { 14 + w + 8, 0, 100, 40 });
    }
}
BENCHMARK (BM_PaintCard)->Unit (benchmark::kMicrosecond);

} // namespace
