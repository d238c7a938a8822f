// Whether the text of a ".mupc" file is a progression preset before it reaches the palette: a
// file from anywhere is refused unless it is one JSON object whose known members have the types
// the preset writer gives them, so a damaged or foreign file never empties the palette.
#pragma once

#include <string_view>

namespace mup::ui
{

/** True for well-formed UTF-8 holding one JSON object with a "cells" array of at most 17 objects,
    where every known member of the preset and of its cells has the writer's type (texts, true or
    false, whole numbers). Members it does not know are allowed. */
bool isProgressionPresetText (std::string_view text);

/** True when the text stops reading as JSON at a \u escape that names no character (fewer than
    four hexadecimal digits, or half of a surrogate pair): a damaged file rather than a foreign one. */
bool hasBrokenCharacterEscape (std::string_view text);

/** True when the text stops reading as JSON at a NUL in one of its texts (written \u0000, or the
    byte itself), which no name or label can hold: a damaged file rather than a foreign one. */
bool hasNulInText (std::string_view text);

} // namespace mup::ui
