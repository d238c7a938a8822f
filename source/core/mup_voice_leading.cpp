// Inversions of chord records and the voice-leading cost used to rank chords and inversions.
#include "core/mup_voice_leading.h"

#include <algorithm>

namespace
{

// Records carry room for seven notes; a larger count from a caller is read as seven.
constexpr std::uint8_t kMaxNotes = 7;

// Circular distance on the twelve-step pitch circle, always 0..6 for inputs already reduced to
// 0..11: a = 11, b = 1 gives d = 10 and so 2.
int pitchClassDistance (int a, int b)
{
    const int d = a > b ? a - b : b - a;
    return d <= 6 ? d : 12 - d;
}

// Clamping the count keeps every loop inside the seven-entry arrays, whatever count a caller
// stored.
std::uint8_t noteCount (const mup_chord_info_t& chord)
{
    return std::min (chord.count, kMaxNotes);
}

// Left rotation by r: entry r becomes the bass. With notes C E G and r = 1 the result is E G C;
// intervals move with their notes.
void rotate (const mup_chord_info_t& chord, std::uint8_t r, mup_chord_info_t& out)
{
    mup_chord_info_t rotated = chord; // a copy first, so `out` may alias `chord`
    const std::uint8_t count = noteCount (chord);
    rotated.count = count;
    for (std::uint8_t i = 0; i < count; ++i)
    {
        rotated.notes[i] = chord.notes[(i + r) % count];
        rotated.intervals[i] = chord.intervals[(i + r) % count];
    }
    out = rotated;
}

} // namespace

extern "C"
{
    std::uint8_t mup_chord_apply_inversion (const mup_chord_info_t* chord, unsigned n,
                                            mup_chord_info_t* out)
    {
        if (out == nullptr)
            return 0;
        if (chord == nullptr || chord->count == 0)
        {
            out->count = 0;
            return 0;
        }
        // noteCount is at least 1 here because count was checked non-zero, so the modulo is
        // defined; n = 4 on a triad applies rotation 1.
        const auto r = static_cast<std::uint8_t> (n % noteCount (*chord));
        rotate (*chord, r, *out);
        return r;
    }

    std::uint8_t mup_chord_best_inversion (const mup_chord_info_t* chord,
                                           const mup_chord_info_t* previous, mup_chord_info_t* out)
    {
        if (out == nullptr)
            return 0;
        if (chord == nullptr || previous == nullptr || chord->count == 0)
        {
            out->count = 0;
            return 0;
        }
        // An empty previous chord gives no bass to compare against, so root position is returned
        // unchanged.
        if (previous->count == 0)
        {
            rotate (*chord, 0, *out);
            return 0;
        }

        // Every rotation holds the same pitch classes and so the same cost; the bass motion is what
        // tells them apart.
        const std::uint8_t count = noteCount (*chord);
        const int previousBass = previous->notes[0] % 12;
        // Starting at 255 with the tie rule requiring cost < 255 means that when every rotation
        // saturates, rotation 0 is kept.
        int bestCost = 255;
        int bestBassMove = 13;
        std::uint8_t best = 0;
        for (std::uint8_t r = 0; r < count; ++r)
        {
            mup_chord_info_t rotated;
            rotate (*chord, r, rotated);
            const int cost = mup_voice_leading_cost (rotated.notes, count, previous, 1);
            const int bassMove = pitchClassDistance (rotated.notes[0] % 12, previousBass);
            // Strict comparisons keep the earliest rotation when cost and bass motion both tie.
            if (cost < bestCost || (cost == bestCost && cost < 255 && bassMove < bestBassMove))
            {
                bestCost = cost;
                bestBassMove = bassMove;
                best = r;
            }
        }
        rotate (*chord, best, *out);
        return best;
    }

    std::uint8_t mup_voice_leading_cost (const std::uint8_t* notes, std::size_t n,
                                         const mup_chord_info_t* chords, std::size_t chordCount)
    {
        if (notes == nullptr || n == 0)
            return 255;
        if (chords == nullptr || chordCount == 0)
            return 0;

        // Cost is measured from the reference notes: a candidate note near no reference note adds
        // nothing. Reference C major (0, 4, 7) against candidate 9, 0, 4 gives 0 + 0 + 2 = 2.
        int total = 0;
        for (std::size_t c = 0; c < chordCount; ++c)
        {
            const mup_chord_info_t& chord = chords[c];
            const std::uint8_t count = noteCount (chord);
            for (std::uint8_t k = 0; k < count; ++k)
            {
                const int p = chord.notes[k] % 12;
                // 12 exceeds any real distance, so the first candidate always replaces it.
                int nearest = 12;
                for (std::size_t j = 0; j < n; ++j)
                    nearest = std::min (nearest, pitchClassDistance (p, notes[j] % 12));
                // Saturating after each note keeps the running total within a byte.
                total = std::min (total + nearest, 255);
            }
        }
        return static_cast<std::uint8_t> (total);
    }

} // extern "C"
