// The chord-suggestion engine: the functional algorithm with its category helpers, seven further
// algorithms, the merge that keeps one row per chord and algorithm, and the display text of a row.
#include "core/mup_suggestions.h"

#include "core/detail/mup_tables.h"
#include "core/mup_diatonic.h"
#include "core/mup_notes.h"
#include "core/mup_qualities.h"
#include "core/mup_scales.h"
#include "core/mup_voice_leading.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

constexpr mup_chord_quality_t kMaj = MUP_QUALITY_MAJOR;
constexpr mup_chord_quality_t kMin = MUP_QUALITY_MINOR;
constexpr mup_chord_quality_t kDim = MUP_QUALITY_DIM;
constexpr mup_chord_quality_t kDom7 = MUP_QUALITY_DOM7;

// Room for the functional stage's rows. At most 7 degrees, 4 borrowed, 6 secondary dominants, 8
// mediants and 4 advanced chords come to 29.
constexpr std::uint8_t kFunctionalScratch = 40;
constexpr std::uint8_t kSecondaryDominantLimit = 6;
// Two context chords times four offsets. It also sizes the root and quality arrays that the
// secondary-dominant call reuses.
constexpr std::uint8_t kMediantLimit = 8;

constexpr const char* kMediantLabel = "chrom. med.";

// ---- Scale data ------------------------------------------------------------------------------

// Major, Lydian and Mixolydian; every other type (the pentatonics and Blues too) is minor.
bool isMajorLike (mup_scale_type_t scale)
{
    // The upper-bound check keeps the shift count small before the mask is consulted.
    return scale <= MUP_SCALE_MIXOLYDIAN && ((0x601u >> scale) & 1u) != 0;
}

// Per-degree pitches and qualities kept side by side. The two counts can differ: a scale with no
// triad row has pitches but qualityCount 0.
struct ScaleData
{
    std::uint8_t pitches[7] = {};
    std::uint8_t pitchCount = 0;
    mup_chord_quality_t qualities[7] = {};
    std::uint8_t qualityCount = 0;
    bool majorLike = false;

    bool hasPitch (int pc) const
    {
        return std::find (pitches, pitches + pitchCount, pc) != pitches + pitchCount;
    }

    // The diatonic quality of the degree on `pc`; a major triad off the scale or where the degree
    // has no known quality.
    mup_chord_quality_t qualityAt (int pc) const
    {
        // Only degrees that have both a pitch and a quality are searched.
        const std::uint8_t n = std::min (pitchCount, qualityCount);
        for (std::uint8_t j = 0; j < n; ++j)
        {
            if (pitches[j] == pc)
                return qualities[j] < MUP_QUALITY_COUNT ? qualities[j] : kMaj;
        }
        return kMaj;
    }
};

// Non-zero `sevenths` takes the qualities from mup_get_diatonic_chords; zero takes them from the
// scale's triad table. Either way qualityCount may be 0, and the degree loops fall back to major.
ScaleData readScale (std::uint8_t key, mup_scale_type_t scale, int sevenths)
{
    ScaleData data;
    mup_scale_get_pitches (scale, key, data.pitches, 7, &data.pitchCount);
    if (sevenths != 0)
    {
        mup_chord_info_t chords[7];
        mup_get_diatonic_chords (key, scale, 1, chords, 7, &data.qualityCount);
        for (std::uint8_t i = 0; i < data.qualityCount; ++i)
            data.qualities[i] = chords[i].quality;
    }
    else
    {
        mup_scale_get_triad_qualities (scale, data.qualities, 7, &data.qualityCount);
    }
    data.majorLike = isMajorLike (scale);
    return data;
}

// Expects base + offset to be non-negative: 10 + 5 gives 3.
std::uint8_t pcAbove (int base, int offset)
{
    return static_cast<std::uint8_t> ((base + offset) % 12);
}

int intervalAbove (int from, int to)
{
    // The second mod lifts negative differences: from 7 to 2 gives (-5 + 12) % 12 = 7.
    return ((to - from) % 12 + 12) % 12;
}

