// Every test in a HOME of its own, whether the binary runs whole or one test per process: files a
// test leaves behind never reach the next one.
#pragma once

#include <gtest/gtest.h>

namespace mup::test
{

/** Installs a fresh HOME as each test starts and removes it when the test has ended, the process's
    own HOME coming back in between. The test mains register it. */
class FreshHomeForEachTest final : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart (const ::testing::TestInfo&) override;
    void OnTestEnd (const ::testing::TestInfo&) override;
};

} // namespace mup::test
