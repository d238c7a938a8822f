// Test main for tests that use JUCE: a fresh HOME, JUCE's message manager on this thread, then
// GoogleTest. Nothing here opens a window, so no display is needed.
#include "TestHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    mup::test::installFreshHome();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    mup::test::removeFreshHome();
    return result;
}
