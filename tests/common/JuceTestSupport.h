// Helpers for tests that run on JUCE's message thread (the test thread).
#pragma once

#include <functional>

namespace mup::test
{

/** Runs the message loop until `done` returns true or `timeoutMs` passes; returns done(). */
bool pumpMessagesUntil (const std::function<bool()>& done, int timeoutMs = 5000);

/** Runs the message loop for `ms` milliseconds. */
void pumpMessagesFor (int ms);

} // namespace mup::test
