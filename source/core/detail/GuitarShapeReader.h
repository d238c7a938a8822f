// Private to the guitar shape code: the least JSON reader the shape file needs, the shape table
// built from a text, the note reader that throws, and fret-array conversions.
#pragma once

#include "core/GuitarShapes.h"

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace mup
{

// One JSON value; only the field of its type is filled.
struct ShapeJsonValue
{
    int type = 0; // 0 null, 1 boolean, 2 number, 3 string, 4 array, 5 object
    bool boolVal = false;
    double num = 0.0;
    std::string str;
    std::vector<ShapeJsonValue> arr;
    std::map<std::string, ShapeJsonValue> obj;

    // The items of member `name`; a shared empty list when there is no such member.
    const std::vector<ShapeJsonValue>& getArr (const std::string& name) const;
    // The text of member `name` (empty when it is not a string), or `fallback` without the member.
    std::string getStr (const std::string& name, const std::string& fallback) const;
};

namespace json
{

// Arrays and objects nested deeper than this are refused, as by the preset files' JSON reader.
inline constexpr int kMaxDepth = 256;

// The value that starts at `pos` (after white space) and the position behind it. Lenient: commas
// are optional and numbers have no exponent. Throws from the number conversion
// (std::invalid_argument for a span without digits, std::out_of_range), and std::length_error for
// arrays and objects nested deeper than kMaxDepth.
std::pair<ShapeJsonValue, std::size_t> parseVal (const std::string& text, std::size_t pos);
// The decoded string whose opening quotation mark is at `pos`, and the position behind its end.
std::pair<std::string, std::size_t> parseStr (const std::string& text, std::size_t pos);

} // namespace json

// Pitch class of a note name; throws std::invalid_argument "Unknown note: " + name.
int noteToPcLocal (const std::string& name);

namespace detail
{

// Pitch classes of the open strings in standard tuning, string 0 (low E) first: E A D G B E.
inline constexpr int kOpenStrings[6] = { 4, 9, 2, 7, 11, 4 };

using FretArray = std::array<std::optional<int>, 6>;

FretArray fretArray (const ShapeFrets& frets);
ShapeFrets shapeFrets (const FretArray& frets);

// The shape table of a shape-file text; whatever fails ends the reading and keeps what was read.
CuratedShapeTable buildShapeTable (const std::string& text);

} // namespace detail

} // namespace mup