// Every candidate's cost is the library's voice-leading cost of its pitch classes (compound
// intervals folded, duplicates kept) against the context chords.
std::uint8_t candidateCost (std::uint8_t root, mup_chord_quality_t quality,
                            const mup_chord_info_t* context, std::uint8_t contextCount)
{
    // A row count of 0 marks a quality without intervals; it gets the worst cost, 255.
    const mup::detail::quality_intervals_t& row = mup::detail::quality_intervals_table[quality];
    if (row.count == 0)
        return 255;
    std::uint8_t pcs[7];
    for (std::uint8_t i = 0; i < row.count; ++i)
        pcs[i] = pcAbove (root, row.intervals[i]);
    return mup_voice_leading_cost (pcs, row.count, context, contextCount);
}

std::uint8_t clampScore (int score)
{
    return static_cast<std::uint8_t> (std::clamp (score, 0, 255));
}

// ---- Functional labels -----------------------------------------------------------------------

constexpr const char* kRomanMajor[7] = { "I", "ii", "iii", "IV", "V", "vi", "viio" };
// Indexed by degree, so the numeral follows the scale's degree order.
constexpr const char* kRomanMinor[7] = { "i", "iio", "III", "iv", "v", "VI", "VII" };

struct BorrowedChord
{
    std::uint8_t offset;
    mup_chord_quality_t quality;
    const char* label;
};

// Offsets in semitones above the key. mup_get_suggestions offers a row only when its root is off
// the scale.
constexpr BorrowedChord kBorrowedMajor[4] = {
    { 3, kMaj, "bIII" }, { 5, kMin, "iv" }, { 8, kMaj, "bVI" }, { 10, kMaj, "bVII" }
};
constexpr BorrowedChord kBorrowedMinor[4] = {
    { 4, kMaj, "III" }, { 5, kMaj, "IV" }, { 9, kMaj, "VI" }, { 11, kMin, "VII" }
};

// Secondary-dominant labels by the target's distance above the key; a target on the key itself
// has no numeral of its own.
constexpr const char* kSecondaryMajor[12] = { "V/?", "V/?", "V/ii", "V/?", "V/iii", "V/IV",
                                              "V/#IV", "V/V", "V/?", "V/vi", "V/bVII", "V/viio" };
// Indexed by intervalAbove(key, target), giving 0..11.
constexpr const char* kSecondaryMinor[12] = { "V/?", "V/?", "V/iio", "V/III", "V/?", "V/iv",
                                              "V/?", "V/v", "V/VI", "V/?", "V/VII", "V/?" };

struct AdvancedChord
{
    std::uint8_t offset;
    mup_chord_quality_t quality;
    const char* label;
};

// The three augmented-sixth chords share offset 8 but differ in quality, so the root-plus-quality
// duplicate check keeps all of them.
constexpr AdvancedChord kAdvanced[4] = {
    { 1, kMaj, "N (Neapolitan)" },
    { 8, kDom7, "Ger+6" },
    { 8, MUP_QUALITY_AUG, "It+6" },
    { 8, MUP_QUALITY_AUG7, "Fr+6" },
};

// Selected through a pointer: an array-valued conditional expression miscompiles under one
// compiler's undefined-behaviour sanitizer.
const BorrowedChord* borrowedTable (bool majorLike)
{
    if (majorLike)
        return kBorrowedMajor;
    return kBorrowedMinor;
}

const char* const* romanTable (bool majorLike)
{
    if (majorLike)
        return kRomanMajor;
    return kRomanMinor;
}

const char* const* secondaryTable (bool majorLike)
{
    if (majorLike)
        return kSecondaryMajor;
    return kSecondaryMinor;
}

// ---- Functional algorithm --------------------------------------------------------------------

struct FunctionalRows
{
    // The caller's buffer, filled in place. Cost and score stay 0 until mup_get_suggestions fills
    // them in.
    mup_suggestion_t* out;
    std::uint8_t capacity;
    std::uint8_t count = 0;

    bool full() const { return count >= capacity; }

    bool has (std::uint8_t root, mup_chord_quality_t quality) const
    {
        for (std::uint8_t i = 0; i < count; ++i)
        {
            if (out[i].root == root && out[i].quality == quality)
                return true;
        }
        return false;
    }

