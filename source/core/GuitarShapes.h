// The guitar shape model shared by the ranking and its callers: a shape's six frets (low E first),
// its fret string both ways, the pitch classes it sounds, its diagram dots, and the curated shapes
// read from the embedded shape file.
#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace mup
{

// Fret per string, string 0 (low E) first; an empty optional is a muted string.
using ShapeFrets = std::tuple<std::optional<int>, std::optional<int>, std::optional<int>,
                              std::optional<int>, std::optional<int>, std::optional<int>>;

// Pitch classes of the open strings in standard tuning, string 0 (low E) first: E A D G B E.
inline constexpr std::array<int, 6> OPEN_STRING_PCS { 4, 9, 2, 7, 11, 4 };

struct ShapeCandidate
{
    ShapeFrets frets;
    std::string fingers;              // as written in the shape file; empty for generated shapes
    std::vector<int> barres;          // frets at which a barre lies
    std::vector<std::string> sources; // "manual", "chords-db", "generated-caged", ...
    std::string name;                 // "open C", "A-shape barre", "search from fret 3"

    // Six characters, string 0 first: "x" muted, "0".."9", then "a" for 10 up to "z" for 35.
    std::string fretString() const;
};

// Curated shapes by the root's sharp name, a colon and the quality code ("C:M", "A#:m7").
using CuratedShapeTable = std::unordered_map<std::string, std::vector<ShapeCandidate>>;

// Reads one fret per character; "x", "X" and "-" mute, letters may be either case. Throws
// std::invalid_argument "Unsupported fret token: " + character, or "Expected six strings, got " +
// text when there are not exactly six.
ShapeFrets parseFretString (const std::string& text);

// Distinct pitch classes of the sounding strings in standard tuning (E A D G B E).
std::set<int> shapePitchClasses (const ShapeFrets& frets);

// (string, fret) per sounding string, string 0 first; muted strings are left out.
std::vector<std::pair<int, int>> shapeToDiagram (const ShapeCandidate& shape);

// The curated shapes of the embedded shape file, in file order per chord. Never throws: a damaged
// file keeps the shapes read before the damage.
CuratedShapeTable loadCuratedShapes();

} // namespace mup
