// The flat chord-suggestion engine: eight algorithms propose chords for a key, each scored against
// the neighbouring context chords; rows come back best (lowest score) first. No allocation.
#pragma once

#include "core/mup_random.h"
#include "core/mup_types.h"

enum mup_suggestion_category_t : std::uint32_t
{
    MUP_SUGGESTION_SAFE = 0,               // built on the key's own scale pitches
    MUP_SUGGESTION_BORROWED = 1,           // borrowed from another mode, or rooted outside the scale
    MUP_SUGGESTION_SECONDARY_DOMINANT = 2, // a dominant aimed at a scale pitch
    MUP_SUGGESTION_CHROMATIC_MEDIANT = 3,  // a third away from a context chord, outside the scale
    MUP_SUGGESTION_ADVANCED = 4,           // Neapolitan and augmented-sixth chords
};

enum mup_suggestion_algorithm_t : std::uint32_t
{
    MUP_ALGORITHM_FUNCTIONAL = 0,
    MUP_ALGORITHM_VOICE_LEADING = 1,
    MUP_ALGORITHM_CIRCLE = 2,
    MUP_ALGORITHM_MODAL = 3,
    MUP_ALGORITHM_LEADING_TONE = 4,
    MUP_ALGORITHM_RELATIVE = 5,
    MUP_ALGORITHM_CADENCE = 6,
    MUP_ALGORITHM_EXTENSION = 7,
};
inline constexpr std::uint32_t MUP_ALGORITHM_COUNT = 8;

// At most this many rows per algorithm, and so at most 192 rows in all.
inline constexpr std::uint8_t MUP_SUGGESTIONS_PER_ALGORITHM = 24;
inline constexpr std::uint8_t MUP_SUGGESTIONS_MAX = 192;

struct mup_suggestion_t
{
    std::uint8_t root;
    mup_chord_quality_t quality; // always 0..34 in a row
    mup_suggestion_category_t category;
    mup_suggestion_algorithm_t algorithm;
    std::uint8_t cost;    // voice-leading cost against the context chords, saturating at 255
    std::uint8_t score;   // lower is better
    std::uint8_t special; // 1 for the advanced chords of the functional algorithm
    const char* label;    // static text: a roman label (functional rows) or the algorithm's tag
};

extern "C"
{
    // Every algorithm's proposals, merged (one row per chord and algorithm) and sorted by score; equal
    // scores keep their merge order. `context` may be null. With `rng` and a non-zero `randomness`
    // (0..100 is meaningful) every score gets a random term of up to 8 * randomness / 100.
    void mup_get_all_suggestions (std::uint8_t key, mup_scale_type_t scale,
                                  const mup_chord_info_t* context, std::uint8_t contextCount,
                                  int sevenths, mup_rng_t* rng, std::uint8_t randomness,
                                  mup_suggestion_t* out, std::uint8_t capacity, std::uint8_t* count);

    // The functional algorithm alone: safe, borrowed, secondary-dominant, chromatic-mediant and
    // advanced rows with roman labels, sorted by (category, cost).
    void mup_get_suggestions (std::uint8_t key, mup_scale_type_t scale, const mup_chord_info_t* context,
                              std::uint8_t contextCount, int sevenths, mup_suggestion_t* out,
                              std::uint8_t capacity, std::uint8_t* count);

    // The scale family's four borrowed chords, scale pitches included.
    void mup_get_borrowed_chords (std::uint8_t key, mup_scale_type_t scale, std::uint8_t* roots,
                                  mup_chord_quality_t* qualities, std::uint8_t capacity,
                                  std::uint8_t* count);

    // A dominant seventh a fifth above every scale pitch (the target), except one rooted on the key.
    void mup_get_secondary_dominants (std::uint8_t key, mup_scale_type_t scale, std::uint8_t* roots,
                                      mup_chord_quality_t* qualities, std::uint8_t* targets,
                                      std::uint8_t capacity, std::uint8_t* count);

    // Chords a minor or major third above or below each given chord whose roots lie outside the scale,
    // with the chord's major or minor colour flipped. Either chord may be null.
    void mup_get_chromatic_mediants (const mup_chord_info_t* chordA, const mup_chord_info_t* chordB,
                                     std::uint8_t key, mup_scale_type_t scale, std::uint8_t* roots,
                                     mup_chord_quality_t* qualities, std::uint8_t capacity,
                                     std::uint8_t* count);

    // Neapolitan, German, Italian and French sixth of the key, with static labels.
    void mup_get_advanced_chords (std::uint8_t key, std::uint8_t* roots, mup_chord_quality_t* qualities,
                                  const char** labels, std::uint8_t capacity, std::uint8_t* count);

    // One line of text for a row ("Eb", "A7 to ii", "N (Neapolitan)"), cut to the buffer.
    void mup_suggestion_display_name (const mup_suggestion_t* row, char* buf, std::size_t size);

} // extern "C"
