// The X declarations clash with the test framework's names, so they stay in this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "DisplayRequests.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace mup::test
{

unsigned long displayRequestsSent()
{
    return NextRequest (juce::XWindowSystem::getInstance()->getDisplay()) - 1;
}

} // namespace mup::test
