// Whether the program has a graphical display to open its window on.
#pragma once

#include <juce_core/juce_core.h>

namespace mup::platform
{

/** Empty when the framework can open its display connection; otherwise a line for the standard error
    stream saying that `program` needs a graphical display and which display it could not open. On
    Linux that is the X display named by DISPLAY, or ":0.0" when DISPLAY is not set (the framework's
    own fallback). Call on the message thread before the first window is made: without a display the
    framework cannot make one. */
juce::String missingDisplayMessage (const juce::String& program);

} // namespace mup::platform
