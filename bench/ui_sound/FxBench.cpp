// Costs of the FX page's heavy paths: one reverb study (the default sound and the worst case: the
// longest render), the time the message thread is blocked by a reverb card's first picture (a study
// on the spot), the whole paints of the cards that animate at 60 Hz, and one frame of their
// animations as the window paints it (the area a tick repaints, painted over the last picture) with
// the start sound's settings, at the window's own scale and at the scale of a 1280 x 800 screen.
#include "BenchKit.h"
#include "ui/sound/AnalogDelayCard.h"
#include "ui/sound/ChorusCard.h"
#include "ui/sound/DigitalDelayCard.h"
#include "ui/sound/ReverbCard.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{

using mup::bench::needInterface;

double percentile95 (const std::vector<double>& v)
{
    auto sorted = v;
    std::sort (sorted.begin(), sorted.end());
    return sorted[(size_t) std::min<double> ((double) sorted.size() - 1.0, std::ceil (0.95 * (double) sorted.size()) - 1.0)];
}

void BM_ReverbStudy (benchmark::State& state)
{
    mup::dsp::Reverb reverb;
    reverb.prepare (mup::ui::ReverbCard::kAnalysisRate);
    const bool worst = state.range (0) == 1;
    // Default: the card's initial knobs and their span; worst: the longest render and span.
    using Settings = mup::ui::ReverbCard::Settings;
    const Settings settings = worst ? Settings { 100.0, 20.0, 250.0, 20000.0, 20.0 } : Settings { 60.0, 2.5, 20.0, 7000.0, 120.0 };
    const float seconds = worst ? 14.0f : 3.145f;
    for (auto _ : state)
        benchmark::DoNotOptimize (mup::ui::ReverbCard::computeAnalysis (reverb, settings, seconds));
    state.SetLabel (worst ? "worst (20 s render)" : "default");
}
BENCHMARK (BM_ReverbStudy)
    ->Arg (0)
    ->Arg (1)
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1)
    ->Repetitions (15)
    ->ComputeStatistics ("p95", percentile95)
    ->ReportAggregatesOnly (true);

void BM_ReverbFirstPictureBlocks (benchmark::State& state)
{
    needInterface();
    juce::Image image (juce::Image::ARGB, 820, 336, true);
    for (auto _ : state)
    {
        state.PauseTiming();
        auto card = std::make_unique<mup::ui::ReverbCard>();
        card->setSize (820, 336);
        state.ResumeTiming();
        juce::Graphics g (image);
        card->paintEntireComponent (g, false);
        state.PauseTiming();
        card.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_ReverbFirstPictureBlocks)
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1)
    ->Repetitions (10)
    ->ComputeStatistics ("p95", percentile95)
    ->ReportAggregatesOnly (true);

template <typename Card>
void paintCard (benchmark::State& state, Card& card)
{
    juce::Image image (juce::Image::ARGB, card.getWidth(), card.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        card.paintEntireComponent (g, false);
    }
}

void BM_DigitalDelayCardPaint (benchmark::State& state)
{
    needInterface();
    mup::ui::DigitalDelayCard card;
    card.setSize (440, 332);
    card.noteHit (1.0f);
    paintCard (state, card);
}
BENCHMARK (BM_DigitalDelayCardPaint)->Unit (benchmark::kMicrosecond);

void BM_AnalogDelayCardPaint (benchmark::State& state)
{
    needInterface();
    mup::ui::AnalogDelayCard card;
    card.setSize (440, 332);
    card.noteHit (1.0f);
    paintCard (state, card);
}
BENCHMARK (BM_AnalogDelayCardPaint)->Unit (benchmark::kMicrosecond);

void BM_ChorusCardPaint (benchmark::State& state)
{
    needInterface();
    mup::ui::ChorusCard card;
    card.setSize (440, 332);
    card.setVoices (4, juce::dontSendNotification);
    card.noteHit (1.0f);
    paintCard (state, card);
}
BENCHMARK (BM_ChorusCardPaint)->Unit (benchmark::kMicrosecond);

/** One frame: the card painted with the area its tick repaints as the clip, at the scale of the
    benchmark's argument (in hundredths; the page at 1280 x 800 is shown at 0.80 of its size) and
    with the fraction of a pixel such a scale leaves at the card's origin. */
template <typename Card>
void paintFrames (benchmark::State& state, Card& card)
{
    const float scale = (float) state.range (0) / 100.0f;
    const auto transform = juce::AffineTransform::scale (scale).translated (scale < 1.0f ? 0.37f : 0.0f, scale < 1.0f ? 0.61f : 0.0f);
    juce::Image image (juce::Image::ARGB, (int) std::ceil ((float) card.getWidth() * scale) + 1,
                       (int) std::ceil ((float) card.getHeight() * scale) + 1, true);
    {
        juce::Graphics g (image);
        g.addTransform (transform);
        card.paintEntireComponent (g, false);
    }
    const auto area = card.getAnimatedArea().toFloat().transformedBy (transform).getSmallestIntegerContainer();
    for (auto _ : state)
    {
        image.clear (area);
        juce::Graphics g (image);
        g.reduceClipRegion (area);
        g.addTransform (transform);
        card.paintEntireComponent (g, false);
    }
}

void BM_ChorusCardFrame (benchmark::State& state)
{
    needInterface();
    // The start sound's chorus on the card at the page's design width (two columns).
    mup::ui::ChorusCard card;
    card.setSize (574, 332);
    card.setVoices (4, juce::dontSendNotification);
    card.rateKnob.setValue (2.0, juce::dontSendNotification);
    card.depthKnob.setValue (2.7, juce::dontSendNotification);
    card.widthKnob.setValue (100.0, juce::dontSendNotification);
    card.mixKnob.setValue (35.0, juce::dontSendNotification);
    card.setPhase (0.3);
    paintFrames (state, card);
}
BENCHMARK (BM_ChorusCardFrame)->ArgName ("scale_pct")->Arg (100)->Arg (80)->Unit (benchmark::kMicrosecond);

void BM_AnalogDelayCardFrame (benchmark::State& state)
{
    needInterface();
    mup::ui::AnalogDelayCard card;
    card.setSize (574, 332);
    card.mixKnob.setValue (35.0, juce::dontSendNotification);
    paintFrames (state, card);
}
BENCHMARK (BM_AnalogDelayCardFrame)->ArgName ("scale_pct")->Arg (100)->Arg (80)->Unit (benchmark::kMicrosecond);

} // namespace