    // Stages after the first skip chords that are already there.
    void offer (std::uint8_t root, mup_chord_quality_t quality, mup_suggestion_category_t category,
                const char* label, std::uint8_t special = 0)
    {
        // A row is refused when the buffer is full, the quality is out of range, or the same root
        // and quality are already present.
        if (full() || quality >= MUP_QUALITY_COUNT || has (root, quality))
            return;
        append (root, quality, category, label, special);
    }

    void append (std::uint8_t root, mup_chord_quality_t quality, mup_suggestion_category_t category,
                 const char* label, std::uint8_t special)
    {
        // Field order follows mup_suggestion_t: root, quality, category, algorithm, cost, score,
        // special, label.
        out[count++] = { root, quality, category, MUP_ALGORITHM_FUNCTIONAL, 0, 0, special, label };
    }
};

// ---- Merging ---------------------------------------------------------------------------------

struct Candidate
{
    std::uint8_t root;
    mup_chord_quality_t quality;
    mup_suggestion_category_t category;
    mup_suggestion_algorithm_t algorithm;
    std::uint8_t cost;
    std::uint8_t score;
    const char* label;
    std::uint8_t special;
};

struct MergedRows
{
    mup_suggestion_t* out;
    std::uint8_t capacity;
    std::uint8_t count = 0;
};

// Rows are keyed by algorithm, root and quality, and a lower score ranks better. A repeat updates
// the existing row only when it scores strictly lower. A new row needs its algorithm under quota.
// Once the buffer is full it replaces the highest-scoring row of any algorithm, but only when it
// beats that row.
void merge_candidate (MergedRows& rows, const Candidate& c)
{
    if (rows.capacity == 0)
        return;
    int sameAlgorithm = 0;
    for (std::uint8_t i = 0; i < rows.count; ++i)
    {
        mup_suggestion_t& row = rows.out[i];
        if (row.algorithm != c.algorithm)
            continue;
        if (row.root == c.root && row.quality == c.quality)
        {
            if (c.score < row.score)
            {
                row.category = c.category;
                row.cost = c.cost;
                row.score = c.score;
                row.label = c.label;
                row.special = c.special;
            }
            return;
        }
        ++sameAlgorithm;
    }
    // The quota keeps one prolific algorithm from crowding out the others.
    if (sameAlgorithm >= MUP_SUGGESTIONS_PER_ALGORITHM)
        return;

    const mup_suggestion_t row = { c.root, c.quality, c.category, c.algorithm,
                                   c.cost, c.score, c.special, c.label };
    if (rows.count < rows.capacity)
    {
        rows.out[rows.count++] = row;
        return;
    }
    // Ties for the highest score pick the earliest row.
    std::uint8_t worst = 0;
    for (std::uint8_t i = 1; i < rows.count; ++i)
    {
        if (rows.out[i].score > rows.out[worst].score)
            worst = i;
    }
    if (c.score < rows.out[worst].score)
        rows.out[worst] = row;
}

struct Engine
{
    MergedRows rows;
    const mup_chord_info_t* context;
    std::uint8_t contextCount;
    mup_rng_t* rng;
    std::uint8_t randomness;

    // A draw of 0..8 scaled by `randomness` as a percentage: randomness 50 and a draw of 8 add 4.
    // With randomness 255 a term can reach 20.
    int randomTerm()
    {
        if (rng == nullptr || randomness == 0)
            return 0;
        return mup_rng_bounded (rng, 9) * randomness / 100;
    }

    void add_candidate (std::uint8_t root, mup_chord_quality_t quality,
                        mup_suggestion_category_t category, mup_suggestion_algorithm_t algorithm,
                        int weight, const char* label)
    {
        if (quality >= MUP_QUALITY_COUNT)
            return;
        const int n = mup::detail::quality_intervals_table[quality].count;
        const std::uint8_t cost = candidateCost (root, quality, context, contextCount);
        const int r = randomTerm();
        // Lower is better. Extra notes lower the score and voice-leading cost counts double.
        // Circle weight 10, a triad and cost 4 give 10 + 3 - 3 + 8 = 18.
        const std::uint8_t score = clampScore (weight + 3 - n + 2 * cost + r);
        merge_candidate (rows, { root, quality, category, algorithm, cost, score, label, 0 });
    }
};

