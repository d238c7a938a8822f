/*
 * Maps a harmonic-function number to a theme token and returns the colour the theme registry
 * resolves for it, using the tonic token for any unlisted number.
 */
#include "ui/views/detail/FunctionColour.h"

#include "theme/MupTokens.h"

namespace mup::detail
{

juce::Colour functionColour (int function)
{
    const char* token = "harmony.tonic";
    switch (function)
    {
        case 1: token = "harmony.predominant"; break;
        case 2: token = "harmony.dominant"; break;
        case 3: token = "harmony.outside"; break;
        default: break;
    }
    return mup::ui::ThemeRegistry::instance().resolve (token);
}

} // namespace mup::detail
