// Fret strings, shape pitch classes and diagrams, the small JSON reader of the shape file and the
// loader that turns the embedded file into the curated shape table.
#include "core/GuitarShapes.h"

#include "core/GuitarShapeData.h"
#include "core/MusicTheory.h"
#include "core/detail/GuitarShapeReader.h"
#include "core/mup_notes.h"

#include <climits>
#include <stdexcept>

namespace mup
{

namespace
{

// Only the four white-space characters JSON allows are skipped; any other byte ends the skip.
bool isJsonSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Returns the first index at or after pos that is not JSON white space, or text.size() when the
// rest is blank.
std::size_t skipSpace (const std::string& text, std::size_t pos)
{
    while (pos < text.size() && isJsonSpace (text[pos]))
        ++pos;
    return pos;
}

bool isDigit (char c)
{
    return c >= '0' && c <= '9';
}

// Truncates toward zero, keeping values the shape file could never hold inside int.
int truncateToInt (double v)
{
    // The negated test also catches NaN, which fails both comparisons and so returns 0. Values at
    // or beyond the int limits clamp, so 3e9 gives INT_MAX and -3e9 gives INT_MIN.
    if (! (v > INT_MIN && v < INT_MAX))
        return v > 0 ? INT_MAX : (v < 0 ? INT_MIN : 0);
    return static_cast<int> (v);
}

} // namespace

// ---- Shape model -------------------------------------------------------------------------------

namespace detail
{

FretArray fretArray (const ShapeFrets& frets)
{
    // Unpacks the six tuple elements into a FretArray so that loops can index strings; shapeFrets
    // below packs them back in the same order.
    return std::apply ([] (const auto&... f) { return FretArray { f... }; }, frets);
}

ShapeFrets shapeFrets (const FretArray& f)
{
    return { f[0], f[1], f[2], f[3], f[4], f[5] };
}

} // namespace detail

std::string ShapeCandidate::fretString() const
{
    std::string text;
    text.reserve (6);
    // Digits stand for frets 0 to 9 and letters start at 10, since 87 plus 10 is the code of 'a'.
    // Fret 12 therefore writes 'c', and the frets 3 2 0 0 0 3 write "320003".
    for (const std::optional<int>& fret : detail::fretArray (frets))
    {
        if (! fret)
            text += 'x';
        else if (*fret < 10)
            text += static_cast<char> ('0' + *fret);
        else
            text += static_cast<char> (87 + *fret);
    }
    return text;
}

ShapeFrets parseFretString (const std::string& text)
{
    detail::FretArray frets;
    std::size_t count = 0;
    for (const char raw : text)
    {
        // Folds ASCII upper case to lower case, so "X" mutes and "C" reads as fret 12, the same as
        // "c".
        const char c = (raw >= 'A' && raw <= 'Z') ? static_cast<char> (raw - 'A' + 'a') : raw;
        std::optional<int> fret;
        if (c == 'x' || c == '-')
            fret = std::nullopt;
        else if (isDigit (c))
            fret = c - '0';
        else if (c >= 'a' && c <= 'z')
            fret = c - 'a' + 10;
        else // white space trims to an empty token, which is no fret either
            throw std::invalid_argument (std::string ("Unsupported fret token: ") + raw);
        // Characters past the sixth are still counted but not stored, so the length check below
        // can report the whole text.
        if (count < frets.size())
            frets[count] = fret;
        ++count;
    }
    // Too few and too many characters both end up here; an empty string throws with a count of 0.
    if (count != frets.size())
        throw std::invalid_argument ("Expected six strings, got " + text);
    return detail::shapeFrets (frets);
}

std::set<int> shapePitchClasses (const ShapeFrets& frets)
{
    std::set<int> pcs;
    const detail::FretArray f = detail::fretArray (frets);
    for (int s = 0; s < 6; ++s)
    {
        // The value is the fret plus that string's kOpenStrings entry, wrapped into 0..11 by the
        // double modulo. If the entry is 4, fret 3 gives 7 and fret 8 gives 0. Repeated pitch
        // classes collapse in the set.
        if (f[static_cast<std::size_t> (s)])
            pcs.insert (((*f[static_cast<std::size_t> (s)] + detail::kOpenStrings[s]) % 12 + 12) % 12);
    }
    return pcs;
}

std::vector<std::pair<int, int>> shapeToDiagram (const ShapeCandidate& shape)
{
    std::vector<std::pair<int, int>> dots;
    const detail::FretArray f = detail::fretArray (shape.frets);
    for (int s = 0; s < 6; ++s)
    {
        // Each dot keeps its real string index even when other strings are muted, so "x32010"
        // gives (1,3), (2,2), (3,0), (4,1) and (5,0).
        if (f[static_cast<std::size_t> (s)])
            dots.emplace_back (s, *f[static_cast<std::size_t> (s)]);
    }
    return dots;
}

// ---- JSON reader -------------------------------------------------------------------------------

const std::vector<ShapeJsonValue>& ShapeJsonValue::getArr (const std::string& name) const
{
    // A missing member returns this function-local static, so the returned reference stays valid
    // after the call.
    static const std::vector<ShapeJsonValue> empty;
    const auto found = obj.find (name);
    return found != obj.end() ? found->second.arr : empty;
}

std::string ShapeJsonValue::getStr (const std::string& name, const std::string& fallback) const
{
    const auto found = obj.find (name);
    // Only the member's str is read, so a member of another type gives that value's str rather
    // than the fallback.
    return found != obj.end() ? found->second.str : fallback;
}

namespace json
{

std::pair<std::string, std::size_t> parseStr (const std::string& text, std::size_t pos)
{
    std::string out;
    // pos is taken to be the opening quotation mark and is skipped without a check; a pos at or
    // past the end yields an empty string and text.size().
    std::size_t i = pos < text.size() ? pos + 1 : text.size();
    while (i < text.size() && text[i] != '"')
    {
        if (text[i] == '\\' && i + 1 < text.size())
        {
            const char c = text[i + 1];
            // Only n, r and t are translated. Any other escaped character, such as a quotation
            // mark or a backslash, is kept as itself.
            out += c == 'n' ? '\n' : c == 'r' ? '\r'
                                 : c == 't'   ? '\t'
                                              : c;
            i += 2;
        }
        else
        {
            out += text[i];
            ++i;
        }
    }
    if (i < text.size())
        ++i; // the closing quotation mark
    // An unterminated string ends at text.size(), which callers then treat as the end of the
    // input.
    return { std::move (out), i };
}

namespace
{
std::pair<ShapeJsonValue, std::size_t> parseValAt (const std::string& text, std::size_t pos, int depth);
} // namespace

std::pair<ShapeJsonValue, std::size_t> parseVal (const std::string& text, std::size_t pos)
{
    return parseValAt (text, pos, 0);
}

namespace
{
std::pair<ShapeJsonValue, std::size_t> parseValAt (const std::string& text, std::size_t pos, int depth)
{
    const std::size_t size = text.size();
    pos = skipSpace (text, pos);
    ShapeJsonValue value;
    // Blank or used-up input yields a default value placed at the end, not an error.
    if (pos >= size)
        return { std::move (value), size };

    const char c = text[pos];
    // Every level is a frame on the stack: a file nested without end must not exhaust it.
    if ((c == '{' || c == '[') && depth >= kMaxDepth)
        throw std::length_error ("Shape file nested deeper than " + std::to_string (kMaxDepth) + " levels");

    if (c == '{')
    {
        // The type codes used here are 5 for an object, 4 for an array, 3 for a string, 2 for a
        // number and 1 for a boolean; null keeps the default-constructed value.
        value.type = 5;
        pos = skipSpace (text, pos + 1);
        while (pos < size && text[pos] != '}')
        {
            pos = skipSpace (text, pos);
            auto [key, afterKey] = parseStr (text, pos);
            pos = skipSpace (text, afterKey);
            if (pos < size && text[pos] == ':')
            {
                auto [member, afterMember] = parseValAt (text, skipSpace (text, pos + 1), depth + 1);
                // A repeated key overwrites the earlier member, so the last occurrence wins.
                value.obj.insert_or_assign (std::move (key), std::move (member));
                pos = skipSpace (text, afterMember);
                if (pos < size && text[pos] == ',')
                    pos = skipSpace (text, pos + 1);
            }
        }
        return { std::move (value), pos < size ? pos + 1 : size };
    }
    if (c == '"')
    {
        value.type = 3;
        auto [str, after] = parseStr (text, pos);
        value.str = std::move (str);
        return { std::move (value), after };
    }
    if (c == '[')
    {
        value.type = 4;
        pos = skipSpace (text, pos + 1);
        while (pos < size && text[pos] != ']')
        {
            auto [item, after] = parseValAt (text, pos, depth + 1);
            value.arr.push_back (std::move (item));
            pos = skipSpace (text, after);
            if (pos < size && text[pos] == ',')
                pos = skipSpace (text, pos + 1);
        }
        return { std::move (value), pos < size ? pos + 1 : size };
    }
    // When fewer than four characters remain, compare sees only those, so a truncated "tru" fails
    // here and falls through to the number scan.
    if (text.compare (pos, 4, "true") == 0)
    {
        value.type = 1;
        value.boolVal = true;
        return { std::move (value), pos + 4 };
    }
    if (text.compare (pos, 5, "false") == 0)
    {
        value.type = 1;
        return { std::move (value), pos + 5 };
    }
    if (text.compare (pos, 4, "null") == 0)
        return { std::move (value), pos + 4 };

    // The number scan takes an optional minus sign, digits and one fraction part; it does not
    // consume exponents or any other characters.
    std::size_t end = pos;
    if (end < size && text[end] == '-')
        ++end;
    while (end < size && isDigit (text[end]))
        ++end;
    if (end < size && text[end] == '.')
    {
        ++end;
        while (end < size && isDigit (text[end]))
            ++end;
    }
    value.type = 2;
    // stod throws std::invalid_argument when the token has no digits, for example at an unexpected
    // character. That exception unwinds to the loader's catch.
    value.num = std::stod (text.substr (pos, end - pos));
    return { std::move (value), end };
}
} // namespace

} // namespace json

// ---- Loader ------------------------------------------------------------------------------------

int noteToPcLocal (const std::string& name)
{
    return noteToPc (name);
}

namespace detail
{

CuratedShapeTable buildShapeTable (const std::string& text)
{
    CuratedShapeTable table;
    try
    {
        // Only the parsed value is kept; any text after the root value is ignored.
        const ShapeJsonValue root = json::parseVal (text, 0).first;
        for (const ShapeJsonValue& chord : root.getArr ("chords"))
        {
            char sharpName[4];
            // Writing the root out again with sharps lets flat and sharp spellings share one key.
            // For example, a root "Bb" with quality "M" is filed under "A#:M".
            mup_pc_to_note (noteToPcLocal (chord.getStr ("root", "")), MUP_ACCIDENTAL_SHARP, sharpName,
                            sizeof sharpName);
            const std::string key = std::string (sharpName) + ":" + chord.getStr ("quality", "");
            for (const ShapeJsonValue& position : chord.getArr ("positions"))
            {
                ShapeCandidate shape;
                shape.frets = parseFretString (position.getStr ("frets", ""));
                shape.fingers = position.getStr ("fingers", "");
                for (const ShapeJsonValue& barre : position.getArr ("barres"))
                    shape.barres.push_back (barre.type == 2 ? truncateToInt (barre.num) : 0);
                for (const ShapeJsonValue& source : position.getArr ("sources"))
                    shape.sources.push_back (source.str);
                shape.name = position.getStr ("name", "");
                // Entries with the same key append to one list in file order, so two chord objects
                // for the same chord merge.
                table[key].push_back (std::move (shape));
            }
        }
    }
    catch (...)
    {
        // A damaged file keeps the shapes read so far; the ranking still has its generated shapes.
    }
    return table;
}

} // namespace detail

CuratedShapeTable loadCuratedShapes()
{
    const resources::EmbeddedFile file = resources::guitarStandardJson();
    // A missing or empty embedded file gives an empty table without any parsing.
    if (file.data == nullptr || file.size == 0)
        return {};
    // The explicit size leaves out the trailing NUL byte.
    return detail::buildShapeTable (
        std::string (reinterpret_cast<const char*> (file.data), file.size));
}

} // namespace mup