struct AlgorithmInfo
{
    int weight;
    const char* label;
};

// Indexed by mup_suggestion_algorithm_t. The functional entry is never read, because functional
// rows are merged without a weight, and a smaller weight ranks an algorithm earlier.
constexpr AlgorithmInfo kAlgorithms[MUP_ALGORITHM_COUNT] = {
    { 0, nullptr },
    { 24, "voice-leading" },
    { 10, "circle" },
    { 12, "modal" },
    { 16, "LT/tritone" },
    { 14, "rel./mediant" },
    { 6, "cadence" },
    { 18, "ext" },
};

// Tried on all twelve roots by the voice-leading algorithm, giving 192 candidates that the quota
// thins.
constexpr mup_chord_quality_t kBroadQualities[16] = {
    kMaj,
    kMin,
    kDim,
    MUP_QUALITY_AUG,
    kDom7,
    MUP_QUALITY_MIN7,
    MUP_QUALITY_MAJ7,
    MUP_QUALITY_MIN7B5,
    MUP_QUALITY_DIM7,
    MUP_QUALITY_MAJ6,
    MUP_QUALITY_MIN6,
    MUP_QUALITY_SUS4,
    MUP_QUALITY_DOM9,
    MUP_QUALITY_MAJ9,
    MUP_QUALITY_MIN9,
    MUP_QUALITY_DOM13,
};

struct ModalChord
{
    std::uint8_t offset;
    mup_chord_quality_t quality;
};

// Offsets are semitones above the key. Every row is filed as borrowed, whether or not its root
// lies in the scale.
void run_modal (Engine& engine, std::uint8_t key, bool majorLike)
{
    static constexpr ModalChord major_table[8] = { { 1, kMaj }, { 2, kMaj }, { 3, kMaj }, { 4, kMin }, { 5, kMin }, { 7, kMin }, { 8, kMaj }, { 10, kMaj } };
    static constexpr ModalChord minor_table[6] = { { 2, kDim }, { 4, kMaj }, { 5, kMaj }, { 9, kMaj }, { 10, kMin }, { 11, kDim } };
    const ModalChord* table = major_table;
    std::size_t n = 8;
    if (! majorLike)
    {
        table = minor_table;
        n = 6;
    }
    const AlgorithmInfo& info = kAlgorithms[MUP_ALGORITHM_MODAL];
    for (std::size_t i = 0; i < n; ++i)
        engine.add_candidate (pcAbove (key, table[i].offset), table[i].quality,
                              MUP_SUGGESTION_BORROWED, MUP_ALGORITHM_MODAL, info.weight, info.label);
}

} // namespace

