// Degree numerals, diatonic chords, seventh qualities, chord spelling and the roman degree of a
// chord root, all on the constant tables of the flat library.
#include "core/mup_diatonic.h"

#include "core/detail/mup_tables.h"
#include "core/detail/mup_text.h"
#include "core/mup_notes.h"
#include "core/mup_scales.h"

#include <algorithm>
#include <cstring>

namespace
{

// One row of kSevenths: the third, fifth and seventh above a root of 0, compared with intervals
// 1..3 of a four-note chord.
struct SeventhRow
{
    std::uint8_t third, fifth, seventh;
    mup_chord_quality_t quality;
};

// All eight interval triples differ, so at most one row matches and the scan order does not decide
// the result; a chord 0, 4, 7, 10 matches the second row and gives MUP_QUALITY_DOM7.
constexpr SeventhRow kSevenths[] = {
    { 4, 7, 11, MUP_QUALITY_MAJ7 },
    { 4, 7, 10, MUP_QUALITY_DOM7 },
    { 3, 7, 10, MUP_QUALITY_MIN7 },
    { 3, 6, 10, MUP_QUALITY_MIN7B5 },
    { 3, 6, 9, MUP_QUALITY_DIM7 },
    { 4, 8, 10, MUP_QUALITY_AUG7 },
    { 3, 7, 11, MUP_QUALITY_MINMAJ7 },
    { 4, 8, 11, MUP_QUALITY_AUGMAJ7 },
};

// Writes the numerals of the first min(note count, max) degrees and returns their number.
std::uint8_t degreeNames (mup_scale_type_t scale, const char** out, std::uint8_t max)
{
    const std::uint8_t n = std::min (mup_scale_get_note_count (scale), max);
    // A scale type past the table has no triad qualities and takes the generic names of the else
    // branch.
    const mup_chord_quality_t* triads = scale < MUP_SCALE_TYPE_COUNT ? mup::detail::triad_quality_table[scale] : nullptr;
    for (std::uint8_t i = 0; i < n; ++i)
    {
        if (triads != nullptr)
        {
            const mup_chord_quality_t q = triads[i];
            // The numeral pool is read in groups of four per degree; minor, diminished and
            // augmented triads pick an entry of their degree's group by their enum value, and
            // every other quality picks the group's first entry.
            const int k = (q == MUP_QUALITY_MINOR || q == MUP_QUALITY_DIM || q == MUP_QUALITY_AUG)
                              ? static_cast<int> (q)
                              : 0;
            out[i] = mup::detail::degree_numeral_pool[4 * i + k];
        }
        else
        {
            out[i] = mup::detail::degree_names_generic[i];
        }
    }
    return n;
}

// Shortest distance between two pitch classes 0..11 around the twelve-tone circle, giving 0..6:
// for 11 and 1 the plain difference 10 becomes 12 - 10 = 2.
int circularDistance (int a, int b)
{
    const int d = a > b ? a - b : b - a;
    return d <= 6 ? d : 12 - d;
}

// Writes the numeral of the degree a root belongs to, with a sign for a chromatic root; when the
// scale yields no pitches, out keeps what the caller put there.
void writeDegree (std::uint8_t root, char letter, std::uint8_t key, mup_scale_type_t scale,
                  mup_accidental_style_t style, char* out, std::size_t len)
{
    std::uint8_t pitches[7];
    std::uint8_t pitchCount = 0;
    mup_scale_get_pitches (scale, key, pitches, 7, &pitchCount);
    if (pitchCount == 0)
        return;
    const char* numerals[7];
    const std::uint8_t numeralCount = degreeNames (scale, numerals, 7);

    // The root's own letter picks the degree, so A# and Bb can land on different degrees.
    int chosen = -1;
    for (std::uint8_t i = 0; i < pitchCount && chosen < 0; ++i)
    {
        char name[4];
        mup_pc_to_note (pitches[i], style, name, sizeof name);
        if (name[0] == letter)
            chosen = i;
    }
    // No degree shares the root's letter, so the nearest degree by circular distance is taken,
    // ties going to the lower degree because only a strictly smaller distance replaces the choice;
    // the first pitch always sets chosen, since every distance is below 13.
    if (chosen < 0)
    {
        int best = 13;
        for (std::uint8_t i = 0; i < pitchCount; ++i)
        {
            const int d = circularDistance (root, pitches[i]);
            if (d < best)
            {
                best = d;
                chosen = i;
            }
        }
    }

    const char* label = chosen < numeralCount ? numerals[chosen] : "";
    // Example in C major: root 3 spelled flat is Eb, so letter E picks degree pitch 4 and the
    // offset is (3 - 4 + 12) % 12 = 11, a flat; spelled sharp it is D#, degree pitch 2 and offset
    // 1, a sharp. Offsets 1..6 take the sharp sign, 7..11 the flat sign.
    const int offset = (root - pitches[chosen] + 12) % 12;
    const std::size_t labelLen = std::strlen (label);
    // Four bytes beyond the label hold the three-byte sign and the terminator, which the second
    // memcpy copies along with the label.
    if (offset != 0 && labelLen + 4 <= len)
    {
        const char* sign = offset <= 6 ? mup::detail::kSharpSign : mup::detail::kFlatSign;
        std::memcpy (out, sign, 3);
        std::memcpy (out + 3, label, labelLen + 1);
        return;
    }
    // The label alone, cut before a whole character so a degree sign is never split.
    const std::size_t n = mup::detail::utf8Prefix (label, len - 1);
    std::memcpy (out, label, n);
    out[n] = '\0';
}

} // namespace

