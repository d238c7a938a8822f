// Note names, pitch classes, enharmonic partners and accidental styles of the flat library.
#include "core/mup_notes.h"

#include "core/detail/mup_tables.h"
#include "core/detail/mup_text.h"

#include <cstring>

namespace
{

// Pitch class of a trimmed note text, tried against the sharp names, then the flat names, then the
// extra enharmonic spellings; an invalid or empty window gives MUP_PC_NONE.
std::uint8_t pcOfWindow (const mup::detail::note_window_t& window)
{
    if (! window.valid || window.length == 0)
        return MUP_PC_NONE;
    for (std::uint8_t pc = 0; pc < 12; ++pc)
    {
        if (std::strcmp (window.text, mup_note_names_sharp[pc]) == 0
            || std::strcmp (window.text, mup_note_names_flat[pc]) == 0)
            return pc;
    }
    for (const auto& extra : mup::detail::enharmonic_extras)
    {
        if (std::strcmp (window.text, extra.name) == 0)
            return extra.pc;
    }
    return MUP_PC_NONE;
}

// Accidental style of a key root from the table; a root not listed reads as sharp.
mup_accidental_style_t styleOfRoot (const char* root)
{
    for (const auto& entry : mup::detail::key_style_table)
    {
        if (std::strcmp (root, entry.root) == 0)
            return entry.style;
    }
    return MUP_ACCIDENTAL_SHARP;
}

} // namespace

extern "C"
{
    std::uint8_t mup_note_to_pc (const char* name)
    {
        if (name == nullptr)
            return MUP_PC_NONE;
        return pcOfWindow (mup::detail::copy_trimmed_note (name));
    }

    bool mup_is_valid_note_name (const char* name)
    {
        return mup_note_to_pc (name) != MUP_PC_NONE;
    }

    void mup_pc_to_note (int pc, mup_accidental_style_t style, char* buf, std::size_t len)
    {
        if (buf == nullptr || len == 0)
            return;
        // An out-of-range pc still leaves buf as an empty text.
        if (pc < 0 || pc >= 12)
        {
            buf[0] = '\0';
            return;
        }
        const char* const* names = style == MUP_ACCIDENTAL_FLAT ? mup_note_names_flat : mup_note_names_sharp;
        mup::detail::writeWhole (names[pc], buf, len);
    }

    int mup_enharmonic_equivalent (const char* name, char* out, std::size_t len)
    {
        if (name == nullptr || out == nullptr || len == 0)
            return 0;
        const mup::detail::note_window_t window = mup::detail::copy_trimmed_note (name);
        if (! window.valid)
            return 0;

        for (const auto& pair : mup::detail::enharmonic_pairs)
        {
            const char* partner = nullptr;
            if (std::strcmp (window.text, pair.sharp) == 0)
                partner = pair.flat;
            else if (std::strcmp (window.text, pair.flat) == 0)
                partner = pair.sharp;
            if (partner != nullptr)
            {
                // The partner is copied as three fixed bytes, so a buffer shorter than that gets
                // nothing and the call returns 0.
                if (len < 3)
                    return 0;
                std::memcpy (out, partner, 3);
                return 1;
            }
        }

        // A known note with no partner in the pair table is returned as its own trimmed text with
        // terminator, if that fits; 1 marks a written result, 0 any failure.
        if (pcOfWindow (window) == MUP_PC_NONE || std::size_t { window.length } + 1 > len)
            return 0;
        std::memcpy (out, window.text, std::size_t { window.length } + 1);
        return 1;
    }

    mup_accidental_style_t mup_get_accidental_style (const char* name)
    {
        if (name == nullptr)
            return MUP_ACCIDENTAL_SHARP;
        const mup::detail::note_window_t window = mup::detail::copy_trimmed_note (name);
        // An invalid window falls back to sharp, as does a null name.
        if (! window.valid)
            return MUP_ACCIDENTAL_SHARP;
        return styleOfRoot (window.text);
    }

    mup_accidental_style_t mup_get_accidental_style_from_chord_name (const char* name)
    {
        if (name == nullptr)
            return MUP_ACCIDENTAL_SHARP;
        // The window's validity is not required here: for a long chord name ("Bbm7") the root is still
        // the longest prefix of its first three characters that names a note.
        mup::detail::note_window_t window = mup::detail::copy_trimmed_note (name);
        // Cuts the window from its full length down to one character and takes the first prefix
        // that names a note: for "Bbm7", "Bbm" fails and "Bb" gives the style of Bb. A window of
        // length 0 skips the loop and reads as sharp.
        for (std::uint8_t k = window.length; k >= 1; --k)
        {
            window.text[k] = '\0';
            if (mup_note_to_pc (window.text) != MUP_PC_NONE)
                return mup_get_accidental_style (window.text);
        }
        return MUP_ACCIDENTAL_SHARP;
    }

} // extern "C"
