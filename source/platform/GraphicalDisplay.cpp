// The framework's display connection is declared only with its X headers, which this file asks for
// before the framework's header (and so is compiled on its own, without the shared precompiled
// header).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/GraphicalDisplay.h"
#include "platform/System.h"

#include <cstdlib>

namespace mup::platform
{

juce::String missingDisplayMessage (const juce::String& program)
{
#if JUCE_LINUX || JUCE_BSD
    // The framework opens its connection here, once, and keeps it for the windows to come.
    auto* system = juce::XWindowSystem::getInstance();
    if (system != nullptr && system->getDisplay() != nullptr)
        return {};

    const auto named = environmentVariable ("DISPLAY");
    if (named.isNotEmpty())
        return program + " needs a graphical display and could not open the display \"" + named + "\" (DISPLAY).";
    // Set, but to bytes that are no text: the display they name cannot be quoted.
    if (const char* raw = std::getenv ("DISPLAY"); raw != nullptr && *raw != 0)
        return program + " needs a graphical display and could not open the display that DISPLAY names.";
    return program + " needs a graphical display: DISPLAY is not set and the display \":0.0\" could not be opened.";
#else
    juce::ignoreUnused (program);
    return {};
#endif
}

} // namespace mup::platform
