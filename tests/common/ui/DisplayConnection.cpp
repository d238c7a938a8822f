// The X declarations clash with the test framework's names, so they stay in this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ui/DisplayConnection.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace mup::test
{

unsigned long displayRequestsSent()
{
    return NextRequest (juce::XWindowSystem::getInstance()->getDisplay()) - 1;
}

unsigned long displayRequestsProcessed()
{
    return LastKnownRequestProcessed (juce::XWindowSystem::getInstance()->getDisplay());
}

void syncWithDisplay()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto& x11 = *juce::X11Symbols::getInstance();
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        x11.xSync (display, False);
    }
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x11.xConnectionNumber (display));
}

} // namespace mup::test
