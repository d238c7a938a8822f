// Song sections: bar counts, beat totals and the open slots between chords.
#include "ui/controls/SongSection.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace mup::ui
{

int SongSection::clampBars (int count)
{
    // Zero or negative counts become 1, and anything above `maxBars` becomes `maxBars`.
    return std::clamp (count, 1, maxBars);
}

int SongSection::totalBeats() const
{
    // For example, 3 bars give 12 beats, and 5000 bars give 4096.
    return beatsPerBar * clampBars (bars);
}

std::vector<SongSection::Slot> SongSection::openSlots() const
{
    const int total = totalBeats();
    std::vector<bool> occupied ((size_t) total, false);
    for (const auto& chord : chords)
    {
        // `tolerance` lets near-whole positions count as whole. A chord from 0.5 to 1.5 marks
        // beats 0 and 1. A start of 0.9999999 marks from beat 1.
        const double end = chord.start + chord.length;
        if (! std::isfinite (chord.start) || ! std::isfinite (end))
            continue;
        // Clamped as doubles first: a chord far outside the section must not overflow an int.
        const int first = (int) std::clamp (std::floor (chord.start + tolerance), 0.0, (double) total);
        const int last = (int) std::clamp (std::ceil (end - tolerance), 0.0, (double) total);
        for (int beat = first; beat < last; ++beat)
            occupied[(size_t) beat] = true;
    }

    std::vector<Slot> slots;
    for (int beat = 0; beat < total;)
    {
        if (occupied[(size_t) beat])
        {
            ++beat;
            continue;
        }
        int end = beat + 1;
        // A run stops at the next occupied beat or at a bar line, where `end` is a multiple of 4.
        while (end < total && end % beatsPerBar != 0 && ! occupied[(size_t) end])
            ++end;
        slots.push_back ({ beat, end - beat });
        beat = end;
    }
    return slots;
}

const LaneChord* SongSection::findChord (int id) const
{
    // Searched from the back so a repeated id resolves to the last chord.
    for (auto it = chords.rbegin(); it != chords.rend(); ++it)
        if (it->id == id)
            return &*it;
    return nullptr;
}

LaneChord* SongSection::findChord (int id)
{
    return const_cast<LaneChord*> (std::as_const (*this).findChord (id));
}

} // namespace mup::ui
