// The small vertical chord diagram beside a chord cell: six strings, the nut or the first fret's
// number, four or five frets, "X" and "O" over muted and open strings, and a dot on every fretted
// string, root dots in their own colour. A tight layout and a single ink serve the chord row's
// tile mode. A click anywhere reports through one callback.
#pragma once

#include "ui/views/FretShape.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace mup
{

class MiniFretboardWidget : public juce::Component
{
public:
    MiniFretboardWidget();

    std::function<void()> onClick;

    void setChordShape (const FretShape& newShape, std::optional<int> newRootPc);
    void clearDots();
    /** Exactly "fret" or "note" (it decides the root dots' colour); anything else is ignored. */
    void setMode (const juce::String& newMode);
    /** The diagram stays vertical; only the left-handed flag is taken. */
    void setViewOptions (FretViewOptions options);
    void setDiagramInsetScales (float top, float bottom);
    void setDiagramInsetScale (float scale);
    void setAlignDiagramToBottom (bool on);
    /** Kept for the callers; it changes nothing that is drawn. */
    void setFillDiagramWidth (bool on);
    /** One colour for every line, text and dot, and no background. */
    void setInk (std::optional<juce::Colour> colour);
    void setTightLayout (bool on);

    const FretShape& getShape() const { return shape; }
    std::optional<int> getRootPc() const { return rootPc; }
    const juce::String& getMode() const { return mode; }
    FretViewOptions getViewOptions() const { return viewOptions; }
    float getTopInsetScale() const { return topInsetScale; }
    float getBottomInsetScale() const { return bottomInsetScale; }
    std::optional<juce::Colour> getInk() const { return ink; }

    /** {start fret, fret count} of the five-fret window. */
    FretRange fretRange() const;

    /** Where the parts of the diagram are drawn at the current size. */
    struct Geometry
    {
        float x0 = 0, y0 = 0, drawnWidth = 0, drawnHeight = 0;
        float firstStringX = 0;   // L
        float stringSpacing = 0;  // S
        float nutY = 0;           // N
        float markerBaseline = 0; // Y
        float fretSpacing = 0;    // F
        float dotRadius = 0;      // R
        float unit = 0;           // U
        int startFret = 0;
        int fretCount = 0;

        float stringX (int string, bool mirrored) const;
        float dotY (int fret) const;
    };
    Geometry geometry() const;

    /** Places count diagrams in a row at least 86 high, whatever the area's width. */
    static void layoutRowInArea (juce::Rectangle<int> area, int count,
                                 const std::function<void (int index, juce::Rectangle<int> bounds)>& fn);

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    FretShape shape;
    std::optional<int> rootPc;
    juce::String mode { "fret" };
    FretViewOptions viewOptions { 1, 0 };
    float topInsetScale = 1.0f;
    float bottomInsetScale = 1.0f;
    bool alignDiagramToBottom = false;
    bool fillDiagramWidth = false;
    std::optional<juce::Colour> ink;
    bool tightLayout = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MiniFretboardWidget)
};

} // namespace mup
