// Chord qualities of the flat library: intervals, short codes, symbols and spelled names.
#include "core/mup_qualities.h"

#include "core/detail/mup_tables.h"
#include "core/detail/mup_text.h"

#include <cstring>

namespace
{

// The delta of the jazz symbols. In UTF-8 it takes two bytes, while the white triangle below takes
// three, so swapping one for the other lengthens the text by one byte per occurrence.
constexpr char kDelta[] = "\u0394";
constexpr char kWhiteTriangle[] = "\u25B3";

// Shared body of the symbol and spelled-name writers. `field` is a pointer to member that picks
// which text column of the quality's table row is copied, so every text function goes through the
// same checks. A null buffer or zero length returns before any write. An out-of-range quality
// empties the buffer first. A false result from writeWhole becomes MUP_ERR_BUFFER_TOO_SMALL.
int writeQualityText (mup_chord_quality_t quality, const char* mup::detail::quality_def_t::*field, char* buf,
                      std::size_t len)
{
    if (buf == nullptr || len == 0)
        return MUP_ERR_BAD_ARGUMENT;
    if (quality >= MUP_QUALITY_COUNT)
    {
        buf[0] = '\0';
        return MUP_ERR_BAD_ARGUMENT;
    }
    return mup::detail::writeWhole (mup::detail::quality_table[quality].*field, buf, len) ? MUP_OK : MUP_ERR_BUFFER_TOO_SMALL;
}

// Replaces every `from` by the longer-or-equal `to` while the grown text still fits in `len`;
// stops at the first replacement that would not fit, keeping the earlier ones.
void replaceWhileFits (char* buf, std::size_t len, const char* from, const char* to)
{
    const std::size_t fromLen = std::strlen (from);
    const std::size_t toLen = std::strlen (to);
    std::size_t textLen = std::strlen (buf);
    char* at = std::strstr (buf, from);
    while (at != nullptr)
    {
        // Length after one more swap. With a 2-byte `from`, a 3-byte `to` and a 4-byte text,
        // grownLen is 5, so `len` must be at least 6 to leave room for the terminator.
        const std::size_t grownLen = textLen - fromLen + toLen;
        if (grownLen + 1 > len)
            return;
        // Bytes after the match, excluding the terminator, which the +1 below adds to the move.
        const std::size_t tailLen = textLen - static_cast<std::size_t> (at - buf) - fromLen;
        // The tail is shifted first, and with memmove, because source and destination overlap.
        // Copying `to` before the shift would overwrite tail bytes that have not moved yet.
        std::memmove (at + toLen, at + fromLen, tailLen + 1);
        std::memcpy (at, to, toLen);
        textLen = grownLen;
        // The search resumes after the inserted text, so a `to` that contains `from` is never
        // matched again and cannot loop forever.
        at = std::strstr (at + toLen, from);
    }
}

} // namespace

extern "C"
{
    // Either the whole interval list is copied or nothing is: a `max` below the quality's note
    // count fails without writing `out` or `count`.
    int mup_quality_get_intervals (mup_chord_quality_t quality, std::uint8_t* out, std::uint8_t max,
                                   std::uint8_t* count)
    {
        if (out == nullptr || count == nullptr || quality >= MUP_QUALITY_COUNT)
            return MUP_ERR_BAD_ARGUMENT;
        const mup::detail::quality_def_t& def = mup::detail::quality_table[quality];
        if (max < def.count)
            return MUP_ERR_BUFFER_TOO_SMALL;
        std::memcpy (out, def.intervals, def.count);
        *count = def.count;
        return MUP_OK;
    }

    std::uint8_t mup_quality_get_note_count (mup_chord_quality_t quality)
    {
        // Out-of-range qualities give 0, so mup_quality_is_triad and mup_quality_is_seventh are
        // false for them instead of reading past the table.
        return quality < MUP_QUALITY_COUNT ? mup::detail::quality_table[quality].count : 0;
    }

    bool mup_quality_is_triad (mup_chord_quality_t quality)
    {
        return mup_quality_get_note_count (quality) == 3;
    }

    bool mup_quality_is_seventh (mup_chord_quality_t quality)
    {
        return mup_quality_get_note_count (quality) == 4;
    }

    const char* mup_quality_get_short_code (mup_chord_quality_t quality)
    {
        return quality < MUP_QUALITY_COUNT ? mup::detail::quality_table[quality].code : "?";
    }

    mup_chord_quality_t mup_quality_from_short_code (const char* code)
    {
        if (code == nullptr)
            return MUP_QUALITY_NONE;
        // Linear scan in table order. The first row whose code matches returns that row's own
        // quality field, not its index.
        for (const auto& def : mup::detail::quality_table)
        {
            if (std::strcmp (code, def.code) == 0)
                return def.quality;
        }
        return MUP_QUALITY_NONE;
    }

    int mup_quality_format_symbol (mup_chord_quality_t quality, char* buf, std::size_t len, int jazz)
    {
        // Any non-zero `jazz` selects the jazz column.
        return writeQualityText (quality, jazz != 0 ? &mup::detail::quality_def_t::jazzSymbol : &mup::detail::quality_def_t::plainSymbol,
                                 buf, len);
    }

    int mup_quality_get_spelled_name (mup_chord_quality_t quality, char* buf, std::size_t len)
    {
        return writeQualityText (quality, &mup::detail::quality_def_t::spelledName, buf, len);
    }

    int mup_quality_format_symbol_ex (mup_chord_quality_t quality, char* buf, std::size_t len, int jazz,
                                      std::uint32_t flags)
    {
        // Base errors are returned unchanged and no flag is applied to the emptied buffer.
        const int result = mup_quality_format_symbol (quality, buf, len, jazz);
        if (result != MUP_OK)
            return result;
        if ((flags & MUP_SYMBOL_WHITE_TRIANGLE) != 0)
            replaceWhileFits (buf, len, kDelta, kWhiteTriangle);
        // The capital-Maj flag is ignored for jazz symbols. The triangle swap runs first, so it
        // can use up spare room before this swap.
        if ((flags & MUP_SYMBOL_CAPITAL_MAJ) != 0 && jazz == 0)
            replaceWhileFits (buf, len, "maj", "Maj");
        return MUP_OK;
    }

    int mup_quality_get_spelled_name_ex (mup_chord_quality_t quality, char* buf, std::size_t len,
                                         std::uint32_t flags)
    {
        const int result = mup_quality_get_spelled_name (quality, buf, len);
        // Only an ASCII lower-case first byte is raised. A digit, an upper-case letter or a
        // multi-byte character stays as it is.
        if (result == MUP_OK && (flags & MUP_SPELLED_CAPITALISE) != 0 && buf[0] >= 'a' && buf[0] <= 'z')
            buf[0] = static_cast<char> (buf[0] - 'a' + 'A');
        return result;
    }

} // extern "C"
