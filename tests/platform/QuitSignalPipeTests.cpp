// SIGINT and SIGTERM reach the message thread as one quit, through the pipe the message loop waits on.
#include "platform/QuitSignalPipe.h"

#include "JuceTestSupport.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <csignal>

using mup::platform::QuitSignalPipe;

namespace
{
// Does nothing; its address serves to recognise this handler when handlers are read back. extern
// "C" gives it the C linkage that sa_handler expects.
extern "C" void ignoreSignal (int) {}

struct SignalCase
{
    // Used as the test's name suffix.
    const char* name;
    // Raised in this order, all before the message loop runs.
    std::vector<int> signals;
};

class QuitSignalPipeSignals : public testing::TestWithParam<SignalCase>
{
};

} // namespace

TEST_P (QuitSignalPipeSignals, ReachTheMessageThreadAsOneQuit)
{
    int quits = 0;
    bool onMessageThread = false;
    // Counts quits and records whether the latest one ran on the message thread.
    QuitSignalPipe pipe ([&] {
        ++quits;
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
    });
    ASSERT_TRUE (pipe.isListening());

    for (const int signal : GetParam().signals)
        ASSERT_EQ (std::raise (signal), 0);
    // The handler ran inside raise(); the quit waits for the message loop.
    EXPECT_EQ (quits, 0);

    // Pumps until the first quit, then pumps 50 ms more, so that a second quit from the burst
    // would show up.
    EXPECT_TRUE (mup::test::pumpMessagesUntil ([&] { return quits > 0; }));
    mup::test::pumpMessagesFor (50);
    EXPECT_EQ (quits, 1);
    EXPECT_TRUE (onMessageThread);
}

INSTANTIATE_TEST_SUITE_P (QuitSignalPipe, QuitSignalPipeSignals,
                          testing::Values (SignalCase { "Interrupt", { SIGINT } }, SignalCase { "Terminate", { SIGTERM } },
                                           SignalCase { "Burst", { SIGINT, SIGTERM, SIGINT } }),
                          [] (const auto& test) { return std::string (test.param.name); });

TEST (QuitSignalPipe, NoSignalNoQuitAndTheNextSignalStillArrives)
{
    int quits = 0;
    // Pumping with no signal raised must not produce a quit.
    QuitSignalPipe pipe ([&] { ++quits; });
    mup::test::pumpMessagesFor (100);
    EXPECT_EQ (quits, 0);

    ASSERT_EQ (std::raise (SIGTERM), 0);
    EXPECT_TRUE (mup::test::pumpMessagesUntil ([&] { return quits == 1; }));
    // A second signal after the first quit must still arrive, so the pipe keeps listening.
    ASSERT_EQ (std::raise (SIGINT), 0);
    EXPECT_TRUE (mup::test::pumpMessagesUntil ([&] { return quits == 2; }));
}

TEST (QuitSignalPipe, GivesThePreviousHandlersBack)
{
    struct sigaction mine
    {};
    // Installs ignoreSignal for both signals, saving the handlers that were there before.
    mine.sa_handler = ignoreSignal;
    sigemptyset (&mine.sa_mask);
    struct sigaction savedInt
    {
    }, savedTerm {};
    ASSERT_EQ (sigaction (SIGINT, &mine, &savedInt), 0);
    ASSERT_EQ (sigaction (SIGTERM, &mine, &savedTerm), 0);

    {
        QuitSignalPipe pipe ([] {});
        struct sigaction during
        {};
        sigaction (SIGINT, nullptr, &during);
        // While the pipe exists, SIGINT has another handler.
        EXPECT_NE (during.sa_handler, ignoreSignal);
    }

    // After the pipe is destroyed, both signals have ignoreSignal again.
    for (const int signal : { SIGINT, SIGTERM })
    {
        struct sigaction after
        {};
        sigaction (signal, nullptr, &after);
        EXPECT_EQ (after.sa_handler, ignoreSignal) << signal;
    }
    // Restores the handlers from before the test.
    sigaction (SIGINT, &savedInt, nullptr);
    sigaction (SIGTERM, &savedTerm, nullptr);
}
