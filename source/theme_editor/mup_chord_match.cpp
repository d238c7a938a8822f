// Chord symbols and pitch-class sets to chord records.
#include "theme_editor/mup_chord_match.h"

#include "core/mup_qualities.h"

#include <cstring>

namespace
{

// Longest quality text accepted, measured after trailing blanks are trimmed; the copy buffer holds
// it plus a terminator.
constexpr std::size_t kMaxQualityBytes = 31;

bool isBlank (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isAlphanumeric (const char* text)
{
    for (; *text != '\0'; ++text)
    {
        const char c = *text;
        if (! ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

struct QualityAlias
{
    const char* text;
    mup_chord_quality_t quality;
    bool caseExact;
};

// First match wins. Letter-and-digit aliases ignore case unless marked exact ("m7" against "M7",
// "m" against "M"); aliases with signs compare byte for byte.
constexpr QualityAlias kAliases[] = {
    { "m7b5", MUP_QUALITY_MIN7B5, false },
    { "min7b5", MUP_QUALITY_MIN7B5, false },
    { "\xC3\xB8", MUP_QUALITY_MIN7B5, false }, // ø
    { "mmaj7", MUP_QUALITY_MINMAJ7, false },
    { "minmaj7", MUP_QUALITY_MINMAJ7, false },
    { "\xE2\x88\x92\xCE\x94"
      "7",
      MUP_QUALITY_MINMAJ7, false }, // −Δ7
    { "m7", MUP_QUALITY_MIN7, true },
    { "min7", MUP_QUALITY_MIN7, false },
    { "-7", MUP_QUALITY_MIN7, false },
    { "maj7", MUP_QUALITY_MAJ7, false },
    { "M7", MUP_QUALITY_MAJ7, true },
    { "\xCE\x94"
      "7",
      MUP_QUALITY_MAJ7, false }, // Δ7
    { "dim7", MUP_QUALITY_DIM7, false },
    { "o7", MUP_QUALITY_DIM7, false },
    { "aug7", MUP_QUALITY_AUG7, false },
    { "+7", MUP_QUALITY_AUG7, false },
    { "dim", MUP_QUALITY_DIM, false },
    { "o", MUP_QUALITY_DIM, false },
    { "\xC2\xB0", MUP_QUALITY_DIM, false }, // °
    { "aug", MUP_QUALITY_AUG, false },
    { "+", MUP_QUALITY_AUG, false },
    { "sus2", MUP_QUALITY_SUS2, false },
    { "sus4", MUP_QUALITY_SUS4, false },
    { "sus", MUP_QUALITY_SUS4, false },
    { "7", MUP_QUALITY_DOM7, false },
    { "m", MUP_QUALITY_MINOR, true },
    { "min", MUP_QUALITY_MINOR, false },
    { "\xE2\x88\x92", MUP_QUALITY_MINOR, false }, // −
    { "M", MUP_QUALITY_MAJOR, true },
    { "maj", MUP_QUALITY_MAJOR, false },
};

// Example: "MIN7" folds to match the "min7" alias, while "M7" skips the exact "m7" alias and
// reaches the exact "M7" alias, giving a major seventh.
bool aliasMatches (const QualityAlias& alias, const char* text)
{
    if (alias.caseExact || ! isAlphanumeric (alias.text))
        return std::strcmp (alias.text, text) == 0;
    return str_eq_ci (text, alias.text) == 1;
}

mup_chord_quality_t qualityFromText (const char* text)
{
    // An empty quality, as in a bare "C", means a major triad.
    if (*text == '\0')
        return MUP_QUALITY_MAJOR;
    for (const auto& alias : kAliases)
        if (aliasMatches (alias, text))
            return alias.quality;
    // Text that matches no alias goes to the core's short-code lookup; the caller rejects any
    // result at or beyond MUP_QUALITY_NONE.
    return mup_quality_from_short_code (text);
}

// Natural pitch class with C as 0, either case; -1 rejects any other first character.
int naturalPitchClass (char letter)
{
    switch (letter)
    {
        case 'A':
        case 'a': return 9;
        case 'B':
        case 'b': return 11;
        case 'C':
        case 'c': return 0;
        case 'D':
        case 'd': return 2;
        case 'E':
        case 'e': return 4;
        case 'F':
        case 'f': return 5;
        case 'G':
        case 'g': return 7;
        default: return -1;
    }
}

/** The record of a chord: notes and intervals from the quality, at most seven. */
void fillRecord (std::uint8_t root, mup_chord_quality_t quality, mup_chord_info_t* out)
{
    out->root = root;
    out->quality = quality;
    // The record is reset before the interval lookup, so a failed lookup leaves an empty record
    // rather than stale notes.
    out->degree[0] = '\0';
    out->count = 0;

    std::uint8_t intervals[16] {};
    std::uint8_t n = 0;
    if (mup_quality_get_intervals (quality, intervals, (std::uint8_t) sizeof (intervals), &n) != MUP_OK)
        return;
    if (n > 7)
        n = 7;
    for (std::uint8_t i = 0; i < n; ++i)
    {
        out->intervals[i] = intervals[i];
        // Notes wrap into 0..11: a root of 9 with interval 4 gives (9 + 4) % 12 = 1.
        out->notes[i] = (std::uint8_t) ((root + intervals[i]) % 12);
    }
    out->count = n;
}

} // namespace

extern "C"
{
    int str_eq_ci (const char* text, const char* literal)
    {
        if (text == nullptr || literal == nullptr)
            return 0;
        // Only ASCII A-Z are folded; every other byte, UTF-8 sequences included, must match
        // exactly.
        const auto fold = [] (char c) { return (c >= 'A' && c <= 'Z') ? (char) (c - 'A' + 'a') : c; };
        for (; *text != '\0' && *literal != '\0'; ++text, ++literal)
            if (fold (*text) != fold (*literal))
                return 0;
        // Both texts must end together, so a prefix such as "maj" against "maj7" gives 0.
        return *text == '\0' && *literal == '\0' ? 1 : 0;
    }

    int mup_chord_match_from_name (const char* text, mup_chord_info_t* out)
    {
        if (out == nullptr)
            return 0;
        // The count is cleared before any other check, so every later failure leaves an empty
        // record.
        out->count = 0;
        if (text == nullptr)
            return 0;

        while (isBlank (*text))
            ++text;
        if (*text == '\0')
            return 0;

        int pc = naturalPitchClass (*text);
        if (pc < 0)
            return 0;
        ++text;
        // Only a lowercase "b" or "#" directly after the letter is an accidental: "F#m7" gives 5 +
        // 1 = 6, "Bb" gives (11 + 11) % 12 = 10, and any other character starts the quality text.
        if (*text == 'b')
        {
            pc = (pc + 11) % 12;
            ++text;
        }
        else if (*text == '#')
        {
            pc = (pc + 1) % 12;
            ++text;
        }

        std::size_t length = std::strlen (text);
        // Trailing blanks are dropped before the length check, so padding does not make a valid
        // symbol too long.
        while (length > 0 && isBlank (text[length - 1]))
            --length;
        if (length > kMaxQualityBytes)
            return 0;

        char quality[kMaxQualityBytes + 1];
        std::memcpy (quality, text, length);
        quality[length] = '\0';

        // A parenthesised tail ("m7(b9)") is an extension the record cannot hold: read what precedes it.
        if (char* open = std::strchr (quality, '('); open != nullptr)
        {
            *open = '\0';
            // The length now ends at the parenthesis and blanks before it are removed: "m7 (b9)"
            // reads as "m7".
            length = (std::size_t) (open - quality);
            while (length > 0 && isBlank (quality[length - 1]))
                quality[--length] = '\0';
        }
        const char* start = quality;
        // Blanks between root and quality are skipped, so "C maj7" reads like "Cmaj7".
        while (isBlank (*start))
            ++start;

        const auto q = qualityFromText (start);
        if (q >= MUP_QUALITY_NONE)
            return 0;

        fillRecord ((std::uint8_t) pc, q, out);
        return 1;
    }

    int mup_chord_match_from_notes (const std::uint8_t* pitchClasses, std::size_t count, mup_chord_info_t* out,
                                    std::uint8_t* confidence)
    {
        // Confidence and record count are zeroed first, so each early return reports nothing
        // found.
        if (confidence != nullptr)
            *confidence = 0;
        if (out == nullptr)
            return 0;
        out->count = 0;
        if (pitchClasses == nullptr || count == 0)
            return 0;

        const auto isInput = [&] (int pc) {
            for (std::size_t i = 0; i < count; ++i)
                if (pitchClasses[i] == pc)
                    return true;
            return false;
        };

        int bestConfidence = -1;
        int bestRoot = -1;
        int bestQuality = -1;

        // Only pitch classes present in the input are tried as roots, in ascending order.
        for (int root = 0; root < 12; ++root)
        {
            if (! isInput (root))
                continue;

            for (int q = 0; q < (int) MUP_QUALITY_COUNT; ++q)
            {
                std::uint8_t intervals[16] {};
                std::uint8_t tones = 0;
                if (mup_quality_get_intervals ((mup_chord_quality_t) q, intervals, (std::uint8_t) sizeof (intervals), &tones) != MUP_OK
                    || tones == 0)
                    continue;

                bool inChord[12] {};
                for (std::uint8_t i = 0; i < tones; ++i)
                    inChord[(root + intervals[i]) % 12] = true;

                int matched = 0;
                // Each input is counted, duplicates included; inputs of 12 or more never match and
                // so count as extra.
                for (std::size_t i = 0; i < count; ++i)
                    if (pitchClasses[i] < 12 && inChord[pitchClasses[i]])
                        ++matched;

                // Missing tones are counted on the chord's side, so a repeated input never hides one.
                int missing = 0;
                for (int pc = 0; pc < 12; ++pc)
                    if (inChord[pc] && ! isInput (pc))
                        ++missing;

                const int extra = (int) count - matched;
                // Examples: 3 inputs all in a 3-tone chord give 300 / 3 = 100; 3 inputs in a
                // 4-tone chord with one tone unplayed give (300 - 5) / 4 = 73; 2 of 3 inputs in a
                // 3-tone chord with one tone unplayed give (200 - 20 - 5) / 3 = 58.
                int score = matched * 100 - extra * 20 - missing * 5;
                if (score < 0)
                    score = 0;
                int candidate = score / tones;
                // Duplicates can push past 100: four inputs, one repeated, all in a 3-tone chord
                // give 400 / 3 = 133, capped to 100.
                if (candidate > 100)
                    candidate = 100;

                // Ties go to the lower quality index, and at equal quality to the lower root,
                // since a later equal score replaces the best only with a lower quality.
                if (candidate > bestConfidence || (candidate == bestConfidence && q < bestQuality))
                {
                    bestConfidence = candidate;
                    bestRoot = root;
                    bestQuality = q;
                }
            }
        }

        // Below 50 nothing is reported: the record stays empty and the confidence 0.
        if (bestRoot < 0 || bestConfidence < 50)
            return 0;

        fillRecord ((std::uint8_t) bestRoot, (mup_chord_quality_t) bestQuality, out);
        if (confidence != nullptr)
            *confidence = (std::uint8_t) bestConfidence;
        return 1;
    }

} // extern "C"
