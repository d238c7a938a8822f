/*
 * Drives JUCE's message loop in slices of up to 5 ms, either until a condition holds within a
 * scaled limit, or for a fixed span that is not scaled.
 */
#include "JuceTestSupport.h"

#include "TimeLimits.h"

#include <juce_events/juce_events.h>

namespace mup::test
{

bool pumpMessagesUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) scaledMs (timeoutMs);
    while (! done())
    {
        // Past the deadline, done() is asked once more, so a condition met in the last slice still
        // passes.
        if (juce::Time::getMillisecondCounter() >= deadline)
            return done();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

void pumpMessagesFor (int ms)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

} // namespace mup::test
