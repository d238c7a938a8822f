// The suggestion facade: palette neighbours as context, spelled roots, degrees and targets, the
// grid-neighbour rules, the class-layer voice-leading cost and the display names.
#include "core/Suggestions.h"

#include "CoreTestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using mup::ProgCell;
using mup::Suggestion;

// An empty root marks an empty cell; quality defaults to major "M".
ProgCell cell (const std::string& root, const std::string& quality = "M")
{
    ProgCell c;
    c.root = root;
    c.quality = quality;
    return c;
}

// Neighbour switches keyed by side name; kNone enables no side.
const std::map<std::string, bool> kNone;
const std::map<std::string, bool> kAllSides = {
    { "left", true }, { "right", true }, { "above", true }, { "below", true }
};

using Key = std::tuple<std::string, std::string, std::string, int, int>;

// Projects each suggestion onto root, quality, algorithm, cost and score, so list comparisons
// ignore category, degree, target and flags.
std::vector<Key> keys (const std::vector<Suggestion>& list)
{
    std::vector<Key> out;
    for (const Suggestion& s : list)
        out.emplace_back (s.root, s.quality, s.algorithm, s.cost, s.score);
    return out;
}

// A single empty cell at index 0 in one column, with sevenths off and no sides enabled, gives the
// suggestion list with no context.
std::vector<Suggestion> contextFree (const std::string& key = "C",
                                     const std::string& scale = "Major")
{
    return mup::getSuggestions ({ cell ("") }, 0, key, scale, false, kNone, 1);
}

TEST (SuggestionFacade, WithoutContextTheEngineListComesBack)
{
    const std::vector<Suggestion> list = contextFree();
    ASSERT_FALSE (list.empty());
    // The list has at most 192 rows; with no context every cost is 0.
    EXPECT_LE (list.size(), 192u);
    for (const Suggestion& s : list)
        EXPECT_EQ (s.cost, 0);
    EXPECT_EQ (list[0].root, "C");
    EXPECT_EQ (list[0].quality, "M");
    EXPECT_EQ (list[0].category, "safe");
    EXPECT_EQ (list[0].algorithm, "functional");
    EXPECT_EQ (list[0].degree, "I");
    // Rows are sorted by score, lowest first, so list[0] is the best-scored row: the tonic.
    EXPECT_TRUE (std::is_sorted (list.begin(), list.end(),
                                 [] (const Suggestion& a, const Suggestion& b) { return a.score < b.score; }));

    // The last argument is the column count, so a count equal to the cell count makes one row.
    // Disabled sides and enabled sides that point at empty cells both leave the context-free list
    // unchanged.
    const std::vector<ProgCell> filled = { cell ("C"), cell ("G"), cell ("F"), cell ("A", "m") };
    // Neighbours that are not enabled, or are empty, are no context.
    EXPECT_EQ (keys (mup::getSuggestions (filled, 1, "C", "Major", false, kNone, 4)), keys (list));
    EXPECT_EQ (keys (mup::getSuggestions (filled, 1, "C", "Major", false, { { "left", false } }, 4)),
               keys (list));
    EXPECT_EQ (keys (mup::getSuggestions ({ cell (""), cell ("C"), cell ("") }, 1, "C", "Major", false,
                                          kAllSides, 3)),
               keys (list));
}

TEST (SuggestionFacade, EnabledNeighboursBecomeContext)
{
    // C, empty, G in one row: for index 1 the left neighbour is C and the right neighbour is G.
    const std::vector<ProgCell> filled = { cell ("C"), cell (""), cell ("G") };
    const std::vector<Suggestion> left =
        mup::getSuggestions (filled, 1, "C", "Major", false, { { "left", true } }, 3);
    const auto costOf = [] (const std::vector<Suggestion>& list, const std::string& root,
                            const std::string& quality, const std::string& algorithm) {
        for (const Suggestion& s : list)
            if (s.root == root && s.quality == quality && s.algorithm == algorithm)
                return s.cost;
        return -1;
    };
    EXPECT_EQ (costOf (left, "C", "M", "functional"), 0);
    // With the left neighbour C as context, C major costs 0 and G major costs 3; with the right
    // neighbour G the costs swap. With both enabled, C major costs 0 from C plus 3 from G, which
    // is 3.
    EXPECT_EQ (costOf (left, "G", "M", "functional"), 3);
    // Only the right neighbour: G major is free, C major costs.
    const std::vector<Suggestion> right =
        mup::getSuggestions (filled, 1, "C", "Major", false, { { "right", true } }, 3);
    EXPECT_EQ (costOf (right, "G", "M", "functional"), 0);
    EXPECT_EQ (costOf (right, "C", "M", "functional"), 3);
    // Both: the costs add up.
    EXPECT_EQ (costOf (mup::getSuggestions (filled, 1, "C", "Major", false, kAllSides, 3), "C", "M",
                       "functional"),
               3);
}

