/*
 * Concatenates the pieces, reserving their summed length first so that the appends never
 * reallocate.
 */
#include "JoinedText.h"

namespace mup::test
{

std::string joined (std::initializer_list<std::string_view> pieces)
{
    std::size_t size = 0;
    for (const auto piece : pieces)
        size += piece.size();
    std::string text;
    text.reserve (size);
    for (const auto piece : pieces)
        text += piece;
    return text;
}

} // namespace mup::test
