// One guitar chord shape in a four-fret window: a vertical chord box (nut at the top, a marker
// row above it) or a horizontal tab-style view (nut at the left, a marker column left of it).
// Open, muted and fretted strings, dots labelled with fret numbers or note names, scale-tone
// shading, hover rings on every position of the hovered pitch, and click editing.
#pragma once

#include "ui/views/detail/FretViewBase.h"

namespace mup
{

class Fret5Widget : public detail::FretViewBase
{
public:
    /** Computed for the current size and orientation on every use. */
    struct Layout
    {
        float boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;
        float scale = 0;
        float top = 0, bottom = 0;
        float stringSpacing = 0;
        float gridStart = 0; // vertical: x of string position 0; horizontal: x of the nut line
        float gridTop = 0;   // vertical: y of the nut line; horizontal: y of string position 0
        int startFret = 0;
        int fretCount = 4;
        float fretSpacing = 0;
        float dotRadius = 0;
        int dotFontSize = 0;
        int headerFontSize = 0;
        float markerRowY = 0;    // vertical only
        float markerColumnX = 0; // horizontal only
        float gridEnd = 0;       // vertical: x of string position 5; horizontal: x of the last fret line
        float gridBottom = 0;    // vertical: y of the last fret line; horizontal: y of string position 5
        bool vertical = true;

        /** Where a string is drawn across the strings (x in the box, y in the tab view). */
        float stringPosition (int string, bool mirrored) const;
        /** The centre of a fret's cell along the strings. */
        float cellCentre (int fret) const;
    };

    Fret5Widget();

    /** Marks every position of frets 0..3 whose pitch class is listed; transparent black stands
        for the chord colour. Added to the highlights already present. */
    void highlightNotes (const std::vector<int>& pitchClasses, juce::Colour colour);

    /** {start fret, 4}. */
    FretRange fretRange() const;
    Layout layout() const;
    Layout layoutHorizontal() const;
    Hit pointHitTest (const Layout& layout, juce::Point<float> point) const;

    /** The rectangle an owner gives the widget inside an area, at the position of the area. */
    static juce::Rectangle<int> boundsForArea (juce::Rectangle<int> area, FretOrientation orientation);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    Layout layoutVertical() const;
    void fillCommon (Layout& l) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Fret5Widget)
};

} // namespace mup
