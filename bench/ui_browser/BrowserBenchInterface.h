// The interface the browser benchmarks need, set up once per process: the framework, the
// embedded fonts and themes, and the application look-and-feel in a dark theme.
#pragma once

#include "persistence/seams/MupUiSeams.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace mup::bench
{

inline void needBrowserInterface()
{
    struct Interface
    {
        Interface()
        {
            mup::installMupUiSeams();
            MupDesign::reloadThemesFromDisk();
            juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
            MupDesign::setActiveTheme ("modern_lab", &lookAndFeel);
        }

        juce::ScopedJuceInitialiser_GUI juce;
        MupLookAndFeel lookAndFeel;
    };
    static Interface instance;
}

} // namespace mup::bench
