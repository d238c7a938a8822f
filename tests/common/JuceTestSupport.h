// Helpers for tests that run on JUCE's message thread (the test thread).
#pragma once

#include <functional>

namespace mup::test
{

/** Runs the message loop until `done` returns true or `timeoutMs` passes; returns done(). The time
    limit only bounds a hang: it grows with MUP_TEST_TIME_SCALE, and the default leaves a busy
    machine ample time. */
bool pumpMessagesUntil (const std::function<bool()>& done, int timeoutMs = 30000);

/** Runs the message loop for `ms` milliseconds. */
void pumpMessagesFor (int ms);

} // namespace mup::test