extern "C"
{
    void mup_get_degree_names (mup_scale_type_t scale, const char** out, std::uint8_t max,
                               std::uint8_t* count)
    {
        // A null count leaves everything untouched; otherwise count reads 0 on every early return.
        if (count == nullptr)
            return;
        *count = 0;
        if (out == nullptr || max == 0)
            return;
        *count = degreeNames (scale, out, max);
    }

    void mup_get_degree_names_ex (mup_scale_type_t scale, const char** out, std::uint8_t max,
                                  std::uint8_t* count, std::uint32_t /*flags*/)
    {
        mup_get_degree_names (scale, out, max, count);
    }

    void mup_get_diatonic_chords (std::uint8_t key, mup_scale_type_t scale, int sevenths,
                                  mup_chord_info_t* out, std::uint8_t max, std::uint8_t* count)
    {
        if (count == nullptr)
            return;
        *count = 0;
        if (key > 11 || out == nullptr || max == 0 || scale >= MUP_SCALE_TYPE_COUNT)
            return;

        std::uint8_t pitches[7];
        std::uint8_t pitchCount = 0;
        mup_scale_get_pitches (scale, key, pitches, 7, &pitchCount);
        const char* numerals[7];
        const std::uint8_t numeralCount = degreeNames (scale, numerals, 7);
        const mup_chord_quality_t* triads = mup::detail::triad_quality_table[scale];

        const std::uint8_t size = sevenths != 0 ? 4 : 3;
        // Both offset tables give scale-step distances from the degree, and the modulo wraps past
        // the last degree back to the first. With no pitches n is 0, so the loop and its modulo by
        // pitchCount never run.
        const std::uint8_t* offsets = sevenths != 0 ? mup::detail::stack_offsets_seventh : mup::detail::stack_offsets_triad;
        const std::uint8_t n = std::min (pitchCount, max);

        for (std::uint8_t i = 0; i < n; ++i)
        {
            // Value-initialised, so unused notes and intervals are 0 and the degree text stays
            // terminated after the prefix copy below.
            mup_chord_info_t chord {};
            chord.root = pitches[i];
            chord.count = size;
            for (std::uint8_t k = 0; k < size; ++k)
            {
                const std::uint8_t note = pitches[(i + offsets[k]) % pitchCount];
                chord.notes[k] = note;
                // A wrapped note lies below the root in pitch class, so 12 is added before the
                // reduction: root 9 and note 0 give (0 - 9 + 12) % 12 = 3.
                chord.intervals[k] = static_cast<std::uint8_t> ((note - chord.root + 12) % 12);
            }
            if (sevenths != 0)
                chord.quality = mup_get_seventh_quality_from_intervals (chord.intervals, 4);
            else
                chord.quality = triads != nullptr ? triads[i] : MUP_QUALITY_NONE;
            if (i < numeralCount)
            {
                const std::size_t len = mup::detail::utf8Prefix (numerals[i], sizeof chord.degree - 1);
                std::memcpy (chord.degree, numerals[i], len);
            }
            out[i] = chord;
        }
        *count = n;
    }

    mup_chord_quality_t mup_get_seventh_quality_from_intervals (const std::uint8_t* intervals,
                                                                std::size_t n)
    {
        // Only four intervals starting at 0 can match a row; any other count or a non-zero first
        // interval is not a known seventh.
        if (intervals == nullptr || n != 4 || intervals[0] != 0)
            return MUP_QUALITY_NONE;
        for (const auto& row : kSevenths)
        {
            if (intervals[1] == row.third && intervals[2] == row.fifth && intervals[3] == row.seventh)
                return row.quality;
        }
        return MUP_QUALITY_NONE;
    }

    void mup_get_scale_notes (std::uint8_t key, mup_scale_type_t scale, std::uint8_t* out,
                              std::uint8_t max, std::uint8_t* count)
    {
        mup_scale_get_pitches (scale, key, out, max, count);
    }

    void mup_spell_chord_names (std::uint8_t root, const std::uint8_t* intervals, std::size_t n,
                                mup_accidental_style_t style, char* out, std::size_t len)
    {
        if (out == nullptr || len == 0)
            return;
        // Cleared first so every return below leaves a terminated, possibly empty text.
        out[0] = '\0';
        if (root > 11 || n == 0 || intervals == nullptr)
            return;

        const char* const* names = style == MUP_ACCIDENTAL_FLAT ? mup_note_names_flat : mup_note_names_sharp;
        std::size_t used = 0;
        for (std::size_t i = 0; i < n; ++i)
        {
            // Intervals of 12 and above wrap with the sum: root 9 and interval 15 name pitch class
            // 0.
            const char* name = names[(root + intervals[i]) % 12];
            const std::size_t nameLen = std::strlen (name);
            // The name must fit with one byte to spare before the terminator, so the text can end
            // in the blank written after the last name that fit: root 0 with intervals 0 and 4 in
            // a buffer of 4 gives "C " with the blank kept.
            if (used + nameLen + 1 >= len)
                break;
            std::memcpy (out + used, name, nameLen);
            used += nameLen;
            if (i + 1 < n)
                out[used++] = ' ';
            out[used] = '\0';
        }
    }

    void mup_get_degree_for_root (std::uint8_t root, std::uint8_t key, mup_scale_type_t scale,
                                  mup_accidental_style_t style, char* out, std::size_t len)
    {
        if (key > 11 || out == nullptr || len == 0 || root > 11)
            return;
        out[0] = '\0';
        char name[4];
        // The root's spelling in the requested style supplies the letter, so the style decides
        // between two neighbouring degrees for a chromatic root.
        mup_pc_to_note (root, style, name, sizeof name);
        writeDegree (root, name[0], key, scale, style, out, len);
    }

    void mup_get_degree_for_root_name (const char* name, std::uint8_t key, mup_scale_type_t scale,
                                       mup_accidental_style_t style, char* out, std::size_t len)
    {
        if (key > 11 || out == nullptr || len == 0 || name == nullptr)
            return;
        out[0] = '\0';

        // Only the first three characters are looked at (the window's validity is not required), so
        // "Bbm7" ("Bbm") is not a note here.
        const mup::detail::note_window_t window = mup::detail::copy_trimmed_note (name);
        const char* text = window.text;
        const std::uint8_t root = mup_note_to_pc (text);
        if (root == MUP_PC_NONE)
            return;
        // A lowercase first letter is raised to uppercase before it is compared with the letters
        // of the spelled scale notes.
        const char letter = (text[0] >= 'a' && text[0] <= 'z') ? static_cast<char> (text[0] - 'a' + 'A')
                                                               : text[0];
        writeDegree (root, letter, key, scale, style, out, len);
    }

} // extern "C"
