// Which pitches a recording holds: the level at the fundamental of every MIDI note in the range a
// chord sounds in, and the test of a recording against the notes a chord should sound.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace mup::app::e2e
{

/** The level at each note's fundamental in dB below the loudest note of the range. */
struct NoteLevels
{
    static constexpr int lowest = 24;  // C1
    static constexpr int highest = 96; // C7
    std::array<double, 128> db {};

    double operator[] (int note) const { return db[static_cast<std::size_t> (note)]; }
};

/** Hann-windowed Goertzel at the equal-tempered fundamentals (A4 = 440 Hz) of the range: one pass
    per note, cheap enough to judge a second of recording while the application plays. */
NoteLevels noteLevels (const std::vector<float>& samples, double sampleRate);

/** Whether the recording sounds exactly the expected notes: each one stands out from its
    neighbours and is no more than 30 dB below the loudest; every other note from C3 up, from just
    below the chord to an octave above it, stays well below the weakest of them, or, when it is an
    overtone of a chord note, below that note. Notes below C3 lie too close together for the second
    test and are held to the first alone. */
::testing::AssertionResult soundsNotes (const NoteLevels& levels, const std::vector<int>& expected);

} // namespace mup::app::e2e
