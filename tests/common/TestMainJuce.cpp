// Test main for tests that use JUCE: a fresh HOME, a display of its own when the test command
// provides a pool of them, JUCE's message manager on this thread, then GoogleTest. Nothing here
// opens a window; tests that do need a display.
#include "TestDisplay.h"
#include "TestHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    mup::test::installFreshHome();
    mup::test::claimTestDisplay();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    mup::test::removeFreshHome();
    return result;
}
