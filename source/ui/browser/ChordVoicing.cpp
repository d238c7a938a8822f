/*
 * Turns a chord's root pitch class and interval list into ascending MIDI note stacks, and picks
 * inversions and octaves for them. stackChordMidisClose builds the close-position stack that the
 * other functions use. playableChordOctave and highestChordOctave shift that stack down by whole
 * octaves until it stays at or below kHighestChordNote. The step helpers split a signed inversion
 * step into an inversion index and an octave shift, using floor semantics. chooseAutoInversion
 * scores every inversion across seven octave offsets against a reference voicing and keeps the
 * cheapest. No state is shared: every function depends only on its arguments.
 */
#include "ui/browser/ChordVoicing.h"

#include "core/mup_notes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mup::ui
{

namespace
{

// Rounds toward negative infinity, not toward zero. For floorDivide (-1, 3), q is 0 and the
// remainder is -1 with differing signs, so the result is -1: step -1 of a triad lies one octave
// down.
int floorDivide (int a, int b)
{
    const int q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Result lies in 0..b-1 for positive b. For example, positiveMod (-1, 3) is 2.
int positiveMod (int a, int b)
{
    const int r = a % b;
    return r < 0 ? r + b : r;
}

/** Sum divided by count, truncated toward zero, as the costs are defined. */
int meanOf (const std::vector<int>& notes)
{
    // An empty list gives 0 rather than dividing by zero.
    if (notes.empty())
        return 0;
    // The sum is widened so that many large notes cannot overflow int.
    long long sum = 0;
    for (const int n : notes)
        sum += n;
    return (int) (sum / (long long) notes.size());
}

} // namespace

std::vector<int> stackChordMidisClose (int rootPc, const std::vector<int>& intervals, int inversion, int octave)
{
    const int n = (int) intervals.size();
    if (n == 0)
        return {};

    std::vector<int> stack;
    stack.reserve ((size_t) n);
    for (const int interval : intervals)
    {
        // Places the tone in the octave, where MIDI 12 * (octave + 1) is that octave's C. For a G
        // root (7) with interval 4 in octave 4: (11 mod 12) + 60 = 71.
        int note = positiveMod (rootPc + interval, 12) + 12 * (octave + 1);
        // Each tone is raised by octaves until it is above the previous tone, so the stack
        // strictly ascends. For G major in octave 4 (0, 4, 7): 67, 71, then 62 becomes 74.
        if (! stack.empty())
            while (note <= stack.back())
                note += 12;
        stack.push_back (note);
    }

    // Any inversion value is accepted; it is wrapped into 0..n-1.
    const int j = positiveMod (inversion, n);
    if (j > 0)
    {
        // Every tone below the new bass is raised above it, then the stack is re-sorted. For C
        // major in octave 4 at inversion 1: the bass is 64, 60 becomes 72, and the result is 64 67
        // 72.
        const int bass = stack[(size_t) j];
        for (int i = 0; i < j; ++i)
            while (stack[(size_t) i] <= bass)
                stack[(size_t) i] += 12;
        std::sort (stack.begin(), stack.end());
    }
    return stack;
}

int playableChordOctave (int rootPc, const std::vector<int>& intervals, int inversion, int octave)
{
    const auto stack = stackChordMidisClose (rootPc, intervals, inversion, octave);
    if (stack.empty() || stack.back() <= kHighestChordNote)
        return octave;
    // Adding 11 before dividing rounds the overshoot up to whole octaves. A top note of 122
    // overshoots by 3, so the octave drops by (3 + 11) / 12 = 1, and every note falls by 12.
    return octave - (stack.back() - kHighestChordNote + 11) / 12;
}

int highestChordOctave (int rootPc, const std::vector<int>& intervals, int inversion)
{
    // Starts from octave 7 and lets the playable shift lower it, but never below octave 2.
    return std::max (kLowestChordOctave, playableChordOctave (rootPc, intervals, inversion, kHighestChordOctave));
}

int inversionIndexFromStep (int step, int count)
{
    return count <= 0 ? 0 : positiveMod (step, count);
}

int inversionOctaveShiftFromStep (int step, int count)
{
    return count <= 0 ? 0 : floorDivide (step, count);
}

// Keeps the inversion part and clamps only the octave part. With count 3 and base 4: step 13 has
// shift 4, which is clamped to 3, giving 1 + 9 = 10.
int canonicalInversionStep (int step, int count, int baseOctave, int highestOctave)
{
    if (count <= 0)
        return 0;
    const int top = std::clamp (highestOctave, kLowestChordOctave, kHighestChordOctave);
    const int shift = std::clamp (floorDivide (step, count), kLowestChordOctave - baseOctave, top - baseOctave);
    return positiveMod (step, count) + count * shift;
}

int effectiveChordOctave (int step, int count, int baseOctave)
{
    return std::clamp (baseOctave + inversionOctaveShiftFromStep (step, count), kLowestChordOctave, kHighestChordOctave);
}

int rootPcForRoot (const juce::String& root)
{
    // An unrecognised name maps to pitch class 0.
    const auto pc = mup_note_to_pc (root.trim().toRawUTF8());
    return pc == MUP_PC_NONE ? 0 : (int) pc;
}

int pulledBaseOctave (int baseOctave, int preferredOctave, float speed)
{
    if (speed >= 1.0f)
        return std::clamp (preferredOctave, kLowestChordOctave, kHighestChordOctave);
    // std::round rounds halves away from zero. With speed 0.5, base 3 and preferred 6: 1.5 rounds
    // to 2, giving 5.
    const float move = std::round (speed * (float) (preferredOctave - baseOctave)); // halves away from zero
    return std::clamp (baseOctave + (int) move, kLowestChordOctave, kHighestChordOctave);
}

VoicingPosition voicingAtPosition (float position, int count)
{
    if (count <= 0)
        return {};
    // Six octaves of count steps each. With count 3, maxStep is 17; position 0.5 gives 8.5, which
    // rounds to 8, so the result is octave 2 + 8 / 3 = 4 and inversion 8 % 3 = 2.
    const int maxStep = 6 * count - 1;
    // Halves to even, like the slider's own rounding.
    const int k = std::clamp ((int) std::nearbyint (position * (float) maxStep), 0, maxStep);
    return { kLowestChordOctave + k / count, k % count };
}

AutoInversionChoice chooseAutoInversion (const AutoInversionRequest& request)
{
    const auto& intervals = request.intervals;
    const auto& reference = request.referenceNotes;
    const int n = (int) intervals.size();
    // Fewer than two tones, or no reference, returns the default choice: not weighed, cost
    // INT_MAX.
    if (n < 2 || reference.empty())
        return {};

    const int r = request.rootPc;
    const int q = request.referenceRootPc;
    const int referenceMean = meanOf (reference);

    // Estimates the octave offset that brings the root-position mean nearest the reference mean,
    // clamped to ±4. The search below spans that offset ±3. A reference mean 10 above the stack
    // mean gives round (0.83) = 1.
    const auto rootStack = stackChordMidisClose (r, intervals, 0, request.baseOctave);
    int shift = 0;
    if (! rootStack.empty())
        shift = std::clamp ((int) std::round ((double) (referenceMean - meanOf (rootStack)) / 12.0), -4, 4);

    // A root one to six semitones below the previous one: the bass may not drop under the new
    // root's own note, so a progression like F to C climbs to E G C instead of falling to G C E.
    const bool keepBassOverRoot = q >= 0 && q != r && positiveMod (q - r, 12) >= 1 && positiveMod (q - r, 12) <= 6;

    AutoInversionChoice best;
    // Tracks the winner's octave distance for the tie-break.
    int bestOctaveDistance = INT_MAX;
    for (int k = -3; k <= 3; ++k)
    {
        const int offset = k + shift;
        // Clamping can send several offsets to the same octave. Because only a strictly lower cost
        // replaces the winner, the first offset and inversion found keep ties.
        const int stepOctave = std::clamp (request.baseOctave + offset, kLowestChordOctave, kHighestChordOctave);

        for (int i = 0; i < n; ++i)
        {
            const int octave = playableChordOctave (r, intervals, i, stepOctave);
            // The new root's own note in the octave where this candidate actually sounds.
            const int rootNote = 12 * (octave + 1) + r;
            const int octaveDistance = std::abs (octave - request.preferredOctave);
            const int octavePenalty = (int) (request.correctionSpeed * (200.0f * (float) octaveDistance));
            const auto candidate = stackChordMidisClose (r, intervals, i, octave);
            if (candidate.empty())
                continue;
            const int low = candidate.front();
            if (keepBassOverRoot && low < rootNote)
                continue;

            // The bass counts fourfold. Upper voices are paired by index up to the shorter of the
            // two voicings. A bass under the root costs 8 per semitone, and the mean gap counts
            // twice. With speed 0.5, two octaves from the preferred one add 200.
            int cost = 4 * std::abs (low - reference.front());
            const size_t shared = std::min (candidate.size(), reference.size());
            for (size_t j = 1; j < shared; ++j)
                cost += std::abs (candidate[j] - reference[j]);
            if (low < rootNote)
                cost += 8 * (rootNote - low);
            cost += 2 * std::abs (meanOf (candidate) - referenceMean);
            cost += octavePenalty;

            if (cost < best.cost || (cost == best.cost && octaveDistance < bestOctaveDistance))
            {
                best.cost = cost;
                best.step = i + n * offset;
                best.weighed = true;
                bestOctaveDistance = octaveDistance;
            }
        }
    }
    // When every candidate was skipped, step 0 means root position in the base octave.
    if (! best.weighed)
        best.step = 0;
    return best;
}

} // namespace mup::ui
