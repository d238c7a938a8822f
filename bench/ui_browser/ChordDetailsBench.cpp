// What one chord change costs in the chord details: a new root through setChord (guitar shape
// ranking, auto inversion from the previous voicing, labels, band, piano, figures) and the
// relayout that follows, in the Scale tab's cards layout; and the voicing arithmetic alone.
#include "BenchKit.h"
#include "ui/browser/ChordDetails.h"
#include "ui/browser/ChordVoicing.h"

#include <benchmark/benchmark.h>

namespace
{

using mup::bench::needInterface;

// The root and quality arrays are indexed with i % 12 and i % 4. Since 4 divides 12, each root
// always gets the same quality (C with maj7, F with m7, Bb with 7, Eb with m7b5, and so on), so
// twelve distinct chords repeat in a fixed cycle.
const char* const kRoots[] = { "C", "F", "Bb", "Eb", "Ab", "Db", "F#", "B", "E", "A", "D", "G" };
const char* const kQualities[] = { "maj7", "m7", "7", "m7b5" };

void BM_ChordChangeThroughTheDetails (benchmark::State& state)
{
    needInterface();
    mup::ui::ChordDetails details;
    details.setCardsMode (true, 96);
    details.setSize (1098, 775);
    size_t i = 0;
    for (auto _ : state)
    {
        // The root changes on every iteration, so no call repeats the chord already held.
        details.setChord (kRoots[i % 12], kQualities[i % 4], {}, "C", "Major", 0, true);
        details.layoutPanel();
        ++i;
        // Reading the voicing's data pointer keeps the result of the change in use.
        benchmark::DoNotOptimize (details.voicingMidiNotes().data());
    }
    state.SetLabel ("us per chord change with relayout");
}
BENCHMARK (BM_ChordChangeThroughTheDetails)->Unit (benchmark::kMicrosecond);

// This is the same loop with the layout step removed. Subtracting its time from the previous
// benchmark's gives the relayout share of a chord change.
void BM_ChordChangeWithoutRelayout (benchmark::State& state)
{
    needInterface();
    mup::ui::ChordDetails details;
    details.setCardsMode (true, 96);
    details.setSize (1098, 775);
    size_t i = 0;
    for (auto _ : state)
    {
        details.setChord (kRoots[i % 12], kQualities[i % 4], {}, "C", "Major", 0, true);
        ++i;
    }
    state.SetLabel ("us per setChord");
}
BENCHMARK (BM_ChordChangeWithoutRelayout)->Unit (benchmark::kMicrosecond);

void BM_CardsRelayout (benchmark::State& state)
{
    needInterface();
    mup::ui::ChordDetails details;
    details.setCardsMode (true, 96);
    details.setSize (1098, 775);
    // The chord and the size never change here, so each call lays out the same panel again.
    for (auto _ : state)
        details.layoutPanel();
    state.SetLabel ("us per cards layout");
}
BENCHMARK (BM_CardsRelayout)->Unit (benchmark::kMicrosecond);

void BM_AutoInversionOfAThirteenth (benchmark::State& state)
{
    mup::ui::AutoInversionRequest request;
    // The target is rooted on pitch class 7 with seven intervals reaching 21 semitones. Its
    // reference is a seven-note voicing rooted on pitch class 0, so the choice has to move from
    // one root to another.
    request.rootPc = 7;
    request.intervals = { 0, 4, 7, 10, 14, 17, 21 };
    request.referenceNotes = { 48, 55, 60, 64, 67, 71, 74 };
    request.referenceRootPc = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize (mup::ui::chooseAutoInversion (request));
    state.SetLabel ("us per choice: 7 octaves x 7 inversions");
}
BENCHMARK (BM_AutoInversionOfAThirteenth)->Unit (benchmark::kMicrosecond);

} // namespace
