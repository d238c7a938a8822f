// Test main for tests that need no JUCE: a fresh HOME, then GoogleTest.
#include "TestHome.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    mup::test::installFreshHome();
    const int result = RUN_ALL_TESTS();
    mup::test::removeFreshHome();
    return result;
}
