// The colour that stands for a note's velocity on the MIDI pages.
#include "midi/pages/VelocityColor.h"

namespace mup
{

juce::Colour velocityColor (juce::uint8 velocity)
{
    const float x = (float) velocity / 127.0f;
    return juce::Colour::fromFloatRGBA (0.23529412f + 0.7647059f * x, 0.54901963f - 0.39215687f * x,
                                        1.0f - 0.84313726f * x, 1.0f);
}

} // namespace mup
