// Test main for tests that need no JUCE: a fresh HOME for the process and one for each test, then
// GoogleTest.
#include "FreshHomeForEachTest.h"
#include "TestHome.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    mup::test::installFreshHome();

    auto& listeners = testing::UnitTest::GetInstance()->listeners();
    listeners.Append (new mup::test::FreshHomeForEachTest());
    const int result = RUN_ALL_TESTS();

    mup::test::removeFreshHome();
    return result;
}