TEST (SuggestionFacade, GridEdgesLimitTheNeighbours)
{
    const std::vector<ProgCell> grid = { cell ("C"), cell ("D", "m"), cell ("E", "m"), cell ("F") };
    // Reference list for C major with no context, to show when a side is ignored.
    const std::vector<Key> free = keys (contextFree());
    // One row: above and below never apply.
    EXPECT_EQ (keys (mup::getSuggestions (grid, 1, "C", "Major", false,
                                          { { "above", true }, { "below", true } }, 4)),
               free);
    // Index 0 has no left neighbour; the end of a grid row has no right one though a cell follows.
    EXPECT_EQ (keys (mup::getSuggestions (grid, 0, "C", "Major", false, { { "left", true } }, 2)), free);
    EXPECT_EQ (keys (mup::getSuggestions (grid, 1, "C", "Major", false, { { "right", true } }, 2)), free);
    // Two rows of two: the cell below index 1 is index 3.
    EXPECT_NE (keys (mup::getSuggestions (grid, 1, "C", "Major", false, { { "below", true } }, 2)), free);
    EXPECT_EQ (keys (mup::getSuggestions (grid, 3, "C", "Major", false, { { "below", true } }, 2)), free);
}

TEST (SuggestionFacade, RejectsWhatItCannotRead)
{
    const std::vector<ProgCell> cells = { cell ("C"), cell ("G") };
    // An index outside the cells and an empty grid return nothing.
    EXPECT_TRUE (mup::getSuggestions (cells, -1, "C", "Major", false, kNone, 2).empty());
    EXPECT_TRUE (mup::getSuggestions (cells, 2, "C", "Major", false, kNone, 2).empty());
    EXPECT_TRUE (mup::getSuggestions ({}, 0, "C", "Major", false, kNone, 1).empty());
    // An unknown key or scale also gives an empty list. Here "Ionian" and "natural minor" are
    // refused while "Natural minor" and "Pentatonic Maj" are read.
    EXPECT_TRUE (mup::getSuggestions (cells, 0, "H", "Major", false, kNone, 2).empty());
    EXPECT_TRUE (mup::getSuggestions (cells, 0, "C", "Ionian", false, kNone, 2).empty());
    EXPECT_TRUE (mup::getSuggestions (cells, 0, "C", "natural minor", false, kNone, 2).empty());
    EXPECT_FALSE (mup::getSuggestions (cells, 0, "C", "Natural minor", false, kNone, 2).empty());
    EXPECT_FALSE (mup::getSuggestions (cells, 0, "C", "Pentatonic Maj", false, kNone, 2).empty());

    // A context cell whose root is not a note is the caller's fault and is reported.
    const std::vector<ProgCell> bad = { cell ("H"), cell ("C") };
    // invalidArgumentMessage captures the message of the std::invalid_argument thrown. The bad
    // root is only read when its side is enabled; with kNone the same grid gives a normal list.
    EXPECT_EQ (mup::test::invalidArgumentMessage ([&] {
                   mup::getSuggestions (bad, 1, "C", "Major", false, { { "left", true } }, 2);
               }),
               "Unknown note: H");
    EXPECT_FALSE (mup::getSuggestions (bad, 1, "C", "Major", false, kNone, 2).empty());
}

TEST (SuggestionFacade, RootsFollowTheKeysAccidentals)
{
    // Collects the roots of the context-free list for a given key.
    const auto roots = [] (const std::string& key) {
        std::vector<std::string> out;
        for (const Suggestion& s : contextFree (key))
            out.push_back (s.root);
        return out;
    };
    const auto has = [] (const std::vector<std::string>& v, const std::string& r) {
        return std::find (v.begin(), v.end(), r) != v.end();
    };
    // Bb major spells roots with flats only and E major with sharps only. A two-character root
    // ending in 'b' counts as a flat.
    const std::vector<std::string> flat = roots ("Bb");
    EXPECT_TRUE (has (flat, "Eb"));
    EXPECT_TRUE (has (flat, "Ab"));
    for (const std::string& r : flat)
        EXPECT_EQ (r.find ('#'), std::string::npos) << r;
    const std::vector<std::string> sharp = roots ("E");
    EXPECT_TRUE (has (sharp, "D#"));
    EXPECT_TRUE (has (sharp, "G#"));
    for (const std::string& r : sharp)
        EXPECT_FALSE (r.size() == 2 && r[1] == 'b') << r;
}

