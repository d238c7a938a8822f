// A host that shows one child designed at a fixed size and scales it to the space it is given:
// down when the window is small, up to a limit (and only as far as a larger base allows) when it
// is large. The main window wraps its whole content in one.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mup::ui
{

class ScaleToFit : public juce::Component
{
public:
    /** Adds the content (not owned) as a visible child and takes the design size as its own size. */
    ScaleToFit (juce::Component& content, int designWidth, int designHeight);

    /** At least 1; lays out again when it changes. */
    void setMaxScale (float s);
    float getMaxScale() const { return maxScale; }

    /** The size the content may grow to before it scales up; lays out again when it changes. */
    void setGrowBase (int width, int height);

    /** The scale of the last layout. */
    float getScale() const { return scale; }

    static float scaleFor (int width, int height, int designWidth, int designHeight, float maxScale);

    /** The first window size for a design on a display area: the design shrunk to fit, never below
        0.6 of it and never grown. */
    static juce::Point<int> fittedSize (int designWidth, int designHeight, juce::Rectangle<int> area);

    void resized() override;

private:
    juce::Component& content;
    int designWidth;
    int designHeight;
    float scale = 1.0f;
    float maxScale = 1.0f;
    int growWidth = 0;
    int growHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaleToFit)
};

} // namespace mup::ui
