// Shared by the Scale and Palette tab tests: a chord details panel walked through every inversion of
// a few chords, in every octave each inversion sounds whole in, reached through every mix of base
// octave and inversion carry; at each stop both octave arrows, and the page's octave keys, are
// checked against what they do to the notes. Header only: it needs the chord details, which the
// kit itself does not link.
#pragma once

#include "ui/UiTestKit.h"
#include "ui/browser/ChordDetails.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace mup::test::ui
{

/** A chord the sweep walks: a triad, a seventh and a wide chord that cannot reach octave 7 whole in
    every inversion. */
struct SweptChord
{
    const char* root;
    const char* quality;
};
inline constexpr SweptChord kOctaveSweepChords[] = { { "A", "m" }, { "A", "m7" }, { "B", "13" } };

/** Sweeps `details`, which must be showing in a window. `pressOctaveKey` (delta) presses the page's
    octave key downward (−1) or upward (+1), as a user would. An arrow (and its key) is on exactly
    where every note of the result stays within octave 2 and B8 and the octave within 2..7; then it
    moves every note by an octave and the octave shown by one, and the inversion stays. A key press
    where the arrow is off changes nothing. */
inline void sweepOctaveArrows (mup::ui::ChordDetails& details, const std::function<void (int)>& pressOctaveKey)
{
    constexpr int lowestOctave = 2, highestOctave = 7, highestNote = 119;
    const auto shift = [] (std::vector<int> notes, int semitones) {
        for (auto& n : notes)
            n += semitones;
        return notes;
    };

    for (const auto& chord : kOctaveSweepChords)
    {
        details.setChord (chord.root, chord.quality, {}, "C", "Major", 0, false);
        const int n = details.maxInversion();
        ASSERT_GE (n, 3) << chord.root << chord.quality;
        for (int inversion = 0; inversion < n; ++inversion)
            for (int base = lowestOctave; base <= highestOctave; ++base)
                for (int octave = lowestOctave; octave <= highestOctave; ++octave)
                {
                    const int step = inversion + n * (octave - base);
                    const auto where = std::string (chord.root) + chord.quality + " inversion " + std::to_string (inversion)
                                       + " octave " + std::to_string (octave) + " from base " + std::to_string (base);
                    const auto restore = [&] { details.restoreVoicing (step, base, false); };
                    restore();
                    const auto before = details.voicingMidiNotes();
                    ASSERT_EQ ((int) before.size(), n) << where;
                    if (details.effectiveMidiOctave() != octave)
                    {
                        // Not reachable: this inversion passes B8 there, so it sounds lower.
                        const int below = octave - details.effectiveMidiOctave();
                        EXPECT_GT (below, 0) << where;
                        EXPECT_GT (before.back() + 12 * below, highestNote) << where;
                        continue;
                    }
                    ASSERT_EQ (details.voicingState().inversionStep, step) << where;
                    ASSERT_EQ (details.voicingState().baseOctave, base) << where;
                    ASSERT_EQ (details.octaveStepper().value.getText(), juce::String (octave)) << where;

                    for (const int delta : { -1, 1 })
                    {
                        const auto what = where + (delta < 0 ? ", down" : ", up");
                        const int target = octave + delta;
                        const bool fits = target >= lowestOctave && target <= highestOctave
                                          && before.back() + 12 * delta <= highestNote;
                        auto& arrow = delta < 0 ? details.octaveStepper().previous : details.octaveStepper().next;
                        EXPECT_EQ (arrow.isEnabled(), fits) << what;

                        const auto expectMoved = [&] (const char* by) {
                            EXPECT_EQ (details.voicingMidiNotes(), shift (before, 12 * delta)) << what << " by " << by;
                            EXPECT_EQ (details.effectiveMidiOctave(), target) << what << " by " << by;
                            EXPECT_EQ (details.octaveStepper().value.getText(), juce::String (target)) << what << " by " << by;
                            EXPECT_EQ (details.inversion(), inversion) << what << " by " << by;
                        };
                        if (fits)
                        {
                            click (arrow, centreOf (arrow));
                            expectMoved ("the arrow");
                            restore();
                        }
                        pressOctaveKey (delta);
                        if (fits)
                        {
                            expectMoved ("the key");
                        }
                        else
                        {
                            EXPECT_EQ (details.voicingMidiNotes(), before) << what << " by the key";
                            EXPECT_EQ (details.voicingState().inversionStep, step) << what << " by the key";
                            EXPECT_EQ (details.voicingState().baseOctave, base) << what << " by the key";
                        }
                        restore();
                    }
                }
    }
}

} // namespace mup::test::ui
