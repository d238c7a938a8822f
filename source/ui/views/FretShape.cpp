/*
 * Reduces a string-to-fret shape to the fret windows the fret views draw and the pitch classes
 * they label. spanOf gathers open and fretted extremes, skipping unset and negative frets, and
 * both window functions start from it.
 */
#include "ui/views/FretShape.h"

#include <algorithm>

namespace mup
{

namespace
{

struct ShapeSpan
{
    bool hasOpen = false;
    int minFret = 0; // smallest fretted value, 0 when none
    int maxFret = 0;
};

ShapeSpan spanOf (const FretShape& shape)
{
    ShapeSpan span;
    for (const auto& [string, fret] : shape)
    {
        if (! fret.has_value() || *fret < 0)
            continue;
        if (*fret == 0)
        {
            span.hasOpen = true;
            continue;
        }
        span.minFret = span.minFret == 0 ? *fret : std::min (span.minFret, *fret);
        span.maxFret = std::max (span.maxFret, *fret);
    }
    return span;
}

} // namespace

FretShape keepGuitarStrings (const FretShape& shape)
{
    FretShape kept;
    for (const auto& [string, fret] : shape)
        if (string >= 0 && string <= 5)
            kept.emplace (string, fret);
    return kept;
}

// Four frets from the start are drawn. Open strings keep the nut while the highest fret is at most
// 3; otherwise the window ends at the highest fret. Example: {5, 7, 8} starts at 5; {3, 8} starts
// at 5, leaving fret 3 outside.
int chordBoxStartFret (const FretShape& shape)
{
    const auto span = spanOf (shape);
    if (span.maxFret < 1)
        return 0;
    if (span.hasOpen)
        return span.maxFret <= 3 ? 0 : span.maxFret - 3;
    const int lo = std::max (span.minFret, 1);
    return span.maxFret - lo < 4 ? lo : span.maxFret - 3;
}

FretRange computeFretRange (const FretShape& shape, int w)
{
    const auto span = spanOf (shape);
    if (span.maxFret < 1)
        return { 0, w };

    int start = 0;
    if (span.hasOpen)
    {
        start = span.maxFret < w ? 0 : span.maxFret - w + 1;
    }
    else
    {
        const int lo = std::max (span.minFret, 1);
        start = span.maxFret - lo < w ? lo : std::max (span.maxFret - w + 1, 1);
    }
    // At least min(w, 4) frets and at most w: w = 12 with frets {5, 7} gives {5, 4}.
    const int count = std::min (std::max (std::clamp (w, 1, 4), span.maxFret - start + 1), w);
    return { start, count };
}

int fretPitchClass (int string, int fret)
{
    if (string < 0 || string > 5 || fret < 0)
        return -1;
    return (FretboardConstants::openPitches[(size_t) string] + fret) % 12;
}

} // namespace mup
