// One song section as the section lane edits it: a named run of bars, its chords in beats, and
// the cadence its last bar aims for; also the runs of free beats a chord can be dropped into.
#pragma once

#include "ui/controls/LaneChord.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace mup::ui
{

struct SongSection
{
    /** A run of free beats inside one bar. */
    struct Slot
    {
        int start = 0;
        int length = 0;

        bool operator== (const Slot&) const = default;
    };

    static constexpr int beatsPerBar = 4;
    /** Beat positions closer than this are the same position. */
    static constexpr double tolerance = 1e-6;
    /** Far beyond any song, and small enough that beat counts and lane heights stay exact ints. */
    static constexpr int maxBars = 1024;

    juce::String name { "Verse" };
    int bars = 4;
    std::vector<LaneChord> chords; // in insertion order; ids unique
    int goal = 0;                  // 0 none, 1 "Home", 2 "Lift", 3 "Tension"; other values show as "Home"
    juce::String goalLabel;        // appended to the goal tag

    /** The bar count the lane works with: at least 1, at most `maxBars`. */
    static int clampBars (int bars);
    /** Beats in the section (4 a bar), from the clamped bar count. */
    int totalBeats() const;

    /** Free beats in runs that never cross a bar line, covering every free beat once. A beat that
        a chord covers only in part is not free. */
    std::vector<Slot> openSlots() const;

    /** The chord with the id (the last one, should ids repeat), or null. */
    const LaneChord* findChord (int id) const;
    LaneChord* findChord (int id);
};

} // namespace mup::ui
