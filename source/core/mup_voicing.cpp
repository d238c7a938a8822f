// Close voicings, voicing steps, lead cost, automatic voice leading and the added root bass.
// Arithmetic runs in 64 bits so that no octave or step a caller passes can overflow.
#include "core/mup_voicing.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{

using i64 = long long;

// Rounds toward negative infinity where C++ division truncates: -7 / 12 gives 0, the remainder is
// non-zero and the signs differ, so the result is -1.
i64 floorDiv (i64 a, i64 b)
{
    i64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// With a positive divisor the result is 0..b-1, so floorMod(-1, 12) is 11.
i64 floorMod (i64 a, i64 b)
{
    return a - b * floorDiv (a, b);
}

i64 clampOctave (i64 octave)
{
    return std::clamp<i64> (octave, MUP_VOICING_MIN_OCTAVE, MUP_VOICING_MAX_OCTAVE);
}

i64 absolute (i64 v)
{
    return v < 0 ? -v : v;
}

std::uint8_t noteCount (const mup_voicing_t& v)
{
    return std::min (v.count, MUP_VOICING_MAX_NOTES);
}

// The mean note, truncated toward zero.
i64 meanNote (const mup_voicing_t& v)
{
    const std::uint8_t n = noteCount (v);
    i64 sum = 0;
    for (std::uint8_t i = 0; i < n; ++i)
        sum += v.notes[i];
    // Truncates toward zero: a sum of 125 over three notes gives 41.
    return sum / n;
}

// A previous chord rooted a second to a tritone above this root pulls the new bass down; a bass
// under the new root's floor would then sound like an inversion of the old chord.
bool referenceGuardsFloor (const mup_voicing_t& previous, int root)
{
    // A reference of -1 means the previous voicing carries no reference pitch class.
    if (previous.reference_pc == -1 || previous.reference_pc == root)
        return false;
    // Previous D (2) over root C (0) is 2 above and guards; previous G (7) over C is 7 above and
    // does not.
    const i64 above = floorMod (static_cast<i64> (previous.reference_pc) - root, 12);
    return above >= 1 && above <= 6;
}

i64 floorNote (int root, i64 octave)
{
    // Places the root one octave above 12 * octave, so root 0 at octave 4 is 60.
    return 12 * octave + root + 12;
}

int saturate (i64 v)
{
    return static_cast<int> (std::clamp<i64> (v, INT_MIN, INT_MAX));
}

} // namespace

