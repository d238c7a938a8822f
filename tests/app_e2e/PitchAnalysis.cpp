/*
 * Measures the level at each MIDI note's fundamental with one Hann-windowed Goertzel pass per
 * note, in dB below the loudest note of the range, then judges those levels against an expected
 * chord. soundsNotes gathers every fault before it answers, and on failure it adds the whole table
 * of levels, with the expected notes starred.
 */
#include "PitchAnalysis.h"

#include "SignalMeasure.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <sstream>

namespace mup::app::e2e
{
namespace
{
constexpr double kLoudestRangeDb = 30.0;
constexpr double kAboveNeighboursDb = 6.0;
constexpr double kAboveOthersDb = 8.0;
constexpr double kBelowParentDb = 3.0;
constexpr int kSeparableFrom = 48; // C3: below it a semitone is under 7 Hz wide
// Harmonics 2 to 8 are the overtones considered when a stray note may belong to a chord note.
constexpr int kHighestOvertone = 8;

double goertzelPower (const std::vector<float>& samples, const std::vector<double>& window, double frequency,
                      double sampleRate)
{
    const double coefficient = 2.0 * std::cos (2.0 * std::numbers::pi * frequency / sampleRate);
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        const double s0 = samples[i] * window[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Returns the squared magnitude at that frequency, unnormalised, because only ratios between
    // notes are used.
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

/** The loudest of the notes that have the note among their overtones (within a third of a
    semitone); nothing when none has. */
std::optional<double> loudestParent (int note, const std::vector<int>& notes, const NoteLevels& levels)
{
    std::optional<double> loudest;
    for (const int n : notes)
        for (int k = 2; k <= kHighestOvertone; ++k)
            if (std::abs (n + 12.0 * std::log2 (k) - note) < 0.34)
                loudest = std::max (loudest.value_or (-400.0), levels[n]);
    return loudest;
}

bool contains (const std::vector<int>& notes, int note)
{
    return std::find (notes.begin(), notes.end(), note) != notes.end();
}

std::string noteName (int note)
{
    static const char* names[] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // MIDI 60 comes out as "C4 (60)".
    return names[note % 12] + std::to_string (note / 12 - 1) + " (" + std::to_string (note) + ")";
}
} // namespace

NoteLevels noteLevels (const std::vector<float>& samples, double sampleRate)
{
    NoteLevels levels;
    // Notes outside the range, and input too short to window, stay at -400 dB.
    levels.db.fill (-400.0);
    // The window divides by size-1, so it needs at least two samples.
    if (samples.size() < 2)
        return levels;

    std::vector<double> window (samples.size());
    for (std::size_t i = 0; i < window.size(); ++i)
        window[i] = 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * static_cast<double> (i) / static_cast<double> (window.size() - 1));

    std::array<double, 128> power {};
    // The tiny floor avoids dividing by zero. On silence every level becomes 10·log10(1e-40) =
    // -400 dB, equal to its neighbours, so the neighbour test fails it.
    double loudest = 1.0e-30;
    for (int n = NoteLevels::lowest; n <= NoteLevels::highest; ++n)
    {
        power[static_cast<std::size_t> (n)] = goertzelPower (samples, window, mup::test::noteHz (n), sampleRate);
        loudest = std::max (loudest, power[static_cast<std::size_t> (n)]);
    }
    for (int n = NoteLevels::lowest; n <= NoteLevels::highest; ++n)
        levels.db[static_cast<std::size_t> (n)] = 10.0 * std::log10 (power[static_cast<std::size_t> (n)] / loudest + 1.0e-40);
    return levels;
}

::testing::AssertionResult soundsNotes (const NoteLevels& levels, const std::vector<int>& expected)
{
    std::ostringstream faults;
    if (expected.empty())
        return ::testing::AssertionFailure() << "no notes expected";

    double weakest = 0.0;
    double strongest = -400.0;
    // For expected {48,59,60,64,67}, lowSeparable is 48 and highest is 67, so the later scan
    // covers notes 48 to 79.
    int lowSeparable = NoteLevels::highest, highest = kSeparableFrom;
    for (const int e : expected)
    {
        weakest = std::min (weakest, levels[e]);
        strongest = std::max (strongest, levels[e]);
        if (e >= kSeparableFrom)
            lowSeparable = std::min (lowSeparable, e);
        highest = std::max (highest, e);
    }

    for (const int e : expected)
    {
        if (levels[e] < strongest - kLoudestRangeDb)
            faults << "  " << noteName (e) << " is " << -levels[e] << " dB down, too weak\n";
        // A neighbour that is itself expected is exempt, as with 59 and 60.
        for (const int neighbour : { e - 1, e + 1 })
            if (! contains (expected, neighbour) && levels[e] < levels[neighbour] + kAboveNeighboursDb)
                faults << "  " << noteName (e) << " (" << levels[e] << " dB) does not stand out from "
                       << noteName (neighbour) << " (" << levels[neighbour] << " dB)\n";
    }

    for (int n = std::max (kSeparableFrom, lowSeparable - 2); n <= std::min (NoteLevels::highest, highest + 12); ++n)
    {
        if (contains (expected, n))
            continue;
        // An overtone of a chord note is not a note of its own unless it is nearly as loud as it.
        if (const auto parent = loudestParent (n, expected, levels))
        {
            // An overtone passes if it is more than 3 dB below its loudest parent.
            if (levels[n] > *parent - kBelowParentDb)
                faults << "  " << noteName (n) << " sounds too (" << levels[n] << " dB, louder than an overtone of "
                       << *parent << " dB)\n";
        }
        else if (levels[n] > weakest - kAboveOthersDb)
        {
            faults << "  " << noteName (n) << " sounds too (" << levels[n] << " dB, the weakest expected note "
                   << weakest << " dB)\n";
        }
    }

    // An empty fault stream means every check passed.
    if (faults.tellp() == 0)
        return ::testing::AssertionSuccess();

    std::ostringstream all;
    for (int n = NoteLevels::lowest; n <= NoteLevels::highest; ++n)
        all << noteName (n) << (contains (expected, n) ? "*" : "") << " " << std::lround (levels[n]) << "  ";
    return ::testing::AssertionFailure() << "\n"
                                         << faults.str() << "levels (dB, * expected): " << all.str();
}

} // namespace mup::app::e2e
