// The cost of printing a chord sheet: a 35-chord sheet with its legend to a PDF (three Letter pages
// of 300-dpi pictures; time, size and peak memory), one page rendered and one deflated, and one page
// as a 200-dpi PNG.
#include "BenchKit.h"
#include "ui/palette/ChordSheet.h"
#include "ui/palette/ChordSheetWriters.h"
#include "ui/palette/detail/ChordSheetDeflate.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace mup::chords
{
namespace
{
/** The interface as in the application and a 35-chord sheet, once for the process. */
struct Printing
{
    Printing()
    {
        mup::bench::needInterface();

        static const char* roots[] = { "C", "G", "D", "A", "E", "B", "F#", "Db", "Ab", "Eb", "Bb", "F" };
        static const char* qualities[] = { "M", "m", "7", "maj7", "m7", "dim", "sus4" };
        sheet.title = "Benchmark";
        sheet.subtitle = "C Major";
        for (int i = 0; i < 35; ++i)
        {
            const std::string root = roots[i % 12], quality = qualities[i % 7];
            sheet.entries.push_back (makeChordSheetEntry (root, quality, i % 3, root + quality, "IV", "Lift", juce::Colour (0xFF3A7BD5), "sharp"));
        }
        sheet.keys.resize (17);
        for (std::size_t k = 0; k < 17; k += 2)
            sheet.keys[k] = { "C", "I", juce::Colour (0xFFE0533D), true };
    }

    ChordSheet sheet;
};

Printing& printing()
{
    static Printing p;
    return p;
}

long statusKiB (const char* field)
{
    std::ifstream status ("/proc/self/status");
    for (std::string line; std::getline (status, line);)
        if (line.rfind (field, 0) == 0)
            return std::stol (line.substr (std::strlen (field)));
    return 0;
}

/** Run in a child of this benchmark started with glibc's mmap threshold fixed at 1 MiB: every
    large block then has its own mapping that goes back when freed, so the resident size follows
    what the writer holds, not what the allocator keeps from earlier pages or benchmarks. */
void pdfPeakMemoryChild (benchmark::State& state)
{
    const auto& sheet = printing().sheet;
    benchmark::DoNotOptimize (renderChordSheetPage (sheet, 0, SheetPaper::Letter, 300)); // glyph caches warm
    long peak = 0;
    for (auto _ : state)
    {
        std::ofstream ("/proc/self/clear_refs") << "5"; // the high-water mark starts again from here
        const long before = statusKiB ("VmRSS:");
        benchmark::DoNotOptimize (chordSheetPdfBytes (sheet, SheetPaper::Letter));
        peak = statusKiB ("VmHWM:") - before;
    }
    state.counters["peak_KiB"] = (double) peak;
}
// Only in that child, so a plain run lists the figures that matter.
[[maybe_unused]] const auto* childOnly = std::getenv ("MUP_PDF_PEAK_CHILD") != nullptr
                                             ? benchmark::RegisterBenchmark ("pdfPeakMemoryChild", pdfPeakMemoryChild) -> Iterations (1)
                                             : nullptr;

/** The child's figure in MiB, or -1 when it could not be had. */
double pdfPeakMemoryMiB()
{
    juce::ChildProcess child;
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    setenv ("MALLOC_MMAP_THRESHOLD_", "1048576", 1);
    setenv ("MUP_PDF_PEAK_CHILD", "1", 1);
    const bool started = child.start (juce::StringArray { self, "--benchmark_filter=^pdfPeakMemoryChild", "--benchmark_format=json" });
    unsetenv ("MALLOC_MMAP_THRESHOLD_");
    unsetenv ("MUP_PDF_PEAK_CHILD");
    if (! started)
        return -1.0;
    const auto output = child.readAllProcessOutput();
    const auto at = output.indexOf ("\"peak_KiB\":");
    return at < 0 ? -1.0 : output.substring (at + 11).trim().getDoubleValue() / 1024.0;
}

void pdfOf35Chords (benchmark::State& state)
{
    const auto& sheet = printing().sheet;
    benchmark::DoNotOptimize (renderChordSheetPage (sheet, 0, SheetPaper::Letter, 300)); // glyph caches warm
    std::size_t size = 0;
    for (auto _ : state)
    {
        const auto bytes = chordSheetPdfBytes (sheet, SheetPaper::Letter);
        size = bytes.size();
        benchmark::DoNotOptimize (bytes.data());
    }
    state.counters["pages"] = chordSheetPageCount (sheet, SheetPaper::Letter);
    state.counters["bytes"] = (double) size;
    state.counters["peak_MiB"] = pdfPeakMemoryMiB();
}
BENCHMARK (pdfOf35Chords)->Unit (benchmark::kMillisecond)->Iterations (3);

void renderPage300 (benchmark::State& state)
{
    const auto& sheet = printing().sheet;
    for (auto _ : state)
        benchmark::DoNotOptimize (renderChordSheetPage (sheet, 0, SheetPaper::Letter, 300));
}
BENCHMARK (renderPage300)->Unit (benchmark::kMillisecond);

void deflatePage300 (benchmark::State& state)
{
    const auto page = renderChordSheetPage (printing().sheet, 0, SheetPaper::Letter, 300);
    std::string out;
    for (auto _ : state)
    {
        out.clear();
        benchmark::DoNotOptimize (detail::deflatePixels (page, out));
    }
    state.counters["bytes"] = (double) out.size();
}
BENCHMARK (deflatePage300)->Unit (benchmark::kMillisecond);

void pngPage200 (benchmark::State& state)
{
    const auto& sheet = printing().sheet;
    std::size_t size = 0;
    for (auto _ : state)
    {
        const auto page = renderChordSheetPage (sheet, 0, SheetPaper::Letter, 200);
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (page, png);
        size = png.getDataSize();
    }
    state.counters["bytes"] = (double) size;
}
BENCHMARK (pngPage200)->Unit (benchmark::kMillisecond);

} // namespace
} // namespace mup::chords
