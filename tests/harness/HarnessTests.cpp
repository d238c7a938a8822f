// The test harness itself: every test process runs with its own HOME and a working message loop.
#include "JuceTestSupport.h"
#include "TestHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

TEST (Harness, HomeAndDataFolderAreTheTestsOwn)
{
    const auto home = juce::String (mup::test::testHome().string());
    ASSERT_TRUE (home.isNotEmpty());
    EXPECT_EQ (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName(), home);
    EXPECT_TRUE (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                     .getFullPathName()
                     .startsWith (home));
    EXPECT_EQ (std::getenv ("XDG_CONFIG_HOME"), nullptr);
}

TEST (Harness, MessageLoopDeliversPostedCalls)
{
    bool ran = false;
    juce::MessageManager::callAsync ([&] { ran = true; });
    EXPECT_TRUE (mup::test::pumpMessagesUntil ([&] { return ran; }));
}
