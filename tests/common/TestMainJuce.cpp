// Test main for tests that use JUCE: a fresh HOME for the process and one for each test, the
// shared state put back before each test, a display of its own when the test command provides a
// pool of them, JUCE's message manager on this thread, then GoogleTest. Nothing here opens a
// window; tests that do need a display.
#include "FreshHomeForEachTest.h"
#include "FreshStateForEachTest.h"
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

        // In this order: as a test starts the state is reset in its new HOME; as it ends (listeners
        // are told in reverse) the state is settled before that HOME goes.
        auto& listeners = testing::UnitTest::GetInstance()->listeners();
        auto* home = new mup::test::FreshHomeForEachTest();
        auto* state = new mup::test::FreshStateForEachTest();
        listeners.Append (home);
        listeners.Append (state);

        result = RUN_ALL_TESTS();

        delete listeners.Release (state);
        delete listeners.Release (home);
    }

    mup::test::removeFreshHome();
    return result;
}
