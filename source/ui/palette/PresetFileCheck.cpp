/*
 * Checks preset file text against tables of known member names and the JSON kinds the preset
 * writer gives them, before anything is loaded. isProgressionPresetText parses once and walks the
 * root and then each cell through membersFit. The two damage checks parse again only to read the
 * parser's flags about why parsing stopped. Unknown members always pass. A known member of the
 * wrong kind, a missing or non-array "cells", or too many cells fails the check.
 */
#include "ui/palette/PresetFileCheck.h"

#include "persistence/Json.h"
#include "persistence/ProgressionPresets.h"

#include <cmath>

namespace mup::ui
{
namespace
{
// The three kinds a known member may take; Whole also accepts integral doubles, since JSON numbers
// need not arrive as integers.
enum class Expect
{
    Text,
    Flag,
    Whole
};

struct Member
{
    std::string_view name;
    Expect type;
};

// Root members and their kinds; a member missing from the text is not required, only checked when
// present.
constexpr Member kPresetMembers[] = {
    { "version", Expect::Whole },
    { "name", Expect::Text },
    { "factory", Expect::Flag },
    { "surface", Expect::Text },
    { "key", Expect::Text },
    { "scale", Expect::Text },
    { "sevenths", Expect::Flag },
    { "layout", Expect::Text },
    { "white_count", Expect::Whole },
    { "diatonic_whites", Expect::Flag },
    { "follow_sevenths", Expect::Flag },
};

// Members of each cell object, checked the same way as the root's.
constexpr Member kCellMembers[] = {
    { "root", Expect::Text },
    { "quality", Expect::Text },
    { "rotation", Expect::Whole },
    { "base_octave", Expect::Whole },
    { "voicing_idx", Expect::Whole },
    { "function_label", Expect::Text },
    { "saved", Expect::Flag },
    { "locked", Expect::Flag },
};

bool fits (const JsonValue& value, Expect type)
{
    switch (type)
    {
        case Expect::Text:
            return value.type == JsonValue::Type::String;
        case Expect::Flag:
            return value.type == JsonValue::Type::Bool;
        // A double fits Whole only when finite and integral: 3.0 fits, while 3.5, infinity and NaN
        // do not.
        case Expect::Whole:
            return value.type == JsonValue::Type::Int
                   || (value.type == JsonValue::Type::Double && std::isfinite (value.doubleValue)
                       && value.doubleValue == std::trunc (value.doubleValue));
    }
    // Reached only for a value outside the three enumerators.
    return false;
}

template <size_t N>
bool membersFit (const JsonValue& object, const Member (&members)[N])
{
    // A root or cell that is not an object fails outright, whatever its contents.
    if (object.type != JsonValue::Type::Object)
        return false;
    // Every occurrence counts: a reader that takes a later duplicate must not meet another type.
    for (const auto& member : object.members)
        for (const auto& known : members)
            if (member.first == known.name && ! fits (member.second, known.type))
                return false;
    return true;
}
} // namespace

bool isProgressionPresetText (std::string_view text)
{
    JsonValue root;
    // A parse failure or a mistyped known root member rejects the text before cells are looked at.
    if (! JsonParser (text).parse (root) || ! membersFit (root, kPresetMembers))
        return false;

    // Null means the root has no "cells" member, which rejects the text below.
    const auto* cells = firstMember (root, "cells");
    // More than kCellCount cells rejects; fewer, including none, is allowed.
    if (cells == nullptr || cells->type != JsonValue::Type::Array
        || cells->elements.size() > (size_t) ProgressionPreset::kCellCount)
        return false;
    // Any other "cells" occurrence must also be an array, in keeping with every occurrence
    // counting, though only the elements of the one found above are checked.
    for (const auto& member : root.members)
        if (member.first == "cells" && member.second.type != JsonValue::Type::Array)
            return false;
    for (const auto& cell : cells->elements)
        if (! membersFit (cell, kCellMembers))
            return false;
    return true;
}

bool hasBrokenCharacterEscape (std::string_view text)
{
    JsonParser parser (text);
    JsonValue root;
    // True only when parsing fails and the parser flagged a broken escape, so text that parses
    // never counts as damaged here.
    return ! parser.parse (root) && parser.brokenEscape;
}

bool hasNulInText (std::string_view text)
{
    JsonParser parser (text);
    JsonValue root;
    // Like the escape check: true only for a failed parse that the parser traced to a NUL inside a
    // text.
    return ! parser.parse (root) && parser.nulInText;
}

} // namespace mup::ui