TEST (SuggestionFacade, DegreesTargetsAndFlags)
{
    const std::vector<Suggestion> list = contextFree();
    // Looks up one row. A miss records a failure and returns a static default row, so the
    // remaining checks still run.
    const auto find = [&] (const std::string& root, const std::string& quality,
                           const std::string& algorithm) -> const Suggestion& {
        for (const Suggestion& s : list)
            if (s.root == root && s.quality == quality && s.algorithm == algorithm)
                return s;
        static const Suggestion none;
        ADD_FAILURE() << root << quality << " " << algorithm;
        return none;
    };

    // A7 is V/ii with target ii. G7, which has no secondary target, gets "?".
    const Suggestion& secondary = find ("A", "7", "functional");
    EXPECT_EQ (secondary.category, "secondary_dominant");
    EXPECT_EQ (secondary.degree, "V/ii");
    EXPECT_EQ (secondary.target, "ii");
    EXPECT_EQ (find ("G", "7", "functional").target, "?");

    // The leading-tone Db7 is a secondary dominant whose target is "tritone", and its degree comes
    // from getDegreeForRoot.
    const Suggestion& leading = find ("Db", "7", "leading_tone");
    EXPECT_EQ (leading.category, "secondary_dominant");
    EXPECT_EQ (leading.target, "tritone");
    EXPECT_EQ (leading.degree, mup::getDegreeForRoot ("Db", "C", "Major"));

    // Rows of other algorithms name the root's degree in the key, not an algorithm label.
    const Suggestion& circle = find ("G", "M", "circle");
    EXPECT_EQ (circle.degree, mup::getDegreeForRoot ("G", "C", "Major"));
    EXPECT_EQ (circle.degree, "V");
    EXPECT_TRUE (circle.target.empty());

    // Db major from the functional list is the Neapolitan: category advanced and special set. The
    // tonic C is not special, and Eb gets the chromatic degree bIII.
    const Suggestion& neapolitan = find ("Db", "M", "functional");
    EXPECT_EQ (neapolitan.category, "advanced");
    EXPECT_TRUE (neapolitan.special);
    EXPECT_EQ (neapolitan.degree, "N (Neapolitan)");
    EXPECT_FALSE (find ("C", "M", "functional").special);
    EXPECT_EQ (find ("Eb", "M", "functional").degree, "bIII");

    // With sevenths on, the first row becomes maj7 instead of M.
    const std::vector<Suggestion> sevenths =
        mup::getSuggestions ({ cell ("") }, 0, "C", "Major", true, kNone, 1);
    EXPECT_EQ (sevenths[0].quality, "maj7");
}

TEST (SuggestionFacade, CellContextRules)
{
    // Eight blank cells. idx turns a neighbour pointer back into its index in grid, and null into
    // -1.
    std::vector<ProgCell> grid (8);
    const auto idx = [&] (const ProgCell* p) {
        return p == nullptr ? -1 : static_cast<int> (p - grid.data());
    };
    // Worked case: index 5 with 4 columns is row 1, column 1, so left 4, right 6, above 1, and
    // below 9, which is past 8 cells. Index 9 lies past the grid yet still gets above 5. A column
    // count of 0 is treated as 1, making every cell its own row.
    const struct
    {
        int index, columns;
        int left, right, above, below;
    } cases[] = {
        { 0, 4, -1, 1, -1, 4 },
        { 3, 4, 2, -1, -1, 7 },
        { 4, 4, -1, 5, 0, -1 },
        { 7, 4, 6, -1, 3, -1 },
        { 5, 4, 4, 6, 1, -1 },
        { 2, 8, 1, 3, -1, -1 },
        { 1, 0, -1, -1, 0, 2 }, // fewer than one column counts as one
        { 9, 4, -1, -1, 5, -1 },
    };
    for (const auto& c : cases)
    {
        const mup::CellContext ctx = mup::getCellContext (grid, c.index, c.columns);
        EXPECT_EQ (idx (ctx.left), c.left) << c.index << "/" << c.columns;
        EXPECT_EQ (idx (ctx.right), c.right) << c.index << "/" << c.columns;
        EXPECT_EQ (idx (ctx.above), c.above) << c.index << "/" << c.columns;
        EXPECT_EQ (idx (ctx.below), c.below) << c.index << "/" << c.columns;
    }
}

