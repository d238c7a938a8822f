// The guitar vocabulary every fret view shares: the view options, the orientation, the open
// strings of standard tuning, the shape and highlight maps, and the fret windows of a shape.
// Strings are numbered 0 (low E) to 5 (high e) everywhere; mirroring changes only where a string
// is drawn.
#pragma once

#include "persistence/Prefs.h" // FretViewOptions

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <map>
#include <optional>
#include <utility>

namespace mup
{

/** String index → fret: 0 open, n ≥ 1 fretted at n, an empty value muted. A string without a key
    is not played either; views draw it like a muted string, but the difference is kept. */
using FretShape = std::map<int, std::optional<int>>;

/** Highlighted board positions, keyed by (string, fret). */
using FretHighlights = std::map<std::pair<int, int>, juce::Colour>;

/** The argument of the views' static sizing functions. */
enum class FretOrientation : int
{
    Horizontal = 0,
    Vertical = 1,
};

struct FretboardConstants
{
    /** Pitch classes of the open strings, low E first. */
    static constexpr std::array<int, 6> openPitches { 4, 9, 2, 7, 11, 4 };
    static constexpr std::array<const char*, 6> stringNames { "E", "A", "D", "G", "B", "e" };
};

struct FretRange
{
    int start = 0;
    int count = 0;

    bool operator== (const FretRange&) const = default;
};

/** The shape's keys 0..5; other keys are dropped. */
FretShape keepGuitarStrings (const FretShape& shape);

/** The first fret of the chord box's four-fret window (0: the nut is shown). */
int chordBoxStartFret (const FretShape& shape);

/** The window of `windowFrets` frets that shows a shape: {start fret, fret count}. */
FretRange computeFretRange (const FretShape& shape, int windowFrets);

/** Pitch class of a board position; −1 for a string outside 0..5 or a negative fret. */
int fretPitchClass (int string, int fret);

} // namespace mup
