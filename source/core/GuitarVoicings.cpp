// Gathers curated, movable and searched shapes for a chord, drops duplicates and shapes with
// foreign notes, scores the rest for playability and orders them.
#include "core/GuitarVoicings.h"

#include "core/detail/GuitarRanking.h"
#include "core/detail/GuitarShapeReader.h"
#include "core/mup_notes.h"

#include <algorithm>
#include <unordered_set>

namespace mup
{

namespace
{

constexpr int kMuted = -1;
constexpr int kSearchWindows = 10;
constexpr int kHighestSearchFret = 12;

// A scored candidate with its fret string, the last key of the order.
struct Ranked
{
    RankedShape ranked;
    std::string fretString;
};

int pitchClass (long long v)
{
    return static_cast<int> (((v % 12) + 12) % 12);
}

// Fret offsets of a movable shape above its root fret, string 0 first; kMuted leaves a string out.
struct MovableShape
{
    const char* quality;
    int eShape[6];
    const char* eName;
    int aShape[6];
    const char* aName;
};

constexpr MovableShape kMovableShapes[] = {
    { "M", { 0, 2, 2, 1, 0, 0 }, "E-shape barre", { kMuted, 0, 2, 2, 2, 0 }, "A-shape barre" },
    { "m", { 0, 2, 2, 0, 0, 0 }, "Em-shape barre", { kMuted, 0, 2, 2, 1, 0 }, "Am-shape barre" },
    { "7", { 0, 2, 0, 1, 0, 0 }, "E7-shape barre", { kMuted, 0, 2, 0, 2, 0 }, "A7-shape barre" },
    { "m7", { 0, 2, 0, 0, 0, 0 }, "Em7-shape barre", { kMuted, 0, 2, 0, 1, 0 }, "Am7-shape barre" },
    { "maj7", { 0, 2, 1, 1, 0, 0 }, "Emaj7-shape barre", { kMuted, 0, 2, 1, 2, 0 }, "Amaj7-shape barre" },
};

void appendMovable (std::vector<ShapeCandidate>& out, int rootFret, const int (&offsets)[6],
                    const char* name)
{
    detail::FretArray frets;
    for (std::size_t s = 0; s < 6; ++s)
    {
        if (offsets[s] != kMuted)
            frets[s] = rootFret + offsets[s];
    }
    ShapeCandidate shape;
    shape.frets = detail::shapeFrets (frets);
    shape.barres = { rootFret };
    shape.sources = { "generated-caged" };
    shape.name = name;
    out.push_back (std::move (shape));
}

// The E-shape rooted on the low E string and the A-shape rooted on the A string, where the root
// fret lies within the first nine frets (an open root counts as fret 12).
std::vector<ShapeCandidate> movableShapeCandidates (int rootPc, const std::string& quality)
{
    std::vector<ShapeCandidate> shapes;
    const auto found = std::find_if (std::begin (kMovableShapes), std::end (kMovableShapes),
                                     [&] (const MovableShape& m) { return quality == m.quality; });
    if (found == std::end (kMovableShapes))
        return shapes;
    int e = (rootPc + 8) % 12;
    int a = (rootPc + 3) % 12;
    if (e == 0)
        e = 12;
    if (a == 0)
        a = 12;
    if (e <= 9)
        appendMovable (shapes, e, found->eShape, found->eName);
    if (a <= 9)
        appendMovable (shapes, a, found->aShape, found->aName);
    return shapes;
}

// Per window of frets, the lowest chord tone on every string; windows above the nut never use
// open strings.
void appendSearchShapes (std::vector<ShapeCandidate>& out, const std::set<int>& chordPcs)
{
    for (int start = 0; start < kSearchWindows; ++start)
    {
        const int end = std::min (start + 5, kHighestSearchFret + 1);
        detail::FretArray frets;
        int sounding = 0;
        for (std::size_t s = 0; s < 6; ++s)
        {
            for (int fret = start; fret < end; ++fret)
            {
                if (chordPcs.count ((fret + detail::kOpenStrings[s]) % 12) != 0)
                {
                    frets[s] = fret;
                    ++sounding;
                    break;
                }
            }
        }
        if (sounding < 3)
            continue;
        ShapeCandidate shape;
        shape.frets = detail::shapeFrets (frets);
        shape.sources = { "generated-search" };
        shape.name = "search from fret " + std::to_string (start);
        out.push_back (std::move (shape));
    }
}

int playabilityScore (const ShapeCandidate& shape, const detail::FretArray& frets, int rootPc,
                      std::size_t missing)
{
    int score = 18 * static_cast<int> (missing);
    score -= 4 * static_cast<int> (std::min<std::size_t> (shape.sources.size(), 3));

    int lowest = 0;
    int highest = 0;
    bool anyFretted = false;
    bool anyOpen = false;
    int sounding = 0;
    int bassString = -1;
    int topString = -1;
    for (int s = 0; s < 6; ++s)
    {
        const std::optional<int>& fret = frets[static_cast<std::size_t> (s)];
        if (! fret)
            continue;
        ++sounding;
        if (bassString < 0)
            bassString = s;
        topString = s;
        if (*fret >= 1)
        {
            lowest = anyFretted ? std::min (lowest, *fret) : *fret;
            highest = anyFretted ? std::max (highest, *fret) : *fret;
            anyFretted = true;
        }
        else
        {
            anyOpen = true;
        }
    }
    const int span = highest - lowest;

    score += 5 * span;
    score += highest; // the hand's position: 0 when nothing is fretted
    if (anyOpen)
        score -= 12;
    const int bassPc = pitchClass (*frets[static_cast<std::size_t> (bassString)] + detail::kOpenStrings[bassString]);
    score += bassPc == rootPc ? -12 : 8;
    for (int s = bassString + 1; s < topString; ++s)
    {
        if (! frets[static_cast<std::size_t> (s)])
            score += 12;
    }
    if (sounding < 4)
        score += 8;
    if (sounding == 6)
        score += 3;
    if (span >= 5)
        score += 12 * (span - 4);
    if (! shape.barres.empty())
        score += 2;
    return score;
}

} // namespace

namespace detail
{

std::vector<RankedShape> rankVoicings (const std::string& root, const std::string& quality,
                                       const std::vector<int>& intervals)
{
    const int rootPc = noteToPcLocal (root);
    char sharpName[4];
    mup_pc_to_note (rootPc, MUP_ACCIDENTAL_SHARP, sharpName, sizeof sharpName);
    const std::string key = std::string (sharpName) + ":" + quality;

    std::set<int> chordPcs;
    for (const int interval : intervals)
        chordPcs.insert (pitchClass (static_cast<long long> (rootPc) + interval));

    // Order matters: of two shapes with the same frets the earlier one survives, so a curated
    // shape keeps its name and sources over a generated twin.
    static const CuratedShapeTable curated = loadCuratedShapes();
    std::vector<ShapeCandidate> candidates;
    if (const auto found = curated.find (key); found != curated.end())
        candidates = found->second;
    for (ShapeCandidate& shape : movableShapeCandidates (rootPc, quality))
        candidates.push_back (std::move (shape));
    appendSearchShapes (candidates, chordPcs);

    std::vector<Ranked> ranked;
    std::unordered_set<std::string> seen;
    for (ShapeCandidate& shape : candidates)
    {
        std::string frets = shape.fretString();
        if (! seen.insert (frets).second)
            continue;
        const std::set<int> sounded = shapePitchClasses (shape.frets);
        if (sounded.empty() || sounded.count (rootPc) == 0)
            continue;
        if (! std::includes (chordPcs.begin(), chordPcs.end(), sounded.begin(), sounded.end()))
            continue;
        Ranked r;
        std::set_difference (chordPcs.begin(), chordPcs.end(), sounded.begin(), sounded.end(),
                             std::inserter (r.ranked.missing, r.ranked.missing.end()));
        r.ranked.score =
            playabilityScore (shape, fretArray (shape.frets), rootPc, r.ranked.missing.size());
        r.fretString = std::move (frets);
        r.ranked.shape = std::move (shape);
        ranked.push_back (std::move (r));
    }

    // Fret strings are unique by now, so the order is total.
    std::sort (ranked.begin(), ranked.end(), [] (const Ranked& a, const Ranked& b) {
        if (a.ranked.missing.size() != b.ranked.missing.size())
            return a.ranked.missing.size() < b.ranked.missing.size();
        if (a.ranked.score != b.ranked.score)
            return a.ranked.score < b.ranked.score;
        return a.fretString < b.fretString;
    });

    std::vector<RankedShape> result;
    result.reserve (ranked.size());
    for (Ranked& r : ranked)
        result.push_back (std::move (r.ranked));
    return result;
}

} // namespace detail

std::vector<ShapeCandidate> getRankedVoicings (const std::string& root, const std::string& quality,
                                               const std::vector<int>& intervals, int maxResults)
{
    std::vector<RankedShape> ranked = detail::rankVoicings (root, quality, intervals);
    // Taken as an unsigned count: a negative request asks for everything.
    const std::size_t limit =
        std::min (ranked.size(), static_cast<std::size_t> (static_cast<unsigned> (maxResults)));
    std::vector<ShapeCandidate> result;
    result.reserve (limit);
    for (std::size_t i = 0; i < limit; ++i)
        result.push_back (std::move (ranked[i].shape));
    return result;
}

} // namespace mup
