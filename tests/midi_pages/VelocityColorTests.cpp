// The velocity colour of the MIDI pages.
#include "midi/pages/VelocityColor.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Checks velocityColor at the two ends of the MIDI velocity range: both colours are fully opaque,
// and each channel is within 1 of the expected value so that rounding in the blend does not fail
// the test.
TEST (VelocityColor, BlendsFromBlueAtZeroToRedAtFullVelocity)
{
    const auto near = [] (juce::Colour c, juce::uint8 r, juce::uint8 g, juce::uint8 b) {
        return std::abs (c.getRed() - r) <= 1 && std::abs (c.getGreen() - g) <= 1 && std::abs (c.getBlue() - b) <= 1
               && c.getAlpha() == 255;
    };
    EXPECT_TRUE (near (mup::velocityColor (0), 0x3C, 0x8C, 0xFF));
    EXPECT_TRUE (near (mup::velocityColor (127), 0xFF, 0x28, 0x28));
}
