// Scale types of the flat library: names, note counts, pitches and triad qualities.
#include "core/mup_scales.h"

#include "core/detail/mup_tables.h"

#include <algorithm>

extern "C"
{
    // Each degree is the root plus its table interval, taken mod 12, so the pitches wrap: root 9
    // with interval 4 gives 1. `count` is zeroed before the argument checks, so every early return
    // reports no degrees. A `max` below the scale's size keeps the lowest degrees without any
    // error.
    void mup_scale_get_pitches (mup_scale_type_t scale, std::uint8_t root, std::uint8_t* out,
                                std::uint8_t max, std::uint8_t* count)
    {
        if (count == nullptr)
            return;
        *count = 0;
        if (root > 11 || scale >= MUP_SCALE_TYPE_COUNT || out == nullptr || max == 0)
            return;
        const mup::detail::scale_def_t& def = mup::detail::scale_defs[scale];
        const std::uint8_t n = std::min (def.count, max);
        for (std::uint8_t i = 0; i < n; ++i)
            out[i] = static_cast<std::uint8_t> ((root + def.intervals[i]) % 12);
        *count = n;
    }

    const char* mup_scale_get_name (mup_scale_type_t scale)
    {
        // Out-of-range types give null, not an empty name, so callers must check before printing.
        return scale < MUP_SCALE_TYPE_COUNT ? mup::detail::scale_defs[scale].name : nullptr;
    }

    std::uint8_t mup_scale_get_note_count (mup_scale_type_t scale)
    {
        return scale < MUP_SCALE_TYPE_COUNT ? mup::detail::scale_defs[scale].count : 0;
    }

    bool mup_is_scale_heptatonic (mup_scale_type_t scale)
    {
        return mup_scale_get_note_count (scale) == 7;
    }

    // Copies min(7, max) entries whenever the scale has a row in the triad table. A null row,
    // which `count` 0 reports, is the only no-triad case. The row's length is not compared with
    // the scale's note count.
    void mup_scale_get_triad_qualities (mup_scale_type_t scale, mup_chord_quality_t* out,
                                        std::uint8_t max, std::uint8_t* count)
    {
        if (count == nullptr)
            return;
        *count = 0;
        if (scale >= MUP_SCALE_TYPE_COUNT || out == nullptr || max == 0)
            return;
        const mup_chord_quality_t* triads = mup::detail::triad_quality_table[scale];
        if (triads == nullptr)
            return;
        const std::uint8_t n = std::min<std::uint8_t> (7, max);
        std::copy_n (triads, n, out);
        *count = n;
    }

} // extern "C"