extern "C"
{
    int mup_voicing_stack_close (std::uint8_t root, const std::uint8_t* intervals, std::uint8_t count,
                                 int inversion, int octave, mup_voicing_t* out)
    {
        if (out == nullptr)
            return 0;
        out->count = 0;
        if (intervals == nullptr || count < 1 || count > MUP_VOICING_MAX_NOTES)
            return 0;

        i64 notes[MUP_VOICING_MAX_NOTES];
        i64 o = octave;
        for (std::uint8_t i = 0; i < count; ++i)
        {
            // Root G (7) over intervals 0, 4, 7 at octave 4 gives 67 and 71, then D lands on 62;
            // it climbs one octave to 74 and later intervals start from octave 5.
            i64 note = (root + intervals[i]) % 12 + 12 * o + 12;
            if (i > 0 && note <= notes[i - 1])
            {
                // Climb whole octaves to the first note above the previous one; the higher octave
                // stays for the intervals that follow.
                const i64 climb = (notes[i - 1] - note) / 12 + 1;
                o += climb;
                note += 12 * climb;
            }
            notes[i] = note;
        }

        // floorMod lets negative inversions wrap: -1 on a triad becomes 2.
        const int inv = static_cast<int> (floorMod (inversion, count));
        if (inv > 0)
        {
            // Notes before the new bass are lifted by whole octaves to just above it: 67, 71, 74
            // with inversion 1 lifts 67 to 79.
            const i64 pivot = notes[inv];
            for (int k = 0; k < inv; ++k)
            {
                if (notes[k] <= pivot)
                    notes[k] += 12 * ((pivot - notes[k]) / 12 + 1);
            }
        }

        // An insertion sort puts the voicing in ascending order, so notes[0] is always the bass.
        for (std::uint8_t i = 1; i < count; ++i)
        {
            const i64 note = notes[i];
            int j = i - 1;
            while (j >= 0 && notes[j] > note)
            {
                notes[j + 1] = notes[j];
                --j;
            }
            notes[j + 1] = note;
        }
        for (std::uint8_t i = 0; i < count; ++i)
            out->notes[i] = static_cast<std::int16_t> (notes[i]);
        out->count = count;
        return 1;
    }

    // Steps encode octave shift * count + inversion; step -1 on a triad is inversion 2.
    int mup_voicing_inversion_of_step (int step, int count)
    {
        return count < 1 ? 0 : static_cast<int> (floorMod (step, count));
    }

    // Step -1 on a triad is an octave shift of -1.
    int mup_voicing_octave_shift_of_step (int step, int count)
    {
        return count < 1 ? 0 : static_cast<int> (floorDiv (step, count));
    }

    int mup_voicing_canonical_step (int step, int count, int baseOctave)
    {
        if (count < 1)
            return 0;
        // The shift is clamped so baseOctave plus shift stays in the allowed octave range, then
        // re-encoded into one step.
        const i64 shift = std::clamp<i64> (floorDiv (step, count), i64 { MUP_VOICING_MIN_OCTAVE } - baseOctave,
                                           i64 { MUP_VOICING_MAX_OCTAVE } - baseOctave);
        return saturate (floorMod (step, count) + count * shift);
    }

    int mup_voicing_start_octave (int baseOctave, int step, int count)
    {
        // A count of 0 or 1 divides by 1, avoiding division by zero.
        const int c = count > 1 ? count : 1;
        return static_cast<int> (clampOctave (baseOctave + floorDiv (step, c)));
    }

    int mup_voicing_from_step (std::uint8_t root, const std::uint8_t* intervals, std::uint8_t count,
                               int baseOctave, int step, mup_voicing_t* out)
    {
        if (out == nullptr)
            return 0;
        out->count = 0;
        if (count == 0)
            return 0;
        // Decodes the step exactly as the two helpers above, clamping the octave before stacking.
        const int inversion = static_cast<int> (floorMod (step, count));
        const int octave = static_cast<int> (clampOctave (baseOctave + floorDiv (step, count)));
        return mup_voicing_stack_close (root, intervals, count, inversion, octave, out);
    }

    int mup_voicing_lead_cost (const mup_voicing_t* candidate, const mup_voicing_t* previous, int root,
                               int octave)
    {
        if (candidate == nullptr || previous == nullptr || candidate->count == 0 || previous->count == 0)
            return 0;

        const i64 bass = candidate->notes[0];
        // Bass motion weighs four times as much as upper-voice motion, which is compared index by
        // index over the shorter voicing.
        i64 cost = 4 * absolute (bass - previous->notes[0]);
        const std::uint8_t shared = std::min (noteCount (*candidate), noteCount (*previous));
        for (std::uint8_t i = 1; i < shared; ++i)
            cost += absolute (static_cast<i64> (candidate->notes[i]) - previous->notes[i]);

        const i64 meanShift = absolute (meanNote (*candidate) - meanNote (*previous));
        const i64 floor = floorNote (root, octave);
        // A bass under the root's floor costs 8 per semitone, and 20 per semitone when the
        // previous reference guards the floor.
        if (bass < floor)
            cost += 8 * (floor - bass);
        cost += 2 * meanShift;
        if (referenceGuardsFloor (*previous, root) && bass < floor)
            cost += 12 * (floor - bass);
        return saturate (cost);
    }

    int mup_voicing_auto_step (std::uint8_t root, const std::uint8_t* intervals, std::uint8_t count,
                               int baseOctave, int preferredOctave, const mup_voicing_t* previous,
                               float weight)
    {
        if (intervals == nullptr || previous == nullptr || count < 2 || count > MUP_VOICING_MAX_NOTES || previous->count == 0)
            return 0;

        // Start the search near the previous chord's register: its mean against this chord's
        // root position, in octaves rounded half away from zero.
        i64 shift = 0;
        mup_voicing_t probe;
        if (mup_voicing_stack_close (root, intervals, count, 0, baseOctave, &probe) != 0)
        {
            const i64 d = 2 * (meanNote (*previous) - meanNote (probe));
            // Doubling before dividing rounds d/2 octaves half away from zero: a mean difference
            // of 6 gives 1, -6 gives -1, 5 gives 0.
            shift = d >= 0 ? (d + 12) / 24 : -((12 - d) / 24);
            shift = std::clamp<i64> (shift, -4, 4);
        }

        const bool guardFloor = referenceGuardsFloor (*previous, root);
        i64 bestCost = INT_MAX;
        i64 bestDistance = INT_MAX;
        i64 result = 0;
        // Tries every inversion in seven octaves around the estimated shift.
        for (int j = -3; j <= 3; ++j)
        {
            const i64 octave = clampOctave (baseOctave + shift + j);
            const i64 floor = floorNote (root, octave);
            const i64 distance = absolute (octave - preferredOctave);
            // Costs 200 per octave away from the preferred octave, scaled by weight; NaN counts as
            // no penalty, and the clamp keeps the cast to an integer defined even for infinities.
            float penalty = weight * (static_cast<float> (distance) * 200.0f);
            if (std::isnan (penalty))
                penalty = 0.0f;
            penalty = std::clamp (penalty, -1.0e9f, 1.0e9f);
            const i64 truncatedPenalty = static_cast<i64> (penalty);

            for (std::uint8_t i = 0; i < count; ++i)
            {
                mup_voicing_t candidate;
                if (mup_voicing_stack_close (root, intervals, count, i, static_cast<int> (octave),
                                             &candidate)
                    == 0)
                    continue;
                // With the guard on, a bass below the floor is ruled out rather than just
                // penalised.
                if (guardFloor && candidate.notes[0] < floor)
                    continue;
                const i64 total = mup_voicing_lead_cost (&candidate, previous, root,
                                                         static_cast<int> (octave))
                                  + truncatedPenalty;
                // Equal totals prefer the octave nearer the preferred one, then the first
                // candidate found.
                if (total < bestCost || (total == bestCost && distance < bestDistance))
                {
                    bestCost = total;
                    bestDistance = distance;
                    // Encodes the winner as a step relative to baseOctave, the form
                    // mup_voicing_from_step decodes.
                    result = (shift + j) * count + i;
                }
            }
        }
        // If every candidate is skipped, the result stays step 0.
        return static_cast<int> (result);
    }

    int mup_voicing_add_root_bass (std::uint8_t root, std::int8_t octave, mup_voicing_t* voicing)
    {
        // Requires room for one more note in the array.
        if (voicing == nullptr || voicing->count == 0 || voicing->count >= MUP_VOICING_MAX_NOTES)
            return 0;
        const int pc = root % 12;
        i64 bass = 0;
        if (octave >= 0)
        {
            // A non-negative octave fixes the bass using the same numbering as floorNote.
            bass = pc + 12 * octave + 12;
        }
        else
        {
            const i64 lowest = *std::min_element (voicing->notes, voicing->notes + voicing->count);
            // A negative octave takes the nearest root pitch strictly under the lowest note:
            // lowest 64 with pc 0 gives 60, lowest 60 gives 48.
            bass = pc + 12 * floorDiv (lowest - pc - 1, 12);
        }
        if (bass < 0)
            return 0;
        // Shifts every note up one slot to free index 0 for the bass.
        for (std::uint8_t i = voicing->count; i > 0; --i)
            voicing->notes[i] = voicing->notes[i - 1];
        voicing->notes[0] = static_cast<std::int16_t> (bass);
        ++voicing->count;
        return 1;
    }

} // extern "C"