extern "C"
{
    // Stage order matters. The key's degrees are appended first, so the offers after them skip any
    // root and quality already present, and an earlier stage wins a collision.
    void mup_get_suggestions (std::uint8_t key, mup_scale_type_t scale, const mup_chord_info_t* context,
                              std::uint8_t contextCount, int sevenths, mup_suggestion_t* out,
                              std::uint8_t capacity, std::uint8_t* count)
    {
        if (count == nullptr)
            return;
        *count = 0;
        if (out == nullptr || capacity == 0)
            return;
        if (context == nullptr)
            contextCount = 0;

        const ScaleData data = readScale (key, scale, sevenths);
        FunctionalRows rows { out, capacity };

        // Safe: the key's own degrees, kept even when two degrees share a chord.
        const char* const* roman = romanTable (data.majorLike);
        // roman[j] stays inside its seven entries because readScale asks for at most seven
        // pitches.
        for (std::uint8_t j = 0; j < data.pitchCount && ! rows.full(); ++j)
        {
            // A degree without a known quality is offered as a major triad.
            const mup_chord_quality_t quality = j < data.qualityCount ? data.qualities[j] : kMaj;
            if (quality < MUP_QUALITY_COUNT)
                rows.append (data.pitches[j], quality, MUP_SUGGESTION_SAFE, roman[j], 0);
        }

        const BorrowedChord* borrowed = borrowedTable (data.majorLike);
        for (int i = 0; i < 4; ++i)
        {
            const std::uint8_t root = pcAbove (key, borrowed[i].offset);
            if (! data.hasPitch (root))
                rows.offer (root, borrowed[i].quality, MUP_SUGGESTION_BORROWED, borrowed[i].label);
        }

        std::uint8_t roots[kMediantLimit];
        mup_chord_quality_t qualities[kMediantLimit];
        std::uint8_t targets[kSecondaryDominantLimit];
        std::uint8_t n = 0;
        const char* const* secondary = secondaryTable (data.majorLike);
        // Each target is turned into a numeral through its distance above the key. A target
        // landing on a '?' entry keeps that text.
        mup_get_secondary_dominants (key, scale, roots, qualities, targets, kSecondaryDominantLimit, &n);
        for (std::uint8_t i = 0; i < n; ++i)
            rows.offer (roots[i], qualities[i], MUP_SUGGESTION_SECONDARY_DOMINANT,
                        secondary[intervalAbove (key, targets[i])]);

        // Only the first two context chords drive the mediants.
        const mup_chord_info_t* chordA = contextCount >= 1 ? &context[0] : nullptr;
        const mup_chord_info_t* chordB = contextCount >= 2 ? &context[1] : nullptr;
        mup_get_chromatic_mediants (chordA, chordB, key, scale, roots, qualities, kMediantLimit, &n);
        for (std::uint8_t i = 0; i < n; ++i)
            rows.offer (roots[i], qualities[i], MUP_SUGGESTION_CHROMATIC_MEDIANT, kMediantLabel);

        for (const AdvancedChord& chord : kAdvanced)
            rows.offer (pcAbove (key, chord.offset), chord.quality, MUP_SUGGESTION_ADVANCED, chord.label, 1);

        for (std::uint8_t i = 0; i < rows.count; ++i)
        {
            mup_suggestion_t& row = out[i];
            row.cost = candidateCost (row.root, row.quality, context, contextCount);
            // Category outweighs cost: each category step adds 8 to the score.
            row.score = clampScore (row.cost + 8 * static_cast<int> (row.category));
        }

        // Stable insertion sort by (category, cost).
        for (std::uint8_t i = 1; i < rows.count; ++i)
        {
            const mup_suggestion_t row = out[i];
            int j = i - 1;
            // Sort by category, then by cost; rows that tie keep their stage order.
            while (j >= 0 && (out[j].category > row.category || (out[j].category == row.category && out[j].cost > row.cost)))
            {
                out[j + 1] = out[j];
                --j;
            }
            out[j + 1] = row;
        }
        *count = rows.count;
    }

    void mup_get_borrowed_chords (std::uint8_t key, mup_scale_type_t scale, std::uint8_t* roots,
                                  mup_chord_quality_t* qualities, std::uint8_t capacity,
                                  std::uint8_t* count)
    {
        if (count == nullptr)
            return;
        *count = 0;
        if (roots == nullptr || qualities == nullptr || capacity == 0)
            return;
        // Unlike mup_get_suggestions, the table entries are returned without checking whether
        // their roots are in the scale.
        const BorrowedChord* borrowed = borrowedTable (isMajorLike (scale));
        const std::uint8_t n = std::min<std::uint8_t> (capacity, 4);
        for (std::uint8_t i = 0; i < n; ++i)
        {
            roots[i] = pcAbove (key, borrowed[i].offset);
            qualities[i] = borrowed[i].quality;
        }
        *count = n;
    }

    void mup_get_secondary_dominants (std::uint8_t key, mup_scale_type_t scale, std::uint8_t* roots,
                                      mup_chord_quality_t* qualities, std::uint8_t* targets,
                                      std::uint8_t capacity, std::uint8_t* count)
    {
        if (count == nullptr)
            return;
        *count = 0;
        if (roots == nullptr || qualities == nullptr || targets == nullptr || capacity == 0)
            return;
        std::uint8_t pitches[7];
        std::uint8_t pitchCount = 0;
        mup_scale_get_pitches (scale, key, pitches, 7, &pitchCount);
        std::uint8_t n = 0;
        // A secondary dominant's root lies seven semitones above its target degree. In key 0,
        // degree 5 gives 12 % 12 = 0, the key itself, so it is skipped.
        for (std::uint8_t i = 0; i < pitchCount && n < capacity; ++i)
        {
            const std::uint8_t root = pcAbove (pitches[i], 7);
            if (root == key)
                continue; // the key's own dominant is a diatonic chord, not a secondary one
            roots[n] = root;
            qualities[n] = kDom7;
            targets[n] = pitches[i];
            ++n;
        }
        *count = n;
    }

    void mup_get_chromatic_mediants (const mup_chord_info_t* chordA, const mup_chord_info_t* chordB,
                                     std::uint8_t key, mup_scale_type_t scale, std::uint8_t* roots,
                                     mup_chord_quality_t* qualities, std::uint8_t capacity,
                                     std::uint8_t* count)
    {
        if (count == nullptr)
            return;
        *count = 0;
        if (roots == nullptr || qualities == nullptr || capacity == 0)
            return;
        std::uint8_t pitches[7];
        std::uint8_t pitchCount = 0;
        mup_scale_get_pitches (scale, key, pitches, 7, &pitchCount);
        const auto inScale = [&] (int pc) {
            return std::find (pitches, pitches + pitchCount, pc) != pitches + pitchCount;
        };

        std::uint8_t n = 0;
        for (const mup_chord_info_t* chord : { chordA, chordB })
        {
            if (chord == nullptr)
                continue;
            // A major-coloured chord gets minor mediants and any other quality gets major ones.
            // Roots in the scale are dropped, and two chords can yield the same root.
            const bool majorColour = chord->quality == kMaj || chord->quality == kDom7 || chord->quality == MUP_QUALITY_MAJ7;
            const mup_chord_quality_t quality = majorColour ? kMin : kMaj;
            for (const int offset : { 3, 4, 8, 9 })
            {
                const std::uint8_t root = pcAbove (chord->root, offset);
                if (inScale (root))
                    continue;
                // Filling stops at capacity, mid-chord if need be, and the partial count is kept.
                if (n >= capacity)
                {
                    *count = n;
                    return;
                }
                roots[n] = root;
                qualities[n] = quality;
                ++n;
            }
        }
        *count = n;
    }

    void mup_get_advanced_chords (std::uint8_t key, std::uint8_t* roots, mup_chord_quality_t* qualities,
                                  const char** labels, std::uint8_t capacity, std::uint8_t* count)
    {
        if (count == nullptr)
            return;
        *count = 0;
        if (roots == nullptr || qualities == nullptr || labels == nullptr || capacity == 0)
            return;
        // Copies at most the four kAdvanced entries. The labels point into that static table.
        const std::uint8_t n = std::min<std::uint8_t> (capacity, 4);
        for (std::uint8_t i = 0; i < n; ++i)
        {
            roots[i] = pcAbove (key, kAdvanced[i].offset);
            qualities[i] = kAdvanced[i].quality;
            labels[i] = kAdvanced[i].label;
        }
        *count = n;
    }

    void mup_get_all_suggestions (std::uint8_t key, mup_scale_type_t scale,
                                  const mup_chord_info_t* context, std::uint8_t contextCount,
                                  int sevenths, mup_rng_t* rng, std::uint8_t randomness,
                                  mup_suggestion_t* out, std::uint8_t capacity, std::uint8_t* count)
    {
        if (count == nullptr)
            return;
        *count = 0;
        // Unlike mup_get_suggestions, a key above 11 is refused here, and the buffer is capped at
        // MUP_SUGGESTIONS_MAX.
        if (out == nullptr || capacity == 0 || key > 11)
            return;
        if (context == nullptr)
            contextCount = 0;

        Engine engine { { out, std::min (capacity, MUP_SUGGESTIONS_MAX) }, context, contextCount, rng, randomness };
        const ScaleData data = readScale (key, scale, sevenths);
        const auto add = [&engine] (int root, mup_chord_quality_t quality,
                                    mup_suggestion_category_t category,
                                    mup_suggestion_algorithm_t algorithm) {
            const AlgorithmInfo& info = kAlgorithms[algorithm];
            // root % 12 is needed because callers pass sums such as key + 9 or a pitch + 11, up to
            // 22.
            engine.add_candidate (static_cast<std::uint8_t> (root % 12), quality, category, algorithm,
                                  info.weight, info.label);
        };

        // Functional rows keep their own category and label; their score has no algorithm weight.
        mup_suggestion_t functional[kFunctionalScratch];
        std::uint8_t functionalCount = 0;
        mup_get_suggestions (key, scale, context, contextCount, sevenths, functional, kFunctionalScratch,
                             &functionalCount);
        for (std::uint8_t i = 0; i < functionalCount; ++i)
        {
            const mup_suggestion_t& row = functional[i];
            const int n = mup_quality_get_note_count (row.quality);
            const int r = engine.randomTerm();
            // No algorithm weight and 2 * cost, so functional rows tend to rank ahead of equally
            // costly rows from the weighted algorithms.
            merge_candidate (engine.rows, { row.root, row.quality, row.category, MUP_ALGORITHM_FUNCTIONAL,
                                            row.cost, clampScore (3 + 2 * row.cost - n + r), row.label,
                                            row.special });
        }

        for (int root = 0; root < 12; ++root)
        {
            // The category follows scale membership, so off-scale roots are filed as borrowed.
            const auto category = data.hasPitch (root) ? MUP_SUGGESTION_SAFE : MUP_SUGGESTION_BORROWED;
            for (const mup_chord_quality_t quality : kBroadQualities)
                add (root, quality, category, MUP_ALGORITHM_VOICE_LEADING);
        }

        for (std::uint8_t j = 0; j < data.pitchCount; ++j)
        {
            for (const int step : { 5, 7 })
            {
                const std::uint8_t root = pcAbove (data.pitches[j], step);
                // A fourth and a fifth above each degree, with the degree's quality where the root
                // is in the scale and major elsewhere.
                add (root, data.qualityAt (root), MUP_SUGGESTION_SAFE, MUP_ALGORITHM_CIRCLE);
            }
        }
        // The major IV and V are added even when readScale found no degrees. A repeat of an
        // existing root and quality only updates that row when it scores lower.
        add (key + 5, kMaj, MUP_SUGGESTION_SAFE, MUP_ALGORITHM_CIRCLE);
        add (key + 7, kMaj, MUP_SUGGESTION_SAFE, MUP_ALGORITHM_CIRCLE);

        run_modal (engine, key, data.majorLike);

        for (std::uint8_t j = 0; j < data.pitchCount; ++j)
        {
            // A diminished seventh a semitone below each degree and a dominant seventh a semitone
            // above it.
            add (data.pitches[j] + 11, MUP_QUALITY_DIM7, MUP_SUGGESTION_SECONDARY_DOMINANT,
                 MUP_ALGORITHM_LEADING_TONE);
            add (data.pitches[j] + 1, kDom7, MUP_SUGGESTION_SECONDARY_DOMINANT,
                 MUP_ALGORITHM_LEADING_TONE);
        }

        add (key + 3, kMaj, MUP_SUGGESTION_BORROWED, MUP_ALGORITHM_RELATIVE);
        add (key + 4, kMin, MUP_SUGGESTION_BORROWED, MUP_ALGORITHM_RELATIVE);
        add (key + 8, kMaj, MUP_SUGGESTION_BORROWED, MUP_ALGORITHM_RELATIVE);
        add (key + 9, kMin, MUP_SUGGESTION_BORROWED, MUP_ALGORITHM_RELATIVE);

        for (std::uint8_t c = 0; c < contextCount; ++c)
        {
            // A chord a fourth above each context chord, then the tonic, then degrees 3 and 4.
            const std::uint8_t root = pcAbove (context[c].root, 5);
            add (root, data.qualityAt (root), MUP_SUGGESTION_SAFE, MUP_ALGORITHM_CADENCE);
        }
        add (key, data.qualityAt (key), MUP_SUGGESTION_SAFE, MUP_ALGORITHM_CADENCE);
        // At least five pitches guarantee that indexes 3 and 4 exist.
        if (data.pitchCount >= 5)
        {
            // Scales without diatonic qualities (the pentatonics and Blues as triads) cadence on
            // major chords, as the circle does.
            for (const std::uint8_t j : { std::uint8_t { 3 }, std::uint8_t { 4 } })
            {
                const mup_chord_quality_t quality = j < data.qualityCount ? data.qualities[j] : kMaj;
                add (data.pitches[j], quality, MUP_SUGGESTION_SAFE, MUP_ALGORITHM_CADENCE);
            }
        }

        static constexpr mup_chord_quality_t majorExtensions[4] = {
            MUP_QUALITY_MAJ6, MUP_QUALITY_MAJ9, MUP_QUALITY_DOM9, MUP_QUALITY_MAJ7
        };
        static constexpr mup_chord_quality_t minorExtensions[4] = {
            MUP_QUALITY_MIN6, MUP_QUALITY_MIN9, MUP_QUALITY_MIN7, MUP_QUALITY_MIN11
        };
        // Only degrees with a major-coloured or minor-coloured quality get extensions. Diminished
        // and other degrees are skipped.
        const std::uint8_t extended = std::min (data.pitchCount, data.qualityCount);
        for (std::uint8_t j = 0; j < extended; ++j)
        {
            const mup_chord_quality_t q = data.qualities[j];
            const mup_chord_quality_t* extensions = nullptr;
            if (q == kMaj || q == kDom7 || q == MUP_QUALITY_MAJ7)
                extensions = majorExtensions;
            else if (q == kMin || q == MUP_QUALITY_MIN7)
                extensions = minorExtensions;
            if (extensions == nullptr)
                continue;
            for (int e = 0; e < 4; ++e)
                add (data.pitches[j], extensions[e], MUP_SUGGESTION_SAFE, MUP_ALGORITHM_EXTENSION);
        }

        // Stable insertion sort by score: ties keep their merge order.
        MergedRows& rows = engine.rows;
        // Stable insertion sort by score ascending, so the best rows come first.
        for (std::uint8_t i = 1; i < rows.count; ++i)
        {
            const mup_suggestion_t row = out[i];
            int j = i - 1;
            while (j >= 0 && out[j].score > row.score)
            {
                out[j + 1] = out[j];
                --j;
            }
            out[j + 1] = row;
        }
        *count = rows.count;
    }

    void mup_suggestion_display_name (const mup_suggestion_t* row, char* buf, std::size_t size)
    {
        if (row == nullptr || buf == nullptr || size == 0)
            return;
        char note[4];
        // Roots are always named with sharps. note[4] holds a two-character name and its
        // terminator.
        mup_pc_to_note (row->root, MUP_ACCIDENTAL_SHARP, note, sizeof note);
        char symbol[16];
        mup_quality_format_symbol (row->quality, symbol, sizeof symbol, 0);

        // Cleared first, so a category without a case, or an advanced row without a label, leaves
        // the empty text.
        buf[0] = '\0';
        switch (row->category)
        {
            case MUP_SUGGESTION_SAFE:
            case MUP_SUGGESTION_BORROWED:
            case MUP_SUGGESTION_CHROMATIC_MEDIANT:
                std::snprintf (buf, size, "%s%s", note, symbol);
                break;
            case MUP_SUGGESTION_SECONDARY_DOMINANT:
            {
                if (row->label == nullptr)
                {
                    std::snprintf (buf, size, "%s%s", note, symbol);
                    break;
                }
                const char* slash = std::strchr (row->label, '/');
                // A label such as "V/ii" yields the target after the slash, giving "<note><symbol>
                // to ii". A label without text after a slash is printed whole after an arrow.
                if (slash != nullptr && slash[1] != '\0')
                    std::snprintf (buf, size, "%s%s to %s", note, symbol, slash + 1);
                else
                    std::snprintf (buf, size, "%s%s \u2192 %s", note, symbol, row->label);
                break;
            }
            case MUP_SUGGESTION_ADVANCED:
                if (row->label != nullptr)
                    std::snprintf (buf, size, "%s", row->label);
                break;
            default:
                break;
        }
    }

} // extern "C"
