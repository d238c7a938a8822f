/*
 * Prefers the theme text colour, else takes whichever contrasting partner reads better on the
 * fill.
 */
#include "ui/views/ContrastInk.h"

#include "theme/MupDesign.h"

namespace mup
{

juce::Colour contrastInk (juce::Colour background)
{
    if (MUPColors::contrastRatio (MUPColors::COLOR_TEXT, background) >= 4.5f)
        return MUPColors::COLOR_TEXT;

    // Near 1 the partner lies far toward black or white, near 0 barely away from the background.
    const auto strong = background.contrasting (0.95f);
    const auto weak = background.contrasting (0.05f);
    return MUPColors::contrastRatio (strong, background) >= MUPColors::contrastRatio (weak, background) ? strong : weak;
}

} // namespace mup
