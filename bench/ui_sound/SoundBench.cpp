// Costs of the Sound page's busiest paths: the output scope's refresh and paint, which run 30 times
// a second while the page shows (time per frame and heap allocations per frame), the filter card's
// paint (201 response points), and the page's layout.
#include "BenchKit.h"
#include "synth/SynthCore.h"
#include "ui/sound/FilterCard.h"
#include "ui/sound/OutputScopeCard.h"
#include "ui/sound/SoundPane.h"

#if MUP_COUNT_ALLOCATIONS
#include "AllocationCounter.h"
#endif

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using mup::SynthCore;

namespace
{

using mup::bench::needInterface;

/** A synthesizer that has played a chord for a quarter of a second, so its output taps are full. */
std::unique_ptr<SynthCore> soundingSynth()
{
    auto synth = std::make_unique<SynthCore>();
    synth->prepare (48000.0f);
    const std::vector<int> notes { 48, 60, 64, 67 };
    synth->playChordExplicit (notes, std::vector<float> (notes.size(), 1.0f), notes, false, true);
    std::vector<float> left (512), right (512);
    float* channels[] { left.data(), right.data() };
    // Twenty-four blocks of 512 frames make 12,288 samples, which is 0.256 s at the 48 kHz rate
    // prepared above.
    for (int i = 0; i < 24; ++i)
        synth->renderBlock (channels, 2, 512);
    return synth;
}

/** Allocations counted over the loop, reported per iteration (when the counter is linked). */
struct AllocationReport
{
#if MUP_COUNT_ALLOCATIONS
    // Counting starts when the report is constructed, so each benchmark declares it after its
    // warm-up and set-up, and only the timed loop's allocations are reported.
    mup::test::ScopedAllocationCounter counter;
#endif
    void report (benchmark::State& state)
    {
#if MUP_COUNT_ALLOCATIONS
        // The total counted since construction is divided by the loop's iterations; for example,
        // 3,000 allocations over 1,000 iterations report 3 per frame.
        state.counters["allocs_per_frame"] = benchmark::Counter ((double) counter.count() / (double) state.iterations());
#else
        (void) state;
#endif
    }
};

void BM_ScopeRefresh (benchmark::State& state)
{
    needInterface();
    auto synth = soundingSynth();
    mup::ui::OutputScopeCard scope;
    scope.setSize (351, 178);
    // The source captures the synthesizer by reference; it is declared before the scope, so it is
    // destroyed after it and outlives every call.
    scope.setSource ([&synth] (float* l, float* r, int n) { synth->copyOutput (l, r, n, true); });
    // Four warm-up frames run before timing and counting begin, so first-frame work stays out of
    // the measured loop.
    for (int i = 0; i < 4; ++i)
        scope.refresh();

    AllocationReport allocations;
    for (auto _ : state)
        scope.refresh();
    allocations.report (state);
    state.SetLabel ("one 30-Hz frame without paint");
}
BENCHMARK (BM_ScopeRefresh)->Unit (benchmark::kMicrosecond);

void BM_ScopeRefreshAndPaint (benchmark::State& state)
{
    needInterface();
    auto synth = soundingSynth();
    mup::ui::OutputScopeCard scope;
    scope.setSize (351, 178);
    scope.setSource ([&synth] (float* l, float* r, int n) { synth->copyOutput (l, r, n, true); });
    // A software image keeps the paint on the software renderer, and the one Graphics context
    // below is reused by every frame.
    juce::Image image (juce::Image::ARGB, scope.getWidth(), scope.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    for (int i = 0; i < 4; ++i)
    {
        scope.refresh();
        scope.paint (g);
    }

    AllocationReport allocations;
    for (auto _ : state)
    {
        scope.refresh();
        scope.paint (g);
        // Keeps the compiler from treating the painted pixels as unused and discarding the work.
        benchmark::ClobberMemory();
    }
    allocations.report (state);
    state.SetLabel ("one 30-Hz frame: refresh and paint (budget 33 ms)");
}
BENCHMARK (BM_ScopeRefreshAndPaint)->Unit (benchmark::kMicrosecond);

void BM_FilterCardPaint (benchmark::State& state)
{
    needInterface();
    mup::ui::FilterCard card;
    card.cutoffKnob.setValue (1800.0, juce::dontSendNotification);
    card.resonanceKnob.setValue (3.0, juce::dontSendNotification);
    card.setStyle (mup::dsp::FilterStyle::Ladder, juce::dontSendNotification);
    // The card is never resized here, so the image takes whatever size the card has after
    // construction.
    juce::Image image (juce::Image::ARGB, card.getWidth(), card.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // One paint before counting starts keeps first-paint work out of the measured loop.
    card.paint (g);

    AllocationReport allocations;
    for (auto _ : state)
    {
        card.paint (g);
        benchmark::ClobberMemory();
    }
    allocations.report (state);
    state.SetLabel ("400 x 326, 201 response points");
}
BENCHMARK (BM_FilterCardPaint)->Unit (benchmark::kMicrosecond);

void BM_SoundPageLayout (benchmark::State& state)
{
    needInterface();
    auto synth = std::make_unique<SynthCore>();
    mup::ui::SoundPane pane (*synth);
    // The height is fixed from the layout for 1100 and kept for both widths the loop alternates
    // between.
    pane.setSize (1100, pane.heightForWidth (1100));
    int width = 1100;
    for (auto _ : state)
    {
        // Setting the same size again would not lay the cards out anew, so the width toggles by
        // one pixel each iteration.
        width = width == 1100 ? 1101 : 1100; // a real change, so every card lays itself out
        pane.setSize (width, pane.getHeight());
        benchmark::ClobberMemory();
    }
    state.SetLabel ("resize: the grid and all eight cards");
}
BENCHMARK (BM_SoundPageLayout)->Unit (benchmark::kMicrosecond);

void BM_SoundPageLayoutFor (benchmark::State& state)
{
    needInterface();
    auto synth = std::make_unique<SynthCore>();
    mup::ui::SoundPane pane (*synth);
    for (auto _ : state)
        benchmark::DoNotOptimize (pane.layoutFor (1100, { 1, 0, 2 }));
    state.SetLabel ("the grid alone (the stage drag asks twice per move)");
}
BENCHMARK (BM_SoundPageLayoutFor)->Unit (benchmark::kMicrosecond);

} // namespace