TEST (SuggestionFacade, VoiceLeadingCostOfAChord)
{
    // voiceLeadingCost (chord, context cells) prices the chord against each context cell's root.
    // Against C-E-G, an empty context or a C costs 0 and F costs 3. Adding G with an empty cell
    // between gives 6, so the empty cell adds nothing.
    mup::ChordInfo cMajor;
    cMajor.root = "C";
    cMajor.notes = { "C", "E", "G" };
    EXPECT_EQ (mup::voiceLeadingCost (cMajor, {}), 0);
    EXPECT_EQ (mup::voiceLeadingCost (cMajor, { cell ("C") }), 0);
    EXPECT_EQ (mup::voiceLeadingCost (cMajor, { cell ("F") }), 3);
    EXPECT_EQ (mup::voiceLeadingCost (cMajor, { cell ("F"), cell (""), cell ("G") }), 6);

    mup::ChordInfo unreadable = cMajor;
    // An unreadable note is priced as if it were C, so the cost against F stays 3.
    unreadable.notes = { "X", "E", "G" }; // counts as C
    EXPECT_EQ (mup::voiceLeadingCost (unreadable, { cell ("F") }), 3);
    mup::ChordInfo silent;
    // A chord with no notes costs 255 against any context, but 0 with none. A context root that is
    // not a note throws std::invalid_argument.
    EXPECT_EQ (mup::voiceLeadingCost (silent, { cell ("F") }), 255);
    EXPECT_EQ (mup::voiceLeadingCost (silent, {}), 0);
    EXPECT_THROW (mup::voiceLeadingCost (cMajor, { cell ("H") }), std::invalid_argument);
}

TEST (SuggestionFacade, DisplayNames)
{
    // displayName joins the root, a space and a display form of the quality, then the separator
    // and the target if there is one. "M" shows as the bare root, and an unknown quality such as
    // "?" shows as it is.
    const struct
    {
        const char* root;
        const char* quality;
        const char* target;
        const char* text;
    } cases[] = {
        { "A", "7", "ii", "A 7 \u2192 ii" },
        { "C", "M", "", "C" },
        { "Eb", "m", "", "Eb min" },
        { "C", "maj7", "", "C Maj7" },
        { "C", "mmaj7", "", "C minMaj7" },
        { "C", "minMaj7", "", "C min\u25B37" },
        { "C", "augmaj7", "", "C +Maj7" },
        { "C", "maj9", "", "C \u25B39" },
        { "C", "dim7", "", "C \u00B07" },
        { "D", "?", "", "D ?" },
        { "F#", "M", "x", "F# \u2192 x" },
    };
    for (const auto& c : cases)
    {
        Suggestion s;
        s.root = c.root;
        s.quality = c.quality;
        s.target = c.target;
        EXPECT_EQ (s.displayName(), c.text) << c.quality;
    }
}

TEST (SuggestionFacade, CategoryAndAlgorithmNames)
{
    // Categories and algorithms come in a fixed order, and the display names are checked position
    // by position against that order.
    EXPECT_EQ (mup::suggestionCategories(),
               (std::vector<std::string> { "safe", "borrowed", "secondary_dominant",
                                           "chromatic_mediant", "advanced" }));
    EXPECT_EQ (mup::suggestionAlgorithms(),
               (std::vector<std::string> { "functional", "voice_leading", "circle", "modal",
                                           "leading_tone", "relative", "cadence", "extension" }));
    const std::vector<std::string> categoryNames = { "Safe", "Borrowed", "Secondary Dominant",
                                                     "Chromatic Mediant", "Advanced" };
    for (std::size_t i = 0; i < categoryNames.size(); ++i)
        EXPECT_EQ (mup::categoryDisplayName (mup::suggestionCategories()[i]), categoryNames[i]);
    const std::vector<std::string> algorithmNames = { "Functional", "Voice-Leading", "Circle",
                                                      "Modal", "Leading-Tone", "Relative",
                                                      "Cadence", "Extension" };
    for (std::size_t i = 0; i < algorithmNames.size(); ++i)
        EXPECT_EQ (mup::algorithmDisplayName (mup::suggestionAlgorithms()[i]), algorithmNames[i]);
    // Strings that are not ids, such as "voice-leading", an already displayed "Safe", or "", come
    // back unchanged.
    EXPECT_EQ (mup::algorithmDisplayName ("voice-leading"), "voice-leading");
    EXPECT_EQ (mup::categoryDisplayName ("Safe"), "Safe");
    EXPECT_EQ (mup::categoryDisplayName (""), "");

    // Every suggestion carries one of the listed ids.
    for (const Suggestion& s : contextFree ("A", "Harmonic Minor"))
    {
        const auto& cats = mup::suggestionCategories();
        const auto& algos = mup::suggestionAlgorithms();
        EXPECT_NE (std::find (cats.begin(), cats.end(), s.category), cats.end());
        EXPECT_NE (std::find (algos.begin(), algos.end(), s.algorithm), algos.end());
    }
}

} // namespace
